// The session part of the session fuzzer's input (fuzz/session_fuzz.cpp): byte pairs of an
// operation and its argument, after a line kSessionMark that ends the settings file. The
// settings part may hold several versions of the file, each after a line kVersionMark: the
// first is the file at the start, the others are what the session saves later.
#pragma once

#include <string>

// The line between the settings file and the session.
constexpr const char* kSessionMark = "\n=== session ===\n";
// The line before each later version of the settings file.
constexpr const char* kVersionMark = "\n=== version ===\n";

// Frames a session runs at most, beside its start and its final power-off; a frame lasts
// kFrameTime seconds unless the session says otherwise.
constexpr int kMaxFrames = 600;
constexpr float kFrameTime = 0.05f;

// Operations (the operation byte modulo kOpCount). Keys are slots, so that a settings file that
// moves a power to another key moves the session's presses with it: 0 power, 1 fly, 2
// descend, 3 boost, 4 heat vision, 5 freeze breath, 6 thunderclap, 7 slam, 8 leap, 9 hero,
// 10 target cycle, 11 strength, 12 x-ray, 13 grab, 14 W, 15 A, 16 S, 17 D, 18 right mouse
// button (lock), 19 left mouse button (attack), 20 F7, 21 F8, 22 F10, 23 F11.
enum : unsigned char {
    kOpKey = 0,        // 0, 1, 2: the key in slot argument % 24 goes down, or up again
    kOpRun = 3,        // argument % 48 + 1 frames
    kOpPitch = 4,      // camera pitch argument % 181 - 90 degrees
    kOpHeading = 5,    // camera heading argument * 360 / 256 - 180 degrees
    kOpPed = 6,        // a ped appears ahead
    kOpWagon = 7,      // a wagon appears ahead
    kOpStrikeBusy = 8, // what the powers hold, threw, slammed, locked or froze vanishes, dies or
                       // is re-used (argument % 3)
    kOpStrikeAny = 9,  // any entity, likewise
    kOpNoPlayer = 10,  // the player-ped native answers 0, or the player again
    kOpSeat = 11,      // in or out of a vehicle (odd argument) or off or on a mount
    kOpHostile = 12,   // a hostile host from a seed (0: off)
    kOpPedCount = 13,  // the ped list answers a count of its own (255: off)
    kOpFrameTime = 14, // the frame time the game reports
    kOpAssets = 15,    // animations, textures or particles stop loading or load again; or the
                       // player is put up in the air
    // The game controller (read while PadEnabled is on). Pad keys are numbered from VK_PAD_A:
    // 0 A, 1 B, 2 X, 3 Y, 4 RB, 5 LB, 6 LT, 7 RT, 8 up, 9 down, 10 left, 11 right, 12 start,
    // 13 back, 14 LS, 15 RS.
    kOpPadButton = 16,  // the pad key argument % 16 goes down or up again (a trigger fully)
    kOpPadChord = 17,   // the modifier as now set with the binding argument % kPadBindingCount
                        // go down together; with a chord down, both go up again
    kOpPadStick = 18,   // stick argument & 1 (left, right) to x kStickAxis[argument >> 1 & 7],
                        // y kStickAxis[argument >> 4 & 7]
    kOpPadTrigger = 19, // trigger argument & 1 (left, right) to (argument >> 1) / 127
    kOpPad = 20,        // argument % 4: 0 the pad pulled out or plugged in again, 1 the XInput
                        // libraries gone or back (until the plugin has looked for them), 2 and 3
                        // every button, stick and trigger let go
    // The settings file, read again while ReloadOnSave is on.
    kOpFile = 21,      // argument % 5: 0 saved as version argument / 5 % versions, 1 saved
                       // unchanged (a new last-write time), 2 deleted, 3 locked by another
                       // program, 4 unlocked
    kOpFileCut = 22,   // saved as the first argument / 255 of the last version saved (a writer
                       // not yet done)
    kOpFileFault = 23, // readings fail after argument * 16 bytes (255: no more)
    kOpCount = 24
};

// Stick positions, of -1 to 1: the ends, the middle, either side of the half way that counts.
constexpr float kStickAxis[8] = {0.0f, 1.0f, -1.0f, 0.51f, -0.49f, 0.5001f, -0.5001f, 0.0001f};

enum : unsigned char {
    kSlotPower = 0,
    kSlotFly,
    kSlotDescend,
    kSlotBoost,
    kSlotHeat,
    kSlotFreeze,
    kSlotClap,
    kSlotSlam,
    kSlotLeap,
    kSlotHero,
    kSlotCycle,
    kSlotStrength,
    kSlotXray,
    kSlotGrab,
    kSlotW,
    kSlotA,
    kSlotS,
    kSlotD,
    kSlotLock,
    kSlotAttack,
    kSlotF7,
    kSlotF8,
    kSlotF10,
    kSlotF11
};

// The pad bindings in the order of the settings table (kPadBindings).
enum : unsigned char {
    kBindPower = 0,
    kBindFly,
    kBindDescend,
    kBindBoost,
    kBindHeat,
    kBindFreeze,
    kBindClap,
    kBindSlam,
    kBindLeap,
    kBindHero,
    kBindCycle,
    kBindStrength,
    kBindXray,
    kBindGrab,
    kBindLock
};

struct SessionText {
    std::string s;
    void Op(int o, int a) {
        s += (char)o;
        s += (char)a;
    }
    // Peds ahead at 2.5 m, 4.5 m and 6.5 m and two to the sides.
    void Peds() {
        for (int arg : {42, 44, 46, 23, 64})
            Op(kOpPed, arg);
    }
    void Run(int frames) {
        for (; frames > 0; frames -= 48)
            Op(kOpRun, (frames > 48 ? 48 : frames) - 1);
    }
    // A pad binding pressed with the modifier for a frame, then frames more.
    void Chord(int binding, int frames) {
        Op(kOpPadChord, binding);
        Run(1);
        Op(kOpPadChord, binding);
        Run(frames);
    }
    // Held with the modifier for frames.
    void HoldChord(int binding, int frames) {
        Op(kOpPadChord, binding);
        Run(frames);
        Op(kOpPadChord, binding);
    }
};

// The powers through the pad alone (for a file with PadEnabled=1): the modifier with each
// binding, the left stick in flight and with the modifier, the triggers and buttons alone, the
// pad pulled out in the middle of a hold, the powers switched off from the pad.
inline std::string PadSession() {
    SessionText t;
    t.Run(2);
    t.Chord(kBindLock, 2);
    t.Chord(kBindHeat, 80);
    t.Chord(kBindLock, 2);
    t.Peds();
    t.HoldChord(kBindFreeze, 15);
    t.Chord(kBindGrab, 8);
    t.Chord(kBindGrab, 4);
    t.Chord(kBindSlam, 10);
    t.Chord(kBindStrength, 2);
    t.Chord(kBindClap, 25);
    t.Chord(kBindGrab, 4);
    t.Chord(kBindPower, 3); // off while holding
    t.Chord(kBindPower, 3);
    t.Peds();
    t.Op(kOpPadChord, kBindFreeze);
    t.Run(5);
    t.Op(kOpPad, 0); // pulled out in the middle of the breath
    t.Run(30);
    t.Op(kOpPad, 0);
    t.Op(kOpPadChord, kBindFreeze);
    t.Run(3);
    t.HoldChord(kBindFly, 8);
    t.Op(kOpPadStick, 0 | 3 << 4); // left stick forward, past half way
    t.Run(25);
    t.Chord(kBindBoost, 3);
    t.Chord(kBindHero, 25);
    t.HoldChord(kBindFly, 8);
    t.Op(kOpPadStick, 1 << 1 | 5 << 4); // right and forward, just past half way
    t.Chord(kBindPower, 3);             // off in flight
    t.Chord(kBindPower, 3);
    t.Op(kOpPadStick, 0);
    t.Chord(kBindSlam, 25);
    t.Chord(kBindLeap, 25);
    t.Chord(kBindXray, 4);
    t.Chord(kBindCycle, 2);
    t.Chord(kBindDescend, 2);
    t.Op(kOpPadTrigger, 0 | 127 << 1); // both triggers alone, fully
    t.Op(kOpPadTrigger, 1 | 127 << 1);
    t.Run(5);
    t.Op(kOpPadTrigger, 0 | 64 << 1); // just past half way
    t.Op(kOpPadTrigger, 1 | 63 << 1); // just short of it
    t.Run(5);
    for (int key = 0; key < 16; ++key) { // every key alone, the modifier too
        t.Op(kOpPadButton, key);
        t.Run(1);
        t.Op(kOpPadButton, key);
    }
    t.Op(kOpPad, 2);
    t.Run(5);
    return t.s;
}

// The settings file changed while the session goes on: saved again as each version, cut short
// by a writer not done, touched, deleted, locked and unlocked, a reading that fails part way;
// the powers used and switched off meanwhile. The file is looked at once a second of game
// time and read at the second look that finds the same last-write time.
inline std::string ReloadSession() {
    SessionText t;
    auto file = [&](int action, int version) { t.Op(kOpFile, version * 5 + action); };
    t.Run(2);
    t.Peds();
    t.Op(kOpKey, kSlotFreeze);
    t.Run(10);
    file(0, 1); // saved as another version mid-breath
    t.Run(45);
    t.Op(kOpKey, kSlotFreeze);
    t.Op(kOpKey, kSlotGrab);
    t.Run(1);
    t.Op(kOpKey, kSlotGrab);
    t.Run(5);
    file(0, 2); // and another while holding
    t.Run(10);
    file(0, 1); // saved again before it has been read
    t.Run(45);
    t.Op(kOpFileCut, 100); // a writer part way through
    t.Run(25);
    file(0, 0);
    t.Run(45);
    file(3, 0); // locked
    file(1, 0);
    t.Run(45);
    file(4, 0); // unlocked: read at the next looks
    t.Run(45);
    t.Op(kOpFileFault, 8); // a disk that fails after 128 bytes
    file(0, 2);
    t.Run(45);
    t.Op(kOpFileFault, 255);
    t.Run(45);
    file(2, 0); // deleted
    t.Run(45);
    t.Op(kOpKey, kSlotPower); // off, and on with the file back
    t.Run(1);
    t.Op(kOpKey, kSlotPower);
    file(0, 1);
    t.Run(30);
    t.Op(kOpKey, kSlotPower);
    t.Run(1);
    t.Op(kOpKey, kSlotPower);
    t.Op(kOpKey, kSlotFly);
    t.Run(10);
    file(0, 0); // in flight
    t.Run(45);
    t.Op(kOpKey, kSlotFly);
    t.Run(5);
    return t.s;
}

// A session through every power, with the powers switched off and on in the middle of a
// hold, a freeze and a flight: what runs when the input has no session of its own.
inline std::string DefaultSession() {
    std::string s;
    auto op = [&](int o, int a) {
        s += (char)o;
        s += (char)a;
    };
    auto run = [&](int frames) {
        for (; frames > 0; frames -= 48)
            op(kOpRun, (frames > 48 ? 48 : frames) - 1);
    };
    auto tap = [&](int slot, int frames) {
        op(kOpKey, slot);
        run(1);
        op(kOpKey, slot);
        run(frames);
    };
    auto hold = [&](int slot, int frames) {
        op(kOpKey, slot);
        run(frames);
        op(kOpKey, slot);
    };
    run(2);
    tap(kSlotLock, 2);  // lock on the nearest ped
    tap(kSlotHeat, 80); // charge, fire at it, the recharge begins
    tap(kSlotLock, 2);
    for (int arg : {42, 44, 46, 23, 64}) // new peds ahead: the beam has burnt the first ones
        op(kOpPed, arg);
    hold(kSlotFreeze, 15); // freeze the peds ahead
    tap(kSlotGrab, 8);     // take a frozen ped
    tap(kSlotGrab, 4);     // throw it
    tap(kSlotGrab, 4);     // and another
    tap(kSlotSlam, 10);    // grab slam, with its second blast
    tap(kSlotStrength, 2);
    hold(kSlotAttack, 30); // the combo chain
    tap(kSlotClap, 25);
    tap(kSlotGrab, 4);
    tap(kSlotPower, 3); // off while holding
    tap(kSlotPower, 3);
    op(kOpPed, 42);
    op(kOpPed, 44);
    hold(kSlotFreeze, 10);
    op(kOpStrikeBusy, 1); // a frozen ped dies
    tap(kSlotPower, 3);   // off while freezing
    tap(kSlotPower, 3);
    hold(kSlotFly, 8); // take off
    hold(kSlotW, 25);  // fly
    tap(kSlotBoost, 3);
    tap(kSlotHero, 25); // hero dive and its slam
    hold(kSlotFly, 8);
    tap(kSlotPower, 3); // off in flight
    tap(kSlotPower, 3);
    tap(kSlotSlam, 25); // slam dive
    tap(kSlotLeap, 25);
    tap(kSlotXray, 4);
    tap(kSlotF7, 2);
    tap(kSlotF8, 2);
    tap(kSlotF10, 2);
    tap(kSlotF11, 2);
    op(kOpNoPlayer, 0);
    run(5);
    op(kOpNoPlayer, 0);
    op(kOpSeat, 1);
    run(5);
    op(kOpSeat, 1);
    op(kOpPedCount, 8);
    run(5);
    op(kOpPedCount, 255);
    op(kOpHostile, 7);
    run(30);
    op(kOpHostile, 0);
    run(5);
    return s;
}
