// Freeze breath and the frozen-ped list: the cone, the tick, the list and its refresh, the
// thaw on time and on disappearance, the release at power-off, and the simulated peds that
// stay put while frozen and fall over when they thaw.
//
// Index
//   Fixture
//   The frozen-ped list

#include <cmath>
#include <string>
#include <vector>

#include "fixture.h"
#include "freeze/freeze.h"
#include "recorded.h"

namespace {

// ---- Fixture -----------------------------------------------------------------------------------

constexpr int kF5 = 116, kQ = 81;

class FreezeTest : public PluginTest {
  protected:
    // Loads the plugin with ini and switches the powers on in frame 0, physics on.
    void Start(const std::string& ini = "") {
        BootWithIni(ini);
        Press(kF5);
        Run(1);
        Release(kF5);
    }
    // Holds a key for one frame, then one frame with it up; returns the frame of the press.
    static int Tap(int vk) {
        Press(vk);
        Run(1);
        int f = LastFrame();
        Release(vk);
        Run(1);
        return f;
    }
    static Frozen* List() { return &G<Frozen[kFrozenMax]>("gFroz")[0]; }
    static int Active() {
        int n = 0;
        for (int i = 0; i < kFrozenMax; ++i)
            n += List()[i].active ? 1 : 0;
        return n;
    }
    // Puts ped into slot i as the breath would: pinned in the world, record in use until.
    static void FreezeInto(int i, int ped, int until) {
        List()[i] = Frozen{ped, until, 1};
        sim::W().Find(ped)->pinned = true;
    }
    static int Now() { return sim::W().now; }
};

// ---- The frozen-ped list -----------------------------------------------------------------------

TEST_F(FreezeTest, ThawsWhenTheTimeIsPastThenLiesAsARagdollFor1500ms) {
    Start();
    int ped = sim::W().AddPed({0, 10, 0});
    int until = Now() + 100;
    FreezeInto(3, ped, until);
    // Still frozen while now has not passed until, also in the frame where now equals it.
    while (Now() <= until) {
        Run(1);
        ASSERT_TRUE(List()[3].active) << "frame at " << sim::Rec().Last().now;
        EXPECT_EQ(sim::Rec().Count(N_PIN, LastFrame()), 0);
    }
    Run(1);
    int f = LastFrame();
    EXPECT_FALSE(List()[3].active);
    EXPECT_EQ(List()[3].ped, 0);
    const sim::NativeCall* pin = LastCall(N_PIN, f);
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(ArgI(pin, 0), ped);
    EXPECT_EQ(ArgI(pin, 1), 0);
    const sim::NativeCall* rag = LastCall(N_RAGDOLL, f);
    ASSERT_NE(rag, nullptr);
    const int want[] = {ped, 1500, 1500, 0, 1, 1, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(ArgI(rag, i), want[i]) << "argument " << i;
    // Unpin comes before the ragdoll.
    const auto& calls = sim::Rec().frames[(size_t)f].calls;
    size_t iPin = 0, iRag = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].hash == N_PIN) iPin = i;
        if (calls[i].hash == N_RAGDOLL) iRag = i;
    }
    EXPECT_LT(iPin, iRag);
    // The simulated ped fell over and gets up 1500 ms later.
    sim::Entity* e = sim::W().Find(ped);
    EXPECT_FALSE(e->pinned);
    EXPECT_TRUE(e->ragdoll);
    int fell = sim::Rec().frames[(size_t)f].now;
    while (Now() < fell + 1500) {
        EXPECT_TRUE(e->ragdoll);
        Run(1);
    }
    Run(1); // the frame at fell + 1500
    EXPECT_FALSE(e->ragdoll);
}

TEST_F(FreezeTest, AVanishedPedIsDroppedWithoutAnyCallOnIt) {
    Start();
    int ped = sim::W().AddPed({0, 10, 0});
    FreezeInto(0, ped, Now() + 60000);
    Run(1);
    ASSERT_TRUE(List()[0].active);
    sim::W().Find(ped)->exists = false;
    Run(1);
    int f = LastFrame();
    EXPECT_FALSE(List()[0].active);
    EXPECT_EQ(List()[0].ped, 0);
    EXPECT_EQ(sim::Rec().Count(N_PIN, f), 0);
    EXPECT_EQ(sim::Rec().Count(N_RAGDOLL, f), 0);
    EXPECT_EQ(sim::Rec().Count(N_ENTITY_COORDS, f) - 1, 0) << "only the player's position is read";
}

TEST_F(FreezeTest, FrozenPedsGlowInOrderAndPulseOutOfStep) {
    Start();
    int a = sim::W().AddPed({2, 10, 0});
    int b = sim::W().AddPed({-2, 12, 1});
    FreezeInto(5, a, Now() + 60000);
    FreezeInto(9, b, Now() + 60000);
    Run(1);
    const sim::FrameRec& fr = sim::Rec().Last();
    const float f = (float)fr.now * 0.01f;
    ASSERT_EQ(fr.markers.size(), 4u);
    ASSERT_EQ(fr.lights.size(), 2u);
    struct Want {
        int slot;
        sim::Vec pos;
    };
    const Want w[] = {{5, {2, 10, 0}}, {9, {-2, 12, 1}}};
    for (int j = 0; j < 2; ++j) {
        float k = 0.9f + 0.1f * std::sin((float)w[j].slot + f);
        const sim::MarkerItem& shell = fr.markers[(size_t)(2 * j)];
        const sim::MarkerItem& core = fr.markers[(size_t)(2 * j + 1)];
        EXPECT_EQ(shell.type, 0x50638AB9u);
        EXPECT_FLOAT_EQ(shell.pos.x, w[j].pos.x);
        EXPECT_FLOAT_EQ(shell.pos.y, w[j].pos.y);
        EXPECT_FLOAT_EQ(shell.pos.z, w[j].pos.z + 0.2f);
        EXPECT_NEAR(shell.size.x, 0.55f * k, 1e-5);
        EXPECT_EQ(shell.c.r, 180);
        EXPECT_EQ(shell.c.g, 225);
        EXPECT_EQ(shell.c.b, 255);
        EXPECT_EQ(shell.c.a, 45);
        EXPECT_FLOAT_EQ(core.pos.z, w[j].pos.z + 0.2f);
        EXPECT_NEAR(core.size.x, 0.3f * k, 1e-5);
        EXPECT_EQ(core.c.r, 230);
        EXPECT_EQ(core.c.g, 245);
        EXPECT_EQ(core.c.b, 255);
        EXPECT_EQ(core.c.a, 60);
        const sim::LightItem& l = fr.lights[(size_t)j];
        EXPECT_FLOAT_EQ(l.pos.z, w[j].pos.z + 0.5f);
        EXPECT_EQ(l.c.r, 170);
        EXPECT_EQ(l.c.g, 220);
        EXPECT_EQ(l.c.b, 255);
        EXPECT_FLOAT_EQ(l.reach, 2.5f);
        EXPECT_FLOAT_EQ(l.strength, 0.6f);
    }
    EXPECT_NE(fr.markers[0].size.x, fr.markers[2].size.x) << "neighbours pulse out of step";
}

TEST_F(FreezeTest, TheListIsUpdatedWithThePowersOffAndInAVehicle) {
    BootWithIni("");
    int ped = sim::W().AddPed({0, 10, 0});
    FreezeInto(0, ped, Now() + 50);
    Run(1); // powers off: the glow shows
    EXPECT_EQ(sim::Rec().Last().markers.size(), 2u);
    Run(5); // and the thaw comes on time
    EXPECT_FALSE(List()[0].active);
    EXPECT_EQ(CountWith(N_PIN, -1, 0, ped), 1);

    Tap(kF5);
    ASSERT_TRUE(G<bool>("gSuper"));
    sim::W().inVehicle = true;
    FreezeInto(1, ped, Now() + 50);
    Run(1);
    EXPECT_EQ(sim::Rec().Last().markers.size(), 2u) << "a vehicle frame updates the list too";
    Run(5);
    EXPECT_FALSE(List()[1].active);
}

TEST_F(FreezeTest, NoPlayerPedNoUpdate) {
    Start();
    int ped = sim::W().AddPed({0, 10, 0});
    FreezeInto(0, ped, Now() + 10);
    sim::W().Player().exists = false;
    Run(5);
    EXPECT_TRUE(List()[0].active) << "a powered frame without a player ends before the list";
    EXPECT_EQ(sim::Rec().Count(N_PIN), 0);
}

TEST_F(FreezeTest, PowerOffReleasesEveryRecordInSlotOrderAndOnDoesNotRestore) {
    Start();
    int peds[3];
    const int slots[3] = {30, 2, 17};
    for (int j = 0; j < 3; ++j) {
        peds[j] = sim::W().AddPed({(float)j, 10, 0});
        FreezeInto(slots[j], peds[j], Now() + 60000);
    }
    Run(1);
    int f = Tap(kF5);
    ASSERT_FALSE(G<bool>("gSuper"));
    EXPECT_EQ(Active(), 0);
    std::vector<int> order;
    for (const sim::NativeCall* c : sim::Rec().Calls(N_PIN, f))
        order.push_back(ArgI(c, 0));
    EXPECT_EQ(order, (std::vector<int>{peds[1], peds[2], peds[0]})) << "slots 2, 17, 30";
    EXPECT_EQ(sim::Rec().Count(N_RAGDOLL, f), 3);
    for (int p : peds) {
        EXPECT_FALSE(sim::W().Find(p)->pinned);
        EXPECT_TRUE(sim::W().Find(p)->ragdoll);
    }
    Tap(kF5);
    Run(2);
    EXPECT_EQ(Active(), 0);
}

} // namespace
