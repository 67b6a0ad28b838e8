// Shared test fixture: every test starts from a freshly loaded plugin in the simulated host.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/frame.h"
#include "host/natives.h"
#include "host/v3.h"
#include "sim/scenario.h"
#include "sim/sim.h"

// True when the test program counts heap allocations (not under the sanitizers, which
// own malloc).
extern bool gAllocHookInstalled;

// The loaded plugin's global `name` (PG) or function `name` (PF) under the type its header
// declares, so that a renamed or retyped global fails the build. A symbol the loaded library
// lacks fails the test and gives a stand-in (a zeroed global, a function that does nothing
// and returns a zero value) instead of a crash.
#define PG(name) PluginGlobal<decltype(::name)>(VX_GLOBAL(name), #name)
// A function giving PG(name), for tables of cases that name a global per row.
#define PG_REF(name) []() -> decltype(::name)& { return PG(name); }
#define PF(name) PluginFunction<decltype(::name)>(VX_FUNCTION(name), #name)

template <class T> T& PluginGlobal(T* p, const char* name) {
    if (p) return *p;
    ADD_FAILURE() << "the plugin has no global " << name;
    static T standIn{};
    return standIn;
}

template <class F> struct MissingFunction;
template <class R, class... A> struct MissingFunction<R(A...)> {
    static R Call(A...) { return R{}; }
};
template <class F> F* PluginFunction(F* f, const char* name) {
    if (f) return f;
    ADD_FAILURE() << "the plugin has no function " << name << sim::ParamList<F>();
    return &MissingFunction<F>::Call;
}

// The head point of a simulated ped standing at p, facing north (its head bone, raised).
inline V3 SimHead(V3 p) {
    return {p.x, p.y + 0.03f, p.z + 1.675f};
}

// What the plugin finds at start-up: the settings file beside the game and the one in the
// working folder, each with its lines, or absent when null.
inline sim::Options SettingsFiles(const char* game, const char* work) {
    sim::Options o;
    o.iniInGame = game != nullptr;
    o.iniGame = game ? game : "";
    o.iniInWork = work != nullptr;
    o.iniWork = work ? work : "";
    return o;
}

// The message line's text t: where the line stands and in its colour.
inline void ExpectMessageLine(const sim::TextItem* t) {
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->x, 0.42f);
    EXPECT_FLOAT_EQ(t->y, 0.46f);
    EXPECT_EQ(t->c.r, 255);
    EXPECT_EQ(t->c.g, 170);
    EXPECT_EQ(t->c.b, 40);
    EXPECT_EQ(t->c.a, 235);
}

// a and b within tol on each axis; what names the pair in a failure.
inline void ExpectNear(V3 a, V3 b, float tol, const std::string& what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

class PluginTest : public ::testing::Test {
  protected:
    static constexpr int kPowerKey = 116; // F5, the power key's default

    void TearDown() override {
        sim::OnRegister(nullptr);
        sim::Unload();
    }

    // Loads the plugin; fails the test when it does not register.
    void Boot(const sim::Options& o = sim::Options()) { ASSERT_TRUE(sim::Load(o)) << sim::Failure(); }
    void BootWithIni(const std::string& ini) { BootWith(ini); }
    // Loads the plugin with ini as the settings file beside the game and the wave files of
    // waves in its sound folder.
    void BootWith(const std::string& ini, const std::vector<std::string>& waves = {}) {
        sim::Options o;
        o.iniInGame = true;
        o.iniGame = ini;
        o.waves = waves;
        Boot(o);
    }
    // Every sound's name, for a sound folder that holds them all.
    static std::vector<std::string> AllWaves() {
        return std::vector<std::string>(sim::kWaveNames, sim::kWaveNames + sim::kWaveCount);
    }

    // The first text drawn in frame f that equals text; fails the test and gives null when
    // there is none.
    static const sim::TextItem* Drawn(const std::string& text, int f) {
        std::vector<const sim::TextItem*> v = sim::Rec().Texts(text, f);
        if (v.empty()) {
            ADD_FAILURE() << '"' << text << "\" is not drawn in frame " << f;
            return nullptr;
        }
        return v[0];
    }

    static void Press(int vk) { sim::W().keys[vk] = true; }
    static void Release(int vk) { sim::W().keys[vk] = false; }
    static void Run(int n = 1) { ASSERT_TRUE(sim::Frames(n)) << sim::Failure(); }
    static int LastFrame() { return (int)sim::Rec().frames.size() - 1; }
    // The game time of frame f, ms.
    static int TimeOf(int f) { return sim::Rec().frames[(size_t)f].now; }

    // Holds a key for one frame, then runs one frame with it up; returns the frame of the press.
    static int Tap(int vk) {
        Press(vk);
        Run(1);
        int f = LastFrame();
        Release(vk);
        Run(1);
        return f;
    }
    // Holds a key for exactly one frame (the key is up again before the next).
    static void PressOneFrame(int vk) {
        Press(vk);
        Run(1);
        Release(vk);
    }
    // Switches the powers on with a tap of the power key.
    static void PowerOn() {
        Tap(kPowerKey);
        ASSERT_TRUE(PG(gSuper));
    }
    // How many times the wave file of a sound was started in the whole run.
    static int Plays(const std::string& name) {
        int n = 0;
        for (const std::string& m : sim::Rec().AllMedia())
            n += m.rfind("play vx_" + name + "_", 0) == 0;
        return n;
    }
    // The frames in which the wave file of a sound was started.
    static std::vector<int> FramesPlaying(const std::string& name) {
        std::vector<int> out;
        for (const sim::FrameRec& fr : sim::Rec().frames)
            if (PlayedIn(name, fr.index)) out.push_back(fr.index);
        return out;
    }
    // Whether it was started in frame f.
    static bool PlayedIn(const std::string& name, int f) {
        for (const std::string& m : sim::Rec().frames[(size_t)f].media)
            if (m.rfind("play vx_" + name + "_", 0) == 0) return true;
        return false;
    }
};
