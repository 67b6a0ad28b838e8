// The kinds of frame the bench measures: the world each is played in (the simulated host's),
// the keys of its run, where its stretch of measured frames starts and what must hold in it.
#pragma once

#include <string>
#include <vector>

#include "bench/tape.h"
#include "sim/sim.h"

namespace bench {

struct Scenario {
    std::string name;   // "heat/256": the family, then the peds when it has a crowd
    std::string family; // "heat"
    int peds;           // 0: no crowd
    int window;         // frames measured
    int maxFrames;      // the stretch must have started by then
    // Peds, the camera and the rest of the world, before the first frame.
    void (*setup)(sim::World& w, int peds);
    // Keys (by virtual-key code) and changes to the world before frame f.
    void (*script)(int f, bool* keys, sim::World& w);
    // Whether frame f, just played (the tape's last frame), is the first one measured.
    bool (*starts)(int f, const Tape& tape);
    // After the stretch: what the scenario says does not hold (empty when all is well).
    std::string (*check)(const Tape& tape, int peds);
};

// Every scenario, in the order they run.
const std::vector<Scenario>& Scenarios();

// Calls of the native hash in frame k of the tape.
int CountNative(const Tape& tape, int k, uint64_t hash);

} // namespace bench
