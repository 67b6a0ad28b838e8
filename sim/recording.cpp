// The canonical recording and its comparison. Portable: the Linux player and the stand-in
// hook under Wine write recordings with this code, and the comparison reads both.
//
// Index
//   Writing
//   Hashing
//   Reading words
//   Comparing values
//   Comparing recordings

#include "sim/recording.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "host/hook.h"
#include "host/natives.h"

namespace sim {

const char* const kRecordingHeader = "vantorex-recording 1";

// ---- Writing -----------------------------------------------------------------------------

static const char* RowName(uint64_t hash) {
    for (const NativeRow& r : kNativeRows)
        if (r.hash == hash) return r.name;
    return nullptr;
}

static void Replace(std::string& s, const std::string& from, const char* to) {
    if (from.empty()) return;
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + strlen(to)))
        s.replace(at, from.size(), to);
}

// The working folder first: under Wine it lies inside the game folder.
static std::string Canonical(std::string s, const RecordingFolders& folders) {
    if (folders.work.size() >= folders.game.size()) {
        Replace(s, folders.work, "<work>");
        Replace(s, folders.game, "<game>");
    } else {
        Replace(s, folders.game, "<game>");
        Replace(s, folders.work, "<work>");
    }
    return s;
}

static void Quote(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c >= 0x7F) {
                char b[8];
                snprintf(b, sizeof b, "\\x%02X", c);
                out += b;
            } else {
                out += (char)c;
            }
        }
    }
    out += '"';
}

static void Float(std::string& out, float f) {
    char b[48];
    if (std::isnan(f))
        snprintf(b, sizeof b, "f:nan");
    else if (std::isinf(f))
        snprintf(b, sizeof b, f > 0 ? "f:inf" : "f:-inf");
    else
        snprintf(b, sizeof b, "f:%.9g", (double)f);
    out += b;
}

static void Arg(std::string& out, const NativeCall& c, size_t i, const RecordingFolders& folders) {
    uint64_t v = c.args[i];
    char kind = i < c.kinds.size() ? c.kinds[i] : '.';
    char b[48];
    switch (kind) {
    case 'i':
        snprintf(b, sizeof b, "i:%d", (int)(uint32_t)v);
        out += b;
        return;
    case 'f':
        Float(out, SlotFloat(v));
        return;
    case 's':
        out += "s:";
        Quote(out, Canonical(i < c.argTexts.size() ? c.argTexts[i] : std::string(), folders));
        return;
    case 'p':
        out += v ? "p:1" : "p:0";
        return;
    default:
        // Not read by the handler. Ints and floats travel zero-extended, so 64 significant
        // bits can only be an address, whose value differs from run to run.
        if (v > 0xFFFFFFFFull) {
            out += "p:1";
        } else {
            snprintf(b, sizeof b, "r:0x%08X", (unsigned)v);
            out += b;
        }
    }
}

std::string RecordFrame(const FrameRec& f, const RecordingFolders& folders) {
    std::string out;
    char b[96];
    snprintf(b, sizeof b, "frame %d now=%d\n", f.index, f.now);
    out += b;
    for (size_t k = 0; k < f.calls.size(); ++k) {
        const NativeCall& c = f.calls[k];
        const char* name = RowName(c.hash);
        if (name)
            snprintf(b, sizeof b, "call %zu %s", k, name);
        else
            snprintf(b, sizeof b, "call %zu 0x%016llX", k, (unsigned long long)c.hash);
        out += b;
        for (size_t i = 0; i < c.args.size(); ++i) {
            out += ' ';
            Arg(out, c, i, folders);
        }
        out += '\n';
    }
    for (const TextItem& t : f.texts) {
        out += "text ";
        Quote(out, Canonical(t.text, folders));
        for (float v : {t.x, t.y, t.scale}) {
            out += ' ';
            Float(out, v);
        }
        snprintf(b, sizeof b, " rgba %d %d %d %d\n", t.c.r, t.c.g, t.c.b, t.c.a);
        out += b;
    }
    for (const std::string& s : f.sounds) {
        out += "sound ";
        Quote(out, s);
        out += '\n';
    }
    // Only an open's answer is modelled alike by both hosts (the file is there or not).
    for (size_t i = 0; i < f.media.size(); ++i) {
        out += "media ";
        Quote(out, Canonical(f.media[i], folders));
        if (f.media[i].rfind("open ", 0) == 0 && i < f.mediaResults.size())
            out += f.mediaResults[i] == 0 ? " ok" : " failed";
        out += '\n';
    }
    for (const PadPoll& p : f.padPolls) {
        snprintf(b, sizeof b, "xinput %d %s\n", p.user, p.connected ? "connected" : "not-connected");
        out += b;
    }
    return out;
}

std::string RecordFile(const std::string& name, const std::string& where, const std::string& bytes,
                       const RecordingFolders& folders) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];
    std::string out = "file " + name + " " + where + " ";
    Quote(out, Canonical(text, folders));
    out += '\n';
    return out;
}

// ---- Hashing -------------------------------------------------------------------------------

uint64_t HashText(uint64_t h, const std::string& text) {
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001B3ull;
    }
    return h;
}

// ---- Reading words ---------------------------------------------------------------------------

std::vector<std::string> RecordingWords(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        if (i >= line.size()) break;
        size_t start = i;
        bool quoted = false;
        while (i < line.size() && (quoted || line[i] != ' ')) {
            if (line[i] == '\\' && quoted && i + 1 < line.size())
                ++i;
            else if (line[i] == '"')
                quoted = !quoted;
            ++i;
        }
        out.push_back(line.substr(start, i - start));
    }
    return out;
}

// ---- Comparing values --------------------------------------------------------------------------
//
// The tolerance. Both builds do plain float arithmetic alike: x86-64 code uses SSE scalar
// instructions, rounded to float at every step (no x87 extended precision), neither build may
// contract a*b+c into a fused multiply-add (ISO C++ mode, and the x86-64 baseline has no FMA
// instruction), and sqrtf is one correctly rounded instruction on both. What differs is the
// maths library: the Windows build's sinf, cosf, tanf, atan2f, powf and expf are not glibc's,
// and may return a result a unit or two in the last place away (a float's last place is
// 6e-8 of its size). The world integrates speeds and positions over thousands of frames, so
// such a difference can grow before it reaches an argument; on the demo it stays below 1e-8
// absolute and 3e-7 relative (the hover's bob). 1e-5 relative, with 1e-5 absolute near zero
// where a relative bound means nothing, leaves a wide margin above that drift and stays far
// below any difference the plugin means: a changed setting, a missed frame or a wrong sign
// moves a value by percent, not by a thousandth of a percent.

bool NearFloat(float a, float b) {
    if (a == b) return true;
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    if (std::isinf(a) || std::isinf(b)) return false;
    double d = std::fabs((double)a - (double)b);
    double m = std::max(std::fabs((double)a), std::fabs((double)b));
    return d <= kFloatAbs + kFloatRel * m;
}

struct Value {
    char kind = 0; // 'i', 'f', 's', 'p', 'r'; 0 for a plain word
    uint32_t bits = 0;
    bool nonNull = false;
};

static Value Parse(const std::string& w) {
    Value v;
    if (w.size() < 3 || w[1] != ':' || !strchr("ifspr", w[0])) return v;
    const char* s = w.c_str() + 2;
    v.kind = w[0];
    switch (v.kind) {
    case 'i':
        v.bits = (uint32_t)strtol(s, nullptr, 10);
        break;
    case 'f':
        v.bits = (uint32_t)FloatSlot(strtof(s, nullptr));
        break;
    case 'r':
        v.bits = (uint32_t)strtoul(s, nullptr, 16);
        break;
    case 'p':
        v.nonNull = strcmp(s, "0") != 0;
        break;
    default:
        break;
    }
    return v;
}

static bool NormalFloat(uint32_t bits) {
    return std::fpclassify(SlotFloat(bits)) == FP_NORMAL;
}

// Two words of the same place in two recordings. A float is compared with the tolerance; 32
// bits that no handler read are equal when they are, or when both are ordinary floats within
// the tolerance (small ints are subnormal floats, so they must match exactly); an address
// that one host passed above 4 GB and the other below is still only null or not.
static bool SameWord(const std::string& a, const std::string& b) {
    if (a == b) return true;
    Value va = Parse(a), vb = Parse(b);
    if (!va.kind || !vb.kind || va.kind == 's' || vb.kind == 's') return false;
    if (va.kind == 'p' || vb.kind == 'p') {
        bool na = va.kind == 'p' ? va.nonNull : va.bits != 0;
        bool nb = vb.kind == 'p' ? vb.nonNull : vb.bits != 0;
        return (va.kind == 'p' || va.kind == 'r') && (vb.kind == 'p' || vb.kind == 'r') && na == nb;
    }
    if (va.kind == 'f' || vb.kind == 'f') return NearFloat(SlotFloat(va.bits), SlotFloat(vb.bits));
    if (va.bits == vb.bits) return true;
    if (va.kind == 'i' && vb.kind == 'i') return false;
    return NormalFloat(va.bits) && NormalFloat(vb.bits) && NearFloat(SlotFloat(va.bits), SlotFloat(vb.bits));
}

// ---- Comparing recordings ------------------------------------------------------------------------

namespace {

struct Source {
    virtual ~Source() = default;
    virtual bool Next(std::string* line) = 0;
};

struct FileSource : Source {
    FILE* f;
    explicit FileSource(FILE* file) : f(file) {}
    bool Next(std::string* line) override {
        line->clear();
        int c;
        bool any = false;
        while ((c = fgetc(f)) != EOF) {
            any = true;
            if (c == '\n') break;
            *line += (char)c;
        }
        if (!line->empty() && line->back() == '\r') line->pop_back();
        return any;
    }
};

struct TextSource : Source {
    const std::string& s;
    size_t at = 0;
    explicit TextSource(const std::string& text) : s(text) {}
    bool Next(std::string* line) override {
        if (at >= s.size()) return false;
        size_t e = s.find('\n', at);
        if (e == std::string::npos) e = s.size();
        *line = s.substr(at, e - at);
        at = e + 1;
        return true;
    }
};

std::string Shown(const std::string& line) {
    return line.size() > 400 ? line.substr(0, 400) + " ..." : line;
}

// What a line is, for the report: "call 5 N_SET_VELOCITY" or the line's first word.
std::string What(const std::vector<std::string>& w) {
    if (w.size() >= 3 && w[0] == "call") return "call " + w[1] + " " + w[2];
    if (w.size() >= 3 && w[0] == "file") return "file " + w[1];
    return w.empty() ? std::string("an empty line") : w[0];
}

bool Compare(Source& a, const std::string& nameA, Source& b, const std::string& nameB, std::string* report) {
    std::string la, lb, frame = "the header";
    long lineNo = 0;
    int pad = (int)std::max(nameA.size(), nameB.size());
    auto both = [&](const std::string& sa, const std::string& sb) {
        char buf[64];
        snprintf(buf, sizeof buf, ":%ld: ", lineNo);
        return "  " + nameA + std::string((size_t)(pad - (int)nameA.size()), ' ') + buf + sa + "\n  " +
               nameB + std::string((size_t)(pad - (int)nameB.size()), ' ') + buf + sb + "\n";
    };
    for (;;) {
        bool ha = a.Next(&la), hb = b.Next(&lb);
        ++lineNo;
        if (!ha && !hb) return true;
        if (ha && la.rfind("frame ", 0) == 0) {
            int index = 0, now = 0;
            frame = sscanf(la.c_str(), "frame %d now=%d", &index, &now) == 2
                        ? "frame " + std::to_string(index) + " (game time " + std::to_string(now) + " ms)"
                        : la;
        }
        if (!ha || !hb) {
            const std::string& ended = ha ? nameB : nameA;
            const std::string& goes = ha ? nameA : nameB;
            *report = "the recordings differ in " + frame + ": " + ended + " ends at line " +
                      std::to_string(lineNo) + ", " + goes + " goes on with \"" + Shown(ha ? la : lb) +
                      "\"\n";
            return false;
        }
        if (la == lb) continue;
        if (lineNo == 1) {
            *report = "not the same kind of recording:\n" + both(Shown(la), Shown(lb));
            return false;
        }
        std::vector<std::string> wa = RecordingWords(la), wb = RecordingWords(lb);
        size_t n = std::max(wa.size(), wb.size());
        size_t at = 0;
        for (; at < n; ++at)
            if (at >= wa.size() || at >= wb.size() || !SameWord(wa[at], wb[at])) break;
        if (at == n) continue; // equal within the tolerance
        std::string head = "the recordings differ in " + frame;
        if (at >= 3 && wa[0] == "call" && wb[0] == "call" && wa[2] == wb[2]) {
            head += ", " + What(wa) + ", argument " + std::to_string(at - 3) + ": " + nameA + " has " +
                    (at < wa.size() ? wa[at] : std::string("nothing")) + ", " + nameB + " has " +
                    (at < wb.size() ? wb[at] : std::string("nothing"));
        } else if (at >= 1 && wa[0] == wb[0] && wa[0] != "call") {
            head += ", " + What(wa) + ", word " + std::to_string(at) + ": " + nameA + " has " +
                    (at < wa.size() ? wa[at] : std::string("nothing")) + ", " + nameB + " has " +
                    (at < wb.size() ? wb[at] : std::string("nothing"));
        } else {
            head += ": " + nameA + " has " + What(wa) + ", " + nameB + " has " + What(wb);
        }
        *report = head + "\n" + both(Shown(la), Shown(lb));
        return false;
    }
}

} // namespace

bool CompareRecordings(FILE* a, const std::string& nameA, FILE* b, const std::string& nameB,
                       std::string* report) {
    FileSource sa(a), sb(b);
    return Compare(sa, nameA, sb, nameB, report);
}

bool CompareRecordingTexts(const std::string& a, const std::string& nameA, const std::string& b,
                           const std::string& nameB, std::string* report) {
    TextSource sa(a), sb(b);
    return Compare(sa, nameA, sb, nameB, report);
}

} // namespace sim
