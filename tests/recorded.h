// Recorded native calls, decoded as the plugin encodes them: an int is the low 32 bits of
// its 64-bit argument, a float the low four bytes.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sim/float_args.h"
#include "sim/natives.h"
#include "sim/sim.h"

inline int ArgI(const sim::NativeCall* c, int i) {
    return (int)(uint32_t)c->args[(size_t)i];
}

inline float ArgF(const sim::NativeCall* c, int i) {
    uint32_t u = (uint32_t)c->args[(size_t)i];
    float f;
    memcpy(&f, &u, 4);
    return f;
}

// The last call of hash in frame f, or null.
inline const sim::NativeCall* LastCall(uint64_t hash, int f) {
    std::vector<const sim::NativeCall*> v = sim::Rec().Calls(hash, f);
    return v.empty() ? nullptr : v.back();
}

// Calls of hash in frame f whose int argument i equals value.
inline int CountWith(uint64_t hash, int f, int i, int value) {
    int n = 0;
    for (const sim::NativeCall* c : sim::Rec().Calls(hash, f))
        if ((int)c->args.size() > i && ArgI(c, i) == value) ++n;
    return n;
}

// The first float argument of a recorded call that is NaN or infinite, as "NAME argument i =
// value"; empty when every float argument is finite (sim/float_args.cpp knows which are).
inline std::string NonFiniteFloatArgument(const sim::NativeCall& c) {
    uint64_t mask = sim::FloatArgMask(c.hash);
    for (size_t i = 0; i < c.args.size() && i < 64; ++i) {
        if (!(mask >> i & 1)) continue;
        float f = ArgF(&c, (int)i);
        if (!std::isfinite(f))
            return std::string(sim::NativeName(c.hash)) + " argument " + std::to_string(i) + " = " +
                   std::to_string(f);
    }
    return "";
}

// The first such argument of any call recorded so far, with its frame; empty when none.
inline std::string FirstNonFiniteFloatArgument() {
    for (const sim::FrameRec& fr : sim::Rec().frames)
        for (const sim::NativeCall& c : fr.calls) {
            std::string bad = NonFiniteFloatArgument(c);
            if (!bad.empty()) return "frame " + std::to_string(fr.index) + ": " + bad;
        }
    return "";
}
