// Recorded native calls, decoded as the plugin encodes them (host/hook.h). A call that was
// not recorded, or an argument it does not have, fails the test and reads as 0 (NaN for a
// float) instead of crashing it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/hook.h"
#include "sim/natives.h"
#include "sim/player.h"
#include "sim/scenario.h"
#include "sim/sim.h"

inline bool HasArg(const sim::NativeCall* c, int i) {
    if (!c) {
        ADD_FAILURE() << "no such recorded call";
        return false;
    }
    if (i < 0 || (size_t)i >= c->args.size()) {
        ADD_FAILURE() << "the recorded call has no argument " << i;
        return false;
    }
    return true;
}

inline int ArgI(const sim::NativeCall* c, int i) {
    return HasArg(c, i) ? (int)(uint32_t)c->args[(size_t)i] : 0;
}

inline float ArgF(const sim::NativeCall* c, int i) {
    return HasArg(c, i) ? SlotFloat(c->args[(size_t)i]) : NAN;
}

// The last call of hash in frame f (in the whole run when f < 0), or null.
inline const sim::NativeCall* LastCall(uint64_t hash, int f = -1) {
    std::vector<const sim::NativeCall*> v = sim::Rec().Calls(hash, f);
    return v.empty() ? nullptr : v.back();
}

// Calls of hash in frame f (every frame when f < 0) whose first argument is the entity.
inline std::vector<const sim::NativeCall*> On(uint64_t hash, int entity, int f = -1) {
    std::vector<const sim::NativeCall*> out;
    for (const sim::NativeCall* c : sim::Rec().Calls(hash, f))
        if (ArgI(c, 0) == entity) out.push_back(c);
    return out;
}

// The last of them, or null.
inline const sim::NativeCall* LastOn(uint64_t hash, int entity, int f = -1) {
    std::vector<const sim::NativeCall*> v = On(hash, entity, f);
    return v.empty() ? nullptr : v.back();
}

// Calls of hash in frame f whose int argument i equals value.
inline int CountWith(uint64_t hash, int f, int i, int value) {
    int n = 0;
    for (const sim::NativeCall* c : sim::Rec().Calls(hash, f))
        if ((int)c->args.size() > i && (int)(uint32_t)c->args[(size_t)i] == value) ++n;
    return n;
}

// The hashes of frame f's calls that are among keep, in call order.
inline std::vector<uint64_t> CallOrder(int f, std::initializer_list<uint64_t> keep) {
    std::vector<uint64_t> out;
    for (const sim::FrameRec& fr : sim::Rec().frames) {
        if (fr.index != f) continue;
        for (const sim::NativeCall& c : fr.calls)
            for (uint64_t k : keep)
                if (c.hash == k) out.push_back(c.hash);
    }
    return out;
}

// The first float argument of a recorded call that is NaN or infinite, as "NAME argument i =
// value"; empty when every float argument is finite (the native's row says which are floats).
inline std::string NonFiniteFloatArgument(const sim::NativeCall& c) {
    const NativeRow* row = FindNativeRow(c.hash);
    uint64_t mask = row ? row->floats : 0;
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

// The rectangles drawn in frame f in the colour (r, g, b), in order.
inline std::vector<sim::RectItem> RectsIn(int f, int r, int g, int b) {
    std::vector<sim::RectItem> out;
    for (const sim::RectItem& x : sim::Rec().frames[(size_t)f].rects)
        if (x.c.r == r && x.c.g == g && x.c.b == b) out.push_back(x);
    return out;
}

// The markers drawn in frame f in the colour (r, g, b) and, when a >= 0, with alpha a, in order.
inline std::vector<sim::MarkerItem> MarkersIn(int f, int r, int g, int b, int a = -1) {
    std::vector<sim::MarkerItem> out;
    for (const sim::MarkerItem& m : sim::Rec().frames[(size_t)f].markers)
        if (m.c.r == r && m.c.g == g && m.c.b == b && (a < 0 || m.c.a == a)) out.push_back(m);
    return out;
}

// How many times part stands in text.
inline int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// ---- Scenario files ----------------------------------------------------------------------------

struct Played {
    sim::PlayResult result;
    std::string recording;
};

// Plays a scenario file as vantorex-sim does, on a fresh plugin (unloaded afterwards); the
// recording as text.
inline Played PlayFile(const std::string& path, sim::PlayHost host = sim::PlayHost()) {
    Played p;
    sim::Scenario sc;
    std::string err;
    if (!sim::ParseScenario(path, &sc, &err)) {
        p.result.failure = err;
        return p;
    }
    if (!sim::Load(sim::ScenarioOptions(sc))) {
        p.result.failure = sim::Failure();
        return p;
    }
    sim::SetUpWorld(sc);
    sim::WatchLoadedRun(&host);
    host.record = tmpfile();
    p.result = sim::PlayScenario(sc, host);
    rewind(host.record);
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, host.record)) > 0)
        p.recording.append(buf, n);
    fclose(host.record);
    sim::Unload();
    return p;
}
