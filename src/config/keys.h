// Key names of the key settings: "SPACE", "F5", "PAD_A", a single character, ...
#pragma once

struct KeyName {
    const char* name;
    int code; // Windows virtual-key code (the gamepad codes for the pad's buttons)
};

// The keyboard's names first, then the pad's (from kFirstPadKeyName on).
constexpr int kKeyNameCount = 52;
constexpr int kFirstPadKeyName = 36;
extern const KeyName kKeyNames[kKeyNameCount];

// Virtual-key code of a key name or single character; 0 when nothing is recognised.
int ParseKey(const char* text);

// A name that ParseKey turns into code ("F5", "SPACE", "E"), for messages and the default
// file. Returns a static text; a code without a name gives "".
const char* KeyNameOf(int code);
