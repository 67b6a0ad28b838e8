// The settings globals with their defaults, the table over them, and the reader of
// "VantorexRDR.ini".
//
// The reader is deliberately simple and players' files depend on its ways: only the first
// character of a line is tested for a comment or a section header; a value ends at its first
// whitespace; numbers are read as far as they go (45m is 45, words are 0); keys match
// exactly and case-sensitively; the last line of a key wins; unknown keys are ignored.

#include "config/settings.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "config/keys.h"
#include "host/frame.h"
#include "host/safe.h"
#include "host/text.h"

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

// ---- Defaults, each held as its global is ---------------------------------------------------
// A text default fills its whole buffer (zero-padded), as the reader stores texts.
#define VX_FLOAT(key, global, def, meaning) static const float global##Default = def;
#define VX_INT(key, global, def, meaning) static const int global##Default = def;
#define VX_BOOL(key, global, def, meaning) static const bool global##Default = def;
#define VX_TEXT(key, global, size, def, meaning)                                                             \
    static_assert(size <= kSettingTextMax, "a text setting longer than the reader's buffer");                \
    static const char global##Default[size] = def;
#define VX_KEY(key, global, def, meaning) static const int global##Default = def;
#include "config/settings_table.inc"
#undef VX_FLOAT
#undef VX_INT
#undef VX_BOOL
#undef VX_TEXT
#undef VX_KEY

// ---- Table ---------------------------------------------------------------------------------
// clang-format off
#define VX_ROW(key, global, type, size, meaning, defFloat, defInt, defText)                                  \
    VX_ROW_PAD(key, global, type, size, meaning, defFloat, defInt, defText, false)
#define VX_ROW_PAD(key, global, type, size, meaning, defFloat, defInt, defText, pad)                         \
    {#key, #global, type, (void*)&global, size, VX_GROUP_NAME, meaning, defFloat, defInt, defText,           \
     &global##Default, (int)sizeof global, pad}
// clang-format on
#define VX_FLOAT(key, global, def, meaning) VX_ROW(key, global, SettingType::Float, 0, meaning, def, 0, ""),
#define VX_INT(key, global, def, meaning) VX_ROW(key, global, SettingType::Int, 0, meaning, 0.0f, def, ""),
#define VX_BOOL(key, global, def, meaning)                                                                   \
    VX_ROW(key, global, SettingType::Bool, 0, meaning, 0.0f, (def) ? 1 : 0, ""),
#define VX_TEXT(key, global, size, def, meaning)                                                             \
    VX_ROW(key, global, SettingType::Text, size, meaning, 0.0f, 0, def),
#define VX_KEY(key, global, def, meaning) VX_ROW(key, global, SettingType::Key, 0, meaning, 0.0f, def, ""),
#define VX_PAD_KEY(key, global, def, meaning)                                                                \
    VX_ROW_PAD(key, global, SettingType::Key, 0, meaning, 0.0f, def, "", true),
#define VX_PAD(key, global, def, action, meaning)                                                            \
    VX_ROW_PAD(key, global, SettingType::Key, 0, meaning, 0.0f, def, "", true),
const Setting kSettings[] = {
#include "config/settings_table.inc"
};
#undef VX_FLOAT
#undef VX_INT
#undef VX_BOOL
#undef VX_TEXT
#undef VX_KEY
#undef VX_PAD_KEY
#undef VX_PAD
#undef VX_ROW
#undef VX_ROW_PAD

// ---- Pad bindings --------------------------------------------------------------------------
// The lock has no key setting: the right mouse button engages it, and PadLock stands in for it.
static const int kLockKey = VK_MOUSE_RIGHT;

#define VX_FLOAT(key, global, def, meaning)
#define VX_INT(key, global, def, meaning)
#define VX_BOOL(key, global, def, meaning)
#define VX_TEXT(key, global, size, def, meaning)
#define VX_KEY(key, global, def, meaning)
#define VX_PAD_KEY(key, global, def, meaning)
#define VX_PAD(key, global, def, action, meaning) {&action, &global},
const PadBinding kPadBindings[] = {
#include "config/settings_table.inc"
};
#undef VX_FLOAT
#undef VX_INT
#undef VX_BOOL
#undef VX_TEXT
#undef VX_KEY
#undef VX_PAD_KEY
#undef VX_PAD

const int kPadBindingCount = (int)(sizeof kPadBindings / sizeof kPadBindings[0]);

const int kSettingCount = (int)(sizeof kSettings / sizeof kSettings[0]);

// ---- Keys that cannot work as set ------------------------------------------------------------

// A pad binding and the key setting of the action it doubles.
static bool SameAction(const Setting& a, const Setting& b) {
    for (int i = 0; i < kPadBindingCount; ++i) {
        const PadBinding& p = kPadBindings[i];
        if ((p.pad == a.ptr && p.key == b.ptr) || (p.pad == b.ptr && p.key == a.ptr)) return true;
    }
    return false;
}

bool KeysClash(const Setting& a, const Setting& b) {
    return &a != &b && a.type == SettingType::Key && b.type == SettingType::Key &&
           *(const int*)a.ptr == *(const int*)b.ptr && !SameAction(a, b);
}

bool PadKeyWithPadOff(const Setting& s) {
    return !PadEnabled && s.type == SettingType::Key && !s.pad && IsPadKey(*(const int*)s.ptr);
}

const Setting* FindSetting(const char* key) {
    for (int i = 0; i < kSettingCount; ++i)
        if (strcmp(kSettings[i].key, key) == 0) return &kSettings[i];
    return nullptr;
}

// The one routine that writes a setting: value is held as the global is (a float, an int,
// a bool, or a text filling the whole buffer).
static void StoreSetting(const Setting& s, const void* value) {
    memcpy(s.ptr, value, (size_t)s.bytes);
}

// Floats compare bit for bit; texts up to their end, whatever follows it in the buffer.
bool SettingIsDefault(const Setting& s) {
    if (s.type == SettingType::Text) return strcmp((const char*)s.ptr, (const char*)s.def) == 0;
    return memcmp(s.ptr, s.def, (size_t)s.bytes) == 0;
}

void ResetSettings() {
    for (int i = 0; i < kSettingCount; ++i)
        StoreSetting(kSettings[i], kSettings[i].def);
}

void SaveSettings(unsigned char* to) {
    for (int i = 0; i < kSettingCount; ++i) {
        memcpy(to, kSettings[i].ptr, (size_t)kSettings[i].bytes);
        to += kSettings[i].bytes;
    }
}

void RestoreSettings(const unsigned char* from) {
    for (int i = 0; i < kSettingCount; ++i) {
        StoreSetting(kSettings[i], from);
        from += kSettings[i].bytes;
    }
}

// ---- Reader --------------------------------------------------------------------------------

// The two sources of bytes, read alike: getc of a C file, or a refilled buffer. Over either,
// Text takes the bytes as the file's encoding says and gives the 8-bit text the reader parses;
// it also keeps the one character the reader puts back (only ever a Ctrl-Z).
namespace {

struct FileSource {
    FILE* f;
    int Get() { return getc(f); }
};

struct BytesSource {
    IniBytes& b;
    int Get() {
        if (b.at >= b.size) {
            if (!b.more || !b.more(&b) || b.size == 0) return EOF;
            b.at = 0;
        }
        return (unsigned char)b.data[b.at++];
    }
};

template <class Raw> struct Text {
    Raw raw;
    IniDecoder& d;

    int Byte() {
        if (d.rawAt < d.rawCount) return d.raw[d.rawAt++];
        return raw.Get();
    }

    // A byte read to decide the encoding, kept to be read again.
    int Peek() {
        int c = raw.Get();
        if (c != EOF) d.raw[d.rawCount++] = (unsigned char)c;
        return c;
    }

    // Reads ahead only when the first byte can start a byte order mark; a mark is passed over.
    void Decide() {
        d.encoding = IniEncoding::Bytes;
        const int c0 = Peek();
        if (c0 != 0xFF && c0 != 0xFE && c0 != 0x00) return;
        const int c1 = Peek();
        if (c0 == 0xFE && c1 == 0xFF) {
            d.encoding = IniEncoding::Utf16Be;
            d.rawAt = 2;
            return;
        }
        if (!(c0 == 0xFF && c1 == 0xFE) && !(c0 == 0x00 && c1 == 0x00)) return;
        const int c2 = Peek();
        const int c3 = c2 == EOF ? EOF : Peek();
        if (c0 == 0xFF ? (c2 == 0x00 && c3 == 0x00) : (c2 == 0xFE && c3 == 0xFF)) {
            d.encoding = IniEncoding::Utf32;
            d.rawAt = d.rawCount;
        } else if (c0 == 0xFF) {
            d.encoding = IniEncoding::Utf16Le;
            d.rawAt = 2;
        }
    }

    // One character of UTF-16 text as a byte; a surrogate pair is one '?'.
    int Unit() {
        for (;;) {
            const int a = Byte();
            if (a == EOF) return EOF;
            const int b = Byte();
            const unsigned u = b == EOF                             ? (unsigned)a
                               : d.encoding == IniEncoding::Utf16Le ? (unsigned)(a | b << 8)
                                                                    : (unsigned)(a << 8 | b);
            const bool low = u >= 0xDC00 && u <= 0xDFFF;
            if (low && d.afterHigh) {
                d.afterHigh = false;
                continue;
            }
            d.afterHigh = u >= 0xD800 && u <= 0xDBFF;
            if (u < 0x100) return (int)u;
            d.replaced += d.replaced < INT_MAX;
            return '?';
        }
    }

    int Get() {
        if (d.back >= 0) {
            const int c = d.back;
            d.back = -1;
            return c;
        }
        if (d.encoding == IniEncoding::Unknown) Decide();
        switch (d.encoding) {
        case IniEncoding::Utf16Le:
        case IniEncoding::Utf16Be:
            return Unit();
        case IniEncoding::Utf32:
            return EOF;
        default:
            return Byte();
        }
    }
    void Unget(int c) { d.back = c; }
};

// The decoder of the FILE that LoadSettings read last, for its ReadIniTail.
struct FileDecoder {
    FILE* f = nullptr;
    IniDecoder d;
};
FileDecoder sFileText;

Text<FileSource> FileText(FILE* f, bool fresh) {
    if (fresh || sFileText.f != f) {
        sFileText.f = f;
        sFileText.d = IniDecoder();
    }
    return Text<FileSource>{{f}, sFileText.d};
}

Text<BytesSource> BytesText(IniBytes& b) {
    return Text<BytesSource>{{b}, b.text};
}

template <class Source> bool ReadLine(Source& in, char* buf, IniRead* r) {
    r->length = 0;
    r->cut = false;
    r->loneCr = 0;
    r->dropped[0] = 0;
    int n = 0;
    int c = EOF;
    bool cr = false; // the previous byte was a carriage return
    while (n < kIniLineMax) {
        c = in.Get();
        if (c == EOF) break;
        if (c == kIniEndOfFile) {
            in.Unget(c);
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
        c = in.Get();
        if (c == EOF || c == '\n') break;
        if (c == kIniEndOfFile) {
            in.Unget(c);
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

} // namespace

bool ReadIniLine(FILE* f, char* buf, IniRead* r) {
    auto in = FileText(f, false);
    return ReadLine(in, buf, r);
}

bool ReadIniLine(IniBytes& b, char* buf, IniRead* r) {
    auto in = BytesText(b);
    return ReadLine(in, buf, r);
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

bool IntRefused(const Setting& s, int v) {
    return s.ptr == (const void*)&MaxHealth && v <= 0;
}

bool ApplySetting(const Setting* s, const char* value) {
    // The value converted as the type says, held as the global holds it.
    union {
        float f;
        int i;
        bool b;
        char text[kSettingTextMax];
    } v;
    memset(&v, 0, sizeof v);
    switch (s->type) {
    case SettingType::Float:
        v.f = IniFloat(value);
        if (!std::isfinite(v.f)) return false;
        break;
    case SettingType::Int:
        v.i = IniInt(value);
        if (IntRefused(*s, v.i)) return false;
        break;
    case SettingType::Bool:
        v.b = IniInt(value) != 0;
        break;
    case SettingType::Text:
        CopyText(v.text, (size_t)s->size, value);
        break;
    case SettingType::Key:
        v.i = ParseKey(value);
        if (v.i == 0 || (s->pad && !IsPadKey(v.i))) return false;
        break;
    }
    StoreSetting(*s, &v);
    return true;
}

template <class Source> static void Load(Source& in, IniLineObserver observe, void* ctx) {
    char line[260];
    char key[96];
    char value[256];
    IniRead r;
    // A file of more than INT_MAX lines numbers its last ones INT_MAX.
    for (int number = 1;; number += number < INT_MAX) {
        const int replacedBefore = in.d.replaced;
        if (!ReadLine(in, line, &r)) break;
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
            observe({number, line, r.length, r.cut, r.dropped, r.loneCr, split, key, value, s, applied,
                     in.d.replaced - replacedBefore},
                    ctx);
    }
}

void LoadSettings(FILE* f, IniLineObserver observe, void* ctx) {
    auto in = FileText(f, true);
    Load(in, observe, ctx);
}

void LoadSettings(IniBytes& b, IniLineObserver observe, void* ctx) {
    auto in = BytesText(b);
    Load(in, observe, ctx);
}

IniEncoding IniFileEncoding(FILE* f) {
    return sFileText.f == f ? sFileText.d.encoding : IniEncoding::Unknown;
}

template <class Source> static IniTail Tail(Source& in) {
    IniTail t;
    memset(&t, 0, sizeof t);
    if (in.Get() != kIniEndOfFile) return t;
    t.ctrlZ = true;
    char line[260], key[96], value[256];
    IniRead r;
    for (int c; (c = in.Get()) != EOF;) {
        if (c == kIniEndOfFile) continue;
        in.Unget(c);
        if (!ReadLine(in, line, &r)) continue;
        if (SplitIniLine(line, key, value)) {
            if (t.settings < 3) CopyText(t.names[t.settings], key);
            t.settings += t.settings < INT_MAX;
        } else {
            for (const char* p = line; *p && !t.other; ++p)
                t.other = !isspace((unsigned char)*p);
        }
    }
    return t;
}

IniTail ReadIniTail(FILE* f) {
    auto in = FileText(f, false);
    return Tail(in);
}

IniTail ReadIniTail(IniBytes& b) {
    auto in = BytesText(b);
    return Tail(in);
}
