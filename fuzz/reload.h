// The reload fuzzer's input (fuzz/reload_fuzz.cpp): versions of the settings file, each after
// the one before and a line kVersionMark (fuzz/session.h), then a line kOperationsMark and the
// operations, one byte each. Without the mark the operations are DefaultOperations().
#pragma once

#include <string>

#include "fuzz/session.h"

constexpr const char* kOperationsMark = "\n=== operations ===\n";

// An operation's low three bits say what it does, the five above (n = byte >> 3) how:
enum : unsigned char {
    kReloadSave = 0,   // the file saved as version n % versions
    kReloadCut = 1,    // saved as the first n / 31 of the last version saved (a writer not done)
    kReloadTouch = 2,  // saved unchanged: a new last-write time
    kReloadDelete = 3, // deleted
    kReloadLock = 4,   // locked by another program
    kReloadUnlock = 5, // unlocked
    kReloadRun = 6,    // n + 1 frames
    kReloadOther = 7   // n % 4: 0 the power key tapped; 1 the frame time kReloadFrameTimes[n / 4
                       // % 4]; 2 readings fail after (n / 4) * 64 bytes (7: no more); 3 the game
                       // clock put back (n / 4 + 1) * 300 ms
};

// The plugin boots at the first frame: operations before it act on the file the game finds.
// Frames last kReloadFrameTimes[0] until an operation says otherwise; the file is looked at
// once a second of game time.
constexpr float kReloadFrameTimes[4] = {0.5f, 0.05f, 0.25f, 1.0f};
constexpr int kReloadMaxFrames = 400;

inline char ReloadOp(int what, int n) {
    return (char)(what | n << 3);
}

// Every version saved in turn and read, then each of them met by every other action: saved
// twice before a look, cut short, touched, deleted, locked and unlocked, a reading that fails
// part way, the clock put back; the powers on for the second half.
inline std::string DefaultOperations() {
    std::string s;
    auto op = [&](int what, int n) { s += ReloadOp(what, n); };
    op(kReloadRun, 1);
    for (int v = 1; v < 4; ++v) {
        op(kReloadSave, v);
        op(kReloadRun, 5);
    }
    op(kReloadOther, 0); // powers on
    op(kReloadSave, 1);
    op(kReloadRun, 1);
    op(kReloadSave, 2); // before the second look
    op(kReloadRun, 5);
    op(kReloadCut, 15);
    op(kReloadRun, 5);
    op(kReloadTouch, 0);
    op(kReloadRun, 5);
    op(kReloadLock, 0);
    op(kReloadRun, 5);
    op(kReloadUnlock, 0);
    op(kReloadRun, 5);
    op(kReloadSave, 1);
    op(kReloadRun, 5);
    op(kReloadOther, 2 | 1 << 2); // readings fail after 64 bytes: version 1 stays
    op(kReloadSave, 3);
    op(kReloadRun, 5);
    op(kReloadOther, 2 | 7 << 2);
    op(kReloadRun, 5);
    op(kReloadDelete, 0);
    op(kReloadRun, 5);
    op(kReloadSave, 0);
    op(kReloadOther, 3 | 3 << 2); // the clock back by 1.2 s
    op(kReloadOther, 1 | 2 << 2); // frames of 0.25 s
    op(kReloadRun, 12);
    op(kReloadOther, 0); // powers off
    op(kReloadRun, 1);
    return s;
}
