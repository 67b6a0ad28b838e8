// Heat vision: the charge, fire and recharge stamps, the aim and the beam length rules, the
// converging and parallel beams, the damage tick, the bead chains and glows, and the charge
// glow, against the simulated world.

#include <cmath>
#include <string>
#include <vector>

#include "config/settings.h"
#include "fixture.h"
#include "heat/beamfx.h"
#include "heat/heatvision.h"
#include "host/frame.h"
#include "host/v3.h"
#include "recorded.h"
#include "senses/lock.h"
#include "ui/numbers.h"
#include "ui/sounds.h"

namespace {

const int RMB = 2, E = 69;
// The player stands at the origin facing north; the camera 4 m behind him and 1 m up.
const V3 kHead = {0, 0.03f, 1.675f};                      // EyePos of the player
const V3 kEyeA = {-0.035f, 0.16f, 1.645f};                // first (left) eye
const V3 kEyeB = {0.035f, 0.16f, 1.645f};                 // second (right) eye
const char* kSound = "watchtower_shot/gng3_CME_SoundSet"; // the beam's game sound

V3 Along(V3 from, V3 to, float len) {
    V3 d = Sub(to, from);
    return Add(from, Scale(d, len / Len(d)));
}

class HeatTest : public PluginTest {
  protected:
    // Powers on with 10 ms frames and no gravity, so stamps fall on whole frames and peds
    // stay where they are put.
    void Ready(const std::string& ini = "") {
        BootWith(ini, {SFX_VANTOREX_ON, SFX_HEAT_CHARGE, SFX_HEAT_VISION});
        sim::W().physics = false;
        sim::W().frameTime = 0.01f;
        PowerOn();
    }
    // Presses the heat key for one frame; returns that frame's game time.
    static int PressHeat() {
        Press(E);
        Run(1);
        int t = sim::Rec().Last().now;
        Release(E);
        return t;
    }
    // Runs until the frame in which the charge completes; returns its index.
    static int RunToFiring() {
        for (int i = 0; i < 500 && PG(gChargePower); ++i)
            Run(1);
        return LastFrame();
    }
    static void Lock(int ped) {
        PG(gLockEngaged) = true;
        PG(gTarget) = ped;
    }
    static int Markers(int f) { return sim::Rec().Count(N_DRAW_MARKER, f); }
    // The frames with a damage tick (explosions at the beam ends).
    static std::vector<int> TickFrames() {
        std::vector<int> out;
        for (const sim::FrameRec& fr : sim::Rec().frames)
            if (!fr.explosions.empty()) out.push_back(fr.index);
        return out;
    }
    struct Stamps {
        int chargeUntil, activeUntil, readyAt;
        bool charging;
        bool operator==(const Stamps& o) const {
            return chargeUntil == o.chargeUntil && activeUntil == o.activeUntil && readyAt == o.readyAt &&
                   charging == o.charging;
        }
    };
    static Stamps Now() {
        return {PG(gChargeUntil), PG(gBeamActiveUntil), PG(gBeamReadyAt), PG(gChargePower)};
    }
};

// ---- The cycle -----------------------------------------------------------------------------------

TEST_F(HeatTest, PressesDuringChargeFiringAndRechargeChangeNothingAndTheNextComesAfter6700Ms) {
    Ready();
    int t0 = PressHeat();
    int pressFrame = LastFrame();
    Stamps s = Now();
    EXPECT_TRUE(s.charging);
    EXPECT_EQ(s.chargeUntil, t0 + 700);
    EXPECT_TRUE(PlayedIn(SFX_HEAT_CHARGE, pressFrame));
    EXPECT_STREQ(PG(gMode), "CHARGING");
    EXPECT_EQ(sim::Rec().Cur().lights.size(), 2u) << "a light at each eye from the frame of the press";

    Run(20);
    PressHeat(); // during the charge
    EXPECT_TRUE(Now() == s) << "charging";

    int fire = RunToFiring();
    int tFire = sim::Rec().frames[(size_t)fire].now;
    EXPECT_EQ(tFire, t0 + 700);
    s = Now();
    EXPECT_FALSE(s.charging);
    EXPECT_EQ(s.activeUntil, tFire + 3000);
    EXPECT_EQ(s.readyAt, tFire + 6000);
    EXPECT_TRUE(PlayedIn(SFX_HEAT_VISION, fire));
    EXPECT_EQ(Markers(fire), 4 + 124) << "the last charge glows and the first beams, in one frame";
    EXPECT_STREQ(PG(gMode), "HEAT VISION");
    int visions = 0;
    for (const sim::FrameRec& fr : sim::Rec().frames)
        for (const std::string& m : fr.media)
            if (m.rfind("play vx_heat_vision_", 0) == 0) ++visions;
    EXPECT_EQ(visions, 1);

    Run(100);
    PressHeat(); // firing
    EXPECT_TRUE(Now() == s) << "firing";
    while (sim::W().now < t0 + 4500)
        Run(1);
    PressHeat(); // recharging
    EXPECT_TRUE(Now() == s) << "recharging";
    EXPECT_STREQ(PG(gMode), "GROUND") << "the movement label once firing is over";

    while (sim::W().now < t0 + 6680)
        Run(1);
    PressHeat();
    EXPECT_TRUE(Now() == s) << "20 ms before ready";
    Run(1); // the key is seen up
    ASSERT_EQ(sim::W().now, t0 + 6700);
    PressHeat();
    EXPECT_TRUE(PG(gChargePower)) << "accepted 6700 ms after the first press";
    EXPECT_EQ(PG(gChargeUntil), t0 + 6700 + 700);
}

TEST_F(HeatTest, AChargeOfZeroOrLessFiresInTheFrameOfThePress) {
    Ready("ChargeMs=-5\n");
    int t = PressHeat();
    EXPECT_FALSE(PG(gChargePower));
    EXPECT_EQ(PG(gBeamActiveUntil), t + 3000);
    EXPECT_TRUE(PlayedIn(SFX_HEAT_CHARGE, LastFrame()));
    EXPECT_TRUE(PlayedIn(SFX_HEAT_VISION, LastFrame()));
}

TEST_F(HeatTest, CuttingTheBeamShortKeepsTheRecharge) {
    Ready();
    PressHeat();
    RunToFiring();
    Run(10);
    int ready = PG(gBeamReadyAt);
    PG(gBeamActiveUntil) = 0; // what the breath does
    Run(1);
    EXPECT_EQ(Markers(LastFrame()), 0) << "no beams";
    EXPECT_EQ(PG(gBeamReadyAt), ready);
    PressHeat();
    EXPECT_FALSE(PG(gChargePower)) << "still recharging";
}

// ---- Aim and beam length -------------------------------------------------------------------------

TEST_F(HeatTest, BeamLengthRules) {
    struct Row {
        const char* what;
        std::string ini;
        bool box;  // a wall across the aim, 5 m ahead
        V3 ped;    // a ped on the aim (z < 0: none)
        bool lock; // lock the ped
        V3 end;    // where both beams end (converging)
    };
    const V3 farEnd = {0, 41, 1}; // the camera ray's far end, HeatRange 45 from the camera
    const V3 lockAim = {0, 60, 0.3f};
    Row rows[] = {
        {"nothing struck: the far end of the camera ray", "", false, {0, 0, -1}, false, farEnd},
        {"nothing struck, BeamMaxLen 20",
         "BeamMaxLen=20\n",
         false,
         {0, 0, -1},
         false,
         Along(kHead, farEnd, 20)},
        {"BeamMinLen 60 lengthens a short aim up to BeamMaxLen",
         "BeamMinLen=60\nBeamMaxLen=50\n",
         true,
         {0, 0, -1},
         false,
         Along(kHead, {0, 5, 1}, 50)},
        {"BeamFixedLen 10 through a wall 5 m away",
         "BeamFixedLen=10\n",
         true,
         {0, 0, -1},
         false,
         Along(kHead, {0, 5, 1}, 10)},
        {"BeamFixedLen 10 stops at a ped 5 m away",
         "BeamFixedLen=10\n",
         false,
         {0, 5.3f, 0},
         false,
         {0, 5, 1}},
        {"a locked ped 60 m away: 45 m towards it", "", false, {0, 60, 0}, true, Along(kHead, lockAim, 45)},
    };
    for (const Row& r : rows) {
        Ready("BeamTwinMode=0\n" + r.ini);
        if (r.box) sim::W().boxes.push_back({{-5, 5, 0}, {5, 6, 5}});
        int ped = r.ped.z >= 0 ? sim::W().AddPed(r.ped, 100000) : 0;
        if (r.lock) Lock(ped);
        PressHeat();
        RunToFiring();
        const sim::FrameRec& fr = sim::Rec().Last();
        ASSERT_EQ(fr.explosions.size(), 2u) << r.what;
        for (const sim::ExplosionItem& x : fr.explosions)
            ExpectNear(x.pos, r.end, 2e-3f, r.what);
        int damaged = CountWith(N_DAMAGE_PED, LastFrame(), 0, ped);
        EXPECT_EQ(damaged, ped ? 2 : 0) << r.what << ": the struck ped takes both beams";
        sim::Unload();
    }
}

TEST_F(HeatTest, ParallelBeamsRunFromEachEyeAndFallBackToTheLookDirection) {
    struct Row {
        const char* what;
        std::string ini;
        V3 ped;    // locked
        V3 offset; // from each eye to its beam's end
    };
    // A ped whose aim point (its position raised 0.3 m) is the eyes' midpoint.
    const V3 atMid = {0, 0.16f, 1.645f - 0.3f};
    const V3 toFar = Sub(Along(kHead, {0, 20, 0.3f}, Len(Sub({0, 20, 0.3f}, kHead))), {0, 0.16f, 1.645f});
    Row rows[] = {
        {"aim at the eyes' midpoint: 1 m along the look direction", "", atMid, {0, 1, 0}},
        {"the same, BeamMaxLen 0.5", "BeamMaxLen=0.5\n", atMid, {0, 0.5f, 0}},
        {"a ped 20 m ahead: the midpoint's line, shifted to each eye", "", {0, 20, 0}, toFar},
    };
    for (const Row& r : rows) {
        Ready(r.ini);
        int ped = sim::W().AddPed(r.ped, 100000);
        Lock(ped);
        PressHeat();
        RunToFiring();
        const sim::FrameRec& fr = sim::Rec().Last();
        ASSERT_EQ(fr.explosions.size(), 2u) << r.what;
        ExpectNear(fr.explosions[0].pos, Add(kEyeA, r.offset), 2e-3f, r.what);
        ExpectNear(fr.explosions[1].pos, Add(kEyeB, r.offset), 2e-3f, r.what);
        sim::Unload();
    }
}

TEST_F(HeatTest, WanderMovesTheEndsOnlyWhenSet) {
    for (float wander : {0.0f, 0.5f}) {
        Ready("BeamTwinMode=0\nBeamWander=" + std::to_string(wander) + "\n");
        PressHeat();
        RunToFiring();
        Run(60);
        std::vector<V3> ends;
        for (int f : TickFrames())
            ends.push_back(sim::Rec().frames[(size_t)f].explosions[0].pos);
        ASSERT_GE(ends.size(), 5u);
        float moved = 0;
        for (const V3& p : ends)
            moved = std::fmax(moved, std::fabs(p.x - ends[0].x) + std::fabs(p.z - ends[0].z));
        if (wander == 0)
            EXPECT_EQ(moved, 0.0f) << "steady";
        else
            EXPECT_GT(moved, 0.05f) << "wanders";
        sim::Unload();
    }
}

// ---- Damage --------------------------------------------------------------------------------------

TEST_F(HeatTest, EveryTickExplodesBothEndsAndHurtsTheStruckPedWithTheDefaults) {
    Ready();
    int ped = sim::W().AddPed({0, 20, 0}, 100000);
    Lock(ped);
    PressHeat();
    int fire = RunToFiring();
    int tFire = sim::Rec().Last().now;
    Run(400);
    std::vector<int> ticks = TickFrames();
    ASSERT_EQ(ticks.size(), 28u) << "every 110 ms over 3000 ms";
    EXPECT_EQ(ticks[0], fire) << "the first firing frame ticks at once";
    int sounds = 0;
    for (size_t i = 0; i < ticks.size(); ++i) {
        const sim::FrameRec& fr = sim::Rec().frames[(size_t)ticks[i]];
        EXPECT_EQ(fr.now, tFire + 110 * (int)i);
        ASSERT_EQ(fr.explosions.size(), 2u);
        for (const sim::ExplosionItem& x : fr.explosions) {
            EXPECT_EQ(x.type, 4);
            EXPECT_FLOAT_EQ(x.scale, 0.48f);
        }
        std::vector<const sim::NativeCall*> dmg = sim::Rec().Calls(N_DAMAGE_PED, fr.index);
        ASSERT_EQ(dmg.size(), 2u);
        for (const sim::NativeCall* c : dmg) {
            const int want[] = {ped, 144, 1, 0, 0};
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(ArgI(c, k), want[k]) << k;
        }
        const sim::NativeCall* x = LastCall(N_EXPLOSION, fr.index);
        EXPECT_EQ(ArgI(x, 5), 1);
        EXPECT_EQ(ArgI(x, 6), 0);
        EXPECT_FLOAT_EQ(ArgF(x, 7), 0.0f);
        bool sound = false;
        for (const std::string& s : fr.sounds)
            sound = sound || s == kSound;
        EXPECT_EQ(sound, i % 2 == 0) << "the game sound on every second tick, tick " << i;
        sounds += sound;
    }
    EXPECT_EQ(sounds, 14);
    // Numbers: "+21" at the beam ends; 28 ticks of two wrap the ring of 24.
    const DmgNum* nums = PG(gNums);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(nums[i].value, 21) << i;
    EXPECT_EQ(PG(gNumIdx), 56 % 24);
    EXPECT_EQ(
        sim::W().Find(ped)->health, 100000 - 28 * 288 -
                                        [&] {
                                            int blast = 0;
                                            for (const sim::FrameRec& fr : sim::Rec().frames)
                                                for (const sim::DamageItem& d : fr.damage)
                                                    if (d.explosion) blast += d.amount;
                                            return blast;
                                        }())
        << "288 a tick from the beams, the rest from the explosions";
}

TEST_F(HeatTest, ABeamTickOnAWagonOrOnNothing) {
    Ready();
    int wagon = sim::W().AddWagon({0, 20, 0});
    auto beamDamage = PF(BeamDamage);
    beamDamage({0, 18, 1}, wagon, 0.48f);
    EXPECT_EQ(sim::Rec().Count(N_DAMAGE_PED, LastFrame()), 0) << "wagons take no direct damage";
    EXPECT_EQ(sim::Rec().Cur().explosions.size(), 1u);
    EXPECT_EQ(PG(gNumIdx), 1) << "a number for any struck entity";
    beamDamage({0, 18, 1}, 0, 0.48f);
    EXPECT_EQ(sim::Rec().Cur().explosions.size(), 2u) << "an end in mid-air explodes too";
    EXPECT_EQ(PG(gNumIdx), 1) << "no number without an entity";
    Run(1);
    ASSERT_FALSE(sim::Rec().Last().texts.empty());
    EXPECT_EQ(sim::Rec().Last().texts.back().text, "+21");
}

TEST_F(HeatTest, AStruckPedDies) {
    Ready();
    int ped = sim::W().AddPed({0, 15, 0}, 500);
    Press(RMB);
    Run(1);
    Release(RMB);
    ASSERT_EQ(PG(gTarget), ped);
    PressHeat();
    RunToFiring();
    Run(40);
    EXPECT_TRUE(sim::W().Find(ped)->dead);
    EXPECT_EQ(sim::W().Find(ped)->health, 0);
    EXPECT_EQ(PG(gTarget), 0) << "the lock lets go of the dead";
}

// ---- Effects -------------------------------------------------------------------------------------

TEST_F(HeatTest, BeadCountsPerFiringFrame) {
    struct Row {
        int count;   // BeamBeadCount
        int markers; // one firing frame: two beams of 2 (N + 1) beads and 4 glows, 8 eye and end glows
    } rows[] = {{26, 124}, {0, 2 * (2 * 4 + 4) + 8}, {-7, 32}, {1000, 2 * (2 * 161 + 4) + 8}};
    for (const Row& r : rows) {
        Ready("BeamBeadCount=" + std::to_string(r.count) + "\n");
        PressHeat();
        RunToFiring();
        Run(2);
        EXPECT_EQ(Markers(LastFrame()), r.markers) << r.count;
        sim::Unload();
    }
}

TEST_F(HeatTest, BeadSizeGrowsWithDistanceBetweenItsLimits) {
    Ready("BeamBeadFlow=0\n");
    auto beads = PF(DrawBeamBeads);
    const V3 cam = {0, -4, 1}; // the camera of the last frame
    struct Row {
        float dist, scale;
    } rows[] = {{90, 0.225f}, {18, 0.09f}, {2, 0.0225f}};
    for (const Row& r : rows) {
        sim::Rec().Cur().markers.clear();
        V3 a = {cam.x, cam.y + r.dist, cam.z};
        beads(a, Add(a, {0, 0.5f, 0}), 0.0f, 0);
        const std::vector<sim::MarkerItem>& m = sim::Rec().Cur().markers;
        ASSERT_EQ(m.size(), 2u * 27 + 4);
        EXPECT_NEAR(m[0].size.x, r.scale, 1e-5f) << r.dist << " m";
        EXPECT_EQ(m[0].c.a, 175);
        EXPECT_NEAR(m[1].size.x, 0.42f * r.scale, 1e-5f) << "hot core";
        EXPECT_EQ(m[1].c.r, 255);
        EXPECT_EQ(m[1].c.g, 170);
    }
    // The start glow has no upper limit: 90 m gives 1.25 x 0.45.
    EXPECT_NEAR(sim::Rec().Cur().markers[54].size.x, 1.25f * 0.0225f, 1e-5f);
    sim::Rec().Cur().markers.clear();
    beads({0, 86, 1}, {0, 86.5f, 1}, 0.0f, 0);
    EXPECT_NEAR(sim::Rec().Cur().markers[54].size.x, 1.25f * 0.45f, 1e-4f);
    sim::Rec().Cur().markers.clear();
    beads({0, 10, 1}, {0, 10.09f, 1}, 0.0f, 0);
    EXPECT_TRUE(sim::Rec().Cur().markers.empty()) << "a beam shorter than 0.1 m draws nothing";
}

TEST_F(HeatTest, ChargeGlowFollowsTheProgress) {
    Ready();
    auto charge = PF(DrawChargeFx);
    struct Row {
        const char* what;
        int chargeMs, untilFromNow;
        float q;
    } rows[] = {{"completed", 700, -50, 1.0f},
                {"halfway", 700, 350, 0.5f},
                {"just pressed", 700, 700, 0.0f},
                {"ChargeMs 0: against 1 ms", 0, 1, 0.0f}};
    const int now = 5000;
    for (const Row& r : rows) {
        PG(ChargeMs) = r.chargeMs;
        sim::Rec().Cur().markers.clear();
        sim::Rec().Cur().lights.clear();
        charge(now, now + r.untilFromNow, {1, 2, 3}, 255, 45, 25);
        const std::vector<sim::MarkerItem>& m = sim::Rec().Cur().markers;
        ASSERT_EQ(m.size(), 2u) << r.what;
        float size = 0.02f * r.q + 0.01f;
        EXPECT_NEAR(m[0].size.x, size, 1e-6f) << r.what;
        EXPECT_EQ(m[0].c.a, (int)(90 * r.q + 150)) << r.what;
        EXPECT_EQ(m[0].c.g, 190);
        EXPECT_NEAR(m[1].size.x, size * 1.7f, 1e-6f) << r.what;
        EXPECT_EQ(m[1].c.a, (int)(120 * r.q + 70)) << r.what;
        EXPECT_EQ(m[1].c.g, 45);
        ASSERT_EQ(sim::Rec().Cur().lights.size(), 1u);
        EXPECT_NEAR(sim::Rec().Cur().lights[0].reach, 6 * r.q + 3, 1e-5f) << r.what;
        EXPECT_NEAR(sim::Rec().Cur().lights[0].strength, 2.6f * r.q + 0.8f, 1e-5f) << r.what;
    }
}

TEST_F(HeatTest, EyeAndEndGlowsAreSmallerAtParallelEnds) {
    for (int twin : {0, 1}) {
        Ready("BeamTwinMode=" + std::to_string(twin) + "\n");
        PressHeat();
        RunToFiring();
        Run(1);
        const std::vector<sim::MarkerItem>& m = sim::Rec().Last().markers;
        ASSERT_EQ(m.size(), 124u);
        float w = (float)std::sin(sim::Rec().Last().now * 0.05) * 0.2f + 0.8f;
        float e = twin ? 0.55f : 1.0f;
        // The last eight: eye A (two), eye B (two), end 1 (two), end 2 (two).
        EXPECT_NEAR(m[116].size.x, 0.013f * w, 1e-6f);
        EXPECT_NEAR(m[117].size.x, 0.024f * w, 1e-6f);
        ExpectNear(m[116].pos, kEyeA, 1e-4f, "eye A");
        ExpectNear(m[118].pos, kEyeB, 1e-4f, "eye B");
        EXPECT_NEAR(m[120].size.x, 0.4f * w * e, 1e-6f) << twin;
        EXPECT_NEAR(m[121].size.x, 0.8f * w * e, 1e-6f) << twin;
        EXPECT_EQ(m[121].c.a, 150);
        sim::Unload();
    }
}

} // namespace
