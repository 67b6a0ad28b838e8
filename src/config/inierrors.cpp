// The errors of a settings file's lines, as the checker reports them and the plugin counts them.

#include "config/inierrors.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

// ---- Words ---------------------------------------------------------------------------------

static bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

static char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

static bool SameIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (Lower(*a) != Lower(*b)) return false;
    return *a == *b;
}

// A word that means "off" to people: it reads as 0, which is off as meant.
static bool IsOffWord(const char* v) {
    return SameIgnoringCase(v, "false") || SameIgnoringCase(v, "no") || SameIgnoringCase(v, "off");
}

// The first character of s that is not blank (the terminator when there is none).
static char FirstNonBlank(const char* s) {
    while (*s && IsBlank(*s))
        ++s;
    return *s;
}

// The value word runs up to the last character the reader kept: a longer line cut it.
static bool ValueReachesLineEnd(const char* line) {
    const char* p = strchr(line, '=');
    if (!p) return false;
    ++p;
    while (*p && IsBlank(*p))
        ++p;
    while (*p && !IsBlank(*p))
        ++p;
    return *p == 0;
}

// ---- Values --------------------------------------------------------------------------------

static unsigned NumberErrors(const Setting& s, const char* v) {
    if (s.type == SettingType::Float) {
        char* end = nullptr;
        strtod(v, &end);
        if (end == v) return kIniNotANumber;
        // The reader refuses these (see ApplySetting): the setting keeps its value.
        return std::isfinite(IniFloat(v)) ? 0u : kIniNotFinite;
    }
    // Whole numbers and switches: a word reads as 0, which is only meant by an "off" word.
    char* end = nullptr;
    strtol(v, &end, 10);
    // The reader refuses these (see IntRefused): the setting keeps its value.
    if (s.type == SettingType::Int && IntRefused(s, IniInt(v))) return kIniRefusedNumber;
    return end == v && !IsOffWord(v) ? kIniNotANumber : 0u;
}

static unsigned TextErrors(const Setting& s, const char* v) {
    if (v[0] == '"' || v[0] == '\'') return kIniQuotedText;
    if (s.ptr != (void*)SfxDir) return 0;
    // A double quote ends the folder's path in the sound command; and only a folder that
    // starts with a drive (C:...) is taken as it stands, so a network path is looked for
    // below the game folder.
    bool unc = (v[0] == '\\' || v[0] == '/') && (v[1] == '\\' || v[1] == '/');
    return strchr(v, '"') || unc ? kIniSoundFolder : 0u;
}

// Character codes 58 to 64 and 94 (":;<=>?@^") are no key's virtual-key code.
static bool NoKeySends(unsigned char c) {
    return (c >= 58 && c <= 64) || c == 94;
}

static unsigned KeyErrors(const char* v, bool applied) {
    if (!applied) return kIniKeyName;
    unsigned char c = (unsigned char)v[0];
    if (v[1] || (c >= '0' && c <= '9') || (Lower((char)c) >= 'a' && Lower((char)c) <= 'z')) return 0;
    if (c < 32 || c == 127) return kIniControlKey;
    return NoKeySends(c) ? kIniNoKeySends : 0u;
}

// ---- Lines ---------------------------------------------------------------------------------

unsigned IniLineErrors(const IniLine& L) {
    const unsigned char* u = (const unsigned char*)L.text;
    if (L.loneCr > 0) return kIniLoneCr;

    unsigned e = 0;
    const size_t textLen = strlen(L.text);
    if ((int)textLen < L.length && memchr(L.text + textLen + 1, '=', (size_t)L.length - textLen - 1))
        e |= kIniNulBeforeSetting;
    const bool bom = L.number == 1 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF;
    const char first = L.text[0];
    if (first == ';' || first == '#' || first == '[' || first == '\r' || first == '\n' || first == 0)
        return e;

    if (!strchr(L.text, '=')) {
        // Blank, or an indented comment or header: nothing lost.
        char c = FirstNonBlank(L.text + (bom ? 3 : 0));
        if (c == 0 || c == ';' || c == '#' || c == '[') return e;
        return L.cut ? e | kIniCutBeforeEquals : e;
    }
    if (!L.key[0]) return e;
    // An indented comment: not a comment to the reader, but no key starts like this, so the
    // line is ignored as a comment would be.
    const char* key = L.key + (bom ? 3 : 0);
    if (key[0] == ';' || key[0] == '#') return e;
    // A skipped line (no value word) was not looked up by the reader.
    const Setting* s = L.split ? L.setting : FindSetting(L.key);
    if (!s) return e | kIniUnknownKey;
    if (!L.split) return L.cut ? e | kIniCutBeforeValue : e;
    if (L.cut && ValueReachesLineEnd(L.text) && L.dropped[0] && !IsBlank(L.dropped[0])) e |= kIniCutValue;
    switch (s->type) {
    case SettingType::Float:
    case SettingType::Int:
    case SettingType::Bool:
        return e | NumberErrors(*s, L.value);
    case SettingType::Text:
        return e | TextErrors(*s, L.value);
    case SettingType::Key:
        return e | KeyErrors(L.value, L.applied);
    }
    return e;
}

bool IniTailIsError(const IniTail& tail) {
    return tail.ctrlZ && tail.settings > 0;
}

// ---- Counting ------------------------------------------------------------------------------

void CountIniErrors(const IniLine& line, void* count) {
    IniErrorCount& c = *(IniErrorCount*)count;
    c.last = line.number;
    c.lastEnded = line.length > 0 && line.text[line.length - 1] == '\n';
    c.lastCounted = IniLineErrors(line) != 0;
    c.lines += c.lastCounted && c.lines < INT_MAX;
}

void CountIniTailError(const IniTail& tail, IniErrorCount* c) {
    if (!IniTailIsError(tail)) return;
    if (!c->lastEnded && c->lastCounted) return; // the Ctrl-Z stands on a line already counted
    c->lines += c->lines < INT_MAX;
}
