// Shared set-up of the super-strength tests: the powers and super strength on, peds and
// wagons placed ahead of the player, and readers of what the plugin asked of them.
#pragma once

#include <string>
#include <vector>

#include "fixture.h"
#include "host/frame.h"
#include "host/v3.h"
#include "recorded.h"
#include "strength/combat.h"

class StrengthFixture : public PluginTest {
  protected:
    static constexpr int kF5 = 116, kC = 67, kG = 71, kLmb = 1;
    static constexpr const char* kCombatDict = "mech_melee@unarmed@_male@_ambient@_healthy@_streamed";
    static constexpr const char* kGrabDict =
        "mech_grapple@unarmed@_male@_ambient@_healthy@front@intimidation@_streamed";

    // Boots with the settings lines, dictionaries that load at once, the powers on and, when
    // asked, super strength on. The player stands at the origin facing +y, the camera level
    // behind him looking along +y.
    void Start(const std::string& ini = "", bool strength = true) {
        BootWith(ini, AllWaves());
        sim::W().animLoadFrames = 0;
        Tap(kF5);
        ASSERT_TRUE(PG(gSuper));
        if (strength) {
            Tap(kC);
            ASSERT_TRUE(PG(gCombat));
        }
    }

    // One frame with the attack input held; returns it.
    int Attack() {
        Press(kLmb);
        Run(1);
        Release(kLmb);
        return LastFrame();
    }

    static int Ped(float x, float y, int health = 100000) { return sim::W().AddPed({x, y, 0}, health); }
    static int Wagon(float x, float y) { return sim::W().AddWagon({x, y, 0}); }
    static sim::Entity& E(int h) { return *sim::W().Find(h); }
    static int Player() { return sim::W().playerHandle; }

    // Clips started on ped (that actually played), with their flags, in order: "dict/clip#flags".
    static std::vector<std::string> Clips(int ped, int f = -1) {
        std::vector<std::string> out;
        for (const sim::NativeCall* c : sim::Rec().Calls(N_PLAY_ANIM, f))
            if (ArgI(c, 0) == ped && c->texts.size() >= 2)
                out.push_back(c->texts[1] + "#" + std::to_string(ArgI(c, 6)));
        return out;
    }
    // Clip names started on ped from dict, in order.
    static std::vector<std::string> ClipNames(int ped, const std::string& dict, int f = -1) {
        std::vector<std::string> out;
        for (const sim::NativeCall* c : sim::Rec().Calls(N_PLAY_ANIM, f))
            if (ArgI(c, 0) == ped && c->texts.size() >= 2 && c->texts[0] == dict) out.push_back(c->texts[1]);
        return out;
    }
    // Wave files started in frame f (or every frame), by sound name.
    static std::vector<std::string> Waves(int f = -1) {
        std::vector<std::string> out;
        for (const sim::FrameRec& fr : sim::Rec().frames) {
            if (f >= 0 && fr.index != f) continue;
            for (const std::string& m : fr.media)
                if (m.rfind("play vx_", 0) == 0) {
                    std::string a = m.substr(8, m.find(' ', 5) - 8);
                    out.push_back(a.substr(0, a.rfind('_')));
                }
        }
        return out;
    }
};
