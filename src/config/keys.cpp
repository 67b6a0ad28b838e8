#include "config/keys.h"

#include <cstring>

const KeyName kKeyNames[36] = {
    {"SPACE", 32}, {"LSHIFT", 160}, {"RSHIFT", 161}, {"LCTRL", 162},   {"RCTRL", 163}, {"LALT", 164},
    {"TAB", 9},    {"CAPS", 20},    {"ENTER", 13},   {"BACKSPACE", 8}, {"UP", 38},     {"DOWN", 40},
    {"LEFT", 37},  {"RIGHT", 39},   {"F1", 112},     {"F2", 113},      {"F3", 114},    {"F4", 115},
    {"F5", 116},   {"F6", 117},     {"F7", 118},     {"F8", 119},      {"F9", 120},    {"F10", 121},
    {"F11", 122},  {"F12", 123},    {"NUM0", 96},    {"NUM1", 97},     {"NUM2", 98},   {"NUM3", 99},
    {"NUM4", 100}, {"NUM5", 101},   {"NUM6", 102},   {"NUM7", 103},    {"NUM8", 104},  {"NUM9", 105},
};

static char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
}

int ParseKey(const char* text) {
    if (!text || !text[0]) return 0;
    if (!text[1]) return (unsigned char)Upper(text[0]);
    // At most 23 characters are compared, so a longer name never matches.
    char up[24];
    size_t n = 0;
    for (; text[n] && n < sizeof up - 1; ++n)
        up[n] = Upper(text[n]);
    up[n] = 0;
    if (text[n]) return 0;
    for (const KeyName& k : kKeyNames)
        if (strcmp(up, k.name) == 0) return k.code;
    return 0;
}

const char* KeyNameOf(int code) {
    for (const KeyName& k : kKeyNames)
        if (k.code == code) return k.name;
    static char one[2];
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
        (code > 32 && code < 127 && !(code >= 'a' && code <= 'z'))) {
        one[0] = (char)code;
        one[1] = 0;
        return one;
    }
    return "";
}
