// Super strength: grab, hold and throw, and what the power switch releases.

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "cases.h"
#include "flight/flight.h"
#include "host/frame.h"
#include "strength/combat.h"
#include "strength/grab.h"
#include "strength/internal.h"
#include "strength_fixture.h"
#include "world/anim.h"
#include "world/frozen.h"

namespace {

class GrabTest : public StrengthFixture {
  protected:
    // Powers on, strength off (the grab does not need it), a still world.
    void Ready(const std::string& ini = "") {
        Start(ini, false);
        sim::W().physics = false;
    }
    int Grab() {
        int f = Tap(kG);
        return f;
    }
};

// ---- Grab --------------------------------------------------------------------------------------

TEST_F(GrabTest, GrabbedPedIsAttachedBeforeThePlayerWithCollisionOff) {
    Ready("CamShake=1\n");
    int ped = Ped(0, 2.5f);
    int f = Grab();
    EXPECT_EQ(PG(gGrabbed), ped);
    EXPECT_EQ(PG(gGrabType), 1);

    // The order of the grab: related handle, tasks, detach check, collision, attach.
    std::vector<uint64_t> order;
    for (const sim::NativeCall& c : sim::Rec().frames[(size_t)f].calls)
        if (c.args.size() && (int)(uint32_t)c.args[0] == ped &&
            (c.hash == N_PED_RELATED || c.hash == N_CLEAR_TASKS_NOW || c.hash == N_IS_ATTACHED ||
             c.hash == N_SET_COLLISION || c.hash == N_ATTACH))
            order.push_back(c.hash);
    ASSERT_GE(order.size(), 5u);
    EXPECT_EQ(order[0], N_PED_RELATED.hash);
    EXPECT_EQ(order[1], N_CLEAR_TASKS_NOW.hash);
    EXPECT_EQ(order[2], N_IS_ATTACHED.hash);
    EXPECT_EQ(order[3], N_SET_COLLISION.hash);
    EXPECT_EQ(order[4], N_ATTACH.hash);

    const sim::NativeCall* col = On(N_SET_COLLISION, ped, f).at(0);
    EXPECT_EQ(ArgI(col, 1), 0);
    EXPECT_EQ(ArgI(col, 2), 0);
    const sim::NativeCall* clear = On(N_CLEAR_TASKS_NOW, ped, f).at(0);
    EXPECT_EQ(ArgI(clear, 1), 0);
    EXPECT_EQ(ArgI(clear, 2), 1);
    const sim::NativeCall* a = On(N_ATTACH, ped, f).at(0);
    EXPECT_EQ(ArgI(a, 1), Player());
    EXPECT_EQ(ArgI(a, 2), 0);
    const float want[] = {0.0f, 0.8f, 0.15f, 0, 0, 180.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(ArgF(a, 3 + i), want[i]) << i;
    // All 17 arguments the game's native reads: the last two flags 0, never stale values.
    ASSERT_EQ(a->args.size(), 17u);
    const int tail[] = {0, 0, 0, 1, 2, 1, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ArgI(a, 9 + i), tail[i]) << i;

    // Clips: the player's grab start then its holding loop; the ped's held loop.
    EXPECT_EQ(Clips(Player(), f), (std::vector<std::string>{"choke_enter_att#48", "choke_idle_att#49"}));
    EXPECT_EQ(Clips(ped, f), std::vector<std::string>{"choke_idle_vic#1"});
    EXPECT_EQ(Waves(f), std::vector<std::string>{"grab"});

    // The world: held 0.8 m before the player, 0.15 m up, facing him, colliding with nothing.
    Run(1);
    const sim::Entity& e = E(ped);
    EXPECT_EQ(e.attachedTo, Player());
    EXPECT_FALSE(e.collision);
    EXPECT_NEAR(e.pos.y, 0.8f, 1e-4f);
    EXPECT_NEAR(e.pos.z, 0.15f, 1e-4f);
    EXPECT_NEAR(std::fabs(e.rot.z), 180.0f, 1e-3f);
}

TEST_F(GrabTest, TiedHandleIsReleasedBeforeTheGrab) {
    Ready();
    int ped = Ped(0, 2.5f);
    E(ped).related = 4242;
    int f = Grab();
    auto rel = sim::Rec().Calls(N_RELEASE_HANDLE, f);
    ASSERT_EQ(rel.size(), 1u);
    EXPECT_EQ(ArgI(rel[0], 0), 4242);
    EXPECT_EQ(ArgI(rel[0], 1), ped);
    EXPECT_EQ(E(ped).related, 0);

    Tap(kG); // throw
    int other = Ped(0, 2.5f);
    E(ped).pos = {30, 30, 0};
    f = Grab();
    EXPECT_EQ(PG(gGrabbed), other);
    EXPECT_EQ(sim::Rec().Count(N_RELEASE_HANDLE, f), 0) << "no handle, no release call";
}

TEST_F(GrabTest, APedAttachedElsewhereIsDetachedFirst) {
    Ready();
    int ped = Ped(0, 2.5f);
    int horse = Ped(5, 5);
    E(ped).attachedTo = horse;
    int f = Grab();
    auto d = On(N_DETACH, ped, f);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(ArgI(d[0], 1), 1);
    EXPECT_EQ(ArgI(d[0], 2), 0);
    EXPECT_EQ(E(ped).attachedTo, Player());
}

struct FallbackCase {
    const char* what;
    float pedX, pedY; // the living ped
    bool wall;        // a wall 1 m ahead stops the ray
    bool crate;       // an entity of no known kind stands in the ray
    bool caught;
};
VX_CASE_PRINTER(FallbackCase)

class GrabFallback : public GrabTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(GrabFallback, RayThenTheNearestPedAhead) {
    const FallbackCase& c = GetParam();
    Ready();
    if (c.wall) sim::W().boxes.push_back({{-2, 1.0f, 0}, {2, 1.2f, 3}});
    if (c.crate) E(Ped(0.2f, 1.5f)).kind = 3;
    int ped = Ped(c.pedX, c.pedY);
    int f = Grab();
    EXPECT_EQ(PG(gGrabbed), c.caught ? ped : 0);
    EXPECT_EQ(Waves(f).size(), c.caught ? 1u : 0u);
    if (!c.caught) EXPECT_TRUE(Clips(Player(), f).empty()) << "nothing caught: no clip";
}

INSTANTIATE_TEST_SUITE_P(Cases, GrabFallback,
                         ::testing::Values(FallbackCase{"rayMissesSearchFinds", 0, 4.0f, false, false, true},
                                           FallbackCase{"wallInTheWay", 0, 3.0f, true, false, true},
                                           FallbackCase{"unknownKindInTheWay", 0, 3.0f, false, true, true},
                                           FallbackCase{"searchReach", 0, 4.3f, false, false, false},
                                           FallbackCase{"outsideTheCone", 3.0f, 0.5f, false, false, false}),
                         VX_CASE_NAMES);

TEST_F(GrabTest, RayCatchesTheDeadAndTheSearchOnlyTheLiving) {
    Ready();
    int dead = Ped(0, 2.5f);
    E(dead).dead = true;
    E(dead).pos.z = 0.8f; // lying across the ray's height
    Grab();
    EXPECT_EQ(PG(gGrabbed), dead);

    Tap(kG);
    E(dead).pos = {0, 4.0f, 0};
    Grab();
    EXPECT_EQ(PG(gGrabbed), 0) << "the search skips the dead";
}

// ---- Hold --------------------------------------------------------------------------------------

TEST_F(GrabTest, HeldPedIsAttachedAgainAndKeepsItsLoop) {
    Ready();
    int ped = Ped(0, 2.5f);
    Grab();
    Run(1);
    EXPECT_TRUE(On(N_ATTACH, ped, LastFrame()).empty()) << "attached: nothing to do";
    EXPECT_TRUE(On(N_PLAY_ANIM, ped, LastFrame()).empty()) << "its loop plays: nothing to do";

    E(ped).attachedTo = 0;
    E(ped).animClip.clear();
    Run(1);
    EXPECT_EQ(On(N_ATTACH, ped, LastFrame()).size(), 1u);
    EXPECT_EQ(Clips(ped, LastFrame()), std::vector<std::string>{"choke_idle_vic#1"});

    E(ped).animClip.clear();
    E(ped).ragdoll = true;
    Run(1);
    EXPECT_TRUE(On(N_PLAY_ANIM, ped, LastFrame()).empty()) << "no loop while ragdolling";
}

TEST_F(GrabTest, PlayersHoldingLoopWaitsForFlightAndTheClap) {
    Ready();
    Ped(0, 2.5f);
    Grab();
    sim::W().Player().animClip.clear();
    PG(gFlying) = true;
    Run(1);
    EXPECT_TRUE(ClipNames(Player(), kGrabDict, LastFrame()).empty()) << "not while flying";
    PG(gFlying) = false;
    PG(gClapAnimUntil) = sim::W().now + 100;
    Run(1);
    EXPECT_TRUE(ClipNames(Player(), kGrabDict, LastFrame()).empty()) << "not while the clap clip runs";
    sim::W().now += 200;
    Run(1);
    EXPECT_EQ(Clips(Player(), LastFrame()), std::vector<std::string>{"choke_idle_att#49"});
    Run(1);
    EXPECT_TRUE(ClipNames(Player(), kGrabDict, LastFrame()).empty()) << "already playing";
}

struct WagonCase {
    const char* what;
    float pitch, heading; // camera during the hold
    V3 at;                // where the wagon is
    V3 vel;               // velocity the hold sets
};
VX_CASE_PRINTER(WagonCase)

class WagonHold : public GrabTest, public ::testing::WithParamInterface<WagonCase> {};

TEST_P(WagonHold, PulledTowardsTheHoldPointAtMost30) {
    const WagonCase& c = GetParam();
    Ready();
    int w = Wagon(0, 4);
    Grab();
    ASSERT_EQ(PG(gGrabbed), w);
    EXPECT_EQ(PG(gGrabType), 2);
    EXPECT_EQ(E(w).attachedTo, 0) << "a wagon is never attached";
    EXPECT_TRUE(E(w).collision);
    sim::W().camPitch = c.pitch;
    sim::W().camHeading = c.heading;
    E(w).pos = c.at;
    Run(1);
    auto v = On(N_SET_VELOCITY, w, LastFrame());
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(ArgF(v[0], 1), c.vel.x, 1e-3f);
    EXPECT_NEAR(ArgF(v[0], 2), c.vel.y, 1e-3f);
    EXPECT_NEAR(ArgF(v[0], 3), c.vel.z, 1e-3f);
}

// The hold point: 0.8 m along the camera's horizontal direction, 2.6 m up.
INSTANTIATE_TEST_SUITE_P(
    Cases, WagonHold,
    ::testing::Values(WagonCase{"near", 0, 0, {0, 1.3f, 2.6f}, {0, -7.0f, 0}},
                      WagonCase{"tenMetresIsCapped", 0, 0, {0, 10.8f, 2.6f}, {0, -30.0f, 0}},
                      WagonCase{"cameraTurned", 0, 90, {-0.8f, 0.5f, 2.6f}, {0, -7.0f, 0}},
                      WagonCase{"cameraStraightUp", 90, 0, {0, 0.8f, 2.0f}, {0, 0, 8.4f}},
                      WagonCase{"cameraStraightDown", -90, 0, {0, 0.8f, 3.0f}, {0, 0, -5.6f}},
                      WagonCase{"verticalFarIsCapped", 90, 0, {0, 4.0f, 0}, {0, -23.2834f, 18.9178f}}),
    VX_CASE_NAMES);

TEST_F(GrabTest, WagonHeldInTheWorldFloatsBeforeThePlayer) {
    Start("", false); // physics on
    int w = Wagon(0, 4);
    Grab();
    Run(120);
    EXPECT_EQ(PG(gGrabbed), w);
    EXPECT_NEAR(E(w).pos.x, 0.0f, 0.05f);
    EXPECT_NEAR(E(w).pos.y, 0.8f, 0.05f);
    EXPECT_NEAR(E(w).pos.z, 2.6f, 0.05f);
}

// ---- Throw -------------------------------------------------------------------------------------

TEST_F(GrabTest, ThrownPedFliesAlongTheAimRagdolledAndHurt) {
    Ready("CamShake=2\n");
    int ped = Ped(0, 2.5f);
    Grab();
    Run(1);
    int f = Tap(kG);
    EXPECT_EQ(PG(gGrabbed), 0);

    auto clear = On(N_CLEAR_TASKS, Player(), f);
    ASSERT_EQ(clear.size(), 1u);
    EXPECT_EQ(Clips(Player(), f), std::vector<std::string>{"throw_fwd_trans_onass_att#0"});
    EXPECT_EQ(On(N_DETACH, ped, f).size(), 1u);
    auto col = On(N_SET_COLLISION, ped, f);
    ASSERT_EQ(col.size(), 1u);
    EXPECT_EQ(ArgI(col[0], 1), 1);
    auto rag = On(N_RAGDOLL, ped, f);
    ASSERT_EQ(rag.size(), 1u);
    EXPECT_EQ(ArgI(rag[0], 1), 8000);

    // The aim: the camera ray's far end, 120 m from the camera at (0, -4, 1).
    V3 p{0, 0.8f, 0.15f};
    V3 a{0, 116, 1};
    float dy = a.y - p.y, dz = a.z - p.z, l = std::sqrt(dy * dy + dz * dz);
    float vy = 55 * dy / l, vz = 55 * dz / l + 13.75f;
    auto vel = On(N_SET_VELOCITY, ped, f); // the launch, then the flight line's first frame
    ASSERT_EQ(vel.size(), 2u);
    EXPECT_NEAR(ArgF(vel[0], 1), 0, 1e-4f);
    EXPECT_NEAR(ArgF(vel[0], 2), vy, 1e-3f);
    EXPECT_NEAR(ArgF(vel[0], 3), vz, 1e-3f);
    auto push = On(N_PUSH, ped, f);
    ASSERT_EQ(push.size(), 1u);
    EXPECT_NEAR(ArgF(push[0], 3), vy * 130, 0.1f);
    EXPECT_NEAR(ArgF(push[0], 4), vz * 130, 0.1f);
    auto dmg = On(N_DAMAGE_PED, ped, f);
    ASSERT_EQ(dmg.size(), 1u);
    EXPECT_EQ(ArgI(dmg[0], 1), 400);
    EXPECT_TRUE(sim::Rec().Drew("+100", f));
    ASSERT_EQ(sim::Rec().frames[(size_t)f].shakes.size(), 1u);
    EXPECT_FLOAT_EQ(sim::Rec().frames[(size_t)f].shakes[0].amplitude, 0.7f);
    EXPECT_EQ(Waves(f), std::vector<std::string>{"throw"});
    EXPECT_EQ(PG(gThrownEnt), ped);
    EXPECT_EQ(PG(gThrownUntil), sim::Rec().frames[(size_t)f].now + 220);
}

TEST_F(GrabTest, ThrownPedKeepsItsLineFor220ms) {
    Ready();
    int ped = Ped(0, 2.5f);
    Grab();
    int f = Tap(kG) + 1;
    int t0 = sim::Rec().frames[(size_t)f - 1].now;
    Run(20);
    int kept = 0;
    for (int i = f; i <= LastFrame(); ++i) {
        bool set = !On(N_SET_VELOCITY, ped, i).empty();
        bool inside = sim::Rec().frames[(size_t)i].now - t0 < 220;
        EXPECT_EQ(set, inside) << "frame at +" << sim::Rec().frames[(size_t)i].now - t0 << " ms";
        kept += set;
    }
    EXPECT_EQ(kept, 13); // +16 .. +208 ms
    EXPECT_EQ(PG(gThrownEnt), 0);
}

TEST_F(GrabTest, ThrownWagonSpinsAndTakesNoDamage) {
    Ready();
    int w = Wagon(0, 4);
    Grab();
    E(w).pos = {0, 0.8f, 2.6f};
    int f = Tap(kG);
    V3 a{0, 116, 1};
    float dy = a.y - 0.8f, dz = a.z - 2.6f, l = std::sqrt(dy * dy + dz * dz);
    float ny = dy / l, nz = dz / l;
    auto vel = On(N_SET_VELOCITY, w, f);
    ASSERT_EQ(vel.size(), 1u);
    EXPECT_NEAR(ArgF(vel[0], 2), 40 * ny, 1e-3f);
    EXPECT_NEAR(ArgF(vel[0], 3), 40 * nz + 10, 1e-3f);
    auto push = On(N_PUSH, w, f);
    ASSERT_EQ(push.size(), 2u);
    EXPECT_NEAR(ArgF(push[0], 3), 40 * ny * 150, 0.1f);
    for (int i = 5; i <= 7; ++i)
        EXPECT_FLOAT_EQ(ArgF(push[0], i), 0) << "first push at the centre";
    EXPECT_NEAR(ArgF(push[1], 2), ny * 3000, 0.01f);
    EXPECT_NEAR(ArgF(push[1], 3), 0, 0.01f);
    EXPECT_FLOAT_EQ(ArgF(push[1], 4), 0);
    EXPECT_FLOAT_EQ(ArgF(push[1], 5), 0);
    EXPECT_FLOAT_EQ(ArgF(push[1], 6), 0.3f);
    EXPECT_FLOAT_EQ(ArgF(push[1], 7), 0);
    EXPECT_EQ(sim::Rec().Count(N_DAMAGE_PED, f), 0);
    EXPECT_EQ(sim::Rec().Count(N_DETACH, f), 0);
    EXPECT_EQ(sim::Rec().Count(N_SET_COLLISION, f), 0);
    EXPECT_EQ(PG(gThrownEnt), 0);
    EXPECT_NE(E(w).spin, 0.0f) << "the off-centre push turns it";
}

TEST_F(GrabTest, AimAtTheHeldEntityFallsBackToTheCamera) {
    Ready();
    int w = Wagon(0, 4);
    Grab();
    E(w).pos = {0, 116, 1}; // exactly the aim ray's far end
    E(w).collision = false; // so the ray passes through it
    int f = Tap(kG);
    auto vel = On(N_SET_VELOCITY, w, f);
    ASSERT_EQ(vel.size(), 1u);
    EXPECT_FLOAT_EQ(ArgF(vel[0], 1), 0);
    EXPECT_FLOAT_EQ(ArgF(vel[0], 2), 40);
    EXPECT_FLOAT_EQ(ArgF(vel[0], 3), 10);
}

TEST_F(GrabTest, GrabThrowGrabAgain) {
    Ready();
    int a = Ped(0, 2.5f);
    int b = Ped(1.5f, 3.0f); // off the ray: the search finds it
    Grab();
    EXPECT_EQ(PG(gGrabbed), a);
    int f = Tap(kG);
    EXPECT_EQ(PG(gGrabbed), 0);
    EXPECT_EQ(Waves(f), std::vector<std::string>{"throw"});
    E(a).pos = {40, 40, 0};
    f = Grab();
    EXPECT_EQ(PG(gGrabbed), b);
    EXPECT_EQ(Waves(f), std::vector<std::string>{"grab"});
}

TEST_F(GrabTest, AttackWhileHoldingThrowsWithoutThePunchCooldown) {
    Start(); // strength on
    sim::W().physics = false;
    int ped = Ped(0, 2.5f);
    Grab();
    int before = PG(gPunchAt);
    int f = Attack();
    EXPECT_EQ(PG(gGrabbed), 0);
    EXPECT_EQ(On(N_DAMAGE_PED, ped, f).size(), 1u) << "thrown";
    EXPECT_EQ(PG(gPunchAt), before) << "no punch in the throw's frame";
    EXPECT_EQ(sim::Rec().Count(N_START_PROBE, f), 1) << "the aim ray only, no punch ray";
    Press(kLmb);
    Run(1);
    EXPECT_GT(PG(gPunchAt), before) << "the next frame punches";
}

TEST_F(GrabTest, GrabWithTheAttackHeldThrowsInTheSameFrame) {
    Ready();
    int ped = Ped(0, 2.5f);
    Press(kLmb);
    Press(kG);
    Run(1);
    int f = LastFrame();
    EXPECT_EQ(PG(gGrabbed), 0);
    EXPECT_EQ(On(N_ATTACH, ped, f).size(), 1u);
    EXPECT_EQ(On(N_DAMAGE_PED, ped, f).size(), 1u);
    EXPECT_EQ(Waves(f), (std::vector<std::string>{"grab", "throw"}));
}

TEST_F(GrabTest, NoClipsWithMeleeAnimsOffAndTheGrabStillWorks) {
    Ready("MeleeAnimsOn=0\n");
    int ped = Ped(0, 2.5f);
    Grab();
    EXPECT_EQ(PG(gGrabbed), ped);
    Run(3);
    Tap(kG);
    EXPECT_EQ(On(N_DAMAGE_PED, ped).size(), 1u);
    EXPECT_EQ(sim::Rec().Count(N_PLAY_ANIM), 0);
    EXPECT_EQ(CountOtherThan(N_REQUEST_ANIM_DICT, -1, kClapDict), 0);
}

// ---- End of a hold without a throw -------------------------------------------------------------

TEST_F(GrabTest, VanishedEntityEndsTheHoldAndThePoseOnce) {
    Ready();
    int ped = Ped(0, 2.5f);
    Grab();
    E(ped).exists = false;
    Run(1);
    EXPECT_EQ(PG(gGrabbed), 0);
    EXPECT_EQ(On(N_CLEAR_TASKS, Player(), LastFrame()).size(), 1u);
    Run(3);
    EXPECT_TRUE(On(N_CLEAR_TASKS, Player(), LastFrame()).empty());
}

// The held entity is gone in the very frame that the grab key or the attack input throws it:
// the throw finds nothing to throw, and the player's holding loop ends all the same, also for
// the rest of the session after the powers go off.
struct GoneAtTheThrowCase {
    const char* what;
    int key;
    bool strength; // the attack input throws only with super strength on, before the hold step
};
VX_CASE_PRINTER(GoneAtTheThrowCase)

class GoneAtTheThrow : public GrabTest, public ::testing::WithParamInterface<GoneAtTheThrowCase> {};

TEST_P(GoneAtTheThrow, ThePlayersHoldingLoopEnds) {
    const GoneAtTheThrowCase& c = GetParam();
    Start("", c.strength);
    sim::W().physics = false;
    int ped = Ped(0, 2.5f);
    Grab();
    Run(5);
    ASSERT_EQ(E(Player()).animClip, "choke_idle_att") << "the holding loop plays";
    E(ped).exists = false;
    int f = Tap(c.key);
    EXPECT_EQ(PG(gGrabbed), 0);
    EXPECT_EQ(On(N_CLEAR_TASKS, Player(), f).size(), 1u);
    Tap(kF5);
    ASSERT_FALSE(PG(gSuper));
    Run(30);
    EXPECT_TRUE(E(Player()).animClip.empty()) << "still plays " << E(Player()).animClip;
}

INSTANTIATE_TEST_SUITE_P(Cases, GoneAtTheThrow,
                         ::testing::Values(GoneAtTheThrowCase{"grab key", 71, false},
                                           GoneAtTheThrowCase{"attack input", 1, true}),
                         VX_CASE_NAMES);

// The slam key comes after the hold step, which ends the hold of an entity that is gone; a
// slam that still meets one ends the holding loop as the throw does.
TEST_F(GrabTest, SlamOfAnEntityThatIsGoneEndsTheHoldingLoop) {
    Ready();
    int ped = Ped(0, 2.5f);
    Grab();
    Run(5);
    ASSERT_EQ(E(Player()).animClip, "choke_idle_att") << "the holding loop plays";
    E(ped).exists = false;
    PF(SlamGrabbed)(Player(), {0, 0, 0}, {0, 1, 0}, sim::W().now);
    EXPECT_EQ(PG(gGrabbed), 0);
    EXPECT_TRUE(E(Player()).animClip.empty()) << "still plays " << E(Player()).animClip;
}

struct ReleaseCase {
    const char* what;
    bool wagon;
    bool vanished;
    bool detach;    // a detach call expected
    bool collision; // collision switched back on
};
VX_CASE_PRINTER(ReleaseCase)

class PowerOffRelease : public GrabTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(PowerOffRelease, LetsGoOfTheHeldEntity) {
    const ReleaseCase& c = GetParam();
    Start("PunchCD=0\n"); // strength on
    int x = c.wagon ? Wagon(0, 4) : Ped(0, 2.5f);
    Grab();
    ASSERT_EQ(PG(gGrabbed), x);
    PG(gCombo) = 3;
    if (c.vanished) E(x).exists = false;
    int f = Tap(kF5);
    EXPECT_FALSE(PG(gSuper));
    EXPECT_EQ(PG(gGrabbed), 0);
    EXPECT_EQ(PG(gCombo), 0);
    auto d = On(N_DETACH, x, f);
    EXPECT_EQ(d.size(), c.detach ? 1u : 0u);
    auto col = On(N_SET_COLLISION, x, f);
    ASSERT_EQ(col.size(), c.collision ? 1u : 0u);
    if (c.collision) {
        EXPECT_EQ(ArgI(col[0], 1), 1);
        EXPECT_EQ(ArgI(col[0], 2), 0);
    }
    // The empty-handed holding pose ends: the player's tasks are cleared.
    EXPECT_EQ(On(N_CLEAR_TASKS, Player(), f).size(), 1u);
    EXPECT_TRUE(PG(gCombat)) << "super strength itself stays on";
}

INSTANTIATE_TEST_SUITE_P(Cases, PowerOffRelease,
                         ::testing::Values(ReleaseCase{"ped", false, false, true, true},
                                           ReleaseCase{"wagon", true, false, false, false},
                                           ReleaseCase{"vanished", false, true, false, false}),
                         VX_CASE_NAMES);

// Let go at power-off, the ped's tasks are cleared after the detach: its looping held clip
// does not play on for the rest of the session.
TEST_F(GrabTest, PedLetGoAtPowerOffPlaysNoClipOfOurs) {
    Start("PunchCD=0\n");
    int ped = Ped(0, 2.5f);
    Grab();
    Run(10);
    ASSERT_EQ(PG(gGrabbed), ped);
    ASSERT_FALSE(E(ped).animClip.empty()) << "the held clip should play while held";
    int f = Tap(kF5);
    EXPECT_EQ(CallOrder(f, {N_DETACH, N_CLEAR_TASKS_NOW}),
              (std::vector<uint64_t>{N_DETACH, N_CLEAR_TASKS_NOW}));
    auto clear = On(N_CLEAR_TASKS_NOW, ped, f);
    ASSERT_EQ(clear.size(), 1u);
    EXPECT_EQ(ArgI(clear[0], 1), 0);
    EXPECT_EQ(ArgI(clear[0], 2), 1);
    Run(60);
    EXPECT_TRUE(E(ped).animClip.empty()) << "still plays " << E(ped).animClip;
}

TEST_F(GrabTest, PedLetGoAtPowerOffStaysOnTheGround) {
    Start("", false);
    int ped = Ped(0, 2.5f);
    Grab();
    Run(10);
    Tap(kF5);
    Run(120);
    EXPECT_TRUE(E(ped).exists);
    EXPECT_TRUE(E(ped).collision);
    EXPECT_GE(E(ped).pos.z, -0.01f) << "not through the ground";
}

// ---- A frozen ped ------------------------------------------------------------------------------

// Pinned, a held ped would hang in the air and no throw could move it: the grab frees it
// first (no thaw, no fall), and the freeze breath passes over the ped in the player's hands.
class FrozenGrabTest : public GrabTest {
  protected:
    static constexpr int kQ = 81;
    static bool Listed(int ped) {
        Frozen* list = &PG(gFroz)[0];
        for (int i = 0; i < kFrozenMax; ++i)
            if (list[i].active && list[i].ped == ped) return true;
        return false;
    }
    // Breathes for n frames.
    void Breathe(int n) {
        Press(kQ);
        Run(n);
        Release(kQ);
        Run(1);
    }
};

TEST_F(FrozenGrabTest, GrabbingAFrozenPedUnpinsItFirstWithoutAFallAndTheThrowMovesIt) {
    Start("", false);
    int ped = Ped(0, 6.0f); // far enough for the cone from the mouth to reach its feet
    Breathe(2);
    ASSERT_TRUE(E(ped).pinned);
    ASSERT_TRUE(Listed(ped));
    E(Player()).pos.y = 3.5f; // the player walks up to it
    Run(1);

    int f = Grab();
    std::vector<uint64_t> order;
    for (const sim::NativeCall& c : sim::Rec().frames[(size_t)f].calls)
        if (c.args.size() && (int)(uint32_t)c.args[0] == ped &&
            (c.hash == N_PIN || c.hash == N_PED_RELATED || c.hash == N_CLEAR_TASKS_NOW ||
             c.hash == N_SET_COLLISION || c.hash == N_ATTACH))
            order.push_back(c.hash);
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[0], N_PIN.hash) << "unpinned before the grab does anything else to it";
    EXPECT_EQ(ArgI(On(N_PIN, ped, f).at(0), 1), 0);
    EXPECT_TRUE(On(N_RAGDOLL, ped, f).empty()) << "freed, not thawed: it does not fall";
    EXPECT_FALSE(Listed(ped));
    EXPECT_FALSE(E(ped).pinned);
    EXPECT_EQ(PG(gGrabbed), ped);

    // Nothing thaws it later either: no unpin and no fall when its freeze time would be up.
    Run(400);
    EXPECT_TRUE(On(N_RAGDOLL, ped).empty());
    EXPECT_EQ(E(ped).attachedTo, Player());

    // The throw carries it off.
    V3 before = E(ped).pos;
    Tap(kG);
    Run(20);
    EXPECT_EQ(E(ped).attachedTo, 0);
    EXPECT_GT(std::hypot(E(ped).pos.x - before.x, E(ped).pos.y - before.y), 3.0f);
}

TEST_F(FrozenGrabTest, TheBreathPassesOverTheHeldPedAndFreezesTheOthers) {
    Start("", false);
    int held = Ped(0, 2.5f);
    Grab();
    ASSERT_EQ(PG(gGrabbed), held);
    // Looking down at the hands: the held ped stands in the middle of the cone, and so does
    // a ped on the ground just beyond it.
    sim::W().camPitch = -65.0f;
    int other = Ped(0, 1.6f);
    int first = LastFrame() + 1;
    Breathe(40); // several ticks
    EXPECT_TRUE(Listed(other));
    EXPECT_TRUE(E(other).pinned);
    EXPECT_FALSE(Listed(held));
    EXPECT_FALSE(E(held).pinned);
    for (int k = first; k <= LastFrame(); ++k) {
        EXPECT_TRUE(On(N_PIN, held, k).empty()) << "frame " << k;
        EXPECT_TRUE(On(N_DAMAGE_PED, held, k).empty()) << "frame " << k;
    }
    EXPECT_EQ(E(held).attachedTo, Player());
}

} // namespace
