// Shared test fixture: every test starts from a freshly loaded plugin in the simulated host.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/natives.h"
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

class PluginTest : public ::testing::Test {
  protected:
    void TearDown() override {
        sim::OnRegister(nullptr);
        sim::Unload();
    }

    // Loads the plugin; fails the test when it does not register.
    void Boot(const sim::Options& o = sim::Options()) { ASSERT_TRUE(sim::Load(o)) << sim::Failure(); }
    void BootWithIni(const std::string& ini) {
        sim::Options o;
        o.iniInGame = true;
        o.iniGame = ini;
        Boot(o);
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

    // Holds a key for one frame, then runs one frame with it up; returns the frame of the press.
    static int Tap(int vk) {
        Press(vk);
        Run(1);
        int f = LastFrame();
        Release(vk);
        Run(1);
        return f;
    }
    // How many times the wave file of a sound was started in the whole run.
    static int Plays(const std::string& name) {
        int n = 0;
        for (const std::string& m : sim::Rec().AllMedia())
            n += m.rfind("play vx_" + name + "_", 0) == 0;
        return n;
    }
};
