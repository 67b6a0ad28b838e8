// The shared world operations (ped enumeration and its filter; push, ragdoll, damage and
// explosion calls) and what the simulated world makes of them.

#include "fixture.h"
#include "host/v3.h"
#include "recorded.h"
#include "world/world.h"

namespace {

class WorldOpsTest : public PluginTest {
  protected:
    // The powers are switched on, which the explosion test needs so that the player is invincible.
    void Ready() {
        Boot();
        PowerOn();
    }
    // The wrappers pass their arguments to the plugin's world functions unchanged.
    static int FindPeds(int player, int* buf, int cap, bool withDead) {
        return PF(FindPeds)(player, buf, cap, withDead);
    }
    static void Push(int e, V3 f) { PF(PushEntity)(e, f); }
    static void Ragdoll(int p, int ms) { PF(RagdollPed)(p, ms); }
    static void Damage(int p, int a, int att) { PF(DamagePed)(p, a, att); }
    static void Explode(V3 p, int type, float scale, int a, int b, float c) {
        PF(Explosion)(p, type, scale, a, b, c);
    }
};

TEST_F(WorldOpsTest, PedEnumerationSkipsThePlayerTheGoneAndTheDeadUnlessAsked) {
    Ready();
    // Peds are listed in the order they were added, and the wagon is not a ped, so it is never
    // listed.
    int alive = sim::W().AddPed({5, 0, 0});
    int dead = sim::W().AddPed({6, 0, 0});
    int gone = sim::W().AddPed({7, 0, 0});
    int alive2 = sim::W().AddPed({8, 0, 0});
    sim::W().AddWagon({9, 0, 0});
    sim::W().Find(dead)->dead = true;
    sim::W().Find(gone)->exists = false;
    int buf[16];
    // The player's handle is passed in so that the player is left out of the list.
    int n = FindPeds(1, buf, 16, false);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(buf[0], alive);
    EXPECT_EQ(buf[1], alive2);
    n = FindPeds(1, buf, 16, true);
    ASSERT_EQ(n, 3) << "the blasts include the dead";
    // With the dead included, the peds come in the order they were added: alive, dead, alive2.
    EXPECT_EQ(buf[1], dead);
    // A hook that claims more peds than the buffer holds is cut to the buffer.
    sim::W().pedCountOverride = 1000;
    // A count of 1000 with room for only 4 must come back as 4 at most.
    n = FindPeds(1, buf, 4, true);
    EXPECT_LE(n, 4);
    sim::W().pedCountOverride = -5;
    // A negative count gives no peds at all.
    EXPECT_EQ(FindPeds(1, buf, 16, true), 0);
}

TEST_F(WorldOpsTest, PushRagdollDamageAndExplosionUseTheFixedArguments) {
    Ready();
    // The second argument of AddPed is the starting health, 200.
    int ped = sim::W().AddPed({0, 5, 0}, 200);
    Push(ped, {800, -400, 160});
    const sim::NativeCall* c = LastCall(N_PUSH, LastFrame());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(ArgI(c, 0), ped);
    EXPECT_EQ(ArgI(c, 1), 1);
    EXPECT_FLOAT_EQ(ArgF(c, 2), 800);
    EXPECT_FLOAT_EQ(ArgF(c, 3), -400);
    EXPECT_FLOAT_EQ(ArgF(c, 4), 160);
    for (int i = 5; i <= 7; ++i)
        EXPECT_FLOAT_EQ(ArgF(c, i), 0) << i;
    const int flags[] = {0, 0, 1, 1, 0, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ArgI(c, 8 + i), flags[i]) << 8 + i;
    // A push of 800 on an 80 kg ped gives 800 / 80 = 10 along x.
    EXPECT_FLOAT_EQ(sim::W().Find(ped)->vel.x, 10.0f) << "an 80 kg ped";

    Ragdoll(ped, 4000);
    c = LastCall(N_RAGDOLL, LastFrame());
    ASSERT_NE(c, nullptr);
    const int rag[] = {ped, 4000, 4000, 0, 1, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ArgI(c, i), rag[i]) << i;
    ASSERT_EQ(c->args.size(), 7u);
    ASSERT_EQ(c->kinds.size(), 7u);
    EXPECT_EQ(c->args[6], 0u) << "no message: a null text";
    EXPECT_EQ(c->kinds[6], 's') << "the message is a text";
    EXPECT_TRUE(sim::W().Find(ped)->ragdoll);

    Damage(ped, 150, 0);
    c = LastCall(N_DAMAGE_PED, LastFrame());
    ASSERT_NE(c, nullptr);
    const int dmg[] = {ped, 150, 1, 0, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ArgI(c, i), dmg[i]) << i;
    // 200 − 150 leaves 50, and the ped is still alive.
    EXPECT_EQ(sim::W().Find(ped)->health, 50);
    EXPECT_FALSE(sim::W().Find(ped)->dead);
    Damage(ped, 60, 1);
    EXPECT_EQ(ArgI(LastCall(N_DAMAGE_PED, LastFrame()), 4), 1) << "the attacker as given";
    // Another 60 would take the health to −10; it stops at 0 and the ped dies.
    EXPECT_EQ(sim::W().Find(ped)->health, 0);
    EXPECT_TRUE(sim::W().Find(ped)->dead) << "dies at 0";
    ASSERT_FALSE(sim::Rec().Cur().damage.empty());
    EXPECT_TRUE(sim::Rec().Cur().damage.back().killed);

    Explode({1, 2, 3}, 4, 0.48f, 1, 0, 0.0f);
    c = LastCall(N_EXPLOSION, LastFrame());
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(ArgF(c, 0), 1);
    // The y coordinate is not checked here.
    EXPECT_FLOAT_EQ(ArgF(c, 2), 3);
    EXPECT_EQ(ArgI(c, 3), 4);
    EXPECT_FLOAT_EQ(ArgF(c, 4), 0.48f);
    EXPECT_EQ(ArgI(c, 5), 1);
    EXPECT_EQ(ArgI(c, 6), 0);
    EXPECT_FLOAT_EQ(ArgF(c, 7), 0.0f);
    ASSERT_EQ(sim::Rec().Cur().explosions.size(), 1u);
    EXPECT_EQ(sim::Rec().Cur().explosions[0].type, 4);
}

TEST_F(WorldOpsTest, AnExplosionHurtsThePedsCloseToItAndSparesTheInvincible) {
    Ready();
    int near = sim::W().AddPed({0, 10, 0}, 200);
    int far = sim::W().AddPed({0, 20, 0}, 200);
    // The player stands 0.5 m from the blast, well within its reach.
    sim::W().Player().pos = {0, 10.5f, 0};
    Explode({0, 10, 0.9f}, 4, 1.0f, 1, 0, 0.0f);
    // The near ped stands 0.9 m below the blast centre and loses 100 of its 200.
    EXPECT_EQ(sim::W().Find(near)->health, 100) << "100 at the centre with scale 1";
    // The far ped stands 10 m away from the blast.
    EXPECT_EQ(sim::W().Find(far)->health, 200) << "beyond 3 m";
    EXPECT_EQ(sim::W().Player().health, sim::W().Player().maxHealth) << "the powered player is invincible";
    Explode({0, 10, 0.9f}, 4, 0.0f, 1, 1, 0.9f);
    EXPECT_EQ(sim::W().Find(near)->health, 100) << "scale 0 hurts nobody";
}

} // namespace
