// Leap, slam and hero dives, the hero slam, the landing slam, the grab slam and its delayed
// second blast.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "config/settings.h"
#include "fixture.h"
#include "flight/flight.h"
#include "host/frame.h"
#include "host/v3.h"
#include "recorded.h"
#include "strength/grab.h"
#include "strength/internal.h"
#include "strength/slam.h"
#include "strength_fixture.h"

namespace {

const int kF5 = 116, kLeap = 82, kSlamKey = 86, kHero = 88;

// The push given to entity h in frame f (fx, fy, fz), if any.
bool PushOf(int h, int f, float* fx, float* fy, float* fz) {
    std::vector<const sim::NativeCall*> v = On(N_PUSH, h, f);
    if (v.empty()) return false;
    const sim::NativeCall* c = v[0];
    *fx = ArgF(c, 2);
    *fy = ArgF(c, 3);
    *fz = ArgF(c, 4);
    return true;
}

// The ragdoll time given to h in frame f, 0 for none.
int RagdollOf(int h, int f) {
    std::vector<const sim::NativeCall*> v = On(N_RAGDOLL, h, f);
    return v.empty() ? 0 : ArgI(v[0], 2);
}

int ExplosionsIn(int f) {
    return (int)sim::Rec().frames[(size_t)f].explosions.size();
}

// The slam push a ped at p gets from a slam at c with radius R and force F, as recorded in
// frame f: outward by F and up by 240, both times (R - D) / R.
void ExpectSlamPush(int h, int f, V3 c, V3 p, float R, float F) {
    float dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
    float D = std::sqrt(dx * dx + dy * dy + dz * dz);
    float k = (R - D) / R;
    float fx = 0, fy = 0, fz = 0;
    ASSERT_TRUE(PushOf(h, f, &fx, &fy, &fz)) << "no push for " << h;
    EXPECT_NEAR(fx, dx / D * F * k, 1e-2f);
    EXPECT_NEAR(fy, dy / D * F * k, 1e-2f);
    EXPECT_NEAR(fz, 240.0f * k, 1e-3f);
}

class SlamTest : public PluginTest {
  protected:
    // Boots with the settings lines, places the player and switches the powers on.
    void Start(const std::string& ini = "", V3 player = {0, 0, 0}) {
        BootWith(ini, AllWaves());
        sim::W().Player().pos = player;
        Tap(kF5);
        ASSERT_TRUE(PG(gSuper));
    }
    // Runs until the landing slam (an explosion) or n frames; the frame of the slam or -1.
    int RunUntilExplosion(int n) {
        for (int i = 0; i < n; ++i) {
            Run(1);
            if (ExplosionsIn(LastFrame()) > 0) return LastFrame();
        }
        return -1;
    }
};

// ---- Slam ------------------------------------------------------------------------------------------

// The fall-off of the push is linear and real: half way out gets half the push and half the
// lift; the edge is ragdolled with no push; just beyond it nobody is touched.
TEST_F(SlamTest, HeroSlamPushFallsOffLinearlyToTheEdge) {
    Start("HeroSlamRadius=13\nHeroSlamForce=700\n");
    int half = sim::W().AddPed({6.5f, 0, 0});
    int diag = sim::W().AddPed({-3.0f, 4.0f, 0}); // 5 m out: k = 8 / 13
    int edge = sim::W().AddPed({0, 13.0f, 0});
    int beyond = sim::W().AddPed({0, -13.1f, 0});
    int dead = sim::W().AddPed({0, 6.5f, 0});
    sim::W().Find(dead)->dead = true;
    int f = Tap(kHero);

    struct Row {
        const char* what;
        int h;
        bool hit;
        float fx, fy, fz;
    };
    const float k5 = 8.0f / 13.0f;
    for (Row r : {Row{"half way", half, true, 350.0f, 0, 120.0f},
                  Row{"5 m out, diagonal", diag, true, -0.6f * 700 * k5, 0.8f * 700 * k5, 240 * k5},
                  Row{"at the edge", edge, true, 0, 0, 0}, Row{"beyond", beyond, false, 0, 0, 0},
                  Row{"dead", dead, true, 0, 350.0f, 120.0f}}) {
        float fx = 0, fy = 0, fz = 0;
        ASSERT_EQ(PushOf(r.h, f, &fx, &fy, &fz), r.hit) << r.what;
        EXPECT_EQ(RagdollOf(r.h, f), r.hit ? 2500 : 0) << r.what;
        if (!r.hit) continue;
        EXPECT_NEAR(fx, r.fx, 1e-3f) << r.what;
        EXPECT_NEAR(fy, r.fy, 1e-3f) << r.what;
        EXPECT_NEAR(fz, r.fz, 1e-3f) << r.what;
    }
    // One explosion of the slam type at the player, with the fixed values; no damage calls.
    const sim::NativeCall* x = LastCall(N_EXPLOSION, f);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(sim::Rec().Count(N_EXPLOSION, f), 1);
    EXPECT_EQ(ArgI(x, 3), 4);
    EXPECT_FLOAT_EQ(ArgF(x, 4), 0.0f);
    EXPECT_EQ(ArgI(x, 5), 1);
    EXPECT_EQ(ArgI(x, 6), 1);
    EXPECT_FLOAT_EQ(ArgF(x, 7), 0.9f);
    EXPECT_EQ(sim::Rec().Count(N_DAMAGE_PED, f), 0);
    // The impact flash at the centre.
    const std::vector<sim::MarkerItem> flash = MarkersIn(f, 255, 240, 200, 220);
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_EQ(flash[0].type, 0x50638AB9u);
    ExpectNear(flash[0].pos, sim::W().Player().pos, 1e-4f, "at the centre");
    EXPECT_GT(flash[0].size.x, 0.0f);
    // The player is spared.
    EXPECT_EQ(RagdollOf(sim::W().playerHandle, f), 0);
}

TEST_F(SlamTest, SlamShakesOnlyWithCamShake) {
    for (const char* ini : {"", "CamShake=2\n"}) {
        Start(ini);
        int f = Tap(kHero);
        const auto& shakes = sim::Rec().frames[(size_t)f].shakes;
        if (ini[0] == 0) {
            EXPECT_TRUE(shakes.empty());
        } else {
            ASSERT_EQ(shakes.size(), 1u);
            EXPECT_EQ(shakes[0].name, "LARGE_EXPLOSION_SHAKE");
            EXPECT_FLOAT_EQ(shakes[0].amplitude, 1.8f);
        }
        sim::Unload();
    }
}

// A radius that is not a finite number reaches nobody (the reader refuses such values; the
// slam does not rely on it), and a force at the end of the float range pushes nobody with a
// value that is not finite.
TEST_F(SlamTest, NonFiniteRadiusOrHugeForcePushesNothingNonFinite) {
    const float kNan = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    struct Row {
        const char* what;
        float& (*setting)();
        float value;
        bool ragdolls;
    };
    for (Row r : {Row{"NaN radius", PG_REF(HeroSlamRadius), kNan, false},
                  Row{"infinite radius", PG_REF(HeroSlamRadius), kInf, false},
                  Row{"huge radius", PG_REF(HeroSlamRadius), 3.4e38f, true},
                  Row{"huge force", PG_REF(HeroSlamForce), 3.4e38f, true},
                  Row{"infinite force", PG_REF(HeroSlamForce), kInf, true}}) {
        Start();
        r.setting() = r.value;
        int p = sim::W().AddPed({3, 0, 0});
        int f = Tap(kHero);
        EXPECT_EQ(sim::Rec().Count(N_EXPLOSION, f), 1) << r.what;
        EXPECT_EQ(RagdollOf(p, f) != 0, r.ragdolls) << r.what;
        for (const sim::NativeCall* c : sim::Rec().Calls(N_PUSH, f))
            for (int i = 2; i <= 4; ++i)
                EXPECT_TRUE(std::isfinite(ArgF(c, i))) << r.what;
        EXPECT_EQ(FirstNonFiniteFloatArgument(), "") << r.what;
        sim::Unload();
    }
}

// ---- Hero key ----------------------------------------------------------------------------------------

TEST_F(SlamTest, HeroKeyOnTheGroundSlamsAtOnceWithTheHeroValues) {
    Start();
    int in = sim::W().AddPed({0, 17.0f, 0});
    int out = sim::W().AddPed({0, 18.5f, 0});
    int f = Tap(kHero);
    float fx, fy, fz;
    ASSERT_TRUE(PushOf(in, f, &fx, &fy, &fz));
    EXPECT_NEAR(fy, 1150.0f / 18.0f, 1e-3f);
    EXPECT_NEAR(fz, 240.0f / 18.0f, 1e-3f);
    EXPECT_FALSE(PushOf(out, f, &fx, &fy, &fz));
    EXPECT_FALSE(PG(gHeroPending));
}

TEST_F(SlamTest, HeroKeyInTheAirDivesAndTheHeroSlamComesOnLanding) {
    Start("", {0, 0, 40});
    int far = sim::W().AddPed({0, 15.0f, 0}); // beyond SlamRadius, within HeroSlamRadius
    int f = Tap(kHero);
    EXPECT_EQ(sim::Rec().Count(N_EXPLOSION, f), 0);
    const sim::NativeCall* v = nullptr;
    for (const sim::NativeCall* c : sim::Rec().Calls(N_SET_VELOCITY, f))
        if (ArgI(c, 0) == sim::W().playerHandle) v = c;
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(ArgF(v, 1), 0);
    EXPECT_FLOAT_EQ(ArgF(v, 2), 0);
    EXPECT_FLOAT_EQ(ArgF(v, 3), -95.0f);
    EXPECT_TRUE(PG(gHeroPending));
    EXPECT_FALSE(PG(gFlying));

    int land = RunUntilExplosion(120);
    ASSERT_GE(land, 0) << "no landing slam";
    ExpectSlamPush(far, land, PG(gPlayerPos), {0, 15.0f, 0}, 18.0f, 1150.0f);
    EXPECT_FALSE(PG(gHeroPending));
    EXPECT_LT(sim::W().Player().pos.z, 0.01f);
}

// ---- Slam key -------------------------------------------------------------------------------------------

TEST_F(SlamTest, SlamKeyDivesInTheAirAndDoesNothingOnTheGround) {
    Start();
    int f = Tap(kSlamKey);
    EXPECT_EQ(sim::Rec().Count(N_EXPLOSION, f), 0);
    EXPECT_EQ(sim::Rec().Count(N_SET_VELOCITY, f), 0);

    sim::W().Player().pos = {0, 0, 30};
    Run(1);
    int near = sim::W().AddPed({0, 10.0f, 0}); // within SlamRadius (13)
    int far = sim::W().AddPed({0, 15.0f, 0});  // beyond it
    f = Tap(kSlamKey);
    const sim::NativeCall* v = LastCall(N_SET_VELOCITY, f);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(ArgI(v, 0), sim::W().playerHandle);
    EXPECT_FLOAT_EQ(ArgF(v, 1), 0);
    EXPECT_FLOAT_EQ(ArgF(v, 2), 0);
    EXPECT_FLOAT_EQ(ArgF(v, 3), -70.0f);
    EXPECT_FALSE(PG(gHeroPending));
    int land = RunUntilExplosion(120);
    ASSERT_GE(land, 0);
    ExpectSlamPush(near, land, PG(gPlayerPos), {0, 10.0f, 0}, 13.0f, 700.0f);
    float fx, fy, fz;
    EXPECT_FALSE(PushOf(far, land, &fx, &fy, &fz));
}

// ---- Leap and the landing rule -------------------------------------------------------------------

TEST_F(SlamTest, LeapLaunchesAlongTheCameraAndLandsHard) {
    Start("CamShake=1\n");
    int f = Tap(kLeap);
    const sim::NativeCall* v = LastCall(N_SET_VELOCITY, f);
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(ArgF(v, 1), 0, 1e-5f);
    EXPECT_FLOAT_EQ(ArgF(v, 2), 18.0f); // camera level, heading 0: along +y
    EXPECT_FLOAT_EQ(ArgF(v, 3), 28.0f);
    const auto& rec = sim::Rec().frames[(size_t)f];
    ASSERT_EQ(rec.shakes.size(), 1u);
    EXPECT_EQ(rec.shakes[0].name, "MEDIUM_EXPLOSION_SHAKE");
    EXPECT_FLOAT_EQ(rec.shakes[0].amplitude, 0.4f);
    const std::vector<sim::MarkerItem> flash = MarkersIn(f, 255, 240, 200, 220);
    ASSERT_EQ(flash.size(), 1u) << "the impact flash where the leap starts";
    EXPECT_NEAR(flash[0].pos.x, 0, 1e-4f);
    EXPECT_NEAR(flash[0].pos.y, 0, 1e-4f);
    EXPECT_GT(flash[0].size.x, 0.0f);
    EXPECT_TRUE(PlayedIn("leap", f));

    int land = RunUntilExplosion(600);
    ASSERT_GE(land, 0) << "no landing slam";
    const sim::ExplosionItem& x = sim::Rec().frames[(size_t)land].explosions[0];
    EXPECT_GT(x.pos.y, 50.0f) << "lands far along the camera";
    EXPECT_FALSE(PG(gWasAir));
}

TEST_F(SlamTest, LandingSlamUsesSlamRadiusAndForce) {
    Start("", {0, 0, 0});
    sim::W().camPitch = -90; // straight down: the leap goes straight up and comes back
    Run(1);
    Tap(kLeap);
    int ped = sim::W().AddPed({6.5f, 0, 0});
    int land = RunUntilExplosion(600);
    ASSERT_GE(land, 0);
    ExpectSlamPush(ped, land, PG(gPlayerPos), {6.5f, 0, 0}, 13.0f, 700.0f);
}

TEST_F(SlamTest, LeapIsRefusedInTheAirAndInFlight) {
    Start("", {0, 0, 20});
    int f = Tap(kLeap);
    EXPECT_EQ(sim::Rec().Count(N_SET_VELOCITY, f), 0);
    EXPECT_TRUE(sim::Rec().frames[(size_t)f].media.empty());
}

// A slow landing is no hard landing: the hero slam stays pending for the next one.
TEST_F(SlamTest, SoftLandingKeepsTheHeroSlamPending) {
    Start("", {0, 0, 10});
    int ped = sim::W().AddPed({0, 15.0f, 0}); // beyond SlamRadius, within HeroSlamRadius
    PG(gHeroPending) = true;
    sim::W().Player().vel = {0, 0, 0};
    sim::W().physics = false;
    // Down in 1 m steps at no speed: not airborne any more, but not falling fast either.
    for (int i = 0; i < 12; ++i) {
        sim::W().Player().pos.z -= 1.0f;
        if (sim::W().Player().pos.z < 0) sim::W().Player().pos.z = 0;
        Run(1);
        EXPECT_EQ(ExplosionsIn(LastFrame()), 0);
    }
    EXPECT_TRUE(PG(gHeroPending));
    // Falling fast through the 2 m line now slams, with the hero values.
    sim::W().Player().pos.z = 3.0f;
    Run(1);
    sim::W().Player().pos.z = 1.0f;
    sim::W().Player().vel.z = -20.0f;
    Run(1);
    EXPECT_EQ(ExplosionsIn(LastFrame()), 1);
    ExpectSlamPush(ped, LastFrame(), {0, 0, 1.0f}, {0, 15.0f, 0}, 18.0f, 1150.0f);
    EXPECT_FALSE(PG(gHeroPending));
}

} // namespace

// ---- Grab slam ------------------------------------------------------------------------------------------

namespace {

class GrabSlamTest : public StrengthFixture {
  protected:
    static constexpr int kV = 86;
    // Powers on, strength off (the grab does not need it), a still world: the slammed ped
    // lies where it was placed, so the second blast's centre is known.
    void Ready(const std::string& ini = "", V3 player = {0, 0, 0}) {
        Start(ini, false);
        sim::W().physics = false;
        sim::W().Player().pos = player;
        Run(1);
    }
    static const sim::ExplosionItem* Blast(int f) {
        const auto& x = sim::Rec().frames[(size_t)f].explosions;
        return x.size() == 1 ? &x[0] : nullptr;
    }
};

TEST_F(GrabSlamTest, PedIsDrivenIntoTheGroundHurtAndBlastsTwice) {
    Ready("CamShake=1\n");
    int ped = Ped(0, 2.5f);
    int near = Ped(3.0f, 1.6f); // 3 m from the slam point, 3.2 m from where the ped lies
    Tap(kG);
    ASSERT_EQ(PG(gGrabbed), ped);
    int f = Tap(kV);
    int now = sim::Rec().frames[(size_t)f].now;
    EXPECT_EQ(PG(gGrabbed), 0);

    // The player: tasks cleared, then the slam clip.
    EXPECT_EQ(On(N_CLEAR_TASKS, Player(), f).size(), 1u);
    EXPECT_EQ(Clips(Player(), f), std::vector<std::string>{"attack_shake_att#0"});
    // The ped: let go, colliding, allowed to ragdoll, placed 1.1 m above the slam point
    // 1.6 m ahead, ragdolled, driven down and hurt.
    EXPECT_EQ(On(N_DETACH, ped, f).size(), 1u);
    ASSERT_EQ(On(N_SET_COLLISION, ped, f).size(), 1u);
    EXPECT_EQ(ArgI(On(N_SET_COLLISION, ped, f)[0], 1), 1);
    ASSERT_EQ(On(N_SET_CAN_RAGDOLL, ped, f).size(), 1u);
    EXPECT_EQ(ArgI(On(N_SET_CAN_RAGDOLL, ped, f)[0], 1), 1);
    const sim::NativeCall* place = On(N_SET_COORDS, ped, f).at(0);
    EXPECT_NEAR(ArgF(place, 1), 0, 1e-5f);
    EXPECT_NEAR(ArgF(place, 2), 1.6f, 1e-5f);
    EXPECT_NEAR(ArgF(place, 3), 1.1f, 1e-5f);
    EXPECT_EQ(ArgI(On(N_RAGDOLL, ped, f).at(0), 2), 8000);
    const sim::NativeCall* v = On(N_SET_VELOCITY, ped, f).at(0);
    EXPECT_NEAR(ArgF(v, 1), 0, 1e-5f);
    EXPECT_NEAR(ArgF(v, 2), 5.0f, 1e-5f);
    EXPECT_FLOAT_EQ(ArgF(v, 3), -42.0f);
    const sim::NativeCall* dmg = On(N_DAMAGE_PED, ped, f).at(0);
    EXPECT_EQ(ArgI(dmg, 1), 500);
    EXPECT_EQ(ArgI(dmg, 4), Player());
    EXPECT_EQ(Waves(f), std::vector<std::string>{"grab_slam"});

    // The first blast at the slam point: the Slam push with the grab-slam radius and force,
    // the slammed ped included.
    const sim::ExplosionItem* x1 = Blast(f);
    ASSERT_NE(x1, nullptr);
    EXPECT_NEAR(x1->pos.y, 1.6f, 1e-5f);
    EXPECT_NEAR(x1->pos.z, 0, 1e-5f);
    ExpectSlamPush(near, f, {0, 1.6f, 0}, {3.0f, 1.6f, 0}, 8.0f, 500.0f);
    ExpectSlamPush(ped, f, {0, 1.6f, 0}, {0, 1.6f, 1.1f}, 8.0f, 500.0f);
    EXPECT_FLOAT_EQ(sim::Rec().frames[(size_t)f].shakes.at(0).amplitude, 0.9f);
    EXPECT_EQ(PG(gSlamEnt), ped);
    EXPECT_EQ(PG(gSlamAt), now + 260);

    // The number: a quarter of the damage, at the slam point.
    EXPECT_EQ(sim::Rec().Texts("+125", f + 1).size(), 1u);

    // The second blast, 260 ms later where the ped lies: along the full direction plus 0.4
    // of the force upwards; the slammed ped and the player are spared.
    int second = -1;
    for (int i = 0; i < 30 && second < 0; ++i) {
        Run(1);
        if (Blast(LastFrame())) second = LastFrame();
    }
    ASSERT_GE(second, 0);
    int at = sim::Rec().frames[(size_t)second].now;
    EXPECT_GE(at, now + 260);
    EXPECT_LT(sim::Rec().frames[(size_t)second - 1].now, now + 260);
    const sim::ExplosionItem* x2 = Blast(second);
    EXPECT_NEAR(x2->pos.y, 1.6f, 1e-4f);
    EXPECT_NEAR(x2->pos.z, 1.1f, 1e-4f);
    EXPECT_EQ(x2->type, 4);
    const auto& shakes = sim::Rec().frames[(size_t)second].shakes;
    ASSERT_EQ(shakes.size(), 1u);
    EXPECT_EQ(shakes[0].name, "LARGE_EXPLOSION_SHAKE");
    EXPECT_FLOAT_EQ(shakes[0].amplitude, 0.8f);
    EXPECT_TRUE(On(N_PUSH, ped, second).empty());
    EXPECT_TRUE(On(N_RAGDOLL, Player(), second).empty());
    const sim::NativeCall* p2 = On(N_PUSH, near, second).at(0);
    float dx = 3.0f, dz = -1.1f, D = std::sqrt(dx * dx + dz * dz), k = (8.0f - D) / 8.0f;
    EXPECT_NEAR(ArgF(p2, 2), dx / D * 500 * k, 1e-2f);
    EXPECT_NEAR(ArgF(p2, 3), 0, 1e-3f);
    EXPECT_NEAR(ArgF(p2, 4), (dz / D + 0.4f) * 500 * k, 1e-2f);
    EXPECT_EQ(ArgI(On(N_RAGDOLL, near, second).at(0), 2), 2500);
    EXPECT_EQ(PG(gSlamEnt), 0);
    Run(30);
    for (int i = second + 1; i <= LastFrame(); ++i)
        EXPECT_EQ(Blast(i), nullptr);
}

// While holding, the slam key slams what is held even in the air: no dive.
TEST_F(GrabSlamTest, SlamKeyWhileHoldingInTheAirSlamsTheHeldPed) {
    Ready("", {0, 0, 20});
    int ped = sim::W().AddPed({0, 2.5f, 20}, 100000);
    Tap(kG);
    ASSERT_EQ(PG(gGrabbed), ped);
    int f = Tap(kV);
    EXPECT_EQ(PG(gGrabbed), 0);
    EXPECT_TRUE(On(N_SET_VELOCITY, Player(), f).empty()) << "no dive";
    ASSERT_NE(Blast(f), nullptr);
    EXPECT_NEAR(Blast(f)->pos.z, 20.0f, 1e-4f);
    EXPECT_EQ(PG(gSlamEnt), ped);
}

TEST_F(GrabSlamTest, WagonIsDrivenDownWithOneBlastOnly) {
    Ready();
    int w = Wagon(0, 3.0f);
    Tap(kG);
    ASSERT_EQ(PG(gGrabbed), w);
    ASSERT_EQ(PG(gGrabType), 2);
    int f = Tap(kV);
    const sim::NativeCall* v = On(N_SET_VELOCITY, w, f).back(); // after the hold's own
    EXPECT_NEAR(ArgF(v, 1), 0, 1e-5f);
    EXPECT_NEAR(ArgF(v, 2), 6.0f, 1e-5f);
    EXPECT_FLOAT_EQ(ArgF(v, 3), -25.0f);
    EXPECT_TRUE(On(N_SET_COORDS, w, f).empty());
    EXPECT_EQ(sim::Rec().Count(N_DAMAGE_PED, f), 0);
    EXPECT_NE(Blast(f), nullptr);
    EXPECT_EQ(PG(gSlamEnt), 0);
    Run(40);
    for (int i = f + 1; i <= LastFrame(); ++i)
        EXPECT_EQ(Blast(i), nullptr);
    for (const sim::FrameRec& r : sim::Rec().frames)
        for (const sim::TextItem& t : r.texts)
            EXPECT_NE(t.text[0], '+') << "no damage number";
}

TEST_F(GrabSlamTest, VanishedPedCancelsTheSecondBlast) {
    Ready();
    int ped = Ped(0, 2.5f);
    Tap(kG);
    int f = Tap(kV);
    ASSERT_NE(Blast(f), nullptr);
    E(ped).exists = false;
    Run(30);
    for (int i = f + 1; i <= LastFrame(); ++i)
        EXPECT_EQ(Blast(i), nullptr);
    EXPECT_EQ(PG(gSlamEnt), 0);
}

} // namespace
