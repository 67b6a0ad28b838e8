// The settings globals with their defaults, the table over them, and the reader of
// "VantorexRDR.ini".
//
// The reader is deliberately simple and players' files depend on its ways: only the first
// character of a line is tested for a comment or a section header; a value ends at its first
// whitespace; numbers are read as far as they go (45m is 45, words are 0); keys match
// exactly and case-sensitively; the last line of a key wins; unknown keys are ignored.

#include "config/settings.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "config/keys.h"
#include "host/safe.h"
#include "host/text.h"
#include "ui/sound.h"

// ---- Globals, at their defaults ------------------------------------------------------------
#define VX_FLOAT(key, global, def, meaning) float global = def;
#define VX_INT(key, global, def, meaning) int global = def;
#define VX_BOOL(key, global, def, meaning) bool global = def;
#define VX_TEXT(key, global, size, def, meaning) char global[size] = def;
#define VX_KEY(key, global, def, meaning) int global = def;
#include "config/settings_table.inc"
#undef VX_FLOAT
#undef VX_INT
#undef VX_BOOL
#undef VX_TEXT
#undef VX_KEY

// The sound folder resolved by the sound functions. It lives here so that the reader, which
// clears it when SfxDir is read, stands alone in the tools that share it.
char gSfxAbs[260];

// ---- Table ---------------------------------------------------------------------------------
#define VX_FLOAT(key, global, def, meaning)                                                                  \
    {#key, #global, SettingType::Float, (void*)&global, 0, VX_GROUP_NAME, meaning, def, 0, ""},
#define VX_INT(key, global, def, meaning)                                                                    \
    {#key, #global, SettingType::Int, (void*)&global, 0, VX_GROUP_NAME, meaning, 0.0f, def, ""},
#define VX_BOOL(key, global, def, meaning)                                                                   \
    {#key, #global, SettingType::Bool, (void*)&global, 0, VX_GROUP_NAME, meaning, 0.0f, (def) ? 1 : 0, ""},
#define VX_TEXT(key, global, size, def, meaning)                                                             \
    {#key, #global, SettingType::Text, (void*)global, size, VX_GROUP_NAME, meaning, 0.0f, 0, def},
#define VX_KEY(key, global, def, meaning)                                                                    \
    {#key, #global, SettingType::Key, (void*)&global, 0, VX_GROUP_NAME, meaning, 0.0f, def, ""},
const Setting kSettings[] = {
#include "config/settings_table.inc"
};
#undef VX_FLOAT
#undef VX_INT
#undef VX_BOOL
#undef VX_TEXT
#undef VX_KEY

const int kSettingCount = (int)(sizeof kSettings / sizeof kSettings[0]);

const Setting* FindSetting(const char* key) {
    for (int i = 0; i < kSettingCount; ++i)
        if (strcmp(kSettings[i].key, key) == 0) return &kSettings[i];
    return nullptr;
}

bool SettingIsDefault(const Setting& s) {
    switch (s.type) {
    case SettingType::Float:
        return memcmp(s.ptr, &s.defFloat, sizeof(float)) == 0;
    case SettingType::Int:
    case SettingType::Key:
        return *(const int*)s.ptr == s.defInt;
    case SettingType::Bool:
        return *(const bool*)s.ptr == (s.defInt != 0);
    case SettingType::Text:
        return strcmp((const char*)s.ptr, s.defText) == 0;
    }
    return false;
}

void ResetSettings() {
    for (int i = 0; i < kSettingCount; ++i) {
        const Setting& s = kSettings[i];
        switch (s.type) {
        case SettingType::Float:
            *(float*)s.ptr = s.defFloat;
            break;
        case SettingType::Int:
        case SettingType::Key:
            *(int*)s.ptr = s.defInt;
            break;
        case SettingType::Bool:
            *(bool*)s.ptr = s.defInt != 0;
            break;
        case SettingType::Text:
            CopyText((char*)s.ptr, (size_t)s.size, s.defText);
            break;
        }
    }
}

// ---- Reader --------------------------------------------------------------------------------

bool ReadIniLine(FILE* f, char* buf, IniRead* r) {
    r->length = 0;
    r->cut = false;
    r->loneCr = 0;
    r->dropped[0] = 0;
    int n = 0;
    int c = EOF;
    bool cr = false; // the previous byte was a carriage return
    while (n < kIniLineMax) {
        c = getc(f);
        if (c == EOF) break;
        if (c == kIniEndOfFile) {
            ungetc(c, f);
            break;
        }
        if (cr && c != '\n') ++r->loneCr;
        cr = c == '\r';
        buf[n++] = (char)c;
        if (c == '\n') break;
    }
    buf[n] = 0;
    r->length = n;
    if (n == 0) return false;
    if (n < kIniLineMax || c == '\n') return true; // the line, or the file, ended within the limit
    // kIniLineMax bytes without a line end: drop the rest of the physical line, so that the
    // tail of a long comment can never be read as a setting.
    size_t kept = 0;
    for (;;) {
        c = getc(f);
        if (c == EOF || c == '\n') break;
        if (c == kIniEndOfFile) {
            ungetc(c, f);
            break;
        }
        if (cr) ++r->loneCr;
        cr = c == '\r';
        if (cr) continue;
        r->cut = true;
        if (kept + 1 < sizeof r->dropped) {
            r->dropped[kept++] = (char)c;
            r->dropped[kept] = 0;
        }
    }
    return true;
}

bool SplitIniLine(const char* line, char* key, char* value) {
    char c = line[0];
    if (c == ';' || c == '#' || c == '\r' || c == '\n' || c == '[') return false;
    memset(key, 0, 96);
    memset(value, 0, 256);
    const char* eq = strchr(line, '=');
    if (!eq) return false;
    char left[260];
    size_t kn = (size_t)(eq - line);
    if (kn >= sizeof left) kn = sizeof left - 1;
    memcpy(left, line, kn);
    left[kn] = 0;
    if (sscanf(left, "%95s", key) != 1) return false;
    if (sscanf(eq + 1, "%255s", value) != 1) return false;
    return true;
}

float IniFloat(const char* value) {
    return ToFloat(strtod(value, nullptr));
}

int IniInt(const char* value) {
    // strtol saturates instead of overflowing; the result is then kept in the int range.
    long v = strtol(value, nullptr, 10);
    if (v > 2147483647L) return 2147483647;
    if (v < -2147483647L - 1) return -2147483647 - 1;
    return (int)v;
}

bool ApplySetting(const Setting* s, const char* value) {
    switch (s->type) {
    case SettingType::Float: {
        float v = IniFloat(value);
        if (!std::isfinite(v)) return false;
        *(float*)s->ptr = v;
        break;
    }
    case SettingType::Int:
        *(int*)s->ptr = IniInt(value);
        break;
    case SettingType::Bool:
        *(bool*)s->ptr = IniInt(value) != 0;
        break;
    case SettingType::Text:
        CopyText((char*)s->ptr, (size_t)s->size, value);
        break;
    case SettingType::Key: {
        int code = ParseKey(value);
        if (code == 0) return false;
        *(int*)s->ptr = code;
        break;
    }
    }
    // The sound folder is resolved again from the new value at the next play.
    if (s->ptr == (void*)SfxDir) gSfxAbs[0] = 0;
    return true;
}

void LoadSettings(FILE* f, IniLineObserver observe, void* ctx) {
    char line[260];
    char key[96];
    char value[256];
    IniRead r;
    // A file of more than INT_MAX lines numbers its last ones INT_MAX.
    for (int number = 1; ReadIniLine(f, line, &r); number += number < INT_MAX) {
        const Setting* s = nullptr;
        bool applied = false;
        key[0] = 0;
        value[0] = 0;
        bool split = SplitIniLine(line, key, value);
        if (split) {
            s = FindSetting(key);
            if (s) applied = ApplySetting(s, value);
        }
        if (observe)
            observe({number, line, r.length, r.cut, r.dropped, r.loneCr, split, key, value, s, applied}, ctx);
    }
}
