// Recorded native calls, decoded as the plugin encodes them: an int is the low 32 bits of
// its 64-bit argument, a float the low four bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

// Calls of hash in frame f (every frame when f < 0) whose first text argument is not text:
// what a power asked for besides the clap dictionary that is requested in every frame.
inline int CountOtherThan(uint64_t hash, int f, const std::string& text) {
    int n = 0;
    for (const sim::NativeCall* c : sim::Rec().Calls(hash, f))
        if (c->texts.empty() || c->texts[0] != text) ++n;
    return n;
}

// The clap's animation dictionary, requested in every powered frame.
constexpr const char* kClapDict = "ai_gestures@gen_male@standing@silent@script";
