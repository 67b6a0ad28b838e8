// vantorex-ini: the checker, the listings and the commented default file.
//
// Index
//   Helpers            text, words, nearest names
//   Values             how a value is written so that it reads back exactly
//   Fixed keys         keys that no setting can move
//   Check              one observer over LoadSettings, then the key conflicts
//   Default file       the reader's rules, then every setting in its group
//   Listings           effective values, keys
//   Command line

#include "initool.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
#include <sys/stat.h>

#include "config/inierrors.h"
#include "config/keys.h"
#include "host/version.h"

// ---- Helpers -------------------------------------------------------------------------------

static std::string Fmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
static std::string Fmt(const char* fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return n < 0 ? std::string() : std::string(buf);
}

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

// A text as it appears inside a message: quoted, and shortened when long.
static std::string Quote(const std::string& s, size_t max = 60) {
    if (s.size() <= max) return "\"" + s + "\"";
    return "\"" + s.substr(0, max) + "...\"";
}

static std::string WithoutLineEnd(const char* s) {
    std::string t(s);
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r'))
        t.pop_back();
    return t;
}

static std::string Trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// Edit distance without regard to case, for "did you mean" hints.
// The edit distance of a and b ignoring case, or `limit` when it is `limit` or more: the work
// stops once every entry of a row has reached the limit, as none can fall again.
static int Distance(const std::string& a, const std::string& b, int limit) {
    std::vector<int> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = (int)j;
    for (size_t i = 1; i <= a.size(); ++i) {
        int diag = row[0];
        row[0] = (int)i;
        int least = row[0];
        for (size_t j = 1; j <= b.size(); ++j) {
            int up = row[j];
            int cost = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
            int d = diag + cost;
            if (row[j] + 1 < d) d = row[j] + 1;
            if (row[j - 1] + 1 < d) d = row[j - 1] + 1;
            row[j] = d;
            if (d < least) least = d;
            diag = up;
        }
        if (least >= limit) return limit;
    }
    return std::min(row[b.size()], limit);
}

// How far apart the lengths of a and b are: the least edit distance they can have.
static int LengthsApart(const std::string& a, const char* b) {
    size_t n = strlen(b);
    return (int)std::min<size_t>(a.size() > n ? a.size() - n : n - a.size(), 1u << 30);
}

static const char* Plural(int n, const char* one, const char* many) {
    return n == 1 ? one : many;
}

// ---- Values --------------------------------------------------------------------------------

static bool SameFloat(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

std::string FloatText(float v) {
    char b[64];
    if (!std::isfinite(v)) {
        snprintf(b, sizeof b, "%g", (double)v);
        return b;
    }
    // Plain decimals for the everyday range, the fewest digits that read back exactly.
    double a = std::fabs((double)v);
    if (a == 0.0 || (a >= 1e-4 && a < 1e7)) {
        for (int p = 0; p <= 9; ++p) {
            snprintf(b, sizeof b, "%.*f", p, (double)v);
            if (SameFloat(IniFloat(b), v)) return b;
        }
    }
    // Seventeen digits give the double, and so the float, exactly; fewer usually do. (Nine
    // would tell floats apart, but the reader turns anything above the largest float into
    // infinity, so near that end only an exact text reads back.)
    for (int p = 1; p <= 17; ++p) {
        snprintf(b, sizeof b, "%.*g", p, (double)v);
        if (SameFloat(IniFloat(b), v)) break;
    }
    return b;
}

// The pad binding row of s, or null: a setting that doubles an action on the pad.
static const PadBinding* PadBindingOf(const Setting& s) {
    for (int i = 0; i < kPadBindingCount; ++i)
        if (kPadBindings[i].pad == s.ptr) return &kPadBindings[i];
    return nullptr;
}

static bool IsPadBinding(const Setting& s) {
    return PadBindingOf(s) != nullptr;
}

std::string ValueText(const Setting& s, bool fromDefault) {
    switch (s.type) {
    case SettingType::Float:
        return FloatText(fromDefault ? s.defFloat : *(const float*)s.ptr);
    case SettingType::Int:
        return Fmt("%d", fromDefault ? s.defInt : *(const int*)s.ptr);
    case SettingType::Bool:
        return (fromDefault ? s.defInt != 0 : *(const bool*)s.ptr) ? "1" : "0";
    case SettingType::Text:
        return fromDefault ? s.defText : (const char*)s.ptr;
    case SettingType::Key: {
        int code = fromDefault ? s.defInt : *(const int*)s.ptr;
        const char* name = KeyNameOf(code);
        return name[0] ? name : Fmt("(key code %d)", code);
    }
    }
    return "";
}

// The value as a person reads it in a message: texts quoted, switches spelt out.
static std::string ShownValue(const Setting& s) {
    std::string v = ValueText(s);
    if (s.type == SettingType::Text) return Quote(v);
    if (s.type == SettingType::Bool) return v == "1" ? "1 (on)" : "0 (off)";
    return v;
}

static std::string TypeText(const Setting& s) {
    switch (s.type) {
    case SettingType::Float:
        return "number";
    case SettingType::Int:
        return "whole number";
    case SettingType::Bool:
        return "switch, 1 on, 0 off";
    case SettingType::Text:
        return Fmt("text of at most %d characters", s.size - 1);
    case SettingType::Key:
        if (s.pad && IsPadBinding(s)) return "pad button, counts with PadModifier held";
        return s.pad ? "pad button" : "key";
    }
    return "";
}

// ---- Fixed keys ----------------------------------------------------------------------------

const FixedKey kFixedKeys[] = {
    {87, "W", "fly forward along the camera (look up to climb, down to dive)", false},
    {65, "A", "fly left", false},
    {83, "S", "fly back", false},
    {68, "D", "fly right", false},
    {2, "right mouse button", "lock on to the nearest target; press again to let go", false},
    {118, "F7", "write the report VantorexRDR_diag.txt into the game folder", true},
    {119, "F8", "turn the flying body by 90 degrees (write the value shown as FlightYawOffset to keep it)",
     true},
    {121, "F10", "step the heat-vision eye axis (write the value shown as EyeAxis to keep it)", true},
    {122, "F11", "beam diagnostics on the HUD on and off", true},
};
const int kFixedKeyCount = (int)(sizeof kFixedKeys / sizeof kFixedKeys[0]);

static std::string KeyShown(int code) {
    for (int i = 0; i < kFixedKeyCount; ++i)
        if (kFixedKeys[i].code == code) return kFixedKeys[i].name;
    const char* n = KeyNameOf(code);
    return n[0] ? std::string(n) : Fmt("key code %d", code);
}

// What Windows makes of a single character that is not a letter or a digit: its character
// code is taken as a virtual-key code, which names another key. Null for no key at all (see
// IniLineErrors for the codes that no key sends).
static const char* VirtualKeyOfChar(unsigned char c) {
    static const char* const k33[] = {
        "Page Up",         "Page Down",      "End",    "Home",  "the left arrow", "the up arrow",
        "the right arrow", "the down arrow", "Select", "Print", "Execute",        "Print Screen",
        "Insert",          "Delete",         "Help"};
    if (c >= 33 && c <= 47) return k33[c - 33];
    switch (c) {
    case '[':
        return "the left Windows key";
    case '\\':
        return "the right Windows key";
    case ']':
        return "the menu key";
    case '_':
        return "Sleep";
    case '`':
        return "NUM0";
    case '{':
        return "F12";
    case '|':
        return "F13";
    case '}':
        return "F14";
    case '~':
        return "F15";
    }
    return c >= 128 ? "a keyboard-specific key" : nullptr;
}

// The key a control character's code names as a Windows virtual-key code (1 to 31 and 127);
// null for codes that no key sends.
static const char* ControlKey(unsigned char c) {
    static const char* const k[32] = {
        nullptr,
        "the left mouse button",
        "the right mouse button",
        "Ctrl+Break",
        "the middle mouse button",
        "the first extra mouse button",
        "the second extra mouse button",
        nullptr,
        "BACKSPACE",
        "TAB",
        nullptr,
        nullptr,
        "Clear",
        "ENTER",
        nullptr,
        nullptr,
        "either Shift key",
        "either Ctrl key",
        "either Alt key",
        "Pause",
        "CAPS",
        "a key of an input method",
        "a key of an input method",
        "a key of an input method",
        "a key of an input method",
        "a key of an input method",
        "a key of an input method",
        "Escape",
        "a key of an input method",
        "a key of an input method",
        "a key of an input method",
        "a key of an input method",
    };
    if (c == 127) return "F16";
    return c < 32 ? k[c] : nullptr;
}

// ---- Check ---------------------------------------------------------------------------------

namespace {

// Counts up to INT_MAX and stays there: a file of billions of lines cannot overflow them.
void Count(int& n) {
    n += n < INT_MAX;
}

struct Checker {
    IniReport* r = nullptr;
    unsigned errors = 0;                  // the errors of the line being read (IniLineErrors)
    int line = 0;                         // the line being read
    bool lineEnded = true;                // it ended in a line feed
    std::string shown;                    // its text as shown under a finding
    std::vector<std::string> sourceShown; // per kSettings row: the text of the line that set it
    int lastErrorLine = 0;                // the last line counted in linesNotUnderstood

    // The text of line n, for a line that is being read or that set a setting.
    std::string ShownOf(int n) const {
        if (n == line) return shown;
        for (size_t i = 0; i < r->source.size(); ++i)
            if (r->source[i] == n) return sourceShown[i];
        return "";
    }

    // An error of a line's reading when reading is set; otherwise one of two settings together.
    void Add(int n, Severity sev, const std::string& text, bool reading = true) {
        Count(sev == Severity::Error ? r->errors : r->warnings);
        if (sev == Severity::Error && reading && n != lastErrorLine) {
            Count(r->linesNotUnderstood);
            lastErrorLine = n;
        }
        if ((int)r->findings.size() >= kMaxFindings) {
            Count(r->unshown);
            return;
        }
        r->findings.push_back({n, sev, text, n > 0 ? ShownOf(n) : std::string()});
    }

    // An error when the line has the error bit (IniLineErrors decides), otherwise a warning.
    Severity Of(unsigned bit) const { return (errors & bit) ? Severity::Error : Severity::Warning; }
};

// A line's text as it can be printed: control bytes spelt out, at most max characters.
std::string Visible(const char* s, size_t n, size_t max = 100) {
    std::string t;
    for (size_t i = 0; i < n && t.size() < max; ++i) {
        unsigned char ch = (unsigned char)s[i];
        if (ch == '\r')
            t += "\\r";
        else if (ch < 32 && ch != '\t')
            t += Fmt("\\x%02X", ch);
        else
            t += (char)ch;
    }
    if (t.size() >= max) t = t.substr(0, max) + "...";
    return t;
}

// The text after the value word, when it is not a comment: what a space cut off.
std::string AfterValue(const char* line) {
    const char* p = strchr(line, '=');
    if (!p) return "";
    ++p;
    while (*p && IsBlank(*p))
        ++p;
    while (*p && !IsBlank(*p))
        ++p;
    std::string rest = Trimmed(p);
    if (rest.empty() || rest[0] == ';' || rest[0] == '#' || rest.compare(0, 2, "//") == 0) return "";
    return rest;
}

bool IsOnWord(const char* v) {
    return SameIgnoringCase(v, "true") || SameIgnoringCase(v, "yes") || SameIgnoringCase(v, "on");
}

std::string UnknownKeyText(const char* key, const char* line, bool bom) {
    std::string k = key;
    if (bom) {
        k = k.substr(3);
        if (FindSetting(k.c_str()))
            return Fmt("the file starts with a byte-order mark, which the plugin takes as part of the "
                       "first key: %s is ignored; save the file as ANSI or as UTF-8 without BOM, or "
                       "start it with a comment line",
                       k.c_str());
    }
    std::string head = Fmt("unknown key %s: the line is ignored", Quote(k).c_str());
    for (int i = 0; i < kSettingCount; ++i)
        if (SameIgnoringCase(kSettings[i].key, k.c_str()))
            return head + Fmt("; keys are case-sensitive: write %s", kSettings[i].key);
    for (int i = 0; i < kSettingCount; ++i)
        if (k == kSettings[i].global && k != kSettings[i].key)
            return head + Fmt("; %s is the name inside the plugin, the file key is %s", kSettings[i].global,
                              kSettings[i].key);
    // "Heat Range=60": the key ends at its first space.
    std::string left(line, (size_t)(strchr(line, '=') - line));
    std::string joined;
    for (char c : left)
        if (!IsBlank(c)) joined += c;
    if (joined != k)
        for (int i = 0; i < kSettingCount; ++i)
            if (SameIgnoringCase(kSettings[i].key, joined.c_str()))
                return head + Fmt("; a key has no spaces: write %s", kSettings[i].key);
    // The nearest key within the distance a slip of the fingers makes. Keys whose lengths alone
    // differ by that much are passed over: the distance is at least the difference.
    const int most = std::max(2, (int)k.size() / 4);
    int best = -1, bestD = most + 1;
    for (int i = 0; i < kSettingCount; ++i) {
        if (LengthsApart(k, kSettings[i].key) >= bestD) continue;
        int d = Distance(k, kSettings[i].key, bestD);
        if (d < bestD) bestD = d, best = i;
    }
    if (best >= 0) return head + Fmt("; did you mean %s?", kSettings[best].key);
    for (int i = 0; i < kSettingCount; ++i) {
        size_t n = strlen(kSettings[i].key);
        if (k.size() > n && SameIgnoringCase(k.substr(0, n).c_str(), kSettings[i].key))
            return head + Fmt("; did you mean %s?", kSettings[i].key);
    }
    return head;
}

// "PAD_A, PAD_B, ... or PAD_RIGHT"
std::string PadKeyNames() {
    std::string names;
    for (int i = kFirstPadKeyName; i < kKeyNameCount; ++i)
        names += std::string(i == kFirstPadKeyName   ? ""
                             : i + 1 < kKeyNameCount ? ", "
                                                     : " or ") +
                 kKeyNames[i].name;
    return names;
}

std::string KeyNameHint(const char* v) {
    std::string s = v;
    bool digits = !s.empty() && strspn(v, "0123456789") == s.size();
    if (digits || (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')))
        return "numbers are not key names; write a name such as F6 or a single letter";
    if (SameIgnoringCase(v, "shift")) return "write LSHIFT or RSHIFT";
    if (SameIgnoringCase(v, "ctrl") || SameIgnoringCase(v, "control")) return "write LCTRL or RCTRL";
    if (SameIgnoringCase(v, "alt")) return "write LALT (the right Alt key has no name)";
    if (s.size() >= 4) {
        int best = -1, bestD = 3;
        for (int i = 0; i < kKeyNameCount; ++i) {
            if (LengthsApart(s, kKeyNames[i].name) >= bestD) continue;
            int d = Distance(s, kKeyNames[i].name, bestD);
            if (d < bestD) bestD = d, best = i;
        }
        if (best >= 0) return Fmt("did you mean %s?", kKeyNames[best].name);
    }
    return "key names are F1 to F12, SPACE, LSHIFT, RSHIFT, LCTRL, RCTRL, LALT, TAB, CAPS, ENTER, "
           "BACKSPACE, UP, DOWN, LEFT, RIGHT, NUM0 to NUM9, a single letter or digit, or a pad button: " +
           PadKeyNames();
}

std::string WhereFrom(int line) {
    return line ? Fmt("set on line %d", line) : std::string("its default");
}

void CheckNumber(Checker& c, int n, const Setting& s, const char* v, int before) {
    const char* key = s.key;
    bool quoted = v[0] == '"' || v[0] == '\'';
    const char* unquote = quoted ? " (write it without quotes)" : "";
    if (s.type == SettingType::Float) {
        char* end = nullptr;
        double d = strtod(v, &end);
        float f = IniFloat(v);
        if (end == v) {
            c.Add(n, c.Of(kIniNotANumber),
                  Fmt("%s: %s is not a number and reads as 0%s", key, Quote(v).c_str(), unquote));
            return;
        }
        // The plugin refuses these (see ApplySetting): the setting keeps its value.
        if (!std::isfinite(f)) {
            std::string what = std::isnan(f)   ? std::string("is not a number (NaN)")
                               : std::isinf(d) ? std::string("is infinite")
                                               : std::string("is beyond the largest number a setting can "
                                                             "hold (about 3.4e38)");
            c.Add(n, c.Of(kIniNotFinite),
                  Fmt("%s: %s %s: the plugin ignores the line and %s stays %s (%s)", key, Quote(v).c_str(),
                      what.c_str(), key, ValueText(s).c_str(), WhereFrom(before).c_str()));
            return;
        }
        if (*end)
            c.Add(n, Severity::Warning,
                  Fmt("%s: %s reads as %s; the rest %s is ignored", key, Quote(v).c_str(),
                      FloatText(f).c_str(), Quote(end).c_str()));
        // strtod reads C's hexadecimal form too: 0x10 is 16, not what a player writing
        // decimals expects.
        const char* digits = v + (v[0] == '-' || v[0] == '+');
        if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X') && end > digits + 2)
            c.Add(n, Severity::Warning,
                  Fmt("%s: %s is read as a hexadecimal number, %s; write %s if that is what you mean", key,
                      Quote(std::string(v, (size_t)(end - v))).c_str(), FloatText(f).c_str(),
                      FloatText(f).c_str()));
        return;
    }
    // Whole numbers and switches.
    errno = 0;
    char* end = nullptr;
    long l = strtol(v, &end, 10);
    bool range = errno == ERANGE || l > INT_MAX || l < INT_MIN;
    int i = IniInt(v);
    bool sw = s.type == SettingType::Bool;
    // The plugin refuses these (see IntRefused): the setting keeps its value.
    if (s.type == SettingType::Int && IntRefused(s, i)) {
        c.Add(n, c.Of(kIniRefusedNumber),
              Fmt("%s: %s reads as %d, 0 or less, which would kill the player at every power-on: the plugin "
                  "ignores the line and %s stays %s (%s)",
                  key, Quote(v).c_str(), i, key, ValueText(s).c_str(), WhereFrom(before).c_str()));
        return;
    }
    if (end == v) {
        if (!(c.errors & kIniNotANumber))
            c.Add(n, Severity::Warning,
                  Fmt("%s: %s reads as 0, which is off as meant, but only by luck: write 0", key,
                      Quote(v).c_str()));
        else if (sw)
            c.Add(
                n, Severity::Error,
                Fmt("%s: %s is not a number and reads as 0, which turns it OFF; write 1 for on, 0 for off%s",
                    key, Quote(v).c_str(), unquote));
        else
            c.Add(n, Severity::Error,
                  Fmt("%s: %s is not a whole number and reads as 0%s%s", key, Quote(v).c_str(),
                      IsOnWord(v) ? "; write 1 for on" : "", unquote));
        return;
    }
    if (*end)
        c.Add(n, Severity::Warning,
              Fmt("%s: %s reads as %d%s; the rest %s is ignored", key, Quote(v).c_str(), i,
                  sw ? (i ? " (on)" : " (off)") : "", Quote(end).c_str()));
    if (range)
        c.Add(n, Severity::Warning,
              Fmt("%s: %s is beyond the whole-number range and reads as %d", key, Quote(v).c_str(), i));
}

void CheckText(Checker& c, int n, const Setting& s, const char* v) {
    size_t len = strlen(v);
    size_t max = (size_t)s.size - 1;
    if (len > max)
        c.Add(n, Severity::Warning,
              Fmt("%s: the text has %d characters and keeps only its first %d: %s", s.key, (int)len, (int)max,
                  Quote((const char*)s.ptr).c_str()));
    if (v[0] == '"' || v[0] == '\'') {
        std::string bare = v + 1;
        if (!bare.empty() && bare.back() == v[0]) bare.pop_back();
        c.Add(n, c.Of(kIniQuotedText),
              Fmt("%s: the quote marks become part of the text; write it without them: %s=%s", s.key, s.key,
                  bare.c_str()));
    } else if (s.ptr == (void*)SfxDir && strchr(v, '"')) {
        c.Add(n, c.Of(kIniSoundFolder), Fmt("%s: a folder with a double quote in it plays no sound", s.key));
    } else if (s.ptr == (void*)SfxDir && (v[0] == '\\' || v[0] == '/') && (v[1] == '\\' || v[1] == '/')) {
        // Only a folder that starts with a drive (C:...) is taken as it stands; anything
        // else is joined to the game folder with a backslash.
        std::string rest = v + 2;
        for (char& ch : rest)
            if (ch == '/') ch = '\\';
        c.Add(n, c.Of(kIniSoundFolder),
              Fmt("%s: %s is a network (UNC) path, but the plugin takes a folder as written only when it "
                  "starts with a drive letter (C:...): it joins this one to the game folder and looks in "
                  "the game folder's subfolder %s, so the sounds do not play from the share; give the "
                  "share a drive letter and write that",
                  s.key, Quote(v).c_str(), Quote(rest).c_str()));
    }
}

void CheckKey(Checker& c, int n, const Setting& s, const char* v, bool applied, int before) {
    int code = ParseKey(v);
    if (!applied && s.pad && code != 0) {
        c.Add(n, Severity::Error,
              Fmt("%s: %s is not on the pad, so %s stays %s (%s); a pad setting takes a pad button: %s",
                  s.key, Quote(v).c_str(), s.key, ValueText(s).c_str(), WhereFrom(before).c_str(),
                  PadKeyNames().c_str()));
        return;
    }
    if (!applied) {
        c.Add(n, c.Of(kIniKeyName),
              Fmt("%s: %s is not a key name, so %s stays %s (%s); %s", s.key, Quote(v).c_str(), s.key,
                  ValueText(s).c_str(), WhereFrom(before).c_str(), KeyNameHint(v).c_str()));
        return;
    }
    unsigned char ch = (unsigned char)v[0];
    if (v[1] || (ch >= '0' && ch <= '9') || (Lower((char)ch) >= 'a' && Lower((char)ch) <= 'z')) return;
    if (c.errors & kIniControlKey) {
        // An invisible character, likely there by accident; its code is still a key code.
        const char* other = ControlKey(ch);
        c.Add(n, Severity::Error,
              Fmt("%s: the value is the invisible control character %d, which the plugin takes as key code "
                  "%d, %s; write a key name such as F6 or a single letter",
                  s.key, ch, ch, other ? other : "which no key sends, so the action cannot be used"));
        return;
    }
    if (c.errors & kIniNoKeySends) {
        c.Add(n, Severity::Error,
              Fmt("%s: '%c' is taken as key code %d, which no key sends: the action cannot be used", s.key,
                  ch, ch));
        return;
    }
    if (const char* other = VirtualKeyOfChar(ch))
        c.Add(
            n, Severity::Warning,
            Fmt("%s: '%c' is taken as key code %d, which is %s, not the '%c' key", s.key, ch, ch, other, ch));
}

struct LineCtx {
    Checker* c;
    std::vector<int>* source;
};

// Carriage returns alone end no line for the reader: what they seem to separate is one line
// to it, cut at 255 characters, of which at most the first setting counts.
void CheckLoneCr(Checker& c, const IniLine& L, std::vector<int>& source) {
    std::string but;
    if (L.applied) {
        but = Fmt(" but the first, %s", L.setting->key);
        const int idx = (int)(L.setting - kSettings);
        source[(size_t)idx] = L.number;
        c.sourceShown[(size_t)idx] = c.shown;
    }
    c.Add(L.number, Severity::Error,
          Fmt("the line ends here are carriage returns alone (CR, as old Mac editors write them), which the "
              "game does not take as line ends: it reads these %d lines as one%s and ignores every setting "
              "in them%s; save the file with Windows line ends (CR LF)",
              L.loneCr + 1, L.cut ? ", keeps only its first 255 characters" : "", but.c_str()));
}

void OnLine(const IniLine& L, void* ctx) {
    Checker& c = *((LineCtx*)ctx)->c;
    std::vector<int>& source = *((LineCtx*)ctx)->source;
    const int n = L.number;
    c.r->lines = n;
    c.line = n;
    c.lineEnded = L.length > 0 && L.text[L.length - 1] == '\n';
    // Shown up to the line end or a NUL: the text the plugin parses.
    c.shown = Visible(L.text, WithoutLineEnd(L.text).size());
    // Which findings are errors: the rule the plugin counts by too.
    c.errors = IniLineErrors(L);
    const unsigned char* u = (const unsigned char*)L.text;
    if (c.errors & kIniLoneCr) {
        CheckLoneCr(c, L, source);
        return;
    }
    const size_t textLen = strlen(L.text);
    if ((int)textLen < L.length) {
        // A NUL byte: C strings end there, so the plugin parses only the text before it.
        std::string rest(L.text + textLen + 1, (size_t)L.length - textLen - 1);
        while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r'))
            rest.pop_back();
        std::string lost = Trimmed(rest);
        std::string ignored =
            lost.empty() ? "" : ", and ignores " + Quote(Visible(rest.data(), rest.size()), 40);
        c.Add(n, c.Of(kIniNulBeforeSetting),
              Fmt("the line holds a NUL byte (code 0) after %d characters: the plugin reads the line "
                  "only up to it%s",
                  (int)textLen, ignored.c_str()));
    }
    const bool bom = n == 1 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF;
    const char* t = L.text + (bom ? 3 : 0);
    const char first = L.text[0];
    if (first == ';' || first == '#' || first == '[' || first == '\r' || first == '\n' || first == 0) return;

    const char* eq = strchr(L.text, '=');
    if (!eq) {
        std::string s = Trimmed(t);
        if (s.empty() || s[0] == ';' || s[0] == '#' || s[0] == '[') return;
        if (L.cut)
            c.Add(n, c.Of(kIniCutBeforeEquals),
                  "the line is longer than 255 characters and has no '=' within them: the plugin ignores it");
        else
            c.Add(n, Severity::Warning, "no '=' in this line: the plugin ignores it");
        return;
    }
    if (!L.key[0]) {
        c.Add(n, Severity::Warning, "nothing before '=': the plugin ignores this line");
        return;
    }
    const char* key = L.key + (bom ? 3 : 0);
    // An indented comment: not a comment to the reader, but no key starts like this, so the
    // line is ignored as a comment would be.
    if (key[0] == ';' || key[0] == '#') return;
    // A skipped line (no value word) was not looked up by the reader.
    const Setting* found = L.split ? L.setting : FindSetting(L.key);
    if (!found) {
        c.Add(n, c.Of(kIniUnknownKey), UnknownKeyText(L.key, L.text, bom));
        return;
    }
    const Setting& s = *found;
    const int idx = (int)(found - kSettings);
    const int before = source[idx];
    if (!L.split) {
        if (L.cut)
            c.Add(n, c.Of(kIniCutBeforeValue),
                  Fmt("the line is longer than 255 characters and its value lies beyond them: the plugin "
                      "ignores it and %s stays %s",
                      s.key, ShownValue(s).c_str()));
        else if (!(s.type == SettingType::Text && ((const char*)s.ptr)[0] == 0))
            c.Add(n, Severity::Warning,
                  Fmt("%s has no value: the plugin skips the line and %s stays %s (%s)", s.key, s.key,
                      ShownValue(s).c_str(), WhereFrom(before).c_str()));
        return;
    }
    if (L.cut) {
        if (c.errors & kIniCutValue)
            c.Add(n, Severity::Error,
                  Fmt("the line is longer than 255 characters and the value is cut there: %s reads %s", s.key,
                      Quote(L.value).c_str()));
        else
            c.Add(n, Severity::Warning,
                  Fmt("the line is longer than 255 characters: the plugin ignores the rest, %s",
                      Quote(L.dropped, 30).c_str()));
    }
    std::string rest = AfterValue(L.text);
    if (!rest.empty())
        c.Add(n, Severity::Warning,
              Fmt("%s: the value ends at the first space: it reads %s and ignores %s", s.key,
                  Quote(L.value).c_str(), Quote(rest, 40).c_str()));
    if (L.replaced > 0)
        c.Add(
            n, Severity::Warning,
            Fmt("%s: the file is UTF-16, and %d %s of this line %s no 8-bit form: the plugin reads %s as '?'",
                s.key, L.replaced, Plural(L.replaced, "character", "characters"),
                Plural(L.replaced, "has", "have"), Plural(L.replaced, "it", "them")));
    switch (s.type) {
    case SettingType::Float:
    case SettingType::Int:
    case SettingType::Bool:
        CheckNumber(c, n, s, L.value, before);
        break;
    case SettingType::Text:
        CheckText(c, n, s, L.value);
        break;
    case SettingType::Key:
        CheckKey(c, n, s, L.value, L.applied, before);
        break;
    }
    if (L.applied) {
        if (before)
            c.Add(before, Severity::Warning,
                  Fmt("%s is set again on line %d, which wins: this line has no effect", s.key, n));
        source[idx] = n;
        c.sourceShown[(size_t)idx] = c.shown;
    }
}

// Two actions on one key: a press goes to whichever the frame asks first. A pad binding
// counts while the modifier is held, so a key setting on the same pad button fires with it,
// and anything on the modifier itself fires with every binding.
void CheckKeyConflicts(Checker& c, const std::vector<int>& source) {
    const Setting* modifier = FindSetting("PadModifier");
    for (int i = 0; i < kSettingCount; ++i) {
        const Setting& a = kSettings[i];
        if (a.type != SettingType::Key) continue;
        int code = *(const int*)a.ptr;
        for (int j = i + 1; j < kSettingCount; ++j) {
            const Setting& b = kSettings[j];
            if (!KeysClash(a, b)) continue;
            const int line = std::max(source[i], source[j]);
            if (&a == modifier || &b == modifier) {
                const Setting& other = &a == modifier ? b : a;
                c.Add(line, Severity::Error,
                      Fmt("%s is on %s, the pad modifier (PadModifier): %s", other.key,
                          KeyShown(code).c_str(),
                          other.pad ? "it counts whenever the modifier is held, with every other pad binding"
                                    : "every pad binding presses it too"),
                      false);
                continue;
            }
            c.Add(
                line, Severity::Error,
                Fmt("%s and %s are both on %s: the two actions clash, and a press may reach only one of them",
                    a.key, b.key, KeyShown(code).c_str()),
                false);
        }
        for (int k = 0; k < kFixedKeyCount; ++k)
            if (kFixedKeys[k].code == code)
                c.Add(source[i], Severity::Error,
                      Fmt("%s is on %s, which is fixed to: %s", a.key, kFixedKeys[k].name,
                          kFixedKeys[k].action),
                      false);
    }
}

// Pad settings changed while the controller stays off: they do nothing.
void CheckPadOff(Checker& c, const std::vector<int>& source) {
    if (PadEnabled) return;
    int first = 0;
    const Setting* shown = nullptr;
    for (int i = 0; i < kSettingCount; ++i)
        if (kSettings[i].pad && source[(size_t)i] && !SettingIsDefault(kSettings[i]) &&
            (!first || source[(size_t)i] < first)) {
            first = source[(size_t)i];
            shown = &kSettings[i];
        }
    if (shown)
        c.Add(
            first, Severity::Warning,
            Fmt("%s is set, but PadEnabled is 0: the plugin does not read the controller; write PadEnabled=1",
                shown->key));
}

// Actions on a pad button while the controller stays off: they cannot be used.
void CheckPadKeysOff(Checker& c, const std::vector<int>& source) {
    for (int i = 0; i < kSettingCount; ++i)
        if (PadKeyWithPadOff(kSettings[i]))
            c.Add(
                source[(size_t)i], Severity::Warning,
                Fmt("%s is on %s, a button of the game controller, but PadEnabled is 0: the plugin does not "
                    "read the controller, so the action cannot be used; write PadEnabled=1 or a keyboard key",
                    kSettings[i].key, KeyShown(*(const int*)kSettings[i].ptr).c_str()),
                false);
}

// The file's size, or -1 when it cannot be told (not a file on disk).
long long FileBytes(FILE* f) {
#ifdef _WIN32
    struct _stat64 st;
    return _fstat64(_fileno(f), &st) == 0 && (st.st_mode & _S_IFREG) ? (long long)st.st_size : -1;
#else
    struct stat st;
    return fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) ? (long long)st.st_size : -1;
#endif
}

// Ctrl-Z ends the file for the plugin: what follows it, read the plugin's way, is lost.
void CheckAfterCtrlZ(Checker& c, FILE* f) {
    IniTail tail = ReadIniTail(f);
    if (!tail.ctrlZ) return;
    const int at = c.lineEnded ? c.r->lines + 1 : c.r->lines;
    if (c.lineEnded) {
        c.line = at;
        c.shown.clear();
    }
    std::string names;
    for (int i = 0; i < tail.settings && i < 3; ++i)
        names += std::string(i > 0 ? ", " : "") + tail.names[i];
    if (IniTailIsError(tail))
        c.Add(at, Severity::Error,
              Fmt("the game stops reading at line %d (Ctrl-Z): it ignores the rest of the file, with %d %s "
                  "(%s%s)",
                  at, tail.settings, Plural(tail.settings, "setting", "settings"), names.c_str(),
                  tail.settings > 3 ? ", ..." : ""));
    else if (tail.other)
        c.Add(at, Severity::Warning,
              Fmt("the game stops reading at line %d (Ctrl-Z): it ignores the rest of the file", at));
}

} // namespace

IniReport CheckIni(FILE* f) {
    IniReport r;
    r.source.assign((size_t)kSettingCount, 0);
    Checker c;
    c.r = &r;
    c.sourceShown.assign((size_t)kSettingCount, std::string());
    ResetSettings();
    LineCtx ctx{&c, &r.source};
    const long long bytes = FileBytes(f);
    if (bytes > (long long)kIniMaxBytes)
        c.Add(0, Severity::Warning,
              Fmt("the file has %lld bytes, more than 1 MB (%u): the plugin refuses to read it and keeps the "
                  "values it has (its built-in defaults at start-up); make it smaller",
                  bytes, kIniMaxBytes),
              false);
    LoadSettings(f, OnLine, &ctx);
    if (IniFileEncoding(f) == IniEncoding::Utf32) {
        c.Add(0, Severity::Error,
              "the file is saved as UTF-32: the plugin reads no setting from it and keeps the values it has "
              "(its built-in defaults at start-up); save it as ANSI, UTF-8 or UTF-16 (\"Unicode\")",
              false);
    } else {
        CheckAfterCtrlZ(c, f);
        CheckKeyConflicts(c, r.source);
        CheckPadOff(c, r.source);
        CheckPadKeysOff(c, r.source);
    }
    std::stable_sort(r.findings.begin(), r.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return r;
}

// ---- Default file --------------------------------------------------------------------------

// Writes text as comment lines of at most width characters, broken at spaces.
static void Comment(FILE* out, const std::string& text, const char* indent = "") {
    const size_t width = 92;
    std::string lead = std::string("; ") + indent;
    size_t pos = 0;
    bool firstLine = true;
    while (pos < text.size()) {
        std::string prefix = firstLine ? "; " : lead;
        size_t room = width - prefix.size();
        size_t end = text.size();
        if (end - pos > room) {
            end = text.rfind(' ', pos + room);
            if (end == std::string::npos || end <= pos) end = pos + room;
        }
        std::string chunk = text.substr(pos, end - pos);
        while (!chunk.empty() && chunk.back() == ' ')
            chunk.pop_back();
        fprintf(out, "%s%s\n", prefix.c_str(), chunk.c_str());
        pos = end;
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        firstLine = false;
    }
}

void WriteDefaultIni(FILE* out) {
    fprintf(out, "; VantorexRDR.ini: the settings of VantorexRDR_v" VX_VERSION ".asi\n;\n");
    Comment(out, "Every setting below stands at its built-in default, so this file as it is changes nothing. "
                 "Change a value after its '='; delete a line to go back to the default. "
                 "\"vantorex-ini check VantorexRDR.ini\" shows how the plugin will read your changes.");
    fprintf(out, ";\n; The plugin reads this file strictly. What surprises people:\n");
    const char* rules[] = {
        "A value ends at its first space: no spaces inside a value, and a space before a comment "
        "after a value (HeatRange=60 ; a shorter beam).",
        "Switches and whole numbers read a word as 0: Invincible=true turns invincibility OFF. "
        "Write 1 for on and 0 for off.",
        "Numbers are read as far as they go: 45m reads 45, and 1.9 in a whole-number setting reads 1.",
        "A number a setting cannot hold is ignored: nan, inf, and anything beyond about 3.4e38.",
        "Keys are case-sensitive: heatrange=60 is not HeatRange and does nothing.",
        "Unknown keys and unknown key names are ignored without any message: the setting keeps its "
        "default.",
        "Only the very first character of a line makes a comment (';' or '#') or a section header ('['); "
        "an indented ';' is no comment. Section headers mean nothing: a key counts wherever it stands.",
        "A key given twice: the last line wins.",
        "A line holds at most 255 characters, the rest is ignored; a text keeps at most the number of "
        "characters its comment gives.",
        "An empty value (Key=) is skipped: the setting keeps its default.",
    };
    for (const char* r : rules)
        Comment(out, std::string("- ") + r, "  ");
    std::string names = "- Key settings take a key name: ";
    for (int i = 0; i < kFirstPadKeyName; ++i)
        names += std::string(kKeyNames[i].name) + ", ";
    names += "or a single letter or digit; or a button of the game controller: " + PadKeyNames() +
             " (PAD_LT and PAD_RT: a trigger pulled past half way; PAD_LS and PAD_RS: a stick pressed in). "
             "The Pad settings take only those. Numbers such as 32 or 0x20 are not key names. Fixed, not "
             "settable: ";
    for (int i = 0; i < kFixedKeyCount; ++i)
        names += std::string(kFixedKeys[i].name) + (i + 1 < kFixedKeyCount ? ", " : ".");
    Comment(out, names, "  ");

    const char* group = nullptr;
    for (int i = 0; i < kSettingCount; ++i) {
        const Setting& s = kSettings[i];
        if (!group || strcmp(group, s.group) != 0) {
            group = s.group;
            fprintf(out, "\n; ==== %s ====\n", group);
        }
        std::string def = ValueText(s, true);
        fprintf(out, "\n");
        Comment(out, Fmt("%s  [%s, default %s]", s.meaning, TypeText(s).c_str(),
                         def.empty() ? "empty" : def.c_str()));
        if (def.empty()) {
            // "Key=" would be skipped by the reader, so an empty default is shown commented out.
            Comment(out, "An empty value cannot be written; to set one, remove the ';' and add it:");
            fprintf(out, ";%s=\n", s.key);
        } else {
            fprintf(out, "%s=%s\n", s.key, def.c_str());
        }
    }
}

// ---- Listings ------------------------------------------------------------------------------

void WriteEffective(FILE* out, const IniReport& r) {
    fprintf(out, "Settings in effect: key, where the value comes from, value\n");
    const char* group = nullptr;
    for (int i = 0; i < kSettingCount; ++i) {
        const Setting& s = kSettings[i];
        if (!group || strcmp(group, s.group) != 0) {
            group = s.group;
            fprintf(out, "\n%s\n", group);
        }
        std::string from = r.source[(size_t)i] ? Fmt("line %d", r.source[(size_t)i]) : std::string("default");
        fprintf(out, "  %-20s %-10s %s\n", s.key, from.c_str(), ShownValue(s).c_str());
    }
}

void WriteKeyList(FILE* out, const char* file) {
    if (file)
        fprintf(out, "Keys as %s sets them (the setting is in brackets):\n", file);
    else
        fprintf(out, "Keys (the defaults; the setting in brackets moves a key in VantorexRDR.ini):\n");
    for (int i = 0; i < kSettingCount; ++i) {
        const Setting& s = kSettings[i];
        if (s.type != SettingType::Key || s.pad) continue;
        fprintf(out, "  %-20s %s  [%s]\n", KeyShown(*(const int*)s.ptr).c_str(), s.meaning, s.key);
    }
    fprintf(out, "  %-20s %s\n", "attack (game)",
            "the game's attack button punches while super strength is on");
    const std::string mod = KeyShown(KEY_PAD_MOD);
    fprintf(out, "\nGame controller, PadEnabled=%d (%s). Hold %s [PadModifier] and press:\n",
            PadEnabled ? 1 : 0, PadEnabled ? "on" : "off: write PadEnabled=1 to play with it", mod.c_str());
    for (int i = 0; i < kSettingCount; ++i) {
        const Setting& s = kSettings[i];
        if (s.type != SettingType::Key || !IsPadBinding(s)) continue;
        fprintf(out, "  %-20s %s  [%s]\n", (mod + "+" + KeyShown(*(const int*)s.ptr)).c_str(), s.meaning,
                s.key);
    }
    fprintf(out, "  %-20s %s\n", "left stick",
            "W, A, S, D: flies where you push it while flying (on the ground with the modifier held)");
    fprintf(out, "  %-20s %s\n", "attack (game)", "the game's own attack button punches, as on the keyboard");
    fprintf(out, "\nFixed keys:\n");
    for (int i = 0; i < kFixedKeyCount; ++i)
        if (!kFixedKeys[i].debug) fprintf(out, "  %-20s %s\n", kFixedKeys[i].name, kFixedKeys[i].action);
    fprintf(out, "\nDebug keys (fixed):\n");
    for (int i = 0; i < kFixedKeyCount; ++i)
        if (kFixedKeys[i].debug) fprintf(out, "  %-20s %s\n", kFixedKeys[i].name, kFixedKeys[i].action);
}

// ---- Command line --------------------------------------------------------------------------

static void Usage(FILE* out) {
    fprintf(out,
            "vantorex-ini: explains VantorexRDR.ini the way VantorexRDR_v" VX_VERSION ".asi reads it.\n"
            "\n"
            "  vantorex-ini check FILE       every line the plugin reads differently from what it seems\n"
            "                                to mean; exit status 1 when it finds errors\n"
            "  vantorex-ini effective FILE   every setting's value with FILE and where it comes from\n"
            "  vantorex-ini default [FILE]   the commented default settings file (written to FILE, which\n"
            "                                must not exist yet, or printed)\n"
            "  vantorex-ini keys [FILE]      the keys and what they do (as FILE sets them)\n"
            "\n"
            "With only a file name (or a file dropped on the program) it checks that file; with nothing,\n"
            "it checks VantorexRDR.ini in the current folder.\n");
}

// Paths are UTF-8. On Windows they are opened through the wide-character calls, so that a
// folder name outside the ANSI code page (Мод\VantorexRDR.ini) opens too.
#ifdef _WIN32
static std::wstring Wide(const char* utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring w((size_t)n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &w[0], n);
    w.resize((size_t)n - 1);
    return w;
}
static FILE* OpenFile(const char* path, const char* mode) {
    return _wfopen(Wide(path).c_str(), Wide(mode).c_str());
}
static bool IsFolder(const char* path) {
    DWORD a = GetFileAttributesW(Wide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}
static bool Exists(const char* path) {
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}
#else
static FILE* OpenFile(const char* path, const char* mode) {
    return fopen(path, mode);
}
static bool IsFolder(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}
static bool Exists(const char* path) {
    struct stat st;
    return stat(path, &st) == 0;
}
#endif

// Reads the file at path as the plugin does. False (with a message) when it cannot be read.
static bool ReadIni(const char* path, IniReport* r, FILE* err) {
    if (IsFolder(path)) {
        fprintf(err,
                "vantorex-ini: cannot read %s: it is a folder, not a file; the plugin does not read it\n",
                path);
        return false;
    }
    // Binary: the reader stops at Ctrl-Z itself, as the plugin's text-mode reading does, and
    // the check can then tell what lies beyond it. A CR LF line end comes in unchanged, and
    // the reader parses it as it parses the LF that text mode makes of it.
    FILE* f = OpenFile(path, "rb");
    if (!f) {
        fprintf(err, "vantorex-ini: cannot open %s: %s\n", path, strerror(errno));
        return false;
    }
    *r = CheckIni(f);
    bool failed = ferror(f) != 0;
    fclose(f);
    if (failed) fprintf(err, "vantorex-ini: cannot read %s\n", path);
    return !failed;
}

static int Check(const char* path, FILE* out, FILE* err) {
    IniReport r;
    if (!ReadIni(path, &r, err)) return 2;
    for (const Finding& x : r.findings) {
        const char* sev = x.severity == Severity::Error ? "error" : "warning";
        if (x.line > 0) {
            fprintf(out, "%s:%d: %s: %s\n", path, x.line, sev, x.text.c_str());
            if (!x.shown.empty()) fprintf(out, "    %s\n", x.shown.c_str());
        } else {
            fprintf(out, "%s: %s: %s\n", path, sev, x.text.c_str());
        }
    }
    if (r.unshown)
        fprintf(out, "%s: %d more %s not shown\n", path, r.unshown, Plural(r.unshown, "finding", "findings"));
    int changed = 0;
    for (int i = 0; i < kSettingCount; ++i)
        if (!SettingIsDefault(kSettings[i])) ++changed;
    std::string tail =
        Fmt("%d %s; %d %s", r.lines, Plural(r.lines, "line", "lines"), changed,
            Plural(changed, "setting differs from its default", "settings differ from their defaults"));
    if (r.errors == 0 && r.warnings == 0)
        fprintf(out, "%s: no problems found (%s)\n", path, tail.c_str());
    else
        fprintf(out, "%s: %d %s, %d %s (%s)\n", path, r.errors, Plural(r.errors, "error", "errors"),
                r.warnings, Plural(r.warnings, "warning", "warnings"), tail.c_str());
    return r.errors ? 1 : 0;
}

static int RunCommand(int argc, char** argv, FILE* out, FILE* err) {
    if (argc < 2) {
        if (Exists("VantorexRDR.ini")) return Check("VantorexRDR.ini", out, err);
        Usage(err);
        return 2;
    }
    std::string cmd = argv[1];
    if (cmd == "help" || cmd == "-h" || cmd == "--help" || cmd == "/?") {
        Usage(out);
        return 0;
    }
    if (cmd == "check" || cmd == "effective") {
        if (argc != 3) {
            Usage(err);
            return 2;
        }
        if (cmd == "check") return Check(argv[2], out, err);
        IniReport r;
        if (!ReadIni(argv[2], &r, err)) return 2;
        WriteEffective(out, r);
        return 0;
    }
    if (cmd == "default") {
        if (argc > 3) {
            Usage(err);
            return 2;
        }
        ResetSettings();
        if (argc == 2) {
            WriteDefaultIni(out);
            return 0;
        }
        if (Exists(argv[2])) {
            fprintf(err, "vantorex-ini: %s already exists; choose another name or delete it first\n",
                    argv[2]);
            return 2;
        }
        FILE* f = OpenFile(argv[2], "w");
        if (!f) {
            fprintf(err, "vantorex-ini: cannot write %s: %s\n", argv[2], strerror(errno));
            return 2;
        }
        WriteDefaultIni(f);
        if (fclose(f) != 0) {
            fprintf(err, "vantorex-ini: cannot write %s: %s\n", argv[2], strerror(errno));
            return 2;
        }
        fprintf(out, "wrote %s\n", argv[2]);
        return 0;
    }
    if (cmd == "keys") {
        if (argc > 3) {
            Usage(err);
            return 2;
        }
        ResetSettings();
        IniReport r;
        if (argc == 3 && !ReadIni(argv[2], &r, err)) return 2;
        WriteKeyList(out, argc == 3 ? argv[2] : nullptr);
        return 0;
    }
    if (argc == 2 && Exists(argv[1])) return Check(argv[1], out, err);
    fprintf(err, "vantorex-ini: unknown command %s\n\n", argv[1]);
    Usage(err);
    return 2;
}

int RunIniTool(int argc, char** argv, FILE* out, FILE* err) {
    // The check keeps little, but a report or a message still allocates: a machine out of
    // memory gets a message and status 2, never an abort.
    try {
        return RunCommand(argc, argv, out, err);
    } catch (const std::bad_alloc&) {
        fprintf(err, "vantorex-ini: out of memory\n");
    } catch (const std::exception& e) {
        fprintf(err, "vantorex-ini: %s\n", e.what());
    }
    return 2;
}
