// Freeze breath and the frozen-ped list: the cone, the tick, the list and its refresh, the
// thaw on time and on disappearance, the release at power-off, and the simulated peds that
// stay put while frozen and fall over when they thaw.
//
// Index
//   Fixture
//   The frozen-ped list
//   The breath: key, sound, beam cut, trail and light
//   The cone
//   Freezing into the list
//   The tick
//   Settings that are not numbers
//   Frozen peds in the simulated world
//   Allocation

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cases.h"
#include "config/settings.h"
#include "fixture.h"
#include "freeze/freeze.h"
#include "heat/heatvision.h"
#include "host/frame.h"
#include "host/v3.h"
#include "recorded.h"
#include "ui/numbers.h"

namespace {

// ---- Fixture -----------------------------------------------------------------------------------

constexpr int kF5 = 116, kQ = 81;
constexpr int kPlayer = 1; // the player's handle in the simulated world
constexpr float kRad = 0.017453292f;

// a + d * k
V3 Plus(V3 a, V3 d, float k) {
    return Add(a, Scale(d, k));
}

class FreezeTest : public PluginTest {
  protected:
    // Loads the plugin with ini and switches the powers on in frame 0, physics on.
    void Start(const std::string& ini = "") {
        BootWith(ini, {"vantorex_on", "freeze_breath"});
        PressOneFrame(kF5);
    }
    static Frozen* List() { return &PG(gFroz)[0]; }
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
    // The breath's mouth: where the cold light of the last frame stands.
    static V3 Mouth() {
        for (const sim::LightItem& l : sim::Rec().Last().lights)
            if (l.c.r == 190 && l.c.g == 225 && l.c.b == 255) return l.pos;
        ADD_FAILURE() << "no cold light in the last frame";
        return {};
    }
    // Breathes for one frame with no ped about, to find the mouth, and lets the next tick come
    // at once.
    V3 FindMouth() {
        Press(kQ);
        Run(1);
        V3 o = Mouth();
        Release(kQ);
        Run(1);
        PG(gFrzTick) = 0;
        return o;
    }
    static bool Pinned(int ped) { return sim::W().Find(ped)->pinned; }
    static int Slot(int ped) {
        int slot = -1, n = 0;
        for (int i = 0; i < kFrozenMax; ++i)
            if (List()[i].active && List()[i].ped == ped) {
                slot = i;
                ++n;
            }
        EXPECT_LE(n, 1) << "ped " << ped << " twice in the list";
        return slot;
    }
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

// Each frozen ped glows: an ice shell about its body with a brighter core, and a cold light
// above it, in slot order; the shells pulse gently, neighbours out of step.
TEST_F(FreezeTest, FrozenPedsGlowOverTheirBodiesAndPulseOutOfStep) {
    Start();
    const V3 pa = {2, 10, 0}, pb = {-2, 12, 1};
    int a = sim::W().AddPed(pa);
    int b = sim::W().AddPed(pb);
    FreezeInto(5, a, Now() + 60000);
    FreezeInto(9, b, Now() + 60000);
    std::vector<float> sizeA, sizeB;
    for (int n = 0; n < 30; ++n) {
        Run(1);
        const int f = LastFrame();
        const std::vector<sim::MarkerItem> shells = MarkersIn(f, 180, 225, 255, 45);
        const std::vector<sim::MarkerItem> cores = MarkersIn(f, 230, 245, 255, 60);
        const std::vector<sim::LightItem>& lights = sim::Rec().frames[(size_t)f].lights;
        ASSERT_EQ(sim::Rec().frames[(size_t)f].markers.size(), 4u);
        ASSERT_EQ(shells.size(), 2u);
        ASSERT_EQ(cores.size(), 2u);
        ASSERT_EQ(lights.size(), 2u);
        const V3 at[2] = {pa, pb}; // slots 5 and 9, in that order
        for (int j = 0; j < 2; ++j) {
            const V3 p = at[j];
            EXPECT_EQ(shells[(size_t)j].type, 0x50638AB9u) << "a sphere";
            EXPECT_FLOAT_EQ(shells[(size_t)j].pos.x, p.x);
            EXPECT_FLOAT_EQ(shells[(size_t)j].pos.y, p.y);
            EXPECT_TRUE(shells[(size_t)j].pos.z > p.z - 0.95f && shells[(size_t)j].pos.z < p.z + 1.7f)
                << "about the body";
            ExpectNear(cores[(size_t)j].pos, shells[(size_t)j].pos, 0, "the core in the shell");
            EXPECT_LT(cores[(size_t)j].size.x, shells[(size_t)j].size.x);
            EXPECT_TRUE(shells[(size_t)j].size.x > 0.2f && shells[(size_t)j].size.x < 2.0f) << "body-sized";
            const sim::LightItem& l = lights[(size_t)j];
            EXPECT_FLOAT_EQ(l.pos.x, p.x);
            EXPECT_FLOAT_EQ(l.pos.y, p.y);
            EXPECT_GT(l.pos.z, p.z) << "above the ped";
            EXPECT_EQ(l.c.r, 170);
            EXPECT_EQ(l.c.g, 220);
            EXPECT_EQ(l.c.b, 255);
            EXPECT_GT(l.reach, 0.0f);
            EXPECT_GT(l.strength, 0.0f);
        }
        sizeA.push_back(shells[0].size.x);
        sizeB.push_back(shells[1].size.x);
    }
    const float loA = *std::min_element(sizeA.begin(), sizeA.end());
    const float hiA = *std::max_element(sizeA.begin(), sizeA.end());
    EXPECT_LT(loA, hiA) << "pulsing";
    EXPECT_LT(hiA, 1.5f * loA) << "gently";
    int apart = 0;
    for (size_t n = 0; n < sizeA.size(); ++n)
        apart += std::fabs(sizeA[n] - sizeB[n]) > 1e-3f;
    EXPECT_GT(apart, 20) << "neighbours pulse out of step";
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
    ASSERT_TRUE(PG(gSuper));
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
    ASSERT_FALSE(PG(gSuper));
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

// ---- The breath: key, sound, beam cut, trail and light ---------------------------------------------

TEST_F(FreezeTest, EachNewPressPlaysTheSoundOnceAndHoldingDoesNotRepeatIt) {
    Start();
    Press(kQ);
    Run(30);
    EXPECT_EQ(Plays("freeze_breath"), 1);
    EXPECT_STREQ(PG(gMode), "FREEZE BREATH");
    Release(kQ);
    Run(1);
    EXPECT_EQ(Plays("freeze_breath"), 1);
    Press(kQ);
    Run(1);
    EXPECT_EQ(Plays("freeze_breath"), 2);
}

TEST_F(FreezeTest, APressSeenWhileTheKeyWasUpStillCounts) {
    // The edge is tested every frame, so a press between two held frames is a new press.
    Start();
    Tap(kQ);
    Tap(kQ);
    Tap(kQ);
    EXPECT_EQ(Plays("freeze_breath"), 3);
}

TEST_F(FreezeTest, BreathCutsAFiringBeamAndKeepsItsRecharge) {
    constexpr int kE = 69; // the heat key
    Start("ChargeMs=100\nBeamDurationMs=3000\nBeamCooldownMs=3000\n");
    Tap(kE);
    Run(12); // charged: the beams fire
    int now = sim::W().now;
    int readyAt = PG(gBeamReadyAt);
    ASSERT_GT(PG(gBeamActiveUntil), now) << "firing";
    ASSERT_GT(sim::Rec().Count(N_EXPLOSION), 0) << "the beams have ticked";
    Press(kQ);
    Run(1);
    EXPECT_EQ(PG(gBeamActiveUntil), 0) << "the breath ends the beam in the frame of the press";
    EXPECT_EQ(PG(gBeamReadyAt), readyAt) << "the recharge is not changed";
    Release(kQ);
    int ticked = sim::Rec().Count(N_EXPLOSION);
    Run(20);
    EXPECT_EQ(sim::Rec().Count(N_EXPLOSION), ticked) << "no more beam ticks";
    EXPECT_EQ(PG(gBeamReadyAt), readyAt);
    // A beam that has already ended keeps its stamp.
    int past = sim::W().now - 100;
    PG(gBeamActiveUntil) = past;
    Press(kQ);
    Run(1);
    EXPECT_EQ(PG(gBeamActiveUntil), past);
}

// The breath comes from the mouth, just before and below the head along the camera, with a
// cold light there; its trail of frost puffs runs along the camera out to about the breath's
// reach, wobbling about that line, the puffs growing and fading with distance, every other one
// with a bright core.
TEST_F(FreezeTest, TrailRunsAlongTheCameraFromTheMouthGrowingAndFading) {
    Start();
    sim::W().camPitch = 10;
    sim::W().camHeading = 30;
    Press(kQ);
    Run(1);
    const V3 o = Mouth();
    const V3 fwd = sim::W().CamFwd();
    const V3 head = SimHead({0, 0, 0});
    EXPECT_LT(Len(Sub(o, head)), 0.3f) << "at the face";
    EXPECT_GT(Dot(Sub(o, head), fwd), 0.0f) << "before the head";
    EXPECT_LT(o.z, head.z) << "below the eyes";
    const std::vector<sim::LightItem>& lights = sim::Rec().Last().lights;
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_GT(lights[0].reach, 0.0f);
    EXPECT_GT(lights[0].strength, 0.0f);

    // One frame's trail: the distance of each puff along the camera from the mouth, its
    // distance from that line, its size and alpha.
    struct Puff {
        float along, aside, size;
        int alpha;
    };
    auto trail = [&](int f) {
        std::vector<Puff> out;
        for (const sim::MarkerItem& m : MarkersIn(f, 205, 235, 255)) {
            const V3 v = Sub(m.pos, o);
            const float along = Dot(v, fwd);
            out.push_back({along, Len(Sub(v, Scale(fwd, along))), m.size.x, m.c.a});
        }
        return out;
    };
    const std::vector<Puff> puffs = trail(LastFrame());
    ASSERT_GE(puffs.size(), 5u);
    EXPECT_LT(puffs.front().along, 2.0f) << "from the mouth";
    EXPECT_GT(puffs.back().along, 0.7f * 16) << "out to about FreezeRange";
    EXPECT_LT(puffs.back().along, 16 + puffs.back().size) << "and no farther";
    for (size_t i = 0; i < puffs.size(); ++i) {
        EXPECT_LT(puffs[i].aside, puffs[i].size) << "on the line, puff " << i;
        EXPECT_GT(puffs[i].alpha, 0) << i;
        if (i == 0) continue;
        EXPECT_GT(puffs[i].along, puffs[i - 1].along) << i;
        EXPECT_GT(puffs[i].size, puffs[i - 1].size) << "growing, puff " << i;
        EXPECT_LE(puffs[i].alpha, puffs[i - 1].alpha) << "fading, puff " << i;
    }
    const std::vector<sim::MarkerItem> cores = MarkersIn(LastFrame(), 255, 255, 255);
    EXPECT_GE(cores.size(), puffs.size() / 2 - 1);
    EXPECT_LT(cores.size(), puffs.size()) << "not in every puff";
    for (const sim::MarkerItem& c : cores) {
        bool inPuff = false;
        for (const sim::MarkerItem& m : MarkersIn(LastFrame(), 205, 235, 255))
            inPuff = inPuff || (Len(Sub(c.pos, m.pos)) < 1e-5f && c.size.x < m.size.x);
        EXPECT_TRUE(inPuff) << "a core inside a puff";
    }
    // The trail wobbles from frame to frame.
    Run(3);
    const std::vector<Puff> later = trail(LastFrame());
    ASSERT_EQ(later.size(), puffs.size());
    int moved = 0;
    for (size_t i = 0; i < puffs.size(); ++i)
        moved += std::fabs(later[i].aside - puffs[i].aside) > 1e-3f;
    EXPECT_GT(moved, 0);
}

TEST_F(FreezeTest, ReleasingTheKeyStopsTrailLightAndTicksAtOnceButFrozenPedsStay) {
    Start();
    sim::W().physics = false;
    V3 o = FindMouth();
    int ped = sim::W().AddPed(Plus(o, {0, 1, 0}, 6));
    Press(kQ);
    Run(1);
    ASSERT_TRUE(Pinned(ped));
    Release(kQ);
    Run(1);
    const sim::FrameRec& fr = sim::Rec().Last();
    EXPECT_EQ(fr.markers.size(), 2u) << "only the frozen ped's glow";
    EXPECT_EQ(fr.lights.size(), 1u);
    Run(40);
    EXPECT_EQ(CountWith(N_DAMAGE_PED, -1, 0, ped), 1);
    EXPECT_TRUE(Pinned(ped));
    EXPECT_GE(Slot(ped), 0);
}

// ---- The cone ----------------------------------------------------------------------------------

struct ConeCase {
    const char* what;
    float yawDeg, pitchDeg, dist; // from the mouth, turned from the camera direction
    bool frozen;
};
VX_CASE_PRINTER(ConeCase)

class Cone : public FreezeTest, public ::testing::WithParamInterface<ConeCase> {};

TEST_P(Cone, IsThreeDimensionalAndStartsAtTheMouth) {
    const ConeCase& c = GetParam();
    Start();
    sim::W().physics = false;
    sim::W().camHeading = 40; // the cone follows the camera, not the world axes
    V3 o = FindMouth();
    // The camera direction turned by yaw about the vertical and by pitch upwards.
    float h = (40 + c.yawDeg) * kRad, pt = c.pitchDeg * kRad;
    V3 dir{-std::sin(h) * std::cos(pt), std::cos(h) * std::cos(pt), std::sin(pt)};
    int ped = sim::W().AddPed(Plus(o, dir, c.dist));
    int other = sim::W().AddPed(Plus(o, sim::W().CamFwd(), 5)); // always in the cone
    Press(kQ);
    Run(1);
    EXPECT_EQ(Pinned(ped), c.frozen);
    EXPECT_EQ(Slot(ped) >= 0, c.frozen);
    EXPECT_EQ(CountWith(N_DAMAGE_PED, LastFrame(), 0, ped), c.frozen ? 1 : 0);
    EXPECT_TRUE(Pinned(other));
}

// FreezeRange 16, FreezeAngleDeg 25.
INSTANTIATE_TEST_SUITE_P(
    Freeze, Cone,
    ::testing::Values(
        ConeCase{"straight ahead", 0, 0, 8, true}, ConeCase{"0.2 m from the mouth", 0, 0, 0.2f, false},
        ConeCase{"0.31 m from the mouth", 0, 0, 0.31f, true}, ConeCase{"15.9 m", 0, 0, 15.9f, true},
        ConeCase{"16.5 m", 0, 0, 16.5f, false}, ConeCase{"24 degrees aside", 24, 0, 8, true},
        ConeCase{"26 degrees aside", 26, 0, 8, false}, ConeCase{"24 degrees the other side", -24, 0, 8, true},
        ConeCase{"24 degrees above", 0, 24, 8, true}, ConeCase{"26 degrees above", 0, 26, 8, false},
        ConeCase{"24 degrees below", 0, -24, 8, true}, ConeCase{"26 degrees below", 0, -26, 8, false},
        ConeCase{"behind", 180, 0, 4, false}),
    VX_CASE_NAMES);

TEST_F(FreezeTest, ThePlayerAndDeadPedsAreLeftAlone) {
    Start();
    sim::W().physics = false;
    V3 o = FindMouth();
    int dead = sim::W().AddPed(Plus(o, {0, 1, 0}, 5));
    sim::W().Find(dead)->dead = true;
    int alive = sim::W().AddPed(Plus(o, {0, 1, 0}, 7));
    Press(kQ);
    Run(1);
    EXPECT_FALSE(Pinned(dead));
    EXPECT_FALSE(Pinned(kPlayer));
    EXPECT_TRUE(Pinned(alive));
    EXPECT_EQ(Active(), 1);
}

// ---- Freezing into the list --------------------------------------------------------------------

TEST_F(FreezeTest, FreezingClearsTasksPinsAndFillsTheFirstFreeSlot) {
    Start("FreezeMs=6000\n");
    sim::W().physics = false;
    V3 o = FindMouth();
    List()[0] = Frozen{999, 0, 0}; // a free record keeps no meaning
    List()[1] = Frozen{0, 0, 1};   // in use (a ped that is gone): skipped, then dropped
    int ped = sim::W().AddPed(Plus(o, {0, 1, 0}, 6));
    Press(kQ);
    Run(1);
    int f = LastFrame();
    EXPECT_EQ(Slot(ped), 0);
    EXPECT_EQ(List()[0].until, sim::Rec().frames[(size_t)f].now + 6000);
    const sim::NativeCall* clear = LastCall(N_CLEAR_TASKS_NOW, f);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(ArgI(clear, 0), ped);
    EXPECT_EQ(ArgI(clear, 1), 0);
    EXPECT_EQ(ArgI(clear, 2), 1);
    const sim::NativeCall* pin = LastCall(N_PIN, f);
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(ArgI(pin, 0), ped);
    EXPECT_EQ(ArgI(pin, 1), 1);
}

TEST_F(FreezeTest, APedStillInTheConeIsRefreshedNeverListedTwice) {
    Start("FreezeMs=6000\nFreezeTickMs=250\n");
    sim::W().physics = false;
    V3 o = FindMouth();
    int ped = sim::W().AddPed(Plus(o, {0, 1, 0}, 6));
    Press(kQ);
    Run(1);
    int slot = Slot(ped);
    ASSERT_GE(slot, 0);
    int ticks = 1;
    for (int i = 0; i < 100; ++i) {
        int before = PG(gFrzTick);
        Run(1);
        if (sim::Rec().Last().now >= before) {
            ++ticks;
            EXPECT_EQ(List()[slot].until, sim::Rec().Last().now + 6000);
        }
        EXPECT_EQ(Slot(ped), slot);
        EXPECT_EQ(Active(), 1);
    }
    EXPECT_GE(ticks, 6);
    EXPECT_EQ(sim::Rec().Count(N_PIN), 1) << "pinned once";
    EXPECT_EQ(CountWith(N_CLEAR_TASKS_NOW, -1, 0, ped), 1);
    EXPECT_EQ(CountWith(N_DAMAGE_PED, -1, 0, ped), ticks) << "damaged on every tick";
}

TEST_F(FreezeTest, AFullListLeavesFurtherPedsUnfrozenButDamagedAndNumbered) {
    Start("FreezeDmg=8\n");
    sim::W().physics = false;
    V3 o = FindMouth();
    std::vector<int> peds;
    for (int i = 0; i < 33; ++i) // a row of 33 along the camera direction, 0.3 m apart
        peds.push_back(sim::W().AddPed(Plus(o, {0, 1, 0}, 4.0f + 0.3f * (float)i)));
    Press(kQ);
    Run(1);
    int f = LastFrame();
    EXPECT_EQ(Active(), 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(Slot(peds[(size_t)i]), i) << "slot order is list order";
    int last = peds.back();
    EXPECT_FALSE(Pinned(last));
    EXPECT_EQ(Slot(last), -1);
    EXPECT_EQ(CountWith(N_DAMAGE_PED, f, 0, last), 1);
    EXPECT_EQ(sim::Rec().Count(N_DAMAGE_PED, f), 33);
    // The ring of 24 numbers holds the last 24 pushes; the last is the unfrozen ped's.
    const int idx = PG(gNumIdx);
    const DmgNum& n = PG(gNums)[(idx + 23) % kNumCount];
    const V3 p = sim::W().Find(last)->pos;
    EXPECT_TRUE(n.active);
    EXPECT_FLOAT_EQ(n.x, p.x);
    EXPECT_FLOAT_EQ(n.y, p.y);
    EXPECT_FLOAT_EQ(n.z, p.z);
    EXPECT_EQ(n.value, 8);
    EXPECT_EQ(n.born, sim::Rec().frames[(size_t)f].now);
}

struct DamageCase {
    const char* what;
    int dmg;
    bool damaged;
};
VX_CASE_PRINTER(DamageCase)

class Damage : public FreezeTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(Damage, AndANumberOnEveryTickWhateverFreezeDmg) {
    const DamageCase& c = GetParam();
    Start("FreezeDmg=" + std::to_string(c.dmg) + "\n");
    sim::W().physics = false;
    V3 o = FindMouth();
    int ped = sim::W().AddPed(Plus(o, {0, 1, 0}, 6));
    Press(kQ);
    Run(1);
    int f = LastFrame();
    const sim::NativeCall* d = LastCall(N_DAMAGE_PED, f);
    if (c.damaged) {
        ASSERT_NE(d, nullptr);
        const int want[] = {ped, c.dmg, 1, 0, kPlayer}; // the player as attacker
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(ArgI(d, i), want[i]) << "argument " << i;
    } else {
        EXPECT_EQ(d, nullptr);
    }
    // The number is drawn by the damage-number section of the same frame.
    EXPECT_TRUE(sim::Rec().Drew("+" + std::to_string(c.dmg), f));
    EXPECT_TRUE(Pinned(ped));
}

INSTANTIATE_TEST_SUITE_P(Freeze, Damage,
                         ::testing::Values(DamageCase{"the default 8", 8, true}, DamageCase{"1", 1, true},
                                           DamageCase{"0 shows +0", 0, false},
                                           DamageCase{"a negative one", -5, false}),
                         VX_CASE_NAMES);

// ---- The tick ------------------------------------------------------------------------------------

TEST_F(FreezeTest, ReleasingAndPressingAgainDoesNotTickEarly) {
    Start("FreezeTickMs=250\n");
    sim::W().physics = false;
    V3 o = FindMouth();
    int ped = sim::W().AddPed(Plus(o, {0, 1, 0}, 6));
    Press(kQ);
    Run(1);
    int first = sim::Rec().Last().now;
    EXPECT_EQ(PG(gFrzTick), first + 250);
    Release(kQ);
    Run(2);
    Press(kQ);
    std::vector<int> ticks;
    for (int i = 0; i < 40; ++i) {
        Run(1);
        if (CountWith(N_DAMAGE_PED, LastFrame(), 0, ped)) ticks.push_back(sim::Rec().Last().now);
    }
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_GE(ticks[0], first + 250) << "the new press did not tick early";
    EXPECT_LT(ticks[0], first + 250 + 16);
    EXPECT_GE(ticks[1] - ticks[0], 250);
}

TEST_F(FreezeTest, AfterAPauseTheFirstHeldFrameTicksAtOnce) {
    Start("FreezeTickMs=250\n");
    sim::W().physics = false;
    V3 o = FindMouth();
    Run(40); // the tick time has long passed
    int ped = sim::W().AddPed(Plus(o, {0, 1, 0}, 6));
    Press(kQ);
    Run(1);
    EXPECT_EQ(CountWith(N_DAMAGE_PED, LastFrame(), 0, ped), 1);
}

// ---- Settings that are not numbers ---------------------------------------------------------------

struct NumberCase {
    const char* what;
    float range, angle;
    bool freezes;
};
VX_CASE_PRINTER(NumberCase)

class NotANumber : public FreezeTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NotANumber, ARangeOrAngleThatIsNotAFiniteNumberFreezesNobody) {
    const NumberCase& c = GetParam();
    Start();
    sim::W().physics = false;
    V3 o = FindMouth();
    // Set in memory: the settings reader refuses such values in the file.
    PG(FreezeRange) = c.range;
    PG(FreezeAngleDeg) = c.angle;
    // Peds straight ahead, near and far, and all around.
    for (int i = 0; i < 6; ++i)
        sim::W().AddPed(Plus(o, sim::W().CamFwd(), 1.0f + 2.5f * (float)i));
    for (int i = 0; i < 8; ++i)
        sim::W().AddPed(Plus(o, {std::sin((float)i), std::cos((float)i), 0}, 3.0f + 2.0f * (float)i));
    Press(kQ);
    Run(20);
    EXPECT_EQ(Active() > 0, c.freezes);
    EXPECT_EQ(sim::Rec().Count(N_DAMAGE_PED) > 0, c.freezes);
    EXPECT_EQ(sim::Rec().Count(N_PIN) > 0, c.freezes);
    for (const sim::FrameRec& fr : sim::Rec().frames)
        for (const sim::NativeCall& call : fr.calls)
            ASSERT_EQ(NonFiniteFloatArgument(call), "") << "frame " << fr.index;
}

const float kNan = std::nanf(""), kInf = INFINITY;
INSTANTIATE_TEST_SUITE_P(Freeze, NotANumber,
                         ::testing::Values(NumberCase{"the defaults", 16, 25, true},
                                           NumberCase{"range NaN", kNan, 25, false},
                                           NumberCase{"range infinite", kInf, 25, false},
                                           NumberCase{"range minus infinite", -kInf, 25, false},
                                           NumberCase{"angle NaN", 16, kNan, false},
                                           NumberCase{"angle infinite", 16, kInf, false},
                                           NumberCase{"angle minus infinite", 16, -kInf, false}),
                         VX_CASE_NAMES);

// ---- Frozen peds in the simulated world -------------------------------------------------------------

TEST_F(FreezeTest, AFrozenPedStaysPutThenThawsAndFallsOver) {
    Start("FreezeMs=500\n");
    int ped = sim::W().AddPed({0, 8, 0});
    Run(2);
    Press(kQ);
    Run(1);
    Release(kQ);
    int frozeAt = sim::Rec().Last().now;
    ASSERT_TRUE(Pinned(ped));
    // Shoved and lifted, it does not move while pinned.
    sim::Entity* e = sim::W().Find(ped);
    e->pos.z = 1.0f;
    e->vel = {6, 0, 3};
    Run(10);
    EXPECT_FLOAT_EQ(e->pos.x, 0);
    EXPECT_FLOAT_EQ(e->pos.y, 8);
    EXPECT_FLOAT_EQ(e->pos.z, 1.0f);
    EXPECT_FALSE(e->ragdoll);
    while (Now() <= frozeAt + 500)
        Run(1);
    EXPECT_TRUE(Pinned(ped)) << "not past its time yet";
    Run(1);
    EXPECT_FALSE(Pinned(ped));
    EXPECT_TRUE(e->ragdoll);
    Run(60);
    EXPECT_FLOAT_EQ(e->pos.z, 0) << "fell to the ground";
    Run(60);
    EXPECT_FALSE(e->ragdoll) << "up again after 1500 ms";
    EXPECT_FALSE(e->dead);
}

} // namespace
