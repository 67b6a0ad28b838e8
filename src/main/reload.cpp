// Reading the settings file again while the game runs.
//
// The reading runs on the script's fibre at the start of a frame, before any section, so no
// section ever sees the settings change under it; what a power holds across frames (a held
// ped, frozen peds, a pending blast, a firing beam, the lock) meets the new values at its next
// step. What the driver must redo itself after a reading is here: keys moved onto a key that
// is already held, and the head bone for new eye settings.
//
// Index
//   State
//   After a reading
//   The section

#include "main/reload.h"

#include <cstring>

#include "config/settings.h"
#include "host/frame.h"
#include "host/platform.h"
#include "host/safe.h"
#include "host/text.h"
#include "world/aim.h"

// ---- State ---------------------------------------------------------------------------------

bool gIniReread = false;
int gIniReadAt = 0;

namespace {

constexpr int kLookEveryMs = 1000; // game time between two looks at the file

enum Trouble : unsigned char { kNoTrouble, kMissing, kUnreadable };

char gPath[260];               // the file watched; empty: none
bool gRead = false;            // a version of it has been read
uint64_t gReadStamp = 0;       // the last-write time of that version
bool gPending = false;         // a changed time was seen at the last look
uint64_t gSeen = 0;            // that time
bool gLooked = false;          // the file has been looked at
int gLastLook = 0;             // when, ms
Trouble gTrouble = kNoTrouble; // what the message line last said was wrong

char gMsg[96];                        // the message after a reading with lines not understood
unsigned char gBefore[kSettingBytes]; // every setting before the reading

} // namespace

void WatchSettingsFile(const char* path, const IniFileRead& atStart) {
    CopyText(gPath, path);
    gRead = atStart.state == FileState::Present;
    gReadStamp = atStart.stamp;
}

// ---- After a reading -----------------------------------------------------------------------

static bool IsEyeSetting(const Setting& s) {
    return s.ptr == &EyeBoneSpace || s.ptr == &EyeAxis || s.ptr == &EyeSide || s.ptr == &EyeFwd ||
           s.ptr == &EyeUp;
}

// What changed against the copy taken before the reading, in this order: every key setting
// that moved takes its new key's state as seen; new eye settings have the head bone chosen
// again.
static void AfterReading() {
    const unsigned char* was = gBefore;
    bool eyes = false;
    for (int i = 0; i < kSettingCount; ++i) {
        const Setting& s = kSettings[i];
        bool changed = memcmp(was, s.ptr, (size_t)s.bytes) != 0;
        was += s.bytes;
        if (!changed) continue;
        if (s.type == SettingType::Key) KeySeen(*(const int*)s.ptr);
        eyes = eyes || IsEyeSetting(s);
    }
    if (eyes) RechooseHeadBone();
}

// What went wrong, said once until the file is read or back as it was.
static void Say(FileState state, int now) {
    Trouble t = state == FileState::Missing ? kMissing : kUnreadable;
    if (t == gTrouble) return;
    gTrouble = t;
    ShowMsg(t == kMissing ? "SETTINGS FILE MISSING - KEEPING CURRENT VALUES"
                          : "SETTINGS FILE LOCKED OR UNREADABLE - KEEPING CURRENT VALUES",
            now, 3000);
}

static void Reread(const Frame& f) {
    SaveSettings(gBefore);
    IniFileRead r = ReadSettingsFile(gPath);
    if (r.state != FileState::Present) {
        // Nothing changed; the file is read again at the next look.
        if (gRead) Say(r.state, f.now);
        return;
    }
    gPending = false;
    gRead = true;
    gReadStamp = r.stamp;
    gTrouble = kNoTrouble;
    gIniLoaded = true;
    gIniReread = true;
    gIniReadAt = f.now;
    AfterReading();
    if (r.notUnderstood == 0) {
        ShowMsg("SETTINGS RELOADED", f.now, 2000);
        return;
    }
    FmtText(gMsg, sizeof gMsg, "SETTINGS RELOADED: %d LINES NOT UNDERSTOOD - RUN vantorex-ini check",
            r.notUnderstood);
    ShowMsg(gMsg, f.now, 4000);
}

// ---- The section ---------------------------------------------------------------------------

void ReloadSettings(const Frame& f) {
    if (!ReloadOnSave || !gPath[0]) return;
    // Once a second; a game clock that went back is looked at again at once.
    if (gLooked && DiffMs(f.now, gLastLook) >= 0 && DiffMs(f.now, gLastLook) < kLookEveryMs) return;
    gLooked = true;
    gLastLook = f.now;

    uint64_t stamp = 0;
    FileState state = FileWriteTime(gPath, &stamp);
    if (state != FileState::Present) {
        gPending = false;
        if (gRead) Say(state, f.now); // a game started without the file says nothing
        return;
    }
    if (gRead && stamp == gReadStamp) { // as read
        gPending = false;
        gTrouble = kNoTrouble;
        return;
    }
    if (!gPending || stamp != gSeen) { // changed since the last look: the writer may not be done
        gPending = true;
        gSeen = stamp;
        return;
    }
    Reread(f);
}
