/*
 * Turns key names into virtual-key codes and back through the kKeyNames table. ParseKey compares
 * names without regard to case, and KeyNameOf gives the table's name or a one-character text.
 */
#include "config/keys.h"

#include <cstring>

#include "host/frame.h"

// The pad's names last: the triggers count past half way, PAD_LS and PAD_RS are the stick
// clicks, PAD_UP to PAD_RIGHT the d-pad.
// clang-format off
const KeyName kKeyNames[kKeyNameCount] = {
    {"SPACE", 32}, {"LSHIFT", 160}, {"RSHIFT", 161}, {"LCTRL", 162},   {"RCTRL", 163}, {"LALT", 164},
    {"TAB", 9},    {"CAPS", 20},    {"ENTER", 13},   {"BACKSPACE", 8}, {"UP", 38},     {"DOWN", 40},
    {"LEFT", 37},  {"RIGHT", 39},   {"F1", 112},     {"F2", 113},      {"F3", 114},    {"F4", 115},
    {"F5", 116},   {"F6", 117},     {"F7", 118},     {"F8", 119},      {"F9", 120},    {"F10", 121},
    {"F11", 122},  {"F12", 123},    {"NUM0", 96},    {"NUM1", 97},     {"NUM2", 98},   {"NUM3", 99},
    {"NUM4", 100}, {"NUM5", 101},   {"NUM6", 102},   {"NUM7", 103},    {"NUM8", 104},  {"NUM9", 105},
    {"PAD_A", VK_PAD_A},       {"PAD_B", VK_PAD_B},         {"PAD_X", VK_PAD_X},       {"PAD_Y", VK_PAD_Y},
    {"PAD_LB", VK_PAD_LB},     {"PAD_RB", VK_PAD_RB},       {"PAD_LT", VK_PAD_LT},     {"PAD_RT", VK_PAD_RT},
    {"PAD_BACK", VK_PAD_BACK}, {"PAD_START", VK_PAD_START}, {"PAD_LS", VK_PAD_LS},     {"PAD_RS", VK_PAD_RS},
    {"PAD_UP", VK_PAD_UP},     {"PAD_DOWN", VK_PAD_DOWN},   {"PAD_LEFT", VK_PAD_LEFT}, {"PAD_RIGHT", VK_PAD_RIGHT},
};
// clang-format on

static char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
}

int ParseKey(const char* text) {
    if (!text || !text[0]) return 0;
    // A single character is its own code after upper-casing, so "e" gives 69 just as "E" does; any
    // byte passes this way, not only letters.
    if (!text[1]) return (unsigned char)Upper(text[0]);
    // At most 23 characters are compared, so a longer name never matches.
    char up[24];
    size_t n = 0;
    for (; text[n] && n < sizeof up - 1; ++n)
        up[n] = Upper(text[n]);
    up[n] = 0;
    // Characters left after 23 mean a name longer than any in the table, so the lookup is skipped;
    // "f5" becomes "F5" and gives 116.
    if (text[n]) return 0;
    for (const KeyName& k : kKeyNames)
        if (strcmp(up, k.name) == 0) return k.code;
    return 0;
}

const char* KeyNameOf(int code) {
    for (const KeyName& k : kKeyNames)
        if (k.code == code) return k.name;
    // One buffer for every call: the next single-character name overwrites the text an earlier
    // caller still holds.
    static char one[2];
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
        (code > 32 && code < 127 && !(code >= 'a' && code <= 'z'))) {
        one[0] = (char)code;
        one[1] = 0;
        return one;
    }
    return "";
}
