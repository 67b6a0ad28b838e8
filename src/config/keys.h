// Key names of the key settings: "SPACE", "F5", a single character, ...
#pragma once

struct KeyName {
    const char* name;
    int code; // Windows virtual-key code
};

extern const KeyName kKeyNames[36];

// Virtual-key code of a key name or single character; 0 when nothing is recognised.
int ParseKey(const char* text);

// A name that ParseKey turns into code ("F5", "SPACE", "E"), for messages and the default
// file. Returns a static text; a code without a name gives "".
const char* KeyNameOf(int code);
