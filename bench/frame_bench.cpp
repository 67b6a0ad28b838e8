// Cost of a game frame per kind of frame: the plugin's own work plus the dispatch of its calls,
// against the native floor, the same calls replayed with no plugin logic.
//
// Each scenario is played once in the simulated host (its world model answers every call)
// until its stretch of measured frames; that stretch is recorded on a tape with every answer,
// and the plugin's writable data is copied as the stretch starts. A benchmark then puts that
// data back and runs the plugin's update() once per frame on this thread, its calls answered
// from the tape through the hook functions (bench/backend.cpp); after each pass over the
// stretch the floor replays the same calls through the same functions. Both are timed
// alternately, so that the load of a shared machine falls on both alike. The growth with the
// crowd is timed the same way: a family's three crowds played in turn, round after round.
//
// Index
//   Natives that only read
//   Preparing a scenario
//   The benchmark
//   The summary
//   Main

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ostream>
#include <set>
#include <memory>

#include "bench/backend.h"
#include "bench/scenarios.h"
#include "host/natives.h"

namespace bench {
namespace {

bool gFailed = false; // some scenario failed: the program exits with 1

// What the summary holds the figures to: the frame against the floor, and the frame among 1024
// peds against 256 (four times the crowd, with a tenth to spare).
const double kRatioLimit = 1.25;
const double kGrowthLimit = 4.4;
// The benchmarks of a family's growth are named growth/<family>.
const std::string kGrowthPrefix = "growth/";

// ---- Natives that only read ----------------------------------------------------------------

// Natives that answer without changing anything in the game. Every other native of the plugin
// is listed in kCommands; a native in neither list stops the bench.
const uint64_t kReads[] = {
    N_PLAYER_PED_ID,       N_GAME_TIMER,          N_FRAME_TIME,   N_INPUT_HELD,
    N_DISABLED_INPUT_HELD, N_SCREEN_RESOLUTION,   N_CAM_ROT,      N_CAM_POS,
    N_WORLD_TO_SCREEN,     N_ENTITY_EXISTS,       N_ENTITY_DEAD,  N_ENTITY_COORDS,
    N_ENTITY_VELOCITY,     N_HEIGHT_ABOVE_GROUND, N_ENTITY_KIND,  N_PED_FORWARD,
    N_GET_HEALTH,          N_IS_RAGDOLL,          N_IS_ATTACHED,  N_PED_IN_VEHICLE,
    N_PED_ON_MOUNT,        N_PED_RELATED,         N_BONE_INDEX,   N_BONE_POS,
    N_BONE_OFFSET_POS,     N_ANIM_DICT_LOADED,    N_PLAYING_ANIM, N_ANIM_PHASE,
    N_PROBE_RESULT,        N_HASH_NAME,           N_PTFX_LOADED,  N_TXD_LOADED,
};
const uint64_t kCommands[] = {
    N_DISABLE_ACTION,
    N_SHAKE_CAM,
    N_SET_VELOCITY,
    N_SET_COORDS,
    N_SET_ROTATION,
    N_SET_HEALTH,
    N_SET_MAX_HEALTH,
    N_SET_INVINCIBLE,
    N_SET_CAN_RAGDOLL,
    N_RAGDOLL,
    N_PUSH,
    N_DAMAGE_PED,
    N_PIN,
    N_SET_COLLISION,
    N_ATTACH,
    N_DETACH,
    N_RELEASE_HANDLE,
    N_MOVE_RATE,
    N_HIDE_REQUEST,
    N_HIDE_COMPANION,
    N_CLEAR_TASKS,
    N_CLEAR_TASKS_NOW,
    N_REQUEST_ANIM_DICT,
    N_PLAY_ANIM,
    N_ANIM_SPEED,
    N_START_PROBE,
    N_REQUEST_PTFX,
    N_USE_PTFX_ASSET,
    N_PTFX_AT,
    N_DRAW_MARKER,
    N_DRAW_LIGHT,
    N_EXPLOSION,
    N_PLAY_SOUND_FE,
    N_TEXT_SCALE,
    N_TEXT_COLOUR,
    N_DRAW_TEXT,
    N_DRAW_RECT,
    N_DRAW_SPRITE,
    N_REQUEST_TXD,
};

bool Listed(const uint64_t* list, size_t n, uint64_t hash) {
    return std::find(list, list + n, hash) != list + n;
}

bool IsRead(uint64_t hash) {
    return Listed(kReads, std::size(kReads), hash);
}

// Every native row in exactly one list; the names of those that are not.
std::string Unclassified() {
    std::string out;
    for (const NativeRow& r : kNativeRows)
        if (Listed(kReads, std::size(kReads), r.hash) == Listed(kCommands, std::size(kCommands), r.hash))
            out += std::string(out.empty() ? "" : ", ") + r.name;
    return out;
}

// ---- Preparing a scenario ----------------------------------------------------------------------

struct Prepared {
    std::string name;
    std::string error; // why it cannot be measured; empty when it can
    Tape tape;
    Image start;          // the plugin's data as the stretch starts
    double natives = 0;   // per frame
    double reads = 0;     // per frame
    double again = 0;     // per frame: reads asked again (Count)
    double hostCalls = 0; // per frame: ped lists, key states and media commands
    uint64_t digest = 0;  // of every native call of the run (RunDigest)
};

// Plays the scenario in the simulated host until its stretch is recorded.
bool Play(const Scenario& s, Prepared* p) {
    sim::ResetHost();
    s.setup(sim::W(), s.peds);
    Restore(Initial());
    memset(Keys(), 0, 256);
    Tape& t = p->tape;
    Image pending;
    int first = -1;
    Record(&t);
    std::string err;
    for (int f = 0; f < s.maxFrames && (first < 0 || t.Frames() < s.window); ++f) {
        s.script(f, Keys(), sim::W());
        if (first < 0) {
            // Until the stretch starts, the tape holds the frame being played only.
            Snapshot(&pending);
            t = Tape();
            t.frames.push_back(0);
        }
        if (!RecordFrame(&err)) {
            p->error = "frame " + std::to_string(f) + ": " + err;
            break;
        }
        t.frames.push_back((uint32_t)t.events.size());
        if (first < 0 && s.starts(f, t)) {
            first = f;
            p->start = pending;
        }
    }
    p->digest = RunDigest();
    Record(nullptr);
    if (!p->error.empty()) return false;
    if (first < 0 || t.Frames() < s.window) {
        p->error = "the measured frames did not come within " + std::to_string(s.maxFrames) + " frames";
        return false;
    }
    p->error = s.check(t, s.peds);
    if (!p->error.empty()) p->error = "not the scenario: " + p->error;
    return p->error.empty();
}

bool Verify(Prepared* p) {
    Restore(p->start);
    return VerifyTape(&p->tape, &p->error);
}

// Natives, reads, reads asked again (the same native with the same arguments as an earlier
// read of the frame: what a cache of the frame's answers could save, where no call between
// can have changed the answer) and the other host calls, per frame.
void Count(Prepared* p) {
    const Tape& t = p->tape;
    long natives = 0, reads = 0, again = 0, host = 0;
    for (int k = 0; k < t.Frames(); ++k) {
        std::set<uint64_t> asked; // digests of the frame's reads
        for (uint32_t i = t.frames[(size_t)k]; i < t.frames[(size_t)k + 1]; ++i) {
            const Event& e = t.events[i];
            if (e.kind != kNative) {
                ++host;
                continue;
            }
            ++natives;
            if (IsRead(e.id)) {
                ++reads;
                again += !asked.insert(t.checks[i].digest).second;
            } else if (!Listed(kCommands, std::size(kCommands), e.id)) {
                p->error = "native " + NativeName(e.id) + " is neither a read nor a command";
            }
        }
    }
    double frames = t.Frames();
    p->natives = natives / frames;
    p->reads = reads / frames;
    p->again = again / frames;
    p->hostCalls = host / frames;
}

// Each scenario is prepared once and kept: the library calls a benchmark several times, and
// with --benchmark_enable_random_interleaving it runs the repetitions of all of them in turn.
const Prepared& Prepare(const Scenario& s) {
    static std::map<std::string, std::unique_ptr<Prepared>> done;
    std::unique_ptr<Prepared>& p = done[s.name];
    if (p) return *p;
    p = std::make_unique<Prepared>();
    p->name = s.name;
    if (Play(s, p.get()) && Verify(p.get())) Count(p.get());
    return *p;
}

// ---- The benchmark -----------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// A benchmark that cannot be measured: the run is marked failed, the program exits with 1.
void Fail(benchmark::State& state, const std::string& why) {
    gFailed = true;
    state.SkipWithError(why.c_str());
}

double Median(std::vector<double>& v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + (long)v.size() / 2, v.end());
    return v[v.size() / 2];
}

// One iteration is one frame. The stretch is played from its start again and again, each pass
// timed as a whole (the data put back before it is not timed), then replayed by the floor, also
// timed. The iteration time given to the library is the plugin's. The counters are medians
// over the passes, so that the moments another program takes the processor, which stretch
// some passes a great deal, do not count: the frame and floor times per frame, and the ratio
// of the two in each pass (measured back to back, under the same load).
void Measure(benchmark::State& state, const Scenario* s) {
    const Prepared& p = Prepare(*s);
    if (!p.error.empty()) return Fail(state, p.error);
    const int window = p.tape.Frames();
    std::vector<double> plugin, floor, ratio; // per pass: us per frame, and their ratio
    size_t passes = (size_t)(state.max_iterations / window) + 2;
    plugin.reserve(passes);
    floor.reserve(passes);
    ratio.reserve(passes);
    Serve(&p.tape, false);
    ResetAllocs();
    benchmark::IterationCount done = 0;
    long frames = 0;
    int k = 0;
    bool ok = true;
    Clock::time_point t0;
    for (auto _ : state) {
        ++done;
        if (k == 0) {
            Restore(p.start);
            t0 = Clock::now();
        }
        ok &= ServeFrame(k);
        ++k;
        if (k == window || done == state.max_iterations) {
            Clock::time_point t1 = Clock::now();
            ok &= FloorFrames(0, k);
            Clock::time_point t2 = Clock::now();
            double a = Seconds(t0, t1), b = Seconds(t1, t2);
            state.SetIterationTime(a);
            plugin.push_back(a / k * 1e6);
            floor.push_back(b / k * 1e6);
            ratio.push_back(b > 0 ? a / b : 0.0);
            frames += k;
            k = 0;
        }
    }
    if (!ok) return Fail(state, "the calls left the tape at " + Divergence());
    if (PluginAllocs() != 0) gFailed = true; // the steady state allocates nothing
    state.counters["frame_us"] = Median(plugin);
    state.counters["floor_us"] = Median(floor);
    state.counters["ratio"] = Median(ratio);
    state.counters["natives"] = p.natives;
    state.counters["reads"] = p.reads;
    state.counters["again"] = p.again;
    state.counters["host"] = p.hostCalls;
    state.counters["allocs"] = frames > 0 ? (double)PluginAllocs() / (double)frames : 0.0;
}

// Growth with the crowd, measured as the ratio is: one iteration is a round in which a family's
// stretches among 64, 256 and 1024 peds are played one after the other, each timed, so that the
// three times of a round come from the same moment of the machine (a shared processor can run
// the same code at very different speeds from one minute to the next). The counters are the
// medians over the rounds of 256 / 64 and 1024 / 256 peds, frame time against frame time.
const int kCrowds[3] = {64, 256, 1024};

void MeasureGrowth(benchmark::State& state, const std::string* family) {
    const Prepared* p[3] = {};
    for (int i = 0; i < 3; ++i) {
        const std::string name = *family + "/" + std::to_string(kCrowds[i]);
        for (const Scenario& s : Scenarios())
            if (s.name == name) p[i] = &Prepare(s);
        if (!p[i]) return Fail(state, "no scenario " + name);
        if (!p[i]->error.empty()) return Fail(state, p[i]->error);
    }
    std::vector<double> low, high; // per round: 256 / 64 and 1024 / 256 peds
    std::vector<double> times[3];  // per round: us per frame of each crowd
    bool ok = true;
    for (auto _ : state) {
        double us[3], timed = 0.0; // us per frame of each crowd; seconds of the timed passes
        for (int i = 0; i < 3; ++i) {
            const int window = p[i]->tape.Frames();
            Serve(&p[i]->tape, false);
            Restore(p[i]->start);
            // A pass untimed first, so that the timed one finds its data warm, as the passes of a
            // scenario's own benchmark do.
            for (int k = 0; k < window; ++k)
                ok &= ServeFrame(k);
            Restore(p[i]->start);
            Clock::time_point t0 = Clock::now();
            for (int k = 0; k < window; ++k)
                ok &= ServeFrame(k);
            const double pass = Seconds(t0, Clock::now());
            timed += pass;
            us[i] = pass / window * 1e6;
            times[i].push_back(us[i]);
        }
        state.SetIterationTime(timed);
        low.push_back(us[1] / us[0]);
        high.push_back(us[2] / us[1]);
    }
    if (!ok) return Fail(state, "the calls left the tape at " + Divergence());
    for (int i = 0; i < 3; ++i)
        state.counters["us" + std::to_string(kCrowds[i])] = Median(times[i]);
    state.counters["g256_64"] = Median(low);
    state.counters["g1024_256"] = Median(high);
}

// ---- The summary -------------------------------------------------------------------------------

// The console table, then a summary per scenario: the median of the repetitions (or the one
// run), with the frame time's coefficient of variation, and the growth with the crowd.
class Reporter : public benchmark::ConsoleReporter {
  public:
    explicit Reporter(OutputOptions o) : ConsoleReporter(o) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            Row& row = rows_[r.run_name.function_name];
            if (r.error_occurred) {
                row.error = r.error_message;
                continue;
            }
            row.runs = (int)std::max<int64_t>(r.repetitions, 1);
            bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            if (single || r.aggregate_name == "median") {
                row.median = r.counters;
                row.have = true;
            }
            if (r.aggregate_name == "mean") row.mean = r.counters;
            if (r.aggregate_name == "stddev") row.stddev = r.counters;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        // In the scenarios' own order, whatever order the runs came in.
        std::vector<std::pair<int, std::string>> order;
        for (const auto& [name, row] : rows_)
            if (name.rfind(kGrowthPrefix, 0) != 0) order.push_back({ScenarioIndex(name), name});
        std::sort(order.begin(), order.end());
        Out("\nFrame cost per scenario, the median of its runs (cv: standard deviation over mean, of\n"
            "the frame time and of the ratio). Floor: the same calls replayed with no plugin logic.\n\n");
        Out("%-12s %4s %10s %6s %10s %7s %6s %9s %8s %7s %6s %7s\n", "scenario", "runs", "frame us", "cv",
            "floor us", "ratio", "cv", "natives", "reads", "again", "host", "allocs");
        for (const auto& [_, name] : order) {
            const Row& row = rows_.at(name);
            if (!row.error.empty() || !row.have) {
                Out("%-12s  failed: %s\n", name.c_str(), row.error.c_str());
                continue;
            }
            const auto& m = row.median;
            const char* note = Get(m, "allocs") > 0            ? "  allocates"
                               : Get(m, "ratio") > kRatioLimit ? "  over the ratio"
                                                               : "";
            if (*note) ++over_;
            Out("%-12s %4d %10.3f %5.1f%% %10.3f %7.3f %5.1f%% %9.1f %8.1f %7.1f %6.1f %7.2f%s\n",
                name.c_str(), row.runs, Get(m, "frame_us"), row.Cv("frame_us"), Get(m, "floor_us"),
                Get(m, "ratio"), row.Cv("ratio"), Get(m, "natives"), Get(m, "reads"), Get(m, "again"),
                Get(m, "host"), Get(m, "allocs"), note);
        }
        Scaling();
        if (over_ == 0)
            Out("\nEvery scenario: ratio to the floor at most %.2f, no allocation, 1024 peds at most %.1f "
                "times "
                "256.\n",
                kRatioLimit, kGrowthLimit);
        else
            Out("\n%d figures beyond the limits (ratio %.2f, no allocation, 1024 peds at most %.1f times "
                "256).\n",
                over_, kRatioLimit, kGrowthLimit);
    }

  private:
    static int ScenarioIndex(const std::string& name) {
        const std::vector<Scenario>& all = Scenarios();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].name == name) return (int)i;
        return (int)all.size();
    }

    static double Get(const benchmark::UserCounters& c, const char* name) {
        auto it = c.find(name);
        return it == c.end() ? 0.0 : it->second.value;
    }

    struct Row {
        int runs = 0;
        bool have = false;
        benchmark::UserCounters median, mean, stddev;
        std::string error;

        // Percent; 0 with a single run.
        double Cv(const char* name) const {
            double m = Get(mean, name);
            return m > 0 ? 100.0 * Get(stddev, name) / m : 0.0;
        }
    };
    std::map<std::string, Row> rows_;
    int over_ = 0; // figures beyond the limits

    void Out(const char* fmt, ...) const __attribute__((format(printf, 2, 3))) {
        char line[512];
        va_list ap;
        va_start(ap, fmt);
        vsnprintf(line, sizeof line, fmt, ap);
        va_end(ap);
        GetOutputStream() << line;
    }

    double FrameUs(const std::string& name, bool* ok) const {
        auto it = rows_.find(name);
        *ok = it != rows_.end() && it->second.have && it->second.error.empty();
        return *ok ? Get(it->second.median, "frame_us") : 0.0;
    }

    // Each family's growth: from its rounds (growth/<family>) where they ran, otherwise from the
    // medians of its three scenarios above (runs 0).
    void Scaling() {
        bool header = false;
        for (const Scenario& s : Scenarios()) {
            if (s.peds != 64) continue;
            const std::string& family = s.family;
            double t[3] = {}, low = 0, high = 0;
            int runs = 0;
            auto g = rows_.find(kGrowthPrefix + family);
            if (g != rows_.end() && !g->second.error.empty()) {
                Out("%-10s  growth failed: %s\n", family.c_str(), g->second.error.c_str());
                ++over_;
                continue;
            }
            if (g != rows_.end() && g->second.have) {
                for (int i = 0; i < 3; ++i)
                    t[i] = Get(g->second.median, ("us" + std::to_string(kCrowds[i])).c_str());
                low = Get(g->second.median, "g256_64");
                high = Get(g->second.median, "g1024_256");
                runs = g->second.runs;
            } else {
                bool ok[3];
                for (int i = 0; i < 3; ++i)
                    t[i] = FrameUs(family + "/" + std::to_string(kCrowds[i]), &ok[i]);
                if (!ok[0] || !ok[1] || !ok[2]) continue;
                low = t[1] / t[0];
                high = t[2] / t[1];
            }
            if (!header) {
                Out("\nGrowth with the crowd: frame us at 64, 256 and 1024 peds, 4 times the peds each "
                    "step.\n"
                    "Measured in rounds that play the three crowds one after the other, the medians over\n"
                    "the rounds (runs: those of growth/<scenario>; 0: not run, the medians above "
                    "instead).\n\n");
                Out("%-10s %4s %10s %10s %10s %9s %10s\n", "scenario", "runs", "64", "256", "1024", "256/64",
                    "1024/256");
                header = true;
            }
            bool steep = !(high <= kGrowthLimit);
            if (steep) ++over_;
            Out("%-10s %4d %10.3f %10.3f %10.3f %9.2f %10.2f%s\n", family.c_str(), runs, t[0], t[1], t[2],
                low, high, steep ? "  grows faster than the crowd" : "");
        }
    }
};

} // namespace
} // namespace bench

// ---- Main --------------------------------------------------------------------------------------

// `vx_bench --digests`: each scenario's digest of its native calls, and nothing measured. A
// change to the plugin that keeps every scenario's digest keeps what it asks of the game.
static int PrintDigests() {
    int failed = 0;
    for (const bench::Scenario& s : bench::Scenarios()) {
        const bench::Prepared& p = bench::Prepare(s);
        printf("%-12s %016llx %s\n", s.name.c_str(), (unsigned long long)p.digest, p.error.c_str());
        failed += !p.error.empty();
    }
    return failed ? 1 : 0;
}

int main(int argc, char** argv) {
    bool digests = false;
    for (int i = 1; i < argc; ++i)
        if (strcmp(argv[i], "--digests") == 0) {
            digests = true;
            for (int j = i; j < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            --i;
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::string unlisted = bench::Unclassified();
    if (!unlisted.empty()) {
        fprintf(stderr, "vx_bench: natives neither read nor command (bench/frame_bench.cpp): %s\n",
                unlisted.c_str());
        return 1;
    }
    std::string err;
    if (!bench::Load(&err)) {
        fprintf(stderr, "vx_bench: %s\n", err.c_str());
        return 1;
    }
    if (digests) return PrintDigests();
    // VX_BENCH_ITERATIONS: a fixed number of frames per run, for profilers that count
    // instructions rather than time them.
    const char* fixed = getenv("VX_BENCH_ITERATIONS");
    for (const bench::Scenario& s : bench::Scenarios()) {
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(s.name.c_str(), bench::Measure, &s)
                                                ->UseManualTime()
                                                ->Unit(benchmark::kMicrosecond);
        if (fixed && atoi(fixed) > 0) b->Iterations(atoi(fixed));
    }
    static std::vector<std::string> families; // the families with crowds, once each
    for (const bench::Scenario& s : bench::Scenarios())
        if (s.peds == 64) families.push_back(s.family);
    for (const std::string& f : families) {
        const std::string name = bench::kGrowthPrefix + f;
        benchmark::internal::Benchmark* b =
            benchmark::RegisterBenchmark(name.c_str(), bench::MeasureGrowth, &f)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        if (fixed && atoi(fixed) > 0) b->Iterations(atoi(fixed));
    }
    using R = benchmark::ConsoleReporter;
    bench::Reporter reporter(isatty(1) ? R::OO_ColorTabular : R::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return bench::gFailed ? 1 : 0;
}
