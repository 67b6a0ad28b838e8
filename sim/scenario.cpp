/*
 * Reads scenario text into a Scenario and writes a Scenario back out as text. ParseScenario checks
 * the path and reads the file's bytes. ParseScenarioText then walks the text line by line, giving
 * each line a fresh LineReader whose helpers take one word or number at a time and set the error
 * message at the first bad word. Setup lines set fields of the Scenario, and timed lines become
 * ScenarioEvents that are stably sorted by time once the whole text is read. ScenarioText goes the
 * other way with its own time and float formatters, and the key, pad-button and settings-file
 * helpers serve both directions.
 */
#include "sim/scenario.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <sstream>

#include "host/platform.h"

namespace sim {

// Each VX_SOUND entry of the included list expands to just its name and a comma, so the array
// holds the names in the list's order and kWaveCount counts them.
#define VX_SOUND(constant, name, what) name,
const char* const kWaveNames[] = {
#include "ui/sounds.inc"
};
#undef VX_SOUND
const int kWaveCount = (int)(sizeof kWaveNames / sizeof kWaveNames[0]);

// A duration of 0 or more set by the scenario wins. A negative one means none was set, and the run
// then lasts one second past the latest event, so a scenario with no events lasts 1 s. The loop
// takes a maximum, so events need not be in order.
double Scenario::Duration() const {
    if (duration >= 0) return duration;
    double last = 0;
    for (const ScenarioEvent& e : events)
        last = std::max(last, e.t);
    return last + 1.0;
}

// Joins the setup's settings-file lines with a line feed after each one, the last included, then
// encodes them. With no lines the Bytes encoding gives an empty string and either UTF-16 encoding
// gives just the byte-order mark.
std::string Scenario::IniText() const {
    std::string s;
    for (const std::string& l : ini)
        s += l + "\n";
    return SettingsFileBytes(s, iniEncoding);
}

// The scenario command word for an encoding, used both when writing lines back and in error
// messages; Bytes, and any value other than the two UTF-16 ones, gives plain 'ini'.
const char* IniCommand(ScenarioEvent::Encoding encoding) {
    return encoding == ScenarioEvent::Utf16Le   ? "ini-utf16le"
           : encoding == ScenarioEvent::Utf16Be ? "ini-utf16be"
                                                : "ini";
}

// The character at s[*at] of UTF-8 text, moving *at past it; a byte that starts no sequence
// (or an overlong, cut or surrogate one) is the character of its value.
static unsigned NextChar(const std::string& s, size_t* at) {
    const unsigned char c = (unsigned char)s[*at];
    // The number of continuation bytes the lead byte asks for: C2..DF take one, E0..EF two, F0..F4
    // three. C0 and C1 only start overlong two-byte forms and F5 and above lie past U+10FFFF, so
    // these take none, as do ASCII and stray continuation bytes. For example C3 A9 has more = 1
    // and gives (0x03 << 6) | 0x29 = 0xE9.
    const int more = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
    // Keeps the lead byte's payload bits. When more is 0 this value is never used, since the check
    // below returns c.
    unsigned u = more == 1 ? c & 0x1Fu : more == 2 ? c & 0x0Fu : c & 0x07u;
    size_t i = *at + 1;
    for (int k = 0; k < more; ++k, ++i) {
        // A sequence cut short by the end of the text, or by a byte not of the form 10xxxxxx,
        // falls back to the lone lead byte. Only one byte is skipped, so the next call starts at
        // the byte that broke the sequence.
        if (i >= s.size() || ((unsigned char)s[i] & 0xC0) != 0x80) {
            ++*at;
            return c;
        }
        u = u << 6 | ((unsigned char)s[i] & 0x3Fu);
    }
    // Three-byte forms below U+0800 and four-byte forms below U+10000 are overlong, four-byte
    // forms from F4 can still reach past U+10FFFF, and U+D800..DFFF are surrogates; each of these
    // falls back like a cut sequence. Two-byte forms need no check because a C2 lead already gives
    // at least 0x80.
    if (more == 0 || (more == 2 && u < 0x800) || (more == 3 && (u < 0x10000 || u > 0x10FFFF)) ||
        (u >= 0xD800 && u <= 0xDFFF)) {
        ++*at;
        return c;
    }
    *at = i;
    return u;
}

std::string SettingsFileBytes(const std::string& lines, ScenarioEvent::Encoding encoding) {
    // The Bytes encoding passes the text through untouched, lone line feeds included.
    if (encoding == ScenarioEvent::Bytes) return lines;
    const bool le = encoding == ScenarioEvent::Utf16Le;
    std::string out;
    // Writes one 16-bit code unit as two bytes: low byte first for little-endian, high byte first
    // for big-endian.
    auto unit = [&](unsigned u) {
        const char hi = (char)(u >> 8), lo = (char)(u & 0xFF);
        out += le ? lo : hi;
        out += le ? hi : lo;
    };
    // Every UTF-16 file starts with a byte-order mark, which comes out as FF FE for little-endian
    // and FE FF for big-endian.
    unit(0xFEFF);
    for (size_t at = 0; at < lines.size();) {
        // In UTF-16 output a line feed becomes CR LF, unlike the Bytes encoding, which keeps lone
        // LFs.
        if (lines[at] == '\n') {
            unit('\r');
            unit('\n');
            ++at;
            continue;
        }
        unsigned u = NextChar(lines, &at);
        // Characters past U+FFFF become a surrogate pair. U+1F600 gives 0x1F600 - 0x10000 =
        // 0xF600, whose top ten bits 0x3D make D83D and whose bottom ten bits 0x200 make DE00.
        // Bytes that NextChar returns as themselves are below 0x100 and go out as one unit each.
        if (u >= 0x10000) {
            unit(0xD800 + ((u - 0x10000) >> 10));
            unit(0xDC00 + ((u - 0x10000) & 0x3FF));
        } else {
            unit(u);
        }
    }
    return out;
}

// Names are matched without regard to case, so 'space' and 'Space' both give 32. The result 0
// means no such key, and callers take it as an error.
int ScenarioKey(const std::string& name) {
    std::string n;
    for (char c : name)
        n += (char)toupper((unsigned char)c);
    struct Named {
        const char* name;
        int code;
    };
    static const Named named[] = {
        {"SPACE", 32}, {"LSHIFT", 160}, {"RSHIFT", 161}, {"LCTRL", 162}, {"RCTRL", 163},
        {"LALT", 164}, {"TAB", 9},      {"ENTER", 13},   {"RMB", 2},     {"LMB", 1},
        {"UP", 38},    {"DOWN", 40},    {"LEFT", 37},    {"RIGHT", 39},
    };
    for (const Named& k : named)
        if (n == k.name) return k.code;
    // F1 to F12 give 112 to 123, for example F5 gives 111 + 5 = 116. F0, F13 and 'F5X' fall
    // through to the tests below, and a lone 'F' is taken there as the letter F, code 70. strtol
    // also reads 'F05' as F5.
    if (n.size() >= 2 && n[0] == 'F') {
        char* end = nullptr;
        long f = strtol(n.c_str() + 1, &end, 10);
        if (*end == 0 && f >= 1 && f <= 12) return 111 + (int)f;
    }
    // A single letter or digit is its own upper-case ASCII code, so 'a' gives 65.
    if (n.size() == 1 && ((n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= '0' && n[0] <= '9'))) return n[0];
    return 0;
}

// The reverse of ScenarioKey, found by running each listed name through it rather than keeping a
// second table of codes. A code with no name, such as 0, gives an empty string.
std::string ScenarioKeyName(int code) {
    static const char* const named[] = {"SPACE", "LSHIFT", "RSHIFT", "LCTRL", "RCTRL", "LALT", "TAB",
                                        "ENTER", "RMB",    "LMB",    "UP",    "DOWN",  "LEFT", "RIGHT"};
    for (const char* n : named)
        if (ScenarioKey(n) == code) return n;
    if (code >= 112 && code <= 123) return "F" + std::to_string(code - 111);
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return std::string(1, (char)code);
    return "";
}

namespace {

// A pad button's scenario name and the value ScenarioPadButton returns for it.
struct NamedButton {
    const char* name;
    int bit;
};

// Only the digital buttons are listed. PAD_LT and PAD_RT are missing because the parser turns them
// into trigger events, so ScenarioPadButton gives 0 for them.
const NamedButton kPadButtons[] = {
    {"PAD_A", kXInputA},
    {"PAD_B", kXInputB},
    {"PAD_X", kXInputX},
    {"PAD_Y", kXInputY},
    {"PAD_LB", kXInputLeftShoulder},
    {"PAD_RB", kXInputRightShoulder},
    {"PAD_BACK", kXInputBack},
    {"PAD_START", kXInputStart},
    {"PAD_LS", kXInputLeftThumb},
    {"PAD_RS", kXInputRightThumb},
    {"PAD_UP", kXInputDpadUp},
    {"PAD_DOWN", kXInputDpadDown},
    {"PAD_LEFT", kXInputDpadLeft},
    {"PAD_RIGHT", kXInputDpadRight},
};

} // namespace

// Looks the name up in kPadButtons without regard to case; any name not listed gives 0.
int ScenarioPadButton(const std::string& name) {
    std::string n;
    for (char c : name)
        n += (char)toupper((unsigned char)c);
    for (const NamedButton& k : kPadButtons)
        if (n == k.name) return k.bit;
    return 0;
}

// Returns the first listed name whose value equals bit exactly; a value not in the table gives an
// empty string.
std::string ScenarioPadButtonName(int bit) {
    for (const NamedButton& k : kPadButtons)
        if (bit == k.bit) return k.name;
    return "";
}

// Accepts only a word that strtod reads whole, that is finite and that lies from 0 to
// kScenarioMaxSeconds. '1.5' passes, while '1.5s', '', 'nan', 'inf' and '-1' do not. On failure *t
// is left alone.
bool ScenarioTime(const std::string& word, double* t) {
    char* end = nullptr;
    double v = strtod(word.c_str(), &end);
    if (word.empty() || end == word.c_str() || *end != 0) return false;
    if (!std::isfinite(v) || v < 0 || v > kScenarioMaxSeconds) return false;
    *t = v;
    return true;
}

// The name needs at least one character before '.svg', so '.svg' itself is refused, and the
// extension is case-sensitive. No slash, backslash or control character is allowed, so the name
// stays a plain file name.
bool SnapshotName(const std::string& name) {
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".svg") != 0) return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

namespace {

// A word that is a whole decimal number in [lo, hi] (an optional sign, digits, nothing else).
bool WholeNumber(const std::string& w, long long lo, long long hi, long long* v) {
    // The index of the first digit: 1 when there is exactly one leading sign, otherwise 0. With
    // two signs or no digits at all, the digit test below fails, so '+7' and '-7' pass while
    // '--7', '+' and '' do not.
    size_t digits = w.find_first_not_of("+-") == 1 ? 1 : 0;
    if (w.size() <= digits || !isdigit((unsigned char)w[digits])) return false;
    char* end = nullptr;
    // errno is cleared so that an ERANGE from strtoll, for a number beyond long long's range, is
    // seen and refused rather than taken as the clamped value.
    errno = 0;
    long long x = strtoll(w.c_str(), &end, 10);
    if (*end != 0 || errno != 0 || x < lo || x > hi) return false;
    *v = x;
    return true;
}

// Shared texts for the 'expected ...' part of error messages.
const char* const kTimeExpected = "a time in seconds from 0 to 3600";
const char* const kSnapshotExpected = "a plain file name ending in .svg (it goes into the output folder)";
const char* const kPadButtonExpected =
    "a pad button (PAD_A, PAD_B, PAD_X, PAD_Y, PAD_LB, PAD_RB, PAD_LT, PAD_RT, "
    "PAD_BACK, PAD_START, PAD_LS, PAD_RS, PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT)";

// Reads the words of one scenario line in turn from in. Every helper returns false with *err set
// at the first bad or missing word, so callers can stop at once.
struct LineReader {
    const std::string& file;
    int line;
    std::istringstream in;
    std::string* err;

    // Always returns false, so a check can end with return r.Fail(...). The message has the form
    // name:line: expected what, got 'word'.
    bool Fail(const std::string& expected, const std::string& got) {
        *err = file + ":" + std::to_string(line) + ": expected " + expected + ", got '" + got + "'";
        return false;
    }
    // Takes the next blank-separated word; running out of words is reported as 'end of line'.
    bool Word(std::string* w, const char* expected) {
        if (in >> *w) return true;
        return Fail(expected, "end of line");
    }
    // A finite number that fits a float (nan, inf and 1e39 are refused): one that rounds to a
    // float short of infinity, as the largest float written with nine digits does.
    bool Num(float* v, const char* expected) {
        // Doubles from here up round to infinity as floats, so the strict comparison keeps every
        // value that becomes a finite float, the largest float included. The negated test also
        // refuses NaN, for which every comparison is false.
        const double kHalfStepBeyond = 3.4028235677973366e38; // largest float + half its last step
        std::string w;
        if (!(in >> w)) return Fail(expected, "end of line");
        char* end = nullptr;
        double d = strtod(w.c_str(), &end);
        // The whole word must be consumed: '1.5' passes, but '1.5m' fails and names the word.
        if (end == w.c_str() || *end != 0 || !(std::fabs(d) < kHalfStepBeyond)) return Fail(expected, w);
        *v = (float)d;
        return true;
    }
    // A finite number from lo to hi.
    bool NumIn(float* v, float lo, float hi, const char* expected) {
        std::string w;
        if (!(in >> w)) return Fail(expected, "end of line");
        char* end = nullptr;
        double d = strtod(w.c_str(), &end);
        // Written as a negated range test so that NaN, which fails both comparisons, is refused
        // too. The range is checked on the double before it is narrowed to float.
        if (end == w.c_str() || *end != 0 || !(d >= lo && d <= hi)) return Fail(expected, w);
        *v = (float)d;
        return true;
    }
    // A tap's length in ms (default 100), released by kScenarioMaxSeconds.
    bool TapMs(double t, double* ms) {
        *ms = 100;
        std::string w;
        // A missing length keeps 100 ms. A given length must read whole, be finite and above 0,
        // and its release must not pass the limit: at t = 3599.95 a 100 ms tap would end at
        // 3600.05 s and is refused.
        if (in >> w) {
            char* e2 = nullptr;
            *ms = strtod(w.c_str(), &e2);
            if (e2 == w.c_str() || *e2 != 0 || !std::isfinite(*ms) || *ms <= 0 ||
                t + *ms / 1000.0 > kScenarioMaxSeconds)
                return Fail("a tap length in ms above 0, released by 3600 s", w);
        }
        return true;
    }
    // A frame time that advances the game clock (at least 0.5 ms, rounded to whole ms) and
    // that the world takes as it is.
    bool FrameTime(float* v) {
        const char* expected = "a frame time in seconds from 0.0005 to 0.5";
        std::string w;
        if (!(in >> w)) return Fail(expected, "end of line");
        char* end = nullptr;
        // Read with strtof rather than strtod, so the bounds are tested on the very float that is
        // stored.
        float f = strtof(w.c_str(), &end);
        if (end == w.c_str() || *end != 0 || !(f >= kScenarioMinFrameTime && f <= kScenarioMaxFrameTime))
            return Fail(expected, w);
        *v = f;
        return true;
    }
    // Fails, naming the extra word, if anything other than blanks is left on the line.
    bool End() {
        std::string w;
        if (in >> w) return Fail("end of line", w);
        return true;
    }
    // X Y Z and, for a ped, an optional health above 0.
    bool Body(ScenarioVec* pos, bool wagon, int* health) {
        // For a ped, a missing health leaves *health as the caller set it. A given health must be
        // a whole number from 1 to INT_MAX; the upper check matters where long is wider than int.
        // This also ends the line, so callers need no End().
        if (!Num(&pos->x, "x") || !Num(&pos->y, "y") || !Num(&pos->z, "z")) return false;
        if (!wagon) {
            std::string h;
            if (in >> h) {
                char* end = nullptr;
                long v = strtol(h.c_str(), &end, 10);
                if (end == h.c_str() || *end != 0 || v <= 0 || v > INT_MAX)
                    return Fail("a health above 0", h);
                *health = (int)v;
            }
        }
        return End();
    }
    // A whole number in [lo, hi].
    bool Int(long long lo, long long hi, long long* v, const char* expected) {
        std::string w;
        if (!(in >> w)) return Fail(expected, "end of line");
        if (!WholeNumber(w, lo, hi, v)) return Fail(expected, w);
        return true;
    }
    // Frames until something loads, or never (-1).
    bool LoadFrames(int* v) {
        // 'never' becomes -1; otherwise the word must read whole as a number from 0 to 100000.
        // Like Body and OnOff, this also demands the end of the line.
        const char* expected = "a frame count from 0 to 100000 or 'never'";
        std::string w;
        if (!(in >> w)) return Fail(expected, "end of line");
        char* end = nullptr;
        long x = strtol(w.c_str(), &end, 10);
        if (w == "never")
            *v = -1;
        else if (end != w.c_str() && *end == 0 && x >= 0 && x <= 100000)
            *v = (int)x;
        else
            return Fail(expected, w);
        return End();
    }
    // Maps 'on' to 1 and 'off' to 0, then demands the end of the line.
    bool OnOff(float* v) {
        std::string w;
        if (!(in >> w)) return Fail("on or off", "end of line");
        if (w != "on" && w != "off") return Fail("on or off", w);
        *v = w == "on" ? 1.0f : 0.0f;
        return End();
    }
    // Everything left on the line after the words already read, with leading blanks and tabs
    // dropped and trailing ones kept; an empty string when nothing is left.
    std::string Rest() {
        std::string r;
        std::getline(in, r);
        size_t b = r.find_first_not_of(" \t");
        return b == std::string::npos ? std::string() : r.substr(b);
    }
};

} // namespace

// Each line holds one command. Blank lines and lines whose first non-blank character is '#' are
// skipped but still counted, so error line numbers match the file. Setup commands may come in any
// order, and a repeated one overwrites or appends; every other line must start with a time. On the
// first error *out keeps whatever was parsed so far and *err says why.
bool ParseScenarioText(const std::string& name, const std::string& text, Scenario* out, std::string* err) {
    *out = Scenario();
    out->path = name;
    std::istringstream all(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(all, raw)) {
        ++lineNo;
        // Trailing CRs are dropped so files with CR LF line ends parse the same as LF ones. This
        // also keeps CRs out of ini lines and notes.
        while (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        size_t b = raw.find_first_not_of(" \t");
        if (b == std::string::npos || raw[b] == '#') continue;
        // A fresh reader for each line. Its stream holds only this line, so no command can read
        // into the next one.
        LineReader r{name, lineNo, std::istringstream(raw), err};
        std::string first;
        r.in >> first;

        // Setup lines.
        if (first == "ini" || first == "ini-utf16le" || first == "ini-utf16be") {
            const ScenarioEvent::Encoding enc = first == "ini"           ? ScenarioEvent::Bytes
                                                : first == "ini-utf16le" ? ScenarioEvent::Utf16Le
                                                                         : ScenarioEvent::Utf16Be;
            std::string rest = r.Rest();
            if (rest.empty()) return r.Fail("a settings-file line after '" + first + "'", "");
            // All setup settings-file lines form one file, so they must share one encoding. The
            // first line fixes it, and a mismatch is reported naming the command the earlier lines
            // used.
            if (!out->ini.empty() && enc != out->iniEncoding)
                return r.Fail(std::string("'") + IniCommand(out->iniEncoding) +
                                  "' as the setup's other settings-file lines (one file, one encoding)",
                              first);
            out->iniEncoding = enc;
            out->ini.push_back(rest);
            continue;
        }
        if (first == "frametime") {
            // A repeated setup line like this one simply replaces the earlier value.
            if (!r.FrameTime(&out->frameTime) || !r.End()) return false;
            continue;
        }
        if (first == "duration") {
            std::string w;
            double d = 0;
            if (!r.Word(&w, "a duration in seconds")) return false;
            if (!ScenarioTime(w, &d) || d <= 0)
                return r.Fail("a duration in seconds above 0, at most 3600", w);
            if (!r.End()) return false;
            out->duration = d;
            continue;
        }
        if (first == "player") {
            ScenarioVec& p = out->player;
            if (!r.Num(&p.x, "x") || !r.Num(&p.y, "y") || !r.Num(&p.z, "z") || !r.End()) return false;
            continue;
        }
        if (first == "ped" || first == "wagon") {
            ScenarioEntity e;
            e.wagon = first == "wagon";
            if (!r.Body(&e.pos, e.wagon, &e.health)) return false;
            out->entities.push_back(e);
            continue;
        }
        if (first == "box") {
            ScenarioBox bx;
            if (!r.Num(&bx.min.x, "x0") || !r.Num(&bx.min.y, "y0") || !r.Num(&bx.min.z, "z0") ||
                !r.Num(&bx.max.x, "x1") || !r.Num(&bx.max.y, "y1") || !r.Num(&bx.max.z, "z1") || !r.End())
                return false;
            out->boxes.push_back(bx);
            continue;
        }
        if (first == "textures") {
            std::string n;
            // Unlike LoadFrames, textures takes a count from 1 rather than 0, and 'never' is
            // stored as -1.
            if (!(r.in >> n)) return r.Fail("a request count or 'never' after 'textures'", "");
            char* end = nullptr;
            long v = strtol(n.c_str(), &end, 10);
            if (n == "never")
                out->txdLoadRequests = -1;
            else if (*end == 0 && v >= 1 && v <= 100000)
                out->txdLoadRequests = (int)v;
            else
                return r.Fail("a request count from 1 or 'never'", n);
            if (!r.End()) return false;
            continue;
        }
        if (first == "nowaves") {
            if (!r.End()) return false;
            out->waves = false;
            continue;
        }
        if (first == "nosoundfolder") {
            if (!r.End()) return false;
            out->soundFolder = false;
            continue;
        }
        if (first == "gamefolder") {
            std::string w;
            if (!r.Word(&w, "'unwritable' after 'gamefolder'")) return false;
            if (w != "unwritable") return r.Fail("'unwritable' after 'gamefolder'", w);
            if (!r.End()) return false;
            out->gameFolderUnwritable = true;
            continue;
        }
        if (first == "anims") {
            if (!r.LoadFrames(&out->animLoadFrames)) return false;
            continue;
        }
        if (first == "particles") {
            if (!r.LoadFrames(&out->ptfxLoadFrames)) return false;
            continue;
        }
        if (first == "nopadlib") {
            if (!r.End()) return false;
            out->padLibrary = false;
            continue;
        }

        // Timed lines.
        char* end = nullptr;
        // This only tells an unknown command from a bad time. A word with no leading number, like
        // 'prees', gets the list of setup commands, while '4000' or '2x' gets the time message
        // from ScenarioTime.
        strtod(first.c_str(), &end);
        if (end == first.c_str())
            return r.Fail(
                "a setup command (ini, frametime, duration, player, ped, wagon, box, textures, anims, "
                "particles, nowaves, nosoundfolder, gamefolder, nopadlib) or a time in seconds",
                first);
        double t = 0;
        if (!ScenarioTime(first, &t)) return r.Fail(kTimeExpected, first);
        ScenarioEvent e;
        e.t = t;
        e.line = lineNo;
        std::string cmd;
        if (!r.Word(&cmd, "a command after the time")) return false;
        if (cmd == "press" || cmd == "release" || cmd == "tap") {
            std::string k;
            if (!r.Word(&k, "a key name")) return false;
            // e.text keeps the key name as it was written, and ScenarioText writes that name back.
            e.key = ScenarioKey(k);
            if (!e.key) return r.Fail("a key name (F1..F12, SPACE, LSHIFT, LCTRL, A..Z, 0..9, RMB)", k);
            e.text = k;
            // A tap becomes two events sharing key and text: a press at t and a release ms later.
            // '2 tap SPACE 250' gives a press at 2 s and a release at 2.25 s. The release may fall
            // after later lines, and the final sort puts it in place.
            if (cmd == "tap") {
                double ms = 100;
                if (!r.TapMs(t, &ms) || !r.End()) return false;
                e.kind = ScenarioEvent::Press;
                out->events.push_back(e);
                e.kind = ScenarioEvent::Release;
                e.t = t + ms / 1000.0;
                out->events.push_back(e);
                continue;
            }
            if (!r.End()) return false;
            e.kind = cmd == "press" ? ScenarioEvent::Press : ScenarioEvent::Release;
        } else if (cmd == "camera") {
            e.kind = ScenarioEvent::Camera;
            if (!r.Num(&e.a, "a camera pitch in degrees") || !r.Num(&e.b, "a camera heading in degrees") ||
                !r.End())
                return false;
        } else if (cmd == "frametime") {
            e.kind = ScenarioEvent::FrameTime;
            if (!r.FrameTime(&e.a) || !r.End()) return false;
        } else if (cmd == "player") {
            e.kind = ScenarioEvent::Place;
            if (!r.Num(&e.pos.x, "x") || !r.Num(&e.pos.y, "y") || !r.Num(&e.pos.z, "z") || !r.End())
                return false;
        } else if (cmd == "focus") {
            e.kind = ScenarioEvent::Focus;
            if (!r.OnOff(&e.a)) return false;
            // Besides the flag in e.a, a focus event gets the text 'focus on' or 'focus off'.
            e.text = std::string("focus ") + (e.a != 0 ? "on" : "off");
        } else if (cmd == "vehicle" || cmd == "mount" || cmd == "textures" || cmd == "noplayer") {
            e.kind = cmd == "vehicle"    ? ScenarioEvent::Vehicle
                     : cmd == "mount"    ? ScenarioEvent::Mount
                     : cmd == "noplayer" ? ScenarioEvent::NoPlayer
                                         : ScenarioEvent::Textures;
            // These four commands share the on/off form, with e.a set to 1 or 0.
            if (!r.OnOff(&e.a)) return false;
        } else if (cmd == "ped" || cmd == "wagon") {
            e.kind = ScenarioEvent::Spawn;
            e.wagon = cmd == "wagon";
            if (!r.Body(&e.pos, e.wagon, &e.health)) return false;
        } else if (cmd == "vanish" || cmd == "kill" || cmd == "reuse") {
            e.kind = cmd == "vanish" ? ScenarioEvent::Vanish
                     : cmd == "kill" ? ScenarioEvent::Kill
                                     : ScenarioEvent::Reuse;
            long long h = 0;
            if (!r.Int(2, INT_MAX, &h, "the handle of a ped or wagon (2 or more; 1 is the player)"))
                return false;
            // The handle goes into e.n. reuse then needs the kind and body of the new ped or
            // wagon; vanish and kill need nothing more.
            e.n = (int)h;
            if (e.kind == ScenarioEvent::Reuse) {
                std::string w;
                if (!r.Word(&w, "ped or wagon")) return false;
                if (w != "ped" && w != "wagon") return r.Fail("ped or wagon", w);
                e.wagon = w == "wagon";
                if (!r.Body(&e.pos, e.wagon, &e.health)) return false;
            } else if (!r.End()) {
                return false;
            }
        } else if (cmd == "hostile") {
            e.kind = ScenarioEvent::Hostile;
            const char* expected = "a seed from 1 to 4294967295 or 'off'";
            std::string w;
            long long v = 0;
            if (!r.Word(&w, expected)) return false;
            // Seed 0 stands for off, so numbers start at 1. A sign is refused here even though
            // WholeNumber would accept '+5'.
            if (w == "off")
                e.seed = 0;
            else if (w[0] != '+' && w[0] != '-' && WholeNumber(w, 1, 4294967295LL, &v))
                e.seed = (uint32_t)v;
            else
                return r.Fail(expected, w);
            if (!r.End()) return false;
        } else if (cmd == "pedcount") {
            e.kind = ScenarioEvent::PedCount;
            const char* expected = "a count from -2147483647 to 2147483647 or 'off'";
            std::string w;
            long long v = 0;
            if (!r.Word(&w, expected)) return false;
            // e.a is a flag, 0 for off and 1 for a count, and the count itself goes in e.n, so a
            // count of 0 stays distinct from off.
            if (w == "off") {
                e.a = 0;
            } else if (WholeNumber(w, INT_MIN + 1LL, INT_MAX, &v)) {
                e.a = 1;
                e.n = (int)v;
            } else {
                return r.Fail(expected, w);
            }
            if (!r.End()) return false;
        } else if (cmd == "anims" || cmd == "particles") {
            e.kind = cmd == "anims" ? ScenarioEvent::Anims : ScenarioEvent::Particles;
            // LoadFrames also demands the end of the line.
            if (!r.LoadFrames(&e.n)) return false;
        } else if (cmd == "snapshot") {
            e.kind = ScenarioEvent::Snapshot;
            if (!r.Word(&e.text, kSnapshotExpected)) return false;
            if (!SnapshotName(e.text)) return r.Fail(kSnapshotExpected, e.text);
            if (!r.End()) return false;
        } else if (cmd == "hud") {
            e.kind = ScenarioEvent::Hud;
            if (!r.End()) return false;
        } else if (cmd == "note") {
            e.kind = ScenarioEvent::Note;
            // The note is the rest of the line as written, and it may be empty.
            e.text = r.Rest();
        } else if (cmd == "pad") {
            std::string sub;
            if (!r.Word(&sub, "press, release, tap, stick, trigger or connected after 'pad'")) return false;
            if (sub == "press" || sub == "release" || sub == "tap") {
                std::string k;
                if (!r.Word(&k, kPadButtonExpected)) return false;
                // The name is upper-cased for the trigger test and for the text, so 'pad press
                // pad_a' is recorded as 'press PAD_A'.
                std::string up;
                for (char c : k)
                    up += (char)toupper((unsigned char)c);
                // The triggers are analogue: a press pulls one fully, a release lets it go.
                if (up == "PAD_LT" || up == "PAD_RT") {
                    e.kind = ScenarioEvent::PadTrigger;
                    // key 0 is the left trigger and 1 the right, as for 'pad trigger L' and 'pad
                    // trigger R' below. The button-form text set later lets ScenarioText write the
                    // event back as a button.
                    e.key = up == "PAD_LT" ? 0 : 1;
                } else {
                    e.kind = ScenarioEvent::PadButton;
                    e.key = ScenarioPadButton(k);
                    if (!e.key) return r.Fail(kPadButtonExpected, k);
                }
                // 1 for press and tap, 0 for release; for a tap this first event is the press.
                e.a = sub == "release" ? 0.0f : 1.0f;
                double ms = 100;
                if (sub == "tap" && !r.TapMs(t, &ms)) return false;
                if (!r.End()) return false;
                e.text = (sub == "release" ? "release " : "press ") + up;
                // For a tap the press is pushed here and e is turned into its release, which the
                // push after the command chain adds.
                if (sub == "tap") {
                    out->events.push_back(e);
                    e.a = 0.0f;
                    e.t = t + ms / 1000.0;
                    e.text = "release " + up;
                }
            } else if (sub == "stick") {
                std::string side;
                if (!r.Word(&side, "L or R after 'pad stick'")) return false;
                if (side != "L" && side != "R") return r.Fail("L or R after 'pad stick'", side);
                e.kind = ScenarioEvent::PadStick;
                e.key = side == "L" ? 0 : 1;
                if (!r.NumIn(&e.a, -1, 1, "a stick's x from -1 (left) to 1 (right)") ||
                    !r.NumIn(&e.b, -1, 1, "a stick's y from -1 (down) to 1 (up)") || !r.End())
                    return false;
                char b[80];
                // %g gives a short form such as 'stick L 0.5 -1'.
                snprintf(b, sizeof b, "stick %s %g %g", side.c_str(), e.a, e.b);
                e.text = b;
            } else if (sub == "trigger") {
                std::string side;
                if (!r.Word(&side, "L or R after 'pad trigger'")) return false;
                if (side != "L" && side != "R") return r.Fail("L or R after 'pad trigger'", side);
                e.kind = ScenarioEvent::PadTrigger;
                e.key = side == "L" ? 0 : 1;
                if (!r.NumIn(&e.a, 0, 1, "a trigger's pull from 0 (released) to 1 (full)") || !r.End())
                    return false;
                char b[80];
                snprintf(b, sizeof b, "trigger %s %g", side.c_str(), e.a);
                e.text = b;
            } else if (sub == "connected") {
                std::string w;
                if (!r.Word(&w, "on or off")) return false;
                if (w != "on" && w != "off") return r.Fail("on or off", w);
                if (!r.End()) return false;
                e.kind = ScenarioEvent::PadConnected;
                e.a = w == "on" ? 1.0f : 0.0f;
                e.text = "connected " + w;
            } else {
                return r.Fail("press, release, tap, stick, trigger or connected after 'pad'", sub);
            }
        } else if (cmd == "ini" || cmd == "ini-utf16le" || cmd == "ini-utf16be") {
            // The `ini` lines of one time are the whole new file, in their order.
            const ScenarioEvent::Encoding enc = cmd == "ini"           ? ScenarioEvent::Bytes
                                                : cmd == "ini-utf16le" ? ScenarioEvent::Utf16Le
                                                                       : ScenarioEvent::Utf16Be;
            std::string rest = r.Rest();
            if (rest.empty()) return r.Fail("a settings-file line after '" + cmd + "'", "");
            // Finds the latest settings-file event at exactly this time; if it is a write, this
            // line joins it, so ini lines at one time build one file. If a delete, lock, unlock or
            // touch at this time came last, a new write starts instead: '1 ini a', '1 settings
            // delete', '1 ini b' make three events.
            ScenarioEvent* last = nullptr;
            for (ScenarioEvent& x : out->events)
                if (x.kind == ScenarioEvent::SettingsFile && x.t == t) last = &x;
            if (last && last->file == ScenarioEvent::Write) {
                // One file has one encoding, so a line in another encoding at the same time is
                // refused, naming the encoding already in use.
                if (last->encoding != enc)
                    return r.Fail(
                        std::string("'") + IniCommand(last->encoding) +
                            "' as the other settings-file lines of this time (one file, one encoding)",
                        cmd);
                // Each line gets its own line feed, and lines counts the lines in the file.
                last->text += rest + "\n";
                ++last->lines;
                continue;
            }
            e.kind = ScenarioEvent::SettingsFile;
            e.file = ScenarioEvent::Write;
            e.encoding = enc;
            e.text = rest + "\n";
            e.lines = 1;
        } else if (cmd == "settings") {
            const char* expected = "delete, lock, unlock or touch";
            std::string w;
            if (!r.Word(&w, expected)) return false;
            e.kind = ScenarioEvent::SettingsFile;
            if (w == "delete")
                e.file = ScenarioEvent::Delete;
            else if (w == "lock")
                e.file = ScenarioEvent::Lock;
            else if (w == "unlock")
                e.file = ScenarioEvent::Unlock;
            else if (w == "touch")
                e.file = ScenarioEvent::Touch;
            else
                return r.Fail(expected, w);
            if (!r.End()) return false;
        } else {
            return r.Fail(
                "press, release, tap, camera, frametime, player, vehicle, mount, textures, snapshot, "
                "hud, note, pad, ini, settings, ped, wagon, vanish, kill, reuse, noplayer, hostile, "
                "pedcount, "
                "anims or particles",
                cmd);
        }
        // Every branch that does not continue ends here with one event pushed; for a tapped pad
        // button this push is the release.
        out->events.push_back(e);
    }
    // The sort compares times only, and stable_sort keeps file order among events at the same
    // time. A press written before a release at the same second therefore stays first.
    std::stable_sort(out->events.begin(), out->events.end(),
                     [](const ScenarioEvent& a, const ScenarioEvent& b) { return a.t < b.t; });
    return true;
}

// Reads the whole file in binary mode, so CRs and any encoding reach the parser unchanged. Returns
// false only when the file cannot be opened, and *out is then empty.
bool ReadBytes(const std::string& path, std::string* out) {
    out->clear();
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out->append(buf, n);
    fclose(f);
    return true;
}

bool ParseScenario(const std::string& path, Scenario* out, std::string* err) {
    struct stat st;
    // A path that exists but is not a regular file gets a message that tells a folder apart from
    // anything else. A path stat cannot see falls through to the open, and that failure is
    // reported instead.
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        *err =
            path + (S_ISDIR(st.st_mode) ? ": is a folder, not a scenario file" : ": is not a regular file");
        return false;
    }
    std::string text;
    if (!ReadBytes(path, &text)) {
        *err = path + ": cannot open the scenario file";
        return false;
    }
    return ParseScenarioText(path, text, out, err);
}

// ---- Writing ---------------------------------------------------------------------------------

namespace {

// A time in seconds: to the millisecond when that reads back exactly (times on the game
// clock always do), otherwise with every digit.
std::string Time(double t) {
    char b[40];
    // 0.1 prints as '0.100', which reads back as the same double and is kept. 1.0/3 prints as
    // '0.333', which does not, so it is written with 17 significant digits, enough for any double
    // to read back exactly.
    snprintf(b, sizeof b, "%.3f", t);
    if (strtod(b, nullptr) != t) snprintf(b, sizeof b, "%.17g", t);
    return b;
}

// A float with the fewest digits that read back exactly (nine always do).
std::string Num(float v) {
    char b[32];
    // Tries 6, 7, 8 and then 9 significant digits and stops at the first that strtof reads back as
    // v; 0.1f stops at 6 as '0.1'. If none matches before 9, b keeps the 9-digit form.
    for (int digits = 6; digits <= 9; ++digits) {
        snprintf(b, sizeof b, "%.*g", digits, (double)v);
        if (strtof(b, nullptr) == v) break;
    }
    return b;
}

std::string Vec(const ScenarioVec& p) {
    return Num(p.x) + " " + Num(p.y) + " " + Num(p.z);
}

// A negative count is written as 'never', which LoadFrames reads back as -1.
std::string Frames(int n) {
    return n < 0 ? std::string("never") : std::to_string(n);
}

// Wagons carry no health, and a ped's health of 200 is left out, so only other healths follow the
// position, as Body in the reader expects.
std::string Body(bool wagon, const ScenarioVec& p, int health) {
    return (wagon ? "wagon " : "ped ") + Vec(p) +
           (wagon || health == 200 ? "" : " " + std::to_string(health));
}

std::string OnOff(float a) {
    return a != 0 ? "on" : "off";
}

} // namespace

// Writes the setup lines first, in a fixed order, then one line per event in the order held.
// frametime, player, textures, anims and particles are always written; duration and the nowaves,
// nosoundfolder, gamefolder and nopadlib lines appear only when set. Each tap was stored as a
// press and a release, so it comes back as two lines, not as a tap.
std::string ScenarioText(const Scenario& sc) {
    std::string out;
    auto line = [&](const std::string& l) { out += l + "\n"; };
    for (const std::string& l : sc.ini)
        line(std::string(IniCommand(sc.iniEncoding)) + " " + l);
    line("frametime " + Num(sc.frameTime));
    if (sc.duration >= 0) line("duration " + Time(sc.duration));
    line("player " + Vec(sc.player));
    for (const ScenarioEntity& e : sc.entities)
        line(Body(e.wagon, e.pos, e.health));
    for (const ScenarioBox& b : sc.boxes)
        line("box " + Vec(b.min) + " " + Vec(b.max));
    line("textures " + (sc.txdLoadRequests < 0 ? std::string("never") : std::to_string(sc.txdLoadRequests)));
    line("anims " + Frames(sc.animLoadFrames));
    line("particles " + Frames(sc.ptfxLoadFrames));
    if (!sc.waves) line("nowaves");
    if (!sc.soundFolder) line("nosoundfolder");
    if (sc.gameFolderUnwritable) line("gamefolder unwritable");
    if (!sc.padLibrary) line("nopadlib");
    for (const ScenarioEvent& e : sc.events) {
        // Events are written in the order held, which after parsing is time order, so each line
        // starts with its event's time and reading the text back keeps the same order.
        std::string l = Time(e.t) + " ";
        switch (e.kind) {
        case ScenarioEvent::Press:
        case ScenarioEvent::Release:
            // e.text holds the key name as it was written, not a name rebuilt from the code.
            l += (e.kind == ScenarioEvent::Press ? "press " : "release ") + e.text;
            break;
        case ScenarioEvent::Camera:
            l += "camera " + Num(e.a) + " " + Num(e.b);
            break;
        case ScenarioEvent::FrameTime:
            l += "frametime " + Num(e.a);
            break;
        case ScenarioEvent::Vehicle:
            l += "vehicle " + OnOff(e.a);
            break;
        case ScenarioEvent::Mount:
            l += "mount " + OnOff(e.a);
            break;
        case ScenarioEvent::Textures:
            l += "textures " + OnOff(e.a);
            break;
        case ScenarioEvent::NoPlayer:
            l += "noplayer " + OnOff(e.a);
            break;
        case ScenarioEvent::Focus:
            l += "focus " + OnOff(e.a);
            break;
        case ScenarioEvent::Snapshot:
            l += "snapshot " + e.text;
            break;
        case ScenarioEvent::Hud:
            l += "hud";
            break;
        case ScenarioEvent::Note:
            l += "note " + e.text;
            break;
        case ScenarioEvent::Place:
            l += "player " + Vec(e.pos);
            break;
        case ScenarioEvent::Spawn:
            l += Body(e.wagon, e.pos, e.health);
            break;
        case ScenarioEvent::Vanish:
            l += "vanish " + std::to_string(e.n);
            break;
        case ScenarioEvent::Kill:
            l += "kill " + std::to_string(e.n);
            break;
        case ScenarioEvent::Reuse:
            l += "reuse " + std::to_string(e.n) + " " + Body(e.wagon, e.pos, e.health);
            break;
        case ScenarioEvent::Hostile:
            l += "hostile " + (e.seed ? std::to_string(e.seed) : std::string("off"));
            break;
        case ScenarioEvent::PedCount:
            l += "pedcount " + (e.a != 0 ? std::to_string(e.n) : std::string("off"));
            break;
        case ScenarioEvent::Anims:
            l += "anims " + Frames(e.n);
            break;
        case ScenarioEvent::Particles:
            l += "particles " + Frames(e.n);
            break;
        case ScenarioEvent::PadButton:
            // Written as a press or a release according to e.a, which the parser sets to 1 or 0.
            l += (e.a != 0 ? "pad press " : "pad release ") + ScenarioPadButtonName(e.key);
            break;
        case ScenarioEvent::PadStick:
            l += std::string("pad stick ") + (e.key == 0 ? "L " : "R ") + Num(e.a) + " " + Num(e.b);
            break;
        case ScenarioEvent::PadTrigger: {
            // A trigger pressed or released as a button is written so, to read back as it was.
            std::string asButton =
                (e.a != 0 ? "press " : "release ") + std::string(e.key == 0 ? "PAD_LT" : "PAD_RT");
            // A trigger goes back as a button only when its pull is exactly 0 or 1 and its text
            // matches the button form the parser records for 'pad press PAD_LT'. A 'pad trigger L
            // 1' line has the text 'trigger L 1', so it goes back in trigger form.
            if ((e.a == 0 || e.a == 1) && e.text == asButton)
                l += "pad " + asButton;
            else
                l += std::string("pad trigger ") + (e.key == 0 ? "L " : "R ") + Num(e.a);
            break;
        }
        case ScenarioEvent::PadConnected:
            l += "pad connected " + OnOff(e.a);
            break;
        case ScenarioEvent::SettingsFile:
            if (e.file == ScenarioEvent::Write) {
                // One `ini` line per line of the new file, all at this time.
                size_t from = 0;
                // Each piece of the stored text that ends in a line feed becomes one ini line. The
                // line built for the previous piece is flushed at the top of the next turn, and
                // the last one falls through to line(l) below; for 'a\nb\n' at 2 s this writes
                // '2.000 ini a' and then '2.000 ini b'. On the first turn from is 0, so the bare
                // time prefix is replaced rather than written.
                for (size_t nl; (nl = e.text.find('\n', from)) != std::string::npos; from = nl + 1) {
                    if (from) out += l + "\n";
                    l = Time(e.t) + " " + IniCommand(e.encoding) + " " + e.text.substr(from, nl - from);
                }
            } else {
                l += e.file == ScenarioEvent::Delete   ? "settings delete"
                     : e.file == ScenarioEvent::Lock   ? "settings lock"
                     : e.file == ScenarioEvent::Unlock ? "settings unlock"
                                                       : "settings touch";
            }
            break;
        }
        line(l);
    }
    return out;
}

} // namespace sim
