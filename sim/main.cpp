// vantorex-sim: plays a scenario file in the simulated host and prints a readable timeline:
// power state, mode, messages, sounds, files written, and at the end the frames run, natives
// per frame, plugin time per frame and the hash of the recording. Snapshot lines write SVG
// pictures of the screen; --html writes the whole run as a replay page; --record writes the
// canonical recording (sim/recording.h), and --compare tells whether two recordings agree.

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "flight/flight.h"
#include "host/frame.h"
#include "senses/lock.h"
#include "sim/pins.h"
#include "sim/player.h"
#include "sim/recording.h"
#include "sim/replay.h"
#include "sim/scenario.h"
#include "sim/sim.h"
#include "sim/snapshot.h"
#include "strength/combat.h"
#include "strength/grab.h"

using namespace sim;

namespace {

// Printed on -h or --help with exit status 0, and on any malformed command line with status 2.
void Usage() {
    fprintf(stderr,
            "usage: vantorex-sim SCENARIO [--out DIR] [--snapshot T FILE.svg]... [--record FILE] [--quiet]\n"
            "                    [--html FILE.html]\n"
            "       vantorex-sim --compare RECORDING RECORDING\n"
            "       vantorex-sim --pin RECORDING PIN\n"
            "       vantorex-sim --check-pin [--floats-near] PIN RECORDING [APPROVED_RECORDING]\n"
            "  plays SCENARIO (see scenarios/README.md) and prints a timeline;\n"
            "  snapshots are written into DIR (default: out), the recording into FILE;\n"
            "  a replay page with a plain name goes into DIR too (one with a folder goes\n"
            "  where it says);\n"
            "  --compare names the first frame and call where two recordings differ;\n"
            "  --pin writes a recording's pin (its hash and one digest per frame);\n"
            "  --check-pin compares a recording with a pin: the frames that differ and, given\n"
            "  the approved recording, the first line that differs; with --floats-near, floats\n"
            "  are left out (the real .asi's may differ in the last places)\n");
}

// Message spots of the screen: the banner, the power message and the message line.
struct Spot {
    // Screen coordinates where the plugin draws its messages. A text counts as a message only when
    // it is drawn within 1e-4 of one of them.
    float x, y;
    const char* what;
};
const Spot kSpots[] = {{0.36f, 0.015f, "banner"}, {0.42f, 0.40f, "power message"}, {0.42f, 0.46f, "message"}};

// Returns null for any other text; Report skips those, though PrintHud still lists them.
const char* SpotOf(const TextItem& t) {
    for (const Spot& s : kSpots)
        if (std::fabs(t.x - s.x) < 1e-4f && std::fabs(t.y - s.y) < 1e-4f) return s.what;
    return nullptr;
}

// State seen in the previous frame. Report prints only what differs from it and then stores the
// new values.
struct Watch {
    std::vector<std::string> shown; // message texts drawn in the previous frame
    bool super = false;
    std::string mode = "GROUND";
    // -1 means not yet seen, so the first frame never reports a take-off or a landing.
    int flying = -1;
    int target = 0;                          // the locked ped shown last
    int grabbed = 0;                         // entity held (gGrabbed)
    int combo = 0;                           // hits in the chain (gCombo)
    std::vector<std::pair<int, int>> knocks; // entity, times knocked down
    // The last Stamp of the game-folder and working-directory diagnostics files. 0 means absent,
    // so both a new file and a deleted one count as a change.
    long diagStamp[2] = {0, 0};
    // Indexed like W().entities: pinned and ragdoll flags as last seen.
    std::vector<std::pair<bool, bool>> body; // per entity: pinned, ragdoll
};

// Each timeline line is printed and also stored in Rec().timeline, so the recording and the replay
// page carry the same lines; for example "   1.250s  #75    POWER ON".
void Line(double t, int frame, const std::string& what) {
    printf("%8.3fs  #%-5d %s\n", t, frame, what.c_str());
    Rec().timeline.push_back({frame, t, what});
}

long Stamp(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return 0;
    // Nanosecond modification time plus size, so a rewrite shows up when either changes.
    return (long)st.st_mtim.tv_sec * 1000000000L + st.st_mtim.tv_nsec + st.st_size;
}

// For "play vx_punch_2 from 0": the text from index 5 up to the next space is "vx_punch_2",
// dropping "vx_" gives "punch_2", and cutting at the last '_' gives "punch". Without a '_', the
// whole name is kept.
std::string WaveName(const std::string& cmd) {
    // "play vx_<name>_<slot> from 0"
    std::string a = cmd.substr(5, cmd.find(' ', 5) - 5);
    if (a.rfind("vx_", 0) == 0) a = a.substr(3);
    size_t u = a.rfind('_');
    return u == std::string::npos ? a : a.substr(0, u);
}

// The plugin's globals that the timeline follows, found once after loading.
struct Followed {
    bool* super = nullptr;
    bool* flying = nullptr;
    const char** mode = nullptr;
    bool* hasTarget = nullptr;
    int* target = nullptr;
    int* grabbed = nullptr;
    int* combo = nullptr;
};
Followed gFollowed;

// Finds them; names the first one the loaded plugin lacks, or gives "".
std::string FollowPlugin() {
    Followed& p = gFollowed;
    p.super = VX_GLOBAL(gSuper);
    p.flying = VX_GLOBAL(gFlying);
    p.mode = VX_GLOBAL(gMode);
    p.hasTarget = VX_GLOBAL(gHasTarget);
    p.target = VX_GLOBAL(gTarget);
    p.grabbed = VX_GLOBAL(gGrabbed);
    p.combo = VX_GLOBAL(gCombo);
    const std::pair<const void*, const char*> all[] = {
        {p.super, "gSuper"},   {p.flying, "gFlying"},   {p.mode, "gMode"},  {p.hasTarget, "gHasTarget"},
        {p.target, "gTarget"}, {p.grabbed, "gGrabbed"}, {p.combo, "gCombo"}};
    for (const auto& g : all)
        if (!g.first) return g.second;
    return "";
}

void Report(const FrameRec& f, double t, Watch& w) {
    const Followed& p = gFollowed;
    bool s = *p.super;
    if (s != w.super) Line(t, f.index, s ? "POWER ON" : "POWER OFF");
    w.super = s;
    int fl = *p.flying ? 1 : 0;
    // A change of flying state prints the player's height above the ground; below 1.5 m the end of
    // a flight is called a landing, otherwise a drop.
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
    std::string mode = *p.mode ? *p.mode : "";
    // w.super already holds this frame's power state, so a mode change in the frame that powers on
    // is printed. A change made while the power is off is stored silently and never printed.
    if (mode != w.mode && w.super) Line(t, f.index, "mode " + mode);
    w.mode = mode;
    // Without a lock the target is 0, whatever gTarget holds.
    int target = *p.hasTarget ? *p.target : 0;
    if (target != w.target)
        Line(t, f.index, target ? "target lock on entity " + std::to_string(target) : "target lock: none");
    w.target = target;
    int g = *p.grabbed;
    if (g != w.grabbed) {
        // On release the previously held handle is looked up, so the line can still name its kind;
        // an entity no longer found is just "entity".
        const Entity* e = W().Find(g != 0 ? g : w.grabbed);
        const char* kind = e && e->kind == kVehicle ? "wagon" : e && e->kind == kPed ? "ped" : "entity";
        Line(t, f.index,
             g != 0 ? "holds " + std::string(kind) + " " + std::to_string(g)
                    : "lets go of " + std::string(kind) + " " + std::to_string(w.grabbed));
    }
    w.grabbed = g;
    int c = *p.combo;
    if (c != w.combo) Line(t, f.index, c > 0 ? "combo hit " + std::to_string(c) : "combo chain ends");
    w.combo = c;
    // A knock-down line is printed once per frame in which an entity's count rises, whether by one
    // or by several.
    for (const Entity& e : W().entities) {
        if (e.knocks == 0) continue;
        auto it =
            std::find_if(w.knocks.begin(), w.knocks.end(), [&](auto& k) { return k.first == e.handle; });
        int before = it == w.knocks.end() ? 0 : it->second;
        if (e.knocks > before)
            Line(t, f.index, "ped " + std::to_string(e.handle) + " knocked down by a flying body");
        if (it == w.knocks.end())
            w.knocks.push_back({e.handle, e.knocks});
        else
            it->second = e.knocks;
    }
    // Messages are keyed by spot and text. A key new this frame prints "shows", and one from the
    // last frame now missing prints "gone".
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
        // The media command is expected as open "name" …, with the name starting at index 6. A
        // failed open reports that name, and an empty one when there is no closing quote.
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
    // The same two diagnostics files that WatchLoadedRun gives the play host.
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

// The 23-space pad lines each text item up under the timeline's event column. Every item is
// printed with position and colour, not only the message spots.
void PrintHud(const FrameRec& f, double t) {
    Line(t, f.index, "screen:");
    for (const TextItem& ti : f.texts)
        printf("%23s(%.3f, %.3f) rgba(%d,%d,%d,%d)  %s\n", "", ti.x, ti.y, ti.c.r, ti.c.g, ti.c.b, ti.c.a,
               ti.text.c_str());
}

// --compare A B: 0 when the recordings agree (floats within the tolerance), 1 when they
// differ, 2 when one cannot be read.
int CompareFiles(const char* a, const char* b) {
    FILE* fa = fopen(a, "rb");
    FILE* fb = fopen(b, "rb");
    if (!fa || !fb) {
        fprintf(stderr, "vantorex-sim: cannot read the recording %s\n", !fa ? a : b);
        if (fa) fclose(fa);
        if (fb) fclose(fb);
        return 2;
    }
    std::string report;
    bool same = CompareRecordings(fa, a, fb, b, &report);
    fclose(fa);
    fclose(fb);
    if (same) {
        printf("vantorex-sim: %s and %s agree (floats within %g + %g x their size)\n", a, b, kFloatAbs,
               kFloatRel);
        return 0;
    }
    printf("vantorex-sim: %s", report.c_str());
    return 1;
}

// --pin RECORDING PIN: writes the recording's pin, whole or not at all (a temporary file
// renamed over it). 0 when written, 2 when the recording cannot be read or the pin written.
int WritePin(const char* recording, const char* path) {
    Pin pin;
    std::string err;
    if (!PinOfRecording(recording, &pin, &err)) {
        fprintf(stderr, "vantorex-sim: %s\n", err.c_str());
        return 2;
    }
    std::string text = PinText(pin), tmp = std::string(path) + ".tmp";
    FILE* f = fopen(tmp.c_str(), "wb");
    bool ok = f && fwrite(text.data(), 1, text.size(), f) == text.size();
    // A failing fclose counts as a failed write, since buffered data may not have reached the
    // file.
    if (f && fclose(f) != 0) ok = false;
    if (!ok || rename(tmp.c_str(), path) != 0) {
        remove(tmp.c_str());
        fprintf(stderr, "vantorex-sim: cannot write the pin %s\n", path);
        return 2;
    }
    return 0;
}

// --check-pin [--floats-near] PIN RECORDING [APPROVED]: 0 when the recording is the pinned
// one, 1 when it differs (the report names the frames and, given the approved recording, the
// first line), 2 when a file cannot be read. With --floats-near the floats are left out of the
// comparison: the real .asi's are compared with the Linux build's within the tolerance instead.
int CheckPinFile(PinCheck how, const char* pinPath, const char* recording, const char* approved) {
    Pin pin, now;
    std::string err, report;
    if (!ReadPin(pinPath, &pin, &err) || !PinOfRecording(recording, &now, &err)) {
        fprintf(stderr, "vantorex-sim: %s\n", err.c_str());
        return 2;
    }
    // An empty path tells CheckPin there is no approved recording to quote a line from.
    if (CheckPin(pin, now, how, recording, approved ? approved : "", &report)) {
        printf("vantorex-sim: %s is the recording %s pins (%zu frames%s)\n", recording, pinPath,
               now.frames.size(), how == PinCheck::Exact ? "" : ", floats left out");
        return 0;
    }
    printf("vantorex-sim: %s against %s:\n%s", recording, pinPath, report.c_str());
    return 1;
}

// The context handed to every playback callback through host.ctx; ok turns false when a snapshot
// cannot be written.
struct Cli {
    std::string path;
    std::string outDir;
    bool quiet = false;
    Watch watch;
    std::vector<std::string> written;
    bool ok = true;
};

bool OnKey(void* ctx, const ScenarioEvent& e, int frame, double t) {
    Cli& cli = *(Cli*)ctx;
    // Only the low byte of the key code indexes the key table; a press sets it and a release
    // clears it.
    W().keys[e.key & 0xFF] = e.kind == ScenarioEvent::Press;
    if (!cli.quiet)
        Line(t, frame, std::string(e.kind == ScenarioEvent::Press ? "press " : "release ") + e.text);
    return true;
}

bool OnFocus(void* ctx, const ScenarioEvent& e, int frame, double t) {
    Cli& cli = *(Cli*)ctx;
    ApplyToWorld(Scenario(), e);
    if (!cli.quiet) Line(t, frame, e.text);
    return true;
}

void OnPad(void* ctx, const ScenarioEvent& e, int frame, double t) {
    Cli& cli = *(Cli*)ctx;
    if (!cli.quiet) Line(t, frame, "pad " + e.text);
}

// after holds the scenario events due once this frame is done: snapshots, screen dumps, notes and
// settings-file lines. --quiet drops notes and settings lines, but snapshots and screen dumps
// still happen.
bool OnFrame(void* ctx, const FrameRec& f, double t, const std::vector<const ScenarioEvent*>& after) {
    Cli& cli = *(Cli*)ctx;
    World& w = W();
    if (!cli.quiet) {
        Report(f, t, cli.watch);
        ReportBodies(f, t, cli.watch);
    }
    for (const ScenarioEvent* e : after) {
        if (e->kind == ScenarioEvent::Snapshot) {
            std::string file = cli.outDir + "/" + e->text;
            const Entity& pl = w.Player();
            // Speed is the length of the full 3D velocity, vertical part included.
            float speed = std::sqrt(pl.vel.x * pl.vel.x + pl.vel.y * pl.vel.y + pl.vel.z * pl.vel.z);
            char cap[200];
            snprintf(cap, sizeof cap,
                     "%s  t=%.3fs  frame %d  |  player at (%.1f, %.1f), %.1f m above the ground, %.1f m/s",
                     cli.path.c_str(), t, f.index, pl.pos.x, pl.pos.y,
                     pl.pos.z - w.GroundAt(pl.pos.x, pl.pos.y, pl.pos.z), speed);
            if (WriteSnapshot(f, w, file, cap)) {
                cli.written.push_back(file);
                if (!cli.quiet) Line(t, f.index, "snapshot " + e->text);
            } else {
                fprintf(stderr, "vantorex-sim: cannot write %s\n", file.c_str());
                // A snapshot that cannot be written fails the run at the end but does not stop
                // playback.
                cli.ok = false;
            }
        } else if (e->kind == ScenarioEvent::Hud) {
            PrintHud(f, t);
        } else if (e->kind == ScenarioEvent::Note && !cli.quiet) {
            Line(t, f.index, "-- " + e->text);
        } else if (e->kind == ScenarioEvent::SettingsFile && !cli.quiet) {
            Line(t, f.index, SettingsFileLine(*e));
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Cli cli;
    cli.outDir = "out";
    std::string recordPath, html;
    std::vector<ScenarioEvent> extra;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // --compare and --pin work only as the first argument with exactly two operands. Anything
        // else falls through to the checks below and ends in Usage.
        if (a == "--compare" && argc == 4 && i == 1) {
            return CompareFiles(argv[2], argv[3]);
        } else if (a == "--pin" && argc == 4 && i == 1) {
            return WritePin(argv[2], argv[3]);
        } else if (a == "--check-pin" && i == 1) {
            int at = 2;
            PinCheck how = PinCheck::Exact;
            // --floats-near must come straight after --check-pin. The rest must be the pin, the
            // recording and, optionally, the approved recording.
            if (at < argc && strcmp(argv[at], "--floats-near") == 0) {
                how = PinCheck::Shape;
                ++at;
            }
            if (argc - at != 2 && argc - at != 3) {
                Usage();
                return 2;
            }
            return CheckPinFile(how, argv[at], argv[at + 1], argc - at == 3 ? argv[at + 2] : nullptr);
        } else if (a == "--out" && i + 1 < argc) {
            cli.outDir = argv[++i];
            if (cli.outDir.empty()) {
                fprintf(stderr, "vantorex-sim: --out needs a folder name\n");
                return 2;
            }
        } else if (a == "--record" && i + 1 < argc) {
            recordPath = argv[++i];
        } else if (a == "--snapshot" && i + 2 < argc) {
            // The same checks as a snapshot line of a scenario file.
            ScenarioEvent e;
            // Checked like a scenario file's snapshot line: a time within 0 to kScenarioMaxSeconds
            // and a plain .svg file name.
            if (!ScenarioTime(argv[i + 1], &e.t)) {
                fprintf(stderr, "vantorex-sim: --snapshot expects a time in seconds from 0 to %g, got '%s'\n",
                        kScenarioMaxSeconds, argv[i + 1]);
                return 2;
            }
            if (!SnapshotName(argv[i + 2])) {
                fprintf(stderr,
                        "vantorex-sim: --snapshot expects a plain file name ending in .svg (it goes into the "
                        "output folder), got '%s'\n",
                        argv[i + 2]);
                return 2;
            }
            e.kind = ScenarioEvent::Snapshot;
            e.text = argv[i + 2];
            extra.push_back(e);
            i += 2;
        } else if (a == "--html" && i + 1 < argc) {
            html = argv[++i];
        } else if (a == "--quiet") {
            cli.quiet = true;
        } else if (a == "-h" || a == "--help") {
            Usage();
            return 0;
        } else if (cli.path.empty() && !a.empty() && a[0] != '-') {
            cli.path = a;
        } else {
            Usage();
            return 2;
        }
    }
    if (cli.path.empty()) {
        Usage();
        return 2;
    }
    Scenario sc;
    std::string err;
    if (!ParseScenario(cli.path, &sc, &err)) {
        fprintf(stderr, "vantorex-sim: %s\n", err.c_str());
        return 2;
    }
    for (const ScenarioEvent& e : extra)
        sc.events.push_back(e);
    // stable_sort keeps file order among events of equal time. Command-line snapshots were
    // appended, so they follow the file's events at the same time.
    std::stable_sort(sc.events.begin(), sc.events.end(),
                     [](const ScenarioEvent& a, const ScenarioEvent& b) { return a.t < b.t; });
    mkdir(cli.outDir.c_str(), 0755);
    // The host changes into its own working directory when the plugin loads.
    char* abs = realpath(cli.outDir.c_str(), nullptr);
    struct stat st;
    if (!abs || stat(abs, &st) != 0 || !S_ISDIR(st.st_mode)) {
        fprintf(stderr, "vantorex-sim: cannot make the output folder %s\n", cli.outDir.c_str());
        free(abs);
        return 2;
    }
    cli.outDir = abs;
    free(abs);
    // Resolves the replay page's path against the output folder and may replace html with the
    // result.
    if (!html.empty() && !ReplayPath(html, cli.outDir, &html, &err)) {
        fprintf(stderr, "vantorex-sim: %s\n", err.c_str());
        return 2;
    }
    FILE* record = nullptr;
    // The recording file is opened before the plugin loads, so a bad path fails before any run.
    if (!recordPath.empty() && !(record = fopen(recordPath.c_str(), "wb"))) {
        fprintf(stderr, "vantorex-sim: cannot write the recording %s\n", recordPath.c_str());
        return 2;
    }

    if (!Load(ScenarioOptions(sc))) {
        fprintf(stderr, "vantorex-sim: %s\n", Failure().c_str());
        if (record) fclose(record);
        return 1;
    }
    // Must succeed before playback, because Report reads the followed globals without null checks.
    std::string missing = FollowPlugin();
    if (!missing.empty()) {
        fprintf(stderr, "vantorex-sim: the plugin has no global %s: the timeline cannot follow it\n",
                missing.c_str());
        Unload();
        if (record) fclose(record);
        return 1;
    }
    SetUpWorld(sc);

    printf("vantorex-sim: %s  (%.2f s, frame time %.3f s)\n", cli.path.c_str(), sc.Duration(), sc.frameTime);
    if (!cli.quiet) printf("    time   frame  event\n");
    PlayHost host;
    host.ctx = &cli;
    host.key = OnKey;
    host.pad = OnPad;
    host.focus = OnFocus;
    host.frameDone = OnFrame;
    // Needs the folders of the load just made.
    WatchLoadedRun(&host);
    host.record = record;
    PlayResult played = PlayScenario(sc, host);
    // Both flush and stream errors count, so a short write is caught.
    bool recordOk = !record || (fflush(record) == 0 && !ferror(record));
    if (record && fclose(record) != 0) recordOk = false;

    const Recorder& r = Rec();
    // Means are printed as 0 when no frame ran, avoiding a division by zero.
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
    printf("recording hash: %016llx%s\n", (unsigned long long)played.hash,
           played.ok ? "" : " (of the frames played before the run stopped)");
    if (!cli.written.empty()) {
        printf("snapshots (open them in a browser):\n");
        for (const std::string& s : cli.written)
            printf("  %s\n", s.c_str());
    }
    bool htmlOk = true;
    if (!html.empty()) {
        // Written before Unload, from the recorder and world of this run.
        htmlOk = WriteReplay(html, ReplayPage(r, W(), {cli.path, sc.frameTime}), &err);
        if (htmlOk)
            printf("replay (open it in a browser):\n  %s\n", html.c_str());
        else
            fprintf(stderr, "vantorex-sim: %s\n", err.c_str());
    }
    // Failure is read after Unload, since an unload whose script never yields adds a failure of
    // its own.
    Unload();
    std::string failure = Failure();
    // A recording write error comes first, then the replay page, then the run itself; each gives
    // exit status 1.
    if (!recordOk) {
        fprintf(stderr, "vantorex-sim: cannot write the recording %s\n", recordPath.c_str());
        return 1;
    }
    if (!htmlOk) return 1;
    if (!played.ok || !cli.ok || !failure.empty()) {
        // The recorded failure is preferred over PlayScenario's message; "see above" covers a
        // snapshot that could not be written.
        fprintf(stderr, "vantorex-sim: run failed: %s\n",
                !failure.empty()          ? failure.c_str()
                : !played.failure.empty() ? played.failure.c_str()
                                          : "see above");
        return 1;
    }
    return 0;
}
