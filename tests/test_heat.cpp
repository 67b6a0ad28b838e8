// Heat vision: the charge, fire and recharge stamps, the aim and the beam length rules, the
// converging and parallel beams, the damage tick, the bead chains and glows, and the charge
// glow, against the simulated world.

#include <algorithm>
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
const V3 kHead = SimHead({0, 0, 0});                      // EyePos of the player
const V3 kEyeA = {-0.035f, 0.16f, 1.645f};                // first (left) eye
const V3 kEyeB = {0.035f, 0.16f, 1.645f};                 // second (right) eye
const char* kSound = "watchtower_shot/gng3_CME_SoundSet"; // the beam's game sound

V3 Along(V3 from, V3 to, float len) {
    V3 d = Sub(to, from);
    return Add(from, Scale(d, len / Len(d)));
}

// The beads of a beam, its hot cores, the glow at its start and the three at its end, told
// apart by their colours (the defaults of BeamR, BeamG, BeamB and BeamOuter*).
std::vector<sim::MarkerItem> Beads(int f) {
    return MarkersIn(f, 255, 45, 25, 175);
}
std::vector<sim::MarkerItem> Cores(int f) {
    return MarkersIn(f, 255, 170, 110, 240);
}
std::vector<sim::MarkerItem> StartGlows(int f) {
    return MarkersIn(f, 255, 140, 80, 215);
}
std::vector<sim::MarkerItem> EndOuterGlows(int f) {
    return MarkersIn(f, 255, 140, 60, 70);
}
std::vector<sim::MarkerItem> EndMiddleGlows(int f) {
    return MarkersIn(f, 255, 45, 25, 170);
}
std::vector<sim::MarkerItem> EndCores(int f) {
    return MarkersIn(f, 255, 200, 150, 235);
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
    EXPECT_EQ(sim::Rec().frames[(size_t)fire].lights.size(), 2u) << "the last charge glows";
    EXPECT_GT(Beads(fire).size(), 2u) << "and the first beams, in one frame";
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

// BeamBeadCount sets how many beads make a beam, held within its limits: a count below the
// least draws the least (still a chain on each beam), one above the most draws the most.
TEST_F(HeatTest, BeadCountIsHeldWithinItsLimits) {
    auto beadsWith = [this](const char* count) {
        Ready(std::string("BeamBeadCount=") + count + "\n");
        PressHeat();
        RunToFiring();
        Run(2);
        int n = (int)Beads(LastFrame()).size();
        EXPECT_EQ(Cores(LastFrame()).size(), (size_t)n) << "a hot core in every bead, count " << count;
        sim::Unload();
        return n;
    };
    const int least = beadsWith("3"), most = beadsWith("160"), usual = beadsWith("26");
    EXPECT_EQ(beadsWith("0"), least);
    EXPECT_EQ(beadsWith("-7"), least);
    EXPECT_EQ(beadsWith("1000"), most);
    EXPECT_GE(least, 2 * 3) << "two beams of several beads";
    EXPECT_LT(least, usual);
    EXPECT_LT(usual, most);
}

// Over the middle distances a bead keeps about the same size on screen: its scale grows in
// proportion to its distance from the camera. Nearer it stays at a floor and farther at a cap,
// so it never vanishes and never fills the view. Its hot core is a smaller sphere at its
// heart; the glow at the beam's start keeps growing past the cap.
TEST_F(HeatTest, BeadsKeepTheirSizeOnScreenBetweenAFloorAndACap) {
    Ready("BeamBeadFlow=0\n");
    auto beads = PF(DrawBeamBeads);
    const V3 cam = {0, -4, 1}; // the camera of the last frame
    struct Sizes {
        float bead = NAN, core = NAN, start = NAN;
    };
    // A short beam pointing away from the camera, starting d metres from it: the sizes of its
    // first bead (drawn at the start, with no pulse at phase 0 and no flow), of that bead's
    // core and of the start glow.
    auto at = [&](float d) {
        sim::Rec().Cur().markers.clear();
        const V3 a = {cam.x, cam.y + d, cam.z};
        beads(a, Add(a, {0, 0.5f, 0}), 0.0f, 0);
        Sizes out;
        const std::vector<sim::MarkerItem> b = Beads(LastFrame()), c = Cores(LastFrame()),
                                           g = StartGlows(LastFrame());
        if (b.empty() || c.empty() || g.size() != 1) {
            ADD_FAILURE() << "no bead, core or start glow at " << d << " m";
            return out;
        }
        for (const sim::MarkerItem& m : sim::Rec().Cur().markers) {
            EXPECT_TRUE(std::isfinite(m.size.x) && m.size.x > 0) << d << " m";
            EXPECT_TRUE(m.size.x == m.size.y && m.size.y == m.size.z) << "round, " << d << " m";
        }
        ExpectNear(b[0].pos, a, 1e-5f, "the first bead at the start");
        ExpectNear(c[0].pos, a, 1e-5f, "its core");
        ExpectNear(g[0].pos, a, 1e-5f, "the start glow");
        out.bead = b[0].size.x;
        out.core = c[0].size.x;
        out.start = g[0].size.x;
        return out;
    };
    const Sizes d1 = at(1), d3 = at(3), d18 = at(18), d30 = at(30), d60 = at(60), d90 = at(90),
                d500 = at(500);
    EXPECT_FLOAT_EQ(d1.bead, d3.bead) << "a floor near the camera";
    EXPECT_NEAR(d18.bead / 18, d30.bead / 30, 1e-3f * d30.bead / 30) << "in proportion in between";
    EXPECT_LT(d3.bead, d18.bead);
    EXPECT_LT(d30.bead, d60.bead);
    EXPECT_FLOAT_EQ(d60.bead, d90.bead) << "a cap far away";
    EXPECT_FLOAT_EQ(d90.bead, d500.bead);
    EXPECT_LT(d90.bead, 1.0f) << "even the cap is a bead, not a wall";
    for (const Sizes& d : {d1, d18, d90}) {
        EXPECT_LT(d.core, d.bead) << "the core inside its bead";
        EXPECT_GT(d.start, d.bead) << "the start glow wider than a bead";
    }
    EXPECT_GT(d90.start, d60.start) << "the start glow has no cap";

    sim::Rec().Cur().markers.clear();
    beads({0, 10, 1}, {0, 10.09f, 1}, 0.0f, 0);
    EXPECT_TRUE(sim::Rec().Cur().markers.empty()) << "a beam shorter than 0.1 m draws nothing";
}

// The beam's end is three round spheres at the end point, each a fixed multiple of the bead
// scale there: a wide faint outer glow (2.6), the beam's colour (1.5) and a hot core (0.7), so
// the end reads as a glowing blot wider than any bead. Near the camera the bead scale is at its
// floor, half of BeamBeadSize; far away at its cap, BeamMaxGrow times it.
TEST_F(HeatTest, TheBeamEndIsThreeNestedGlowsWiderThanABead) {
    Ready("BeamBeadFlow=0\n");
    auto beads = PF(DrawBeamBeads);
    const V3 cam = {0, -4, 1}; // the camera of the last frame
    struct Case {
        const char* what;
        float d; // the end's distance from the camera, m
        float s; // the bead scale there
    };
    for (const Case& c :
         {Case{"at the floor", 2.0f, 0.5f * 0.045f}, Case{"at the cap", 200.0f, 5.0f * 0.045f}}) {
        sim::Rec().Cur().markers.clear();
        const V3 b = {cam.x, cam.y + c.d, cam.z};
        beads(Add(b, {0, -0.5f, 0}), b, 0.0f, 0);
        const std::vector<sim::MarkerItem> outer = EndOuterGlows(LastFrame()),
                                           middle = EndMiddleGlows(LastFrame()), core = EndCores(LastFrame()),
                                           bead = Beads(LastFrame());
        ASSERT_EQ(outer.size(), 1u) << c.what;
        ASSERT_EQ(middle.size(), 1u) << c.what;
        ASSERT_EQ(core.size(), 1u) << c.what;
        ASSERT_FALSE(bead.empty()) << c.what;
        for (const sim::MarkerItem* m : {&outer[0], &middle[0], &core[0]}) {
            ExpectNear(m->pos, b, 1e-5f, c.what);
            EXPECT_TRUE(m->size.x == m->size.y && m->size.y == m->size.z) << "round, " << c.what;
        }
        EXPECT_NEAR(outer[0].size.x, 2.6f * c.s, 1e-6f) << c.what;
        EXPECT_NEAR(middle[0].size.x, 1.5f * c.s, 1e-6f) << c.what;
        EXPECT_NEAR(core[0].size.x, 0.7f * c.s, 1e-6f) << c.what;
        EXPECT_GT(outer[0].size.x, middle[0].size.x) << c.what;
        EXPECT_GT(middle[0].size.x, core[0].size.x) << c.what;
        float widest = 0;
        for (const sim::MarkerItem& m : bead)
            widest = std::max(widest, m.size.x);
        EXPECT_GT(outer[0].size.x, widest) << "the outer glow wider than any bead, " << c.what;
    }
}

// The eyes glow brighter and wider as the charge builds, and keep the full look once it is
// complete; the light at each eye grows with them.
TEST_F(HeatTest, ChargeGlowGrowsWithTheProgress) {
    Ready();
    auto charge = PF(DrawChargeFx);
    struct Look {
        float inner = NAN, outer = NAN, reach = NAN, strength = NAN;
        int innerAlpha = -1, outerAlpha = -1;
    };
    // The look chargeMs after a press with remaining ms of the charge to go, at an eye at p
    // drawn in the beam colour (255, 45, 25).
    const V3 p = {1, 2, 3};
    auto look = [&](int chargeMs, int remaining) {
        PG(ChargeMs) = chargeMs;
        sim::Rec().Cur().markers.clear();
        sim::Rec().Cur().lights.clear();
        const int now = 5000;
        charge(now, now + remaining, p, 255, 45, 25);
        Look l;
        const std::vector<sim::MarkerItem> in = MarkersIn(LastFrame(), 255, 190, 150);
        const std::vector<sim::MarkerItem> out = MarkersIn(LastFrame(), 255, 45, 25);
        const std::vector<sim::LightItem>& lights = sim::Rec().Cur().lights;
        if (in.size() != 1 || out.size() != 1 || lights.size() != 1) {
            ADD_FAILURE() << "not one inner glow, one outer glow in the beam colour and one light";
            return l;
        }
        ExpectNear(in[0].pos, p, 0, "the inner glow at the eye");
        ExpectNear(out[0].pos, p, 0, "the outer glow at the eye");
        ExpectNear(lights[0].pos, p, 0, "the light at the eye");
        EXPECT_EQ(lights[0].c.r, 255);
        EXPECT_EQ(lights[0].c.g, 45);
        EXPECT_EQ(lights[0].c.b, 25);
        l.inner = in[0].size.x;
        l.outer = out[0].size.x;
        l.innerAlpha = in[0].c.a;
        l.outerAlpha = out[0].c.a;
        l.reach = lights[0].reach;
        l.strength = lights[0].strength;
        return l;
    };
    auto expectWithin = [](const Look& l, const Look& lo, const Look& hi, const char* what) {
        EXPECT_TRUE(lo.inner <= l.inner && l.inner <= hi.inner) << what;
        EXPECT_TRUE(lo.outer <= l.outer && l.outer <= hi.outer) << what;
        EXPECT_TRUE(lo.innerAlpha <= l.innerAlpha && l.innerAlpha <= hi.innerAlpha) << what;
        EXPECT_TRUE(lo.outerAlpha <= l.outerAlpha && l.outerAlpha <= hi.outerAlpha) << what;
        EXPECT_TRUE(lo.reach <= l.reach && l.reach <= hi.reach) << what;
        EXPECT_TRUE(lo.strength <= l.strength && l.strength <= hi.strength) << what;
    };
    std::vector<Look> looks;
    for (int remaining : {700, 525, 350, 175, 0})
        looks.push_back(look(700, remaining));
    for (size_t i = 1; i < looks.size(); ++i) {
        const Look &a = looks[i - 1], &b = looks[i];
        EXPECT_LT(a.inner, b.inner) << "step " << i;
        EXPECT_LT(a.outer, b.outer) << "step " << i;
        EXPECT_LT(a.innerAlpha, b.innerAlpha) << "step " << i;
        EXPECT_LT(a.outerAlpha, b.outerAlpha) << "step " << i;
        EXPECT_LT(a.reach, b.reach) << "step " << i;
        EXPECT_LT(a.strength, b.strength) << "step " << i;
    }
    const Look &pressed = looks.front(), &full = looks.back();
    for (const Look& l : looks) {
        EXPECT_GT(l.inner, 0.0f) << "a glow from the press on";
        EXPECT_LT(l.inner, l.outer) << "the coloured glow around the bright one";
        EXPECT_LT(l.outer, 0.1f) << "a glow at the eye, not over the face";
        EXPECT_LE(l.innerAlpha, 255);
    }
    expectWithin(look(700, -50), full, full, "an overdue charge keeps the full look");
    expectWithin(look(0, 1), pressed, full, "ChargeMs 0");
    expectWithin(look(-5, 1), pressed, full, "ChargeMs -5");
}

// The eyes and the beam ends glow, pulsing; in parallel mode the ends are two points a hand's
// breadth apart and their glows are smaller than the single converging end's.
TEST_F(HeatTest, EyeAndEndGlowsPulseAndAreSmallerAtParallelEnds) {
    float end[2] = {0, 0}, eye[2] = {0, 0};
    for (int twin : {0, 1}) {
        Ready("BeamTwinMode=" + std::to_string(twin) + "\n");
        PressHeat();
        const int fire = RunToFiring();
        const std::vector<sim::MarkerItem> eyes = MarkersIn(fire, 255, 110, 50, 240);
        const std::vector<sim::MarkerItem> ends = MarkersIn(fire, 255, 110, 60, 235);
        const std::vector<sim::ExplosionItem>& blasts = sim::Rec().frames[(size_t)fire].explosions;
        ASSERT_EQ(eyes.size(), 2u) << twin;
        ASSERT_EQ(ends.size(), 2u) << twin;
        ASSERT_EQ(blasts.size(), 2u) << twin;
        ExpectNear(eyes[0].pos, kEyeA, 1e-4f, "eye A");
        ExpectNear(eyes[1].pos, kEyeB, 1e-4f, "eye B");
        ExpectNear(ends[0].pos, blasts[0].pos, 1e-4f, "end 1");
        ExpectNear(ends[1].pos, blasts[1].pos, 1e-4f, "end 2");
        eye[twin] = eyes[0].size.x;
        end[twin] = ends[0].size.x;
        // The pulse over the next frames: the glows change size but never vanish or swell.
        float lo = eye[twin], hi = eye[twin];
        for (int i = 0; i < 40; ++i) {
            Run(1);
            const std::vector<sim::MarkerItem> e = MarkersIn(LastFrame(), 255, 110, 50, 240);
            ASSERT_EQ(e.size(), 2u);
            lo = std::fmin(lo, e[0].size.x);
            hi = std::fmax(hi, e[0].size.x);
        }
        EXPECT_LT(lo, hi) << "pulsing";
        EXPECT_GT(lo, 0.5f * hi) << "a pulse, not a flicker";
        sim::Unload();
    }
    EXPECT_FLOAT_EQ(eye[1], eye[0]) << "the eyes glow alike in both modes";
    EXPECT_LT(end[1], end[0]) << "parallel ends glow smaller";
}

} // namespace
