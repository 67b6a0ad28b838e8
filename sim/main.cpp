// vantorex-sim: plays a scenario file in the simulated host and prints a readable timeline:
// power state, mode, messages, sounds, files written, and at the end the frames run, natives
// per frame and plugin time per frame. Snapshot lines write SVG pictures of the screen.

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sim/scenario.h"
#include "sim/sim.h"
#include "sim/snapshot.h"

using namespace sim;

namespace {

void Usage() {
    fprintf(stderr, "usage: vantorex-sim SCENARIO [--out DIR] [--snapshot T FILE.svg]... [--quiet]\n"
                    "  plays SCENARIO (see scenarios/README.md) and prints a timeline;\n"
                    "  snapshots are written into DIR (default: out)\n");
}

// Message spots of the screen: the banner, the power message and the message line.
struct Spot {
    float x, y;
    const char* what;
};
const Spot kSpots[] = {{0.36f, 0.015f, "banner"}, {0.42f, 0.40f, "power message"}, {0.42f, 0.46f, "message"}};

const char* SpotOf(const TextItem& t) {
    for (const Spot& s : kSpots)
        if (std::fabs(t.x - s.x) < 1e-4f && std::fabs(t.y - s.y) < 1e-4f) return s.what;
    return nullptr;
}

struct Watch {
    std::vector<std::string> shown; // message texts drawn in the previous frame
    bool super = false;
    std::string mode = "GROUND";
    int flying = -1;
    int target = 0; // the locked ped shown last
    long diagStamp[2] = {0, 0};
    std::vector<std::pair<bool, bool>> body; // per entity: pinned, ragdoll
};

double Secs(int ms0, int now) {
    return (now - ms0) / 1000.0;
}

void Line(double t, int frame, const std::string& what) {
    printf("%8.3fs  #%-5d %s\n", t, frame, what.c_str());
}

long Stamp(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return 0;
    return (long)st.st_mtim.tv_sec * 1000000000L + st.st_mtim.tv_nsec + st.st_size;
}

std::string WaveName(const std::string& cmd) {
    // "play vx_<name>_<slot> from 0"
    std::string a = cmd.substr(5, cmd.find(' ', 5) - 5);
    if (a.rfind("vx_", 0) == 0) a = a.substr(3);
    size_t u = a.rfind('_');
    return u == std::string::npos ? a : a.substr(0, u);
}

void Report(const FrameRec& f, double t, Watch& w) {
    if (void* p = PluginSymbol("gSuper")) {
        bool s = *(bool*)p;
        if (s != w.super) Line(t, f.index, s ? "POWER ON" : "POWER OFF");
        w.super = s;
    }
    if (void* p = PluginSymbol("gFlying")) {
        int fl = *(bool*)p ? 1 : 0;
        if (w.flying >= 0 && fl != w.flying) {
            const Entity& pl = W().Player();
            float h = pl.pos.z - W().GroundAt(pl.pos.x, pl.pos.y, pl.pos.z);
            char b[96];
            if (fl)
                snprintf(b, sizeof b, "take-off, %.1f m above the ground", h);
            else
                snprintf(b, sizeof b, "%s, %.1f m above the ground", h > 1.5f ? "dropped" : "landed", h);
            Line(t, f.index, b);
        }
        w.flying = fl;
    }
    if (void* p = PluginSymbol("gMode")) {
        const char* m = *(const char**)p;
        std::string mode = m ? m : "";
        if (mode != w.mode && w.super) Line(t, f.index, "mode " + mode);
        w.mode = mode;
    }
    if (void* p = PluginSymbol("gHasTarget")) {
        void* tp = PluginSymbol("gTarget");
        int target = *(bool*)p && tp ? *(int*)tp : 0;
        if (target != w.target)
            Line(t, f.index,
                 target ? "target lock on entity " + std::to_string(target) : "target lock: none");
        w.target = target;
    }
    std::vector<std::string> shown;
    for (const TextItem& ti : f.texts) {
        const char* spot = SpotOf(ti);
        if (!spot) continue;
        std::string key = std::string(spot) + ": \"" + ti.text + "\"";
        shown.push_back(key);
        if (std::find(w.shown.begin(), w.shown.end(), key) == w.shown.end()) Line(t, f.index, "shows " + key);
    }
    for (const std::string& k : w.shown)
        if (std::find(shown.begin(), shown.end(), k) == shown.end()) Line(t, f.index, "gone  " + k);
    w.shown = shown;
    for (size_t i = 0; i < f.media.size(); ++i) {
        const std::string& c = f.media[i];
        if (c.rfind("open ", 0) == 0 && f.mediaResults[i] != 0) {
            size_t q = c.find('"', 6);
            Line(t, f.index, "sound missing: " + c.substr(6, q == std::string::npos ? 0 : q - 6));
        }
        if (c.rfind("play ", 0) == 0) Line(t, f.index, "sound " + WaveName(c));
    }
    for (const std::string& s : f.sounds)
        Line(t, f.index, "game sound " + s);
    for (const ShakeItem& s : f.shakes) {
        char amp[32];
        snprintf(amp, sizeof amp, "%.2f", s.amplitude);
        Line(t, f.index, "camera shake " + s.name + " amplitude " + amp);
    }
    // Damage, summed per entity over the frame, and deaths.
    for (size_t i = 0; i < f.damage.size(); ++i) {
        const DamageItem& d = f.damage[i];
        bool first = true;
        for (size_t j = 0; j < i; ++j)
            if (f.damage[j].entity == d.entity) first = false;
        if (!first) continue;
        int total = 0, calls = 0, blasts = 0, after = 0;
        bool killed = false;
        for (const DamageItem& e : f.damage) {
            if (e.entity != d.entity) continue;
            total += e.amount;
            (e.explosion ? blasts : calls) += 1;
            after = e.healthAfter;
            killed = killed || e.killed;
        }
        char b[160];
        snprintf(b, sizeof b, "hit: entity %d takes %d (%d damage call%s, %d explosion%s), health %d%s",
                 d.entity, total, calls, calls == 1 ? "" : "s", blasts, blasts == 1 ? "" : "s", after,
                 killed ? " -- dies" : "");
        Line(t, f.index, b);
    }
    for (const FxItem& e : f.effects)
        Line(t, f.index, "particle effect " + e.name + " (" + e.asset + ")");
    const Paths& d = Dirs();
    const std::string diag[2] = {HostPath(d.gameWin) + "/VantorexRDR_diag.txt",
                                 d.work + "/VantorexRDR_diag.txt"};
    for (int i = 0; i < 2; ++i) {
        long s = Stamp(diag[i]);
        if (s != w.diagStamp[i]) {
            Line(t, f.index,
                 std::string("wrote VantorexRDR_diag.txt (") + (i == 0 ? "game folder" : "working dir") +
                     ")");
            w.diagStamp[i] = s;
        }
    }
}

// Peds held in place or fallen over, and back: what freezing and thawing do to them.
void ReportBodies(const FrameRec& f, double t, Watch& w) {
    const World& wd = W();
    w.body.resize(wd.entities.size(), {false, false});
    for (size_t i = 1; i < wd.entities.size(); ++i) {
        const Entity& e = wd.entities[i];
        std::string who = (e.kind == kVehicle ? "wagon " : "ped ") + std::to_string(e.handle);
        if (e.pinned != w.body[i].first)
            Line(t, f.index, who + (e.pinned ? " pinned in place" : " unpinned"));
        if (e.ragdoll != w.body[i].second)
            Line(t, f.index, who + (e.ragdoll ? " falls as a ragdoll" : " gets up"));
        w.body[i] = {e.pinned, e.ragdoll};
    }
}

void PrintHud(const FrameRec& f, double t) {
    Line(t, f.index, "screen:");
    for (const TextItem& ti : f.texts)
        printf("%23s(%.3f, %.3f) rgba(%d,%d,%d,%d)  %s\n", "", ti.x, ti.y, ti.c.r, ti.c.g, ti.c.b, ti.c.a,
               ti.text.c_str());
}

} // namespace

int main(int argc, char** argv) {
    std::string path, outDir = "out";
    bool quiet = false;
    std::vector<ScenarioEvent> extra;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            outDir = argv[++i];
        } else if (a == "--snapshot" && i + 2 < argc) {
            ScenarioEvent e;
            char* end = nullptr;
            e.t = strtod(argv[i + 1], &end);
            if (*end != 0 || e.t < 0) {
                fprintf(stderr, "vantorex-sim: --snapshot expects a time in seconds, got '%s'\n",
                        argv[i + 1]);
                return 2;
            }
            e.kind = ScenarioEvent::Snapshot;
            e.text = argv[i + 2];
            extra.push_back(e);
            i += 2;
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a == "-h" || a == "--help") {
            Usage();
            return 0;
        } else if (path.empty() && a[0] != '-') {
            path = a;
        } else {
            Usage();
            return 2;
        }
    }
    if (path.empty()) {
        Usage();
        return 2;
    }
    Scenario sc;
    std::string err;
    if (!ParseScenario(path, &sc, &err)) {
        fprintf(stderr, "vantorex-sim: %s\n", err.c_str());
        return 2;
    }
    for (const ScenarioEvent& e : extra)
        sc.events.push_back(e);
    std::stable_sort(sc.events.begin(), sc.events.end(),
                     [](const ScenarioEvent& a, const ScenarioEvent& b) { return a.t < b.t; });
    mkdir(outDir.c_str(), 0755);
    // The host changes into its own working directory when the plugin loads.
    if (char* abs = realpath(outDir.c_str(), nullptr)) {
        outDir = abs;
        free(abs);
    }
    std::string shownDir = outDir;

    Options opt;
    opt.iniInGame = !sc.ini.empty();
    opt.iniGame = sc.IniText();
    if (sc.waves) opt.waves.assign(kWaveNames, kWaveNames + kWaveCount);
    if (!Load(opt)) {
        fprintf(stderr, "vantorex-sim: %s\n", Failure().c_str());
        return 1;
    }
    World& w = W();
    w.frameTime = sc.frameTime;
    w.txdLoadRequests = sc.txdLoadRequests;
    w.Player().pos = {sc.player.x, sc.player.y, sc.player.z};
    for (const ScenarioEntity& e : sc.entities) {
        Vec p{e.pos.x, e.pos.y, e.pos.z};
        if (e.wagon)
            w.AddWagon(p);
        else
            w.AddPed(p, e.health);
    }
    for (const ScenarioBox& b : sc.boxes)
        w.boxes.push_back({{b.min.x, b.min.y, b.min.z}, {b.max.x, b.max.y, b.max.z}});

    printf("vantorex-sim: %s  (%.2f s, frame time %.3f s)\n", path.c_str(), sc.Duration(), sc.frameTime);
    if (!quiet) printf("    time   frame  event\n");
    const int t0 = w.now;
    size_t next = 0;
    Watch watch;
    std::vector<std::string> written;
    bool ok = true;
    while (Secs(t0, w.now) <= sc.Duration() + 1e-9) {
        double t = Secs(t0, w.now);
        std::vector<const ScenarioEvent*> after;
        for (; next < sc.events.size() && sc.events[next].t <= t + 1e-9; ++next) {
            const ScenarioEvent& e = sc.events[next];
            switch (e.kind) {
            case ScenarioEvent::Press:
                w.keys[e.key & 0xFF] = true;
                break;
            case ScenarioEvent::Release:
                w.keys[e.key & 0xFF] = false;
                break;
            case ScenarioEvent::Camera:
                w.camPitch = e.a;
                w.camHeading = e.b;
                break;
            case ScenarioEvent::FrameTime:
                w.frameTime = e.a;
                break;
            case ScenarioEvent::Vehicle:
                w.inVehicle = e.a != 0;
                break;
            case ScenarioEvent::Mount:
                w.onMount = e.a != 0;
                break;
            default:
                after.push_back(&e);
            }
            if (!quiet && (e.kind == ScenarioEvent::Press || e.kind == ScenarioEvent::Release))
                Line(t, (int)Rec().frames.size(),
                     std::string(e.kind == ScenarioEvent::Press ? "press " : "release ") + e.text);
        }
        if (!Frame()) {
            ok = false;
            break;
        }
        const FrameRec& f = Rec().Last();
        if (!quiet) {
            Report(f, t, watch);
            ReportBodies(f, t, watch);
        }
        for (const ScenarioEvent* e : after) {
            if (e->kind == ScenarioEvent::Snapshot) {
                std::string file = outDir + "/" + e->text;
                const Entity& pl = w.Player();
                float speed = std::sqrt(pl.vel.x * pl.vel.x + pl.vel.y * pl.vel.y + pl.vel.z * pl.vel.z);
                char cap[200];
                snprintf(cap, sizeof cap,
                         "%s  t=%.3fs  frame %d  |  player %.1f m above the ground, %.1f m/s", path.c_str(),
                         t, f.index, pl.pos.z - w.GroundAt(pl.pos.x, pl.pos.y, pl.pos.z), speed);
                if (WriteSnapshot(f, w, file, cap)) {
                    written.push_back(file);
                    if (!quiet) Line(t, f.index, "snapshot " + e->text);
                } else {
                    fprintf(stderr, "vantorex-sim: cannot write %s\n", file.c_str());
                    ok = false;
                }
            } else if (e->kind == ScenarioEvent::Hud) {
                PrintHud(f, t);
            } else if (e->kind == ScenarioEvent::Note && !quiet) {
                Line(t, f.index, "-- " + e->text);
            }
        }
    }

    const Recorder& r = Rec();
    size_t frames = 0, natives = 0, most = 0;
    double ms = 0, msMost = 0;
    for (const FrameRec& f : r.frames) {
        ++frames;
        natives += f.calls.size();
        most = std::max(most, f.calls.size());
        ms += f.pluginMs;
        msMost = std::max(msMost, f.pluginMs);
    }
    printf(
        "\nsummary: %zu frames, natives per frame %.1f mean / %zu most, plugin time per frame %.3f ms mean / "
        "%.3f ms most\n",
        frames, frames ? (double)natives / frames : 0.0, most, frames ? ms / frames : 0.0, msMost);
    if (!written.empty()) {
        printf("snapshots (open them in a browser):\n");
        for (const std::string& s : written)
            printf("  %s\n", s.c_str());
    }
    std::string failure = Failure();
    Unload();
    if (!ok || !failure.empty()) {
        fprintf(stderr, "vantorex-sim: run failed: %s\n", failure.empty() ? "see above" : failure.c_str());
        return 1;
    }
    return 0;
}
