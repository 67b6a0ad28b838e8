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
//   Messages
//   After a reading
//   The section

#include "main/reload.h"

#include <cstring>

#include "config/keys.h"
#include "config/settings.h"
#include "host/frame.h"
#include "host/platform.h"
#include "host/safe.h"
#include "host/text.h"
#include "world/aim.h"

// ---- State ---------------------------------------------------------------------------------

bool gIniReread = false;
int gIniReadAt = 0;
IniRefusal gIniRefused = IniRefusal::None;

namespace {

constexpr int kLookEveryMs = 1000; // game time between two looks at the file

enum Trouble : unsigned char { kNoTrouble, kMissing, kUnreadable, kTooBig, kNotText };

// What a reading found that its message may have to say.
struct Reading {
    int notUnderstood;    // lines with errors of their reading
    bool reloadTurnedOff; // ReloadOnSave was on and is off now
    bool padTurnedOn;     // PadEnabled was off and is on now
};

char gPath[260];               // the file watched; empty: none
bool gRead = false;            // a version of it has been read
uint64_t gReadStamp = 0;       // the last-write time of that version
bool gRefused = false;         // a version of it has been refused unread
uint64_t gRefusedStamp = 0;    // the last-write time of that version
bool gPending = false;         // a changed time was seen at the last look
uint64_t gSeen = 0;            // that time
bool gLooked = false;          // the file has been looked at
int gLastLook = 0;             // when, ms
Trouble gTrouble = kNoTrouble; // what the message line last said was wrong

bool gAwaitPad = false; // the last reading turned the pad on: its message waits for the pad's
                        // first reading, which finds out whether a controller library loads
Reading gLast = {};     // what that reading found

const char* gPost = nullptr;  // a message waiting for a frame that can show it
int gPostMs = 0;              // how long it is to show, ms
const char* gShown = nullptr; // the last message put on the line

char gMsg[112];                       // a message made up of numbers and names
unsigned char gBefore[kSettingBytes]; // every setting before the reading

} // namespace

// ---- Messages ------------------------------------------------------------------------------

static void Post(const char* text, int ms) {
    gPost = text;
    gPostMs = ms;
}

void ReloadMessage(const Frame& f) {
    if (!gPost) return;
    ShowMsg(gPost, f.now, gPostMs);
    gShown = gPost;
    gPost = nullptr;
}

bool ReloadMessageShowing(const Frame& f) {
    return gShown && gCmbMsg == gShown && f.now < gCmbUntil;
}

// What went wrong, said once until the file is read or back as it was.
static void Say(Trouble t) {
    if (t == gTrouble) return;
    gTrouble = t;
    switch (t) {
    case kMissing:
        Post("SETTINGS FILE MISSING - KEEPING CURRENT VALUES", 3000);
        break;
    case kUnreadable:
        Post("SETTINGS FILE LOCKED OR UNREADABLE - KEEPING CURRENT VALUES", 3000);
        break;
    case kTooBig:
        Post("SETTINGS FILE OVER 1 MB, NOT READ - KEEPING CURRENT VALUES", 4000);
        break;
    case kNotText:
        Post("SETTINGS FILE IS UTF-32, NOT READ - KEEPING CURRENT VALUES", 4000);
        break;
    case kNoTrouble:
        break;
    }
}

static Trouble TroubleOf(const IniFileRead& r) {
    if (r.refused == IniRefusal::TooBig) return kTooBig;
    if (r.refused == IniRefusal::NotText) return kNotText;
    return r.state == FileState::Missing ? kMissing : kUnreadable;
}

// An action as the message line names it: its key setting's name without "Key" (or a pad
// binding's without "Pad"), in capitals, a space between words: KeyHeatVision is HEAT VISION.
static void ActionName(const Setting& s, char* out, size_t size) {
    const char* k = s.key;
    bool binding = false;
    for (int i = 0; i < kPadBindingCount; ++i)
        binding = binding || kPadBindings[i].pad == s.ptr;
    if (strncmp(k, "Key", 3) == 0 && k[3])
        k += 3;
    else if (binding && strncmp(k, "Pad", 3) == 0 && k[3])
        k += 3;
    size_t n = 0;
    for (const char* c = k; *c && n + 2 < size; ++c) {
        if (c != k && *c >= 'A' && *c <= 'Z') out[n++] = ' ';
        out[n++] = (*c >= 'a' && *c <= 'z') ? (char)(*c - 'a' + 'A') : *c;
    }
    out[n] = 0;
}

// The first two key settings, in table order, that clash (config/settings.h); false for none.
static bool FindClash(const Setting** a, const Setting** b) {
    for (int i = 0; i < kSettingCount; ++i)
        for (int j = i + 1; j < kSettingCount; ++j)
            if (KeysClash(kSettings[i], kSettings[j])) {
                *a = &kSettings[i];
                *b = &kSettings[j];
                return true;
            }
    return false;
}

static const Setting* FindPadKeyWithPadOff() {
    for (int i = 0; i < kSettingCount; ++i)
        if (PadKeyWithPadOff(kSettings[i])) return &kSettings[i];
    return nullptr;
}

// What a reading says, the most urgent first: lines not understood; a key that two actions
// share; an action on a pad button while the pad is off; no controller library for the pad
// just turned on; reloading turned off; else only that the file was read.
static void SayReading(const Reading& r) {
    char one[40], two[40];
    const Setting *a = nullptr, *b = nullptr;
    if (r.notUnderstood > 0) {
        FmtText(gMsg, sizeof gMsg, "SETTINGS RELOADED: %d LINES NOT UNDERSTOOD - RUN vantorex-ini check",
                r.notUnderstood);
        Post(gMsg, 4000);
    } else if (FindClash(&a, &b)) {
        ActionName(*a, one, sizeof one);
        ActionName(*b, two, sizeof two);
        FmtText(gMsg, sizeof gMsg, "SETTINGS RELOADED - KEY %s: %s AND %s", KeyNameOf(*(const int*)a->ptr),
                one, two);
        Post(gMsg, 4000);
    } else if (const Setting* s = FindPadKeyWithPadOff()) {
        ActionName(*s, one, sizeof one);
        FmtText(gMsg, sizeof gMsg, "SETTINGS RELOADED - %s ON %s, BUT THE PAD IS OFF", one,
                KeyNameOf(*(const int*)s->ptr));
        Post(gMsg, 4000);
    } else if (r.padTurnedOn && gPadState == PadState::NoLibrary) {
        Post("SETTINGS RELOADED - NO CONTROLLER LIBRARY", 4000);
    } else if (r.reloadTurnedOff) {
        Post("SETTINGS RELOADED - RELOAD ON SAVE NOW OFF UNTIL RESTART", 4000);
    } else {
        Post("SETTINGS RELOADED", 2000);
    }
}

void WatchSettingsFile(const char* path, const IniFileRead& atStart) {
    CopyText(gPath, path);
    gRead = atStart.state == FileState::Present;
    gReadStamp = atStart.stamp;
    gIniRefused = atStart.refused;
    if (atStart.refused == IniRefusal::None) return;
    gRefused = true;
    gRefusedStamp = atStart.stamp;
    Say(TroubleOf(atStart));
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

static void Reread(const Frame& f) {
    SaveSettings(gBefore);
    const bool padWasOn = PadEnabled;
    IniFileRead r = ReadSettingsFile(gPath);
    if (r.state != FileState::Present) {
        // Nothing changed. A refused version is read again only once saved anew; any other is
        // read again at the next look.
        if (r.refused != IniRefusal::None) {
            gPending = false;
            gRefused = true;
            gRefusedStamp = r.stamp;
            gIniRefused = r.refused;
        }
        if (gRead || r.refused != IniRefusal::None) Say(TroubleOf(r));
        return;
    }
    gPending = false;
    gRead = true;
    gReadStamp = r.stamp;
    gRefused = false;
    gIniRefused = IniRefusal::None;
    gTrouble = kNoTrouble;
    gIniLoaded = true;
    gIniReread = true;
    gIniReadAt = f.now;
    AfterReading();
    gLast = {r.notUnderstood, !ReloadOnSave, !padWasOn && PadEnabled};
    // Whether a controller library loads is known once the pad has been read, in the next frame.
    gAwaitPad = gLast.padTurnedOn;
    if (!gAwaitPad) SayReading(gLast);
}

// ---- The section ---------------------------------------------------------------------------

void ReloadSettings(const Frame& f) {
    if (gAwaitPad) {
        gAwaitPad = false;
        SayReading(gLast);
    }
    if (!ReloadOnSave || !gPath[0]) return;
    // Once a second; a game clock that went back is looked at again at once.
    if (gLooked && DiffMs(f.now, gLastLook) >= 0 && DiffMs(f.now, gLastLook) < kLookEveryMs) return;
    gLooked = true;
    gLastLook = f.now;

    uint64_t stamp = 0;
    FileState state = FileWriteTime(gPath, &stamp);
    if (state != FileState::Present) {
        gPending = false;
        if (gRead || gRefused) Say(state == FileState::Missing ? kMissing : kUnreadable); // a game
        return; // started without the file says nothing
    }
    if (gRefused && stamp == gRefusedStamp) { // as refused: nothing new to read
        gPending = false;
        return;
    }
    if (!gRefused && gRead && stamp == gReadStamp) { // as read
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
