// Replay pages (see replay.h). The page's layout, style and script are sim/replay/page.html,
// page.css and page.js, built in as kReplayPage; this file derives fates and events from the
// recording and writes it into the page as JSON.
//
// Index
//   Fates and events
//   JSON
//   The recording as JSON
//   Files

#include "sim/replay.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "sim/replay_page.h" // generated from sim/replay/ (sim/replay/page.cmake)
#include "sim/scene.h"

namespace sim {

namespace {

const float kThrownSpeed = 8.0f; // m/s: a ped moving this fast on its own has been thrown

} // namespace

// ---- Fates and events --------------------------------------------------------------------------

const char* FateName(int fate) {
    static const char* const kNames[] = {"standing", "held", "thrown", "frozen", "dead", "gone"};
    return fate >= 0 && fate <= kFateGone ? kNames[fate] : "?";
}

namespace {

// The kind of a timeline line, from the words it starts with.
const char* KindOfLine(const std::string& s) {
    struct Prefix {
        const char* start;
        const char* kind;
    };
    static const Prefix kPrefixes[] = {
        {"POWER ", "power"},
        {"mode ", "mode"},
        {"target lock", "lock"},
        {"take-off", "mode"},
        {"landed", "mode"},
        {"dropped", "mode"},
        {"shows ", "message"},
        {"gone ", "message"},
        {"sound ", "sound"},
        {"game sound ", "sound"},
        {"sound missing", "sound"},
        {"camera shake ", "effect"},
        {"particle effect ", "effect"},
        {"wrote ", "file"},
        {"snapshot ", "file"},
        {"press ", "key"},
        {"release ", "key"},
        {"pad ", "key"}, // the game controller's buttons, sticks and triggers
        {"-- ", "note"},
        // What the powers did to the peds and wagons.
        {"ped ", "fate"},
        {"wagon ", "fate"},
        {"holds ", "fate"},
        {"lets go ", "fate"},
        {"combo ", "hit"},
    };
    for (const Prefix& p : kPrefixes)
        if (s.rfind(p.start, 0) == 0) return p.kind;
    return "other";
}

std::string Who(const EntitySample& e, bool player) {
    if (player) return "player";
    return std::string(e.kind == kVehicle ? "wagon " : "ped ") + std::to_string(e.handle);
}

const EntitySample* Find(const WorldSample& s, int handle) {
    for (const EntitySample& e : s.entities)
        if (e.handle == handle) return &e;
    return nullptr;
}

float Speed(const V3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Every handle seen in the run, in the order first seen (the player first).
std::vector<int> Handles(const Recorder& r) {
    std::vector<int> hs;
    for (const FrameRec& f : r.frames)
        for (const EntitySample& e : f.world.entities) {
            bool known = false;
            for (int h : hs)
                known = known || h == e.handle;
            if (!known) hs.push_back(e.handle);
        }
    return hs;
}

} // namespace

ReplayData DeriveReplay(const Recorder& r) {
    ReplayData d;
    std::vector<int> handles = Handles(r);
    d.fates.assign(handles.size(), std::vector<int>(r.frames.size(), kFateGone));
    std::vector<std::vector<ReplayEvent>> derived(r.frames.size());
    for (size_t i = 0; i < handles.size(); ++i) {
        bool thrown = false, wasHeld = false;
        const EntitySample* prev = nullptr;
        int prevFate = kFateStanding;
        for (size_t k = 0; k < r.frames.size(); ++k) {
            const EntitySample* e = Find(r.frames[k].world, handles[i]);
            if (!e) continue;
            bool player = i == 0;
            if (!player && wasHeld && e->attachedTo == 0) thrown = true;
            if (!player && e->attachedTo == 0 && Speed(e->vel) > kThrownSpeed) thrown = true;
            wasHeld = e->attachedTo != 0;
            int fate = e->dead || e->health <= 0 ? kFateDead
                       : !e->exists              ? kFateGone
                       : e->pinned               ? kFateFrozen
                       : e->attachedTo != 0      ? kFateHeld
                       : thrown                  ? kFateThrown
                                                 : kFateStanding;
            d.fates[i][k] = fate;
            int f = r.frames[k].index;
            if (prev && e->health < prev->health && prev->health > 0) {
                // What the host recorded dealing it, when it did.
                int calls = 0, blasts = 0;
                for (const DamageItem& dm : r.frames[k].damage)
                    if (dm.entity == handles[i]) (dm.explosion ? blasts : calls) += 1;
                char b[160];
                int n = snprintf(b, sizeof b, "%s hit: %d health (%d left)", Who(*e, player).c_str(),
                                 e->health - prev->health, e->health < 0 ? 0 : e->health);
                if (calls + blasts > 0 && n > 0 && n < (int)sizeof b)
                    snprintf(b + n, sizeof b - n, " by %d damage call%s and %d explosion%s", calls,
                             calls == 1 ? "" : "s", blasts, blasts == 1 ? "" : "s");
                derived[k].push_back({f, "hit", b});
            }
            if (prev && fate != prevFate) {
                if (fate == kFateDead)
                    derived[k].push_back(
                        {f, "kill", Who(*e, player) + (e->kind == kVehicle ? " destroyed" : " killed")});
                else if (fate != kFateStanding)
                    derived[k].push_back({f, "fate", Who(*e, player) + " " + FateName(fate)});
            }
            prev = e;
            prevFate = fate;
        }
    }
    // Explosions, where the host recorded them.
    for (size_t k = 0; k < r.frames.size(); ++k)
        for (const ExplosionItem& x : r.frames[k].explosions) {
            char b[128];
            snprintf(b, sizeof b, "explosion at (%.1f, %.1f, %.1f), scale %.2f", x.pos.x, x.pos.y, x.pos.z,
                     x.scale);
            derived[k].push_back({r.frames[k].index, "effect", b});
        }
    // Timeline lines first within a frame: they are what the player saw happen. Its damage
    // lines are left out: the hits read from the world say the same, with --quiet too.
    size_t line = 0;
    for (size_t k = 0; k <= r.frames.size(); ++k) {
        int f = k < r.frames.size() ? r.frames[k].index : 0x7fffffff;
        for (; line < r.timeline.size() && r.timeline[line].frame <= f; ++line) {
            const TimelineLine& l = r.timeline[line];
            if (l.text == "screen:" || l.text.rfind("hit: ", 0) == 0) continue;
            d.events.push_back({l.frame, KindOfLine(l.text), l.text});
        }
        if (k < r.frames.size())
            for (ReplayEvent& e : derived[k])
                d.events.push_back(e);
    }
    return d;
}

// ---- JSON --------------------------------------------------------------------------------------

namespace {

// Strings become pure ASCII: '<', '>' and '&' escaped so that nothing in the data can close
// the script element that holds it, and bytes beyond ASCII read as Latin-1 characters.
void Str(std::string& o, const std::string& s) {
    o += '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            o += '\\';
            o += (char)c;
        } else if (c < 0x20 || c >= 0x7f || c == '<' || c == '>' || c == '&') {
            char b[8];
            snprintf(b, sizeof b, "\\u%04x", c);
            o += b;
        } else {
            o += (char)c;
        }
    }
    o += '"';
}

// A number with at most `decimals` decimals and no trailing zeros; null when not finite.
void Number(std::string& o, double v, int decimals) {
    if (!std::isfinite(v)) {
        o += "null";
        return;
    }
    char b[48];
    snprintf(b, sizeof b, "%.*f", decimals, v);
    std::string s = b;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    o += s;
}

// A per-frame column. A value written the same for three frames or more is written once, as
// [value, frames]: a ped standing still for the whole run costs a few bytes, not one per frame.
template <class F> void Column(std::string& o, const char* name, size_t n, int decimals, F value) {
    Str(o, name);
    o += ":[";
    std::vector<std::string> v(n);
    for (size_t i = 0; i < n; ++i)
        Number(v[i], value(i), decimals);
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && v[j] == v[i])
            ++j;
        if (i) o += ',';
        if (j - i >= 3) {
            o += '[' + v[i] + ',' + std::to_string(j - i) + ']';
        } else {
            o += v[i];
            j = i + 1;
        }
        i = j;
    }
    o += "]";
}

// Item numbers of a frame: an ascending run a, a+1, ..., b is written "a,-b".
void Runs(std::string& o, const std::vector<int>& items) {
    o += '[';
    for (size_t i = 0; i < items.size();) {
        size_t j = i;
        while (j + 1 < items.size() && items[j + 1] == items[j] + 1)
            ++j;
        if (i) o += ',';
        o += std::to_string(items[i]);
        if (j > i) o += "," + std::to_string(-items[j]);
        i = j + 1;
    }
    o += ']';
}

// Each distinct style, text and primitive once; frames refer to them by number.
struct Tables {
    std::map<std::string, int> styleIds, textIds, itemIds;
    std::string styles, texts, items;

    static int Id(std::map<std::string, int>& ids, std::string& list, const std::string& json) {
        auto it = ids.find(json);
        if (it != ids.end()) return it->second;
        int id = (int)ids.size();
        ids[json] = id;
        if (id) list += ',';
        list += json;
        return id;
    }
    int Item(const Prim& p) {
        std::string st = "[";
        for (size_t i = 0; i < p.style.size(); ++i) {
            if (i) st += ',';
            Str(st, p.style[i].first);
            st += ',';
            Str(st, p.style[i].second);
        }
        st += ']';
        std::string it = "[" + std::to_string((int)p.kind) + "," + std::to_string(Id(styleIds, styles, st));
        if (p.kind == Prim::Text) {
            std::string t;
            Str(t, p.text);
            it += "," + std::to_string(Id(textIds, texts, t));
        }
        // Whole pixels: the screen is drawn at its own size, and equal drawings share one entry.
        for (float v : p.v) {
            it += ',';
            Number(it, v, 0);
        }
        it += ']';
        return Id(itemIds, items, it);
    }
};

} // namespace

// ---- The recording as JSON ---------------------------------------------------------------------

namespace {

std::string RecordingJson(const Recorder& r, const World& w, const ReplayInfo& info) {
    const std::vector<FrameRec>& fr = r.frames;
    const size_t n = fr.size();
    ReplayData d = DeriveReplay(r);
    std::string o = "{\"format\":\"vantorex-replay\",\"version\":2,\"title\":";
    Str(o, info.title);
    o += ",\"frameTime\":";
    Number(o, info.frameTime, 4);
    o += ",\"size\":[" + Num(kSceneW) + "," + Num(kSceneH) + "],\"frames\":" + std::to_string(n) + ",";

    // Screens.
    Tables tb;
    std::string scenes;
    for (size_t k = 0; k < n; ++k) {
        std::vector<int> ids;
        for (const Prim& p : BuildScene(fr[k], fr[k].world, w))
            ids.push_back(tb.Item(p));
        if (k) scenes += ',';
        Runs(scenes, ids);
    }
    o += "\"styles\":[" + tb.styles + "],\"texts\":[" + tb.texts + "],\"items\":[" + tb.items +
         "],\"scene\":[" + scenes + "],";

    // Per-frame columns.
    int t0 = n ? fr[0].now : 0;
    Column(o, "time", n, 3, [&](size_t k) { return (fr[k].now - t0) / 1000.0; });
    o += ',';
    Column(o, "natives", n, 0, [&](size_t k) { return (double)fr[k].calls.size(); });
    o += ',';
    Column(o, "pluginMs", n, 3, [&](size_t k) { return fr[k].pluginMs; });
    o += ',';
    auto player = [&](size_t k) -> const EntitySample* {
        const WorldSample& s = fr[k].world;
        return s.entities.empty() ? nullptr : &s.entities[0];
    };
    const double nan = std::nan("");
    o += "\"player\":{";
    Column(o, "x", n, 2, [&](size_t k) { return player(k) ? player(k)->pos.x : nan; });
    o += ',';
    Column(o, "y", n, 2, [&](size_t k) { return player(k) ? player(k)->pos.y : nan; });
    o += ',';
    Column(o, "z", n, 2, [&](size_t k) { return player(k) ? player(k)->pos.z : nan; });
    o += ',';
    Column(o, "height", n, 2,
           [&](size_t k) { return player(k) ? player(k)->pos.z - fr[k].world.ground : nan; });
    o += ',';
    Column(o, "speed", n, 2, [&](size_t k) { return player(k) ? Speed(player(k)->vel) : nan; });
    o += ',';
    Column(o, "health", n, 0, [&](size_t k) { return player(k) ? player(k)->health : nan; });
    o += ',';
    Column(o, "maxHealth", n, 0, [&](size_t k) { return player(k) ? player(k)->maxHealth : nan; });
    o += "},\"camera\":{";
    auto flat = [&](size_t k, bool y) {
        if (!fr[k].world.taken) return nan;
        const V3& f = fr[k].world.camFwd;
        double l = std::sqrt(f.x * f.x + f.y * f.y);
        return l > 1e-4 ? (y ? f.y : f.x) / l : (y ? 1.0 : 0.0);
    };
    Column(o, "x", n, 3, [&](size_t k) { return flat(k, false); });
    o += ',';
    Column(o, "y", n, 3, [&](size_t k) { return flat(k, true); });
    o += "},";
    // The plugin's state: null where the build does not have it.
    std::vector<std::string> modes;
    auto modeId = [&](const std::string& m) {
        for (size_t i = 0; i < modes.size(); ++i)
            if (modes[i] == m) return (double)i;
        modes.push_back(m);
        return (double)(modes.size() - 1);
    };
    Column(o, "power", n, 0, [&](size_t k) { return fr[k].world.super < 0 ? nan : fr[k].world.super; });
    o += ',';
    Column(o, "flying", n, 0, [&](size_t k) { return fr[k].world.flying < 0 ? nan : fr[k].world.flying; });
    o += ',';
    Column(o, "stack", n, 2, [&](size_t k) { return fr[k].world.stack < 0 ? nan : fr[k].world.stack; });
    o += ',';
    Column(o, "mode", n, 0,
           [&](size_t k) { return fr[k].world.mode.empty() ? nan : modeId(fr[k].world.mode); });
    o += ",\"modes\":[";
    for (size_t i = 0; i < modes.size(); ++i) {
        if (i) o += ',';
        Str(o, modes[i]);
    }
    o += "],";

    // Entities other than the player, with their fates.
    o += "\"fates\":[";
    for (int f = 0; f <= kFateGone; ++f) {
        if (f) o += ',';
        Str(o, FateName(f));
    }
    o += "],\"entities\":[";
    std::vector<int> handles = Handles(r);
    for (size_t i = 1; i < handles.size(); ++i) {
        int h = handles[i];
        const EntitySample* first = nullptr;
        for (size_t k = 0; k < n && !first; ++k)
            first = Find(fr[k].world, h);
        auto at = [&](size_t k) { return Find(fr[k].world, h); };
        if (i > 1) o += ',';
        o += "{\"handle\":" + std::to_string(h) + ",\"kind\":";
        Str(o, first && first->kind == kVehicle ? "wagon" : "ped");
        o += ',';
        Column(o, "x", n, 2, [&](size_t k) { return at(k) ? at(k)->pos.x : nan; });
        o += ',';
        Column(o, "y", n, 2, [&](size_t k) { return at(k) ? at(k)->pos.y : nan; });
        o += ',';
        Column(o, "health", n, 0, [&](size_t k) { return at(k) ? at(k)->health : nan; });
        o += ',';
        Column(o, "fate", n, 0, [&](size_t k) { return d.fates[i][k]; });
        o += '}';
    }
    o += "],\"boxes\":[";
    for (size_t i = 0; i < w.boxes.size(); ++i) {
        const Box& b = w.boxes[i];
        o += i ? ",[" : "[";
        Number(o, b.min.x, 2);
        o += ',';
        Number(o, b.min.y, 2);
        o += ',';
        Number(o, b.max.x, 2);
        o += ',';
        Number(o, b.max.y, 2);
        o += ']';
    }
    o += "],\"events\":[";
    for (size_t i = 0; i < d.events.size(); ++i) {
        const ReplayEvent& e = d.events[i];
        o += i ? ",[" : "[";
        o += std::to_string(e.frame) + ",";
        Str(o, e.kind);
        o += ',';
        Str(o, e.text);
        o += ']';
    }
    // The last key: a page that holds it was written to the end.
    o += "],\"end\":true}";
    return o;
}

// The template with each @NAME@ replaced, in one pass: nothing a value holds is replaced again.
std::string Fill(const std::string& tpl, const std::vector<std::pair<std::string, std::string>>& values) {
    std::string o;
    o.reserve(tpl.size());
    for (size_t i = 0; i < tpl.size();) {
        bool done = false;
        for (const auto& v : values)
            if (tpl.compare(i, v.first.size(), v.first) == 0) {
                o += v.second;
                i += v.first.size();
                done = true;
                break;
            }
        if (!done) o += tpl[i++];
    }
    return o;
}

// The page as one text. @TITLE@ in it is the scenario's name (HTML escaped), @LENGTH@ the
// length of the recording in characters and @DATA@ the recording (JSON, pure ASCII, without
// '<'). The recording comes last, so that a page cut short still runs its script and says what
// is wrong instead of showing nothing.
std::string PageTemplate() {
    std::string page;
    for (const char* piece : kReplayPage)
        page += piece;
    return page;
}

} // namespace

std::string ReplayPage(const Recorder& r, const World& w, const ReplayInfo& info) {
    std::string data = RecordingJson(r, w, info);
    return Fill(
        PageTemplate(),
        {{"@TITLE@", XmlText(info.title)}, {"@LENGTH@", std::to_string(data.size())}, {"@DATA@", data}});
}

// ---- Files -------------------------------------------------------------------------------------

namespace fs = std::filesystem;

bool ReplayPath(const std::string& arg, const std::string& outDir, std::string* path, std::string* err) {
    auto fail = [&](const std::string& why) {
        *err = "--html " + arg + ": " + why;
        return false;
    };
    if (arg.empty()) return fail("expected a file name");
    const std::string ext = ".html";
    fs::path given(arg);
    std::string name = given.filename().string();
    if (name.size() <= ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
        return fail("expected a file name ending in .html");
    for (unsigned char c : arg)
        if (c < 0x20) return fail("the name holds a control character");
    std::error_code ec;
    fs::path dir = arg.find('/') == std::string::npos ? fs::path(outDir) : given.parent_path();
    if (dir.empty()) dir = ".";
    if (!fs::is_directory(dir, ec)) return fail("the folder " + dir.string() + " does not exist");
    fs::path full = fs::weakly_canonical(fs::absolute(dir, ec), ec) / name;
    if (ec) return fail("cannot resolve the folder " + dir.string());
    fs::file_status st = fs::symlink_status(full, ec);
    if (fs::exists(st) && !fs::is_regular_file(st) && !fs::is_symlink(st))
        return fail("it is a folder or a special file");
    if (fs::is_directory(full, ec)) return fail("it is a folder");
    *path = full.string();
    return true;
}

bool WriteReplay(const std::string& path, const std::string& page, std::string* err) {
    std::string part = path + ".part";
    std::error_code ec;
    fs::remove(part, ec);
    {
        std::ofstream out(part, std::ios::binary);
        out << page;
        out.close();
        if (!out) {
            fs::remove(part, ec);
            *err = "cannot write " + part;
            return false;
        }
    }
    fs::rename(part, path, ec);
    if (ec) {
        fs::remove(part, ec);
        *err = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace sim
