#include "sim/scenario.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <sstream>

#include "host/platform.h"

namespace sim {

#define VX_SOUND(constant, name, what) name,
const char* const kWaveNames[] = {
#include "ui/sounds.inc"
};
#undef VX_SOUND
const int kWaveCount = (int)(sizeof kWaveNames / sizeof kWaveNames[0]);

double Scenario::Duration() const {
    if (duration >= 0) return duration;
    double last = 0;
    for (const ScenarioEvent& e : events)
        last = std::max(last, e.t);
    return last + 1.0;
}

std::string Scenario::IniText() const {
    std::string s;
    for (const std::string& l : ini)
        s += l + "\n";
    return s;
}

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
    if (n.size() >= 2 && n[0] == 'F') {
        char* end = nullptr;
        long f = strtol(n.c_str() + 1, &end, 10);
        if (*end == 0 && f >= 1 && f <= 12) return 111 + (int)f;
    }
    if (n.size() == 1 && ((n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= '0' && n[0] <= '9'))) return n[0];
    return 0;
}

int ScenarioPadButton(const std::string& name) {
    std::string n;
    for (char c : name)
        n += (char)toupper((unsigned char)c);
    struct Named {
        const char* name;
        int bit;
    };
    static const Named named[] = {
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
    for (const Named& k : named)
        if (n == k.name) return k.bit;
    return 0;
}

bool ScenarioTime(const std::string& word, double* t) {
    char* end = nullptr;
    double v = strtod(word.c_str(), &end);
    if (word.empty() || end == word.c_str() || *end != 0) return false;
    if (!std::isfinite(v) || v < 0 || v > kScenarioMaxSeconds) return false;
    *t = v;
    return true;
}

bool SnapshotName(const std::string& name) {
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".svg") != 0) return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

namespace {

const char* const kTimeExpected = "a time in seconds from 0 to 3600";
const char* const kSnapshotExpected = "a plain file name ending in .svg (it goes into the output folder)";
const char* const kPadButtonExpected =
    "a pad button (PAD_A, PAD_B, PAD_X, PAD_Y, PAD_LB, PAD_RB, PAD_LT, PAD_RT, "
    "PAD_BACK, PAD_START, PAD_LS, PAD_RS, PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT)";

struct LineReader {
    const std::string& file;
    int line;
    std::istringstream in;
    std::string* err;

    bool Fail(const std::string& expected, const std::string& got) {
        *err = file + ":" + std::to_string(line) + ": expected " + expected + ", got '" + got + "'";
        return false;
    }
    bool Word(std::string* w, const char* expected) {
        if (in >> *w) return true;
        return Fail(expected, "end of line");
    }
    // A finite number that fits a float (nan, inf and 1e39 are refused).
    bool Num(float* v, const char* expected) {
        std::string w;
        if (!(in >> w)) return Fail(expected, "end of line");
        char* end = nullptr;
        double d = strtod(w.c_str(), &end);
        if (end == w.c_str() || *end != 0 || !std::isfinite(d) || std::fabs(d) > 3.4e38)
            return Fail(expected, w);
        *v = (float)d;
        return true;
    }
    // A finite number from lo to hi.
    bool NumIn(float* v, float lo, float hi, const char* expected) {
        std::string w;
        if (!(in >> w)) return Fail(expected, "end of line");
        char* end = nullptr;
        double d = strtod(w.c_str(), &end);
        if (end == w.c_str() || *end != 0 || !(d >= lo && d <= hi)) return Fail(expected, w);
        *v = (float)d;
        return true;
    }
    // A tap's length in ms (default 100), released by kScenarioMaxSeconds.
    bool TapMs(double t, double* ms) {
        *ms = 100;
        std::string w;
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
        float f = strtof(w.c_str(), &end);
        if (end == w.c_str() || *end != 0 || !(f >= kScenarioMinFrameTime && f <= kScenarioMaxFrameTime))
            return Fail(expected, w);
        *v = f;
        return true;
    }
    bool End() {
        std::string w;
        if (in >> w) return Fail("end of line", w);
        return true;
    }
    std::string Rest() {
        std::string r;
        std::getline(in, r);
        size_t b = r.find_first_not_of(" \t");
        return b == std::string::npos ? std::string() : r.substr(b);
    }
};

} // namespace

bool ParseScenarioText(const std::string& name, const std::string& text, Scenario* out, std::string* err) {
    *out = Scenario();
    out->path = name;
    std::istringstream all(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(all, raw)) {
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        size_t b = raw.find_first_not_of(" \t");
        if (b == std::string::npos || raw[b] == '#') continue;
        LineReader r{name, lineNo, std::istringstream(raw), err};
        std::string first;
        r.in >> first;

        // Setup lines.
        if (first == "ini") {
            std::string rest = r.Rest();
            if (rest.empty()) return r.Fail("a settings-file line after 'ini'", "");
            out->ini.push_back(rest);
            continue;
        }
        if (first == "frametime") {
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
            out->duration = (float)d;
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
            if (!r.Num(&e.pos.x, "x") || !r.Num(&e.pos.y, "y") || !r.Num(&e.pos.z, "z")) return false;
            if (!e.wagon) {
                std::string h;
                if (r.in >> h) {
                    char* end = nullptr;
                    long v = strtol(h.c_str(), &end, 10);
                    if (end == h.c_str() || *end != 0 || v <= 0 || v > INT_MAX)
                        return r.Fail("a health above 0", h);
                    e.health = (int)v;
                }
            }
            if (!r.End()) return false;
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
        if (first == "nopadlib") {
            if (!r.End()) return false;
            out->padLibrary = false;
            continue;
        }

        // Timed lines.
        char* end = nullptr;
        strtod(first.c_str(), &end);
        if (end == first.c_str())
            return r.Fail(
                "a setup command (ini, frametime, duration, player, ped, wagon, box, textures, nowaves, "
                "nopadlib) or a time in seconds",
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
            e.key = ScenarioKey(k);
            if (!e.key) return r.Fail("a key name (F1..F12, SPACE, LSHIFT, LCTRL, A..Z, 0..9, RMB)", k);
            e.text = k;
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
        } else if (cmd == "vehicle" || cmd == "mount" || cmd == "textures") {
            e.kind = cmd == "vehicle" ? ScenarioEvent::Vehicle
                     : cmd == "mount" ? ScenarioEvent::Mount
                                      : ScenarioEvent::Textures;
            std::string w;
            if (!r.Word(&w, "on or off")) return false;
            if (w != "on" && w != "off") return r.Fail("on or off", w);
            e.a = w == "on" ? 1.0f : 0.0f;
            if (!r.End()) return false;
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
            e.text = r.Rest();
        } else if (cmd == "pad") {
            std::string sub;
            if (!r.Word(&sub, "press, release, tap, stick, trigger or connected after 'pad'")) return false;
            if (sub == "press" || sub == "release" || sub == "tap") {
                std::string k;
                if (!r.Word(&k, kPadButtonExpected)) return false;
                std::string up;
                for (char c : k)
                    up += (char)toupper((unsigned char)c);
                // The triggers are analogue: a press pulls one fully, a release lets it go.
                if (up == "PAD_LT" || up == "PAD_RT") {
                    e.kind = ScenarioEvent::PadTrigger;
                    e.key = up == "PAD_LT" ? 0 : 1;
                } else {
                    e.kind = ScenarioEvent::PadButton;
                    e.key = ScenarioPadButton(k);
                    if (!e.key) return r.Fail(kPadButtonExpected, k);
                }
                e.a = sub == "release" ? 0.0f : 1.0f;
                double ms = 100;
                if (sub == "tap" && !r.TapMs(t, &ms)) return false;
                if (!r.End()) return false;
                e.text = (sub == "release" ? "release " : "press ") + up;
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
        } else if (cmd == "ini") {
            // The `ini` lines of one time are the whole new file, in their order.
            std::string rest = r.Rest();
            if (rest.empty()) return r.Fail("a settings-file line after 'ini'", "");
            ScenarioEvent* last = nullptr;
            for (ScenarioEvent& x : out->events)
                if (x.kind == ScenarioEvent::SettingsFile && x.t == t) last = &x;
            if (last && last->file == ScenarioEvent::Write) {
                last->text += rest + "\n";
                ++last->lines;
                continue;
            }
            e.kind = ScenarioEvent::SettingsFile;
            e.file = ScenarioEvent::Write;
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
                "hud, note, pad, ini or settings",
                cmd);
        }
        out->events.push_back(e);
    }
    std::stable_sort(out->events.begin(), out->events.end(),
                     [](const ScenarioEvent& a, const ScenarioEvent& b) { return a.t < b.t; });
    return true;
}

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

} // namespace sim
