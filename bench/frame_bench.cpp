// Cost of one game frame in the simulated host, per kind of frame. The time includes the
// hand-over to the script thread and back, as the hook's fibre switch would.

#include <benchmark/benchmark.h>

#include "sim/sim.h"

namespace {

// Loads the plugin, switches the powers on when asked and holds the given keys.
bool Prepare(bool powered, std::initializer_list<int> held) {
    if (!sim::Load()) return false;
    sim::Frames(2);
    if (powered) {
        sim::W().keys[116] = true; // F5
        sim::Frames(1);
        sim::W().keys[116] = false;
    }
    for (int k : held)
        sim::W().keys[k] = true;
    return sim::Frames(30);
}

void RunFrames(benchmark::State& state, bool powered, std::initializer_list<int> held) {
    if (!Prepare(powered, held)) {
        state.SkipWithError(sim::Failure().c_str());
        return;
    }
    for (auto _ : state) {
        if (!sim::Frame()) {
            state.SkipWithError(sim::Failure().c_str());
            break;
        }
        // The recorder keeps every frame; drop them so memory stays flat over long runs.
        if (sim::Rec().frames.size() > 4096) sim::Rec().frames.clear();
    }
    sim::Unload();
}

void PowersOff(benchmark::State& s) {
    RunFrames(s, false, {});
}
void PoweredStanding(benchmark::State& s) {
    RunFrames(s, true, {});
}
void PoweredFlying(benchmark::State& s) {
    RunFrames(s, true, {32, 87, 160});
} // SPACE, W, LSHIFT

BENCHMARK(PowersOff);
BENCHMARK(PoweredStanding);
BENCHMARK(PoweredFlying);

} // namespace

BENCHMARK_MAIN();
