// Super strength: the strength switch and the melee combo (chain, cooldown, dash, hits by
// kind, damage numbers, timeout) and the victim clip names.

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "cases.h"
#include "host/frame.h"
#include "sim/natives.h"
#include "strength/combat.h"
#include "strength_fixture.h"

namespace {

// The three ordinary chain clips and the finisher clip the player plays from kCombatDict by
// default; the chain cases expect recorded clip names in this order.
const char* kC1 = "att_combo_v1_pt1_rightside_dist_near_att";
const char* kC2 = "att_combo_v1_pt2_rightside_dist_near_att";
const char* kC3 = "att_combo_v1_pt3_rightside_dist_near_att";
const char* kFin = "att_haymaker_head_rightside_dist_near_v1";

// Chain only holds the key, so callers Start with PunchCD=0; a cooldown would let fewer than n
// punches out.
class ComboTest : public StrengthFixture {
  protected:
    // Punches in n frames in a row (no cooldown) at a target that does not move.
    std::vector<std::string> Chain(int n) {
        // With physics off nothing moves between frames, so each of the n held frames throws one
        // punch from the same spot at the same range.
        sim::W().physics = false;
        Press(kLmb);
        Run(n);
        Release(kLmb);
        // Read after the release, so the list holds every clip the player started from
        // kCombatDict, in the order they were started.
        return ClipNames(Player(), kCombatDict);
    }
};

// ---- Strength switch ---------------------------------------------------------------------------

TEST_F(ComboTest, StrengthKeyFlipsTheSwitchWithItsMessage) {
    Start("", false);
    // Start("", false) leaves strength off, so this tap turns it on; f is the tap's frame, where
    // the switch, the dictionary request and the message are all checked.
    int f = Tap(kC);
    EXPECT_TRUE(PG(gCombat));
    EXPECT_EQ(sim::Rec().Calls(N_REQUEST_ANIM_DICT, f).at(0)->texts.at(0), kCombatDict);
    ASSERT_TRUE(sim::Rec().Drew("SUPER STRENGTH: ON", f));
    ExpectMessageLine(sim::Rec().Texts("SUPER STRENGTH: ON", f)[0]);
    EXPECT_STREQ(PG(gMode), "SUPER STRENGTH");

    // 1500 ms of message, then off again with its own.
    Run(91);
    // At 16 ms a frame, 91 more frames end 1456 ms after the tap, still inside the 1500 ms
    // message; three more reach 1504 ms and the message is gone.
    EXPECT_TRUE(sim::Rec().Drew("SUPER STRENGTH: ON", LastFrame()));
    Run(3);
    EXPECT_FALSE(sim::Rec().Drew("SUPER STRENGTH: ON", LastFrame()));
    f = Tap(kC);
    EXPECT_FALSE(PG(gCombat));
    EXPECT_TRUE(sim::Rec().Drew("SUPER STRENGTH: OFF", f));
    // The off frame may still request kClapDict, but no other dictionary, kCombatDict included.
    EXPECT_EQ(CountOtherThan(N_REQUEST_ANIM_DICT, f, kClapDict), 0);
}

TEST_F(ComboTest, AttackInputAsksTheDisabledQueryFirstThenThePlainOne) {
    // PunchCD=0 lets each Attack punch at once, and the ped 2.5 m ahead is in reach, so every
    // punch here lands: gCombo counts 1, then 2.
    Start("PunchCD=0\n");
    sim::W().physics = false;
    Ped(0, 2.5f);
    // Held: the disabled-input query answers, the plain one is not asked.
    int f = Attack();
    EXPECT_EQ(PG(gCombo), 1);
    auto dis = sim::Rec().Calls(N_DISABLED_INPUT_HELD, f);
    ASSERT_EQ(dis.size(), 1u);
    EXPECT_EQ(ArgI(dis[0], 0), 0);
    // The plain query below is asked with this same control value.
    EXPECT_EQ((uint32_t)ArgI(dis[0], 1), 0x07CE1E61u);
    EXPECT_EQ(sim::Rec().Count(N_INPUT_HELD, f), 0);
    // A host whose disabled-input query never answers: the plain query alone reports it.
    sim::RegisterNative(N_DISABLED_INPUT_HELD, 2, "never held", [](const sim::Call& c) { c.RetInt(0); });
    f = Attack();
    EXPECT_EQ(PG(gCombo), 2);
    auto plain = sim::Rec().Calls(N_INPUT_HELD, f);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ((uint32_t)ArgI(plain[0], 1), 0x07CE1E61u);
    Run(1);
    EXPECT_EQ(PG(gCombo), 2) << "released: neither query reports it";
}

TEST_F(ComboTest, AttackDoesNothingWithStrengthOff) {
    Start("PunchCD=0\n", false);
    Ped(0, 2.5f);
    // The ped is in reach and the key is held for five frames, yet with strength off no probe
    // starts and no damage is sent: the attack path never runs.
    Press(kLmb);
    Run(5);
    EXPECT_EQ(sim::Rec().Count(N_START_PROBE), 0);
    EXPECT_EQ(sim::Rec().Count(N_DAMAGE_PED), 0);
}

// ---- Chain -------------------------------------------------------------------------------------

struct ChainCase {
    const char* what;
    const char* ini;
    // Expected clips in order; their count is also the number of frames Chain holds the key, one
    // punch per frame.
    std::vector<std::string> clips;
};
VX_CASE_PRINTER(ChainCase)

class ChainOrder : public ComboTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ChainOrder, ClipsFollowTheChainStep) {
    Start(std::string("PunchCD=0\n") + GetParam().ini);
    Ped(0, 2.5f);
    EXPECT_EQ(Chain((int)GetParam().clips.size()), GetParam().clips);
    // Every punch hits the still ped, so the chain step equals the number of clips.
    EXPECT_EQ(PG(gCombo), (int)GetParam().clips.size());
}

// every4: steps 1 to 3, the finisher on the fourth, then kC1 again. every6: kC3 repeats for steps
// 4 and 5 before the finisher on 6. every1: every hit is a finisher. 0 and -3 never give a
// finisher and stay on kC1 while gCombo still counts up. CombatAnimName replaces every clip, the
// fourth included.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChainOrder,
    ::testing::Values(ChainCase{"every4", "ComboFinisherEvery=4\n", {kC1, kC2, kC3, kFin, kC1, kC2}},
                      ChainCase{"every1", "ComboFinisherEvery=1\n", {kFin, kFin, kFin}},
                      ChainCase{"every0", "ComboFinisherEvery=0\n", {kC1, kC1, kC1, kC1}},
                      ChainCase{"negative", "ComboFinisherEvery=-3\n", {kC1, kC1, kC1}},
                      ChainCase{"every6", "ComboFinisherEvery=6\n", {kC1, kC2, kC3, kC3, kC3, kFin, kC1}},
                      ChainCase{"override",
                                "CombatAnimName=my_swing_att\n",
                                {"my_swing_att", "my_swing_att", "my_swing_att", "my_swing_att"}}),
    VX_CASE_NAMES);

TEST_F(ComboTest, FinisherEveryFourthHitRagdollsAndShakes) {
    // CamShake=2 gives the shake of amplitude 1.0 checked below; with the default interval the
    // fourth punch of Chain(4) is the finisher.
    Start("PunchCD=0\nCamShake=2\n");
    int ped = Ped(0, 2.5f);
    Chain(4);
    // One punch per frame: fin is the fourth punch and fin - 1 the third, an ordinary hit.
    int fin = LastFrame();
    auto rag = On(N_RAGDOLL, ped, fin);
    ASSERT_EQ(rag.size(), 1u);
    EXPECT_EQ(ArgI(rag[0], 1), 4000);
    EXPECT_EQ(ArgI(rag[0], 2), 4000);
    ASSERT_EQ(sim::Rec().Cur().shakes.size(), 1u);
    EXPECT_EQ(sim::Rec().Cur().shakes[0].name, "MEDIUM_EXPLOSION_SHAKE");
    EXPECT_FLOAT_EQ(sim::Rec().Cur().shakes[0].amplitude, 1.0f);
    EXPECT_EQ(Waves(fin), std::vector<std::string>{"combo_finisher"});
    EXPECT_TRUE(On(N_RAGDOLL, ped, fin - 1).empty()) << "a normal hit does not ragdoll";
    EXPECT_TRUE(Waves(fin - 1).empty());
}

TEST_F(ComboTest, AMissDoesNotAdvanceTheChain) {
    Start("PunchCD=0\n");
    int ped = Ped(0, 2.5f);
    sim::W().physics = false;
    Attack(); // hit: step 1
    // Moved 6 m to the side, the ped is out of the punch: the swing plays kC2 but lands nothing.
    E(ped).pos.x = 6;
    Attack(); // miss: step 2 played, chain still at 1
    EXPECT_EQ(PG(gCombo), 1);
    E(ped).pos.x = 0;
    Attack(); // hit: step 2 again
    Attack(); // hit: step 3
    // kC2 appears twice: the miss played the next clip but left gCombo at 1, so the following hit
    // plays step 2 again.
    EXPECT_EQ(ClipNames(Player(), kCombatDict), (std::vector<std::string>{kC1, kC2, kC2, kC3}));
    EXPECT_EQ(PG(gCombo), 3);
}

TEST_F(ComboTest, ChainRestartsOnlyAfterMoreThanTheWindow) {
    Start("PunchCD=0\nComboWindowMs=1600\n");
    Ped(0, 2.5f);
    sim::W().physics = false;
    Attack();
    Attack();
    // The time of the second hit; setting now from it puts the window edge exactly where the test
    // wants it, whatever the frame length.
    int last = PG(gComboLastHit);
    ASSERT_EQ(PG(gCombo), 2);
    sim::W().now = last + 1600;
    Run(1);
    EXPECT_EQ(PG(gCombo), 2) << "exactly the window keeps the chain";
    // One millisecond past the window resets gCombo to 0 in the next frame with no punch at all,
    // and the next punch starts again from kC1.
    sim::W().now = last + 1601;
    Run(1);
    EXPECT_EQ(PG(gCombo), 0);
    int f = Attack();
    EXPECT_EQ(ClipNames(Player(), kCombatDict, f), std::vector<std::string>{kC1});
}

TEST_F(ComboTest, ChainKeepsItsCountWhileStrengthIsOff) {
    Start("PunchCD=0\n");
    Ped(0, 2.5f);
    sim::W().physics = false;
    Attack();
    Tap(kC);
    sim::W().now += 5000;
    Run(2);
    EXPECT_EQ(PG(gCombo), 1) << "the timeout runs only with strength on";
}

TEST_F(ComboTest, HeldAttackPunchesEveryCooldown) {
    Start(); // PunchCD 400
    Press(kLmb);
    std::vector<int> times;
    for (int i = 0; i < 80; ++i) {
        Run(1);
        if (!ClipNames(Player(), kCombatDict, LastFrame()).empty()) times.push_back(sim::Rec().Last().now);
    }
    ASSERT_EQ(times.size(), 4u);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_EQ(times[i] - times[i - 1], 400);
    // gPunchAt holds the earliest time of the next punch: the last punch plus 400.
    EXPECT_EQ(PG(gPunchAt), times.back() + 400);
}

TEST_F(ComboTest, NoAttackerClipInTheAir) {
    Start("PunchCD=0\n");
    sim::W().Player().pos.z = 5; // 5 m above the ground
    sim::W().physics = false;
    PG(gMode) = "OTHER";
    Attack();
    EXPECT_TRUE(ClipNames(Player(), kCombatDict).empty());
    EXPECT_STREQ(PG(gMode), "OTHER") << "no strength label in the air";
    EXPECT_EQ(sim::Rec().Count(N_START_PROBE, LastFrame()), 1) << "the punch itself still probes";
}

// ---- Dash --------------------------------------------------------------------------------------

TEST_F(ComboTest, DashOnlyAtATargetBeyondOnePointSevenMetres) {
    struct Row {
        float y;
        bool dash;
    };
    Start("PunchCD=0\n");
    sim::W().physics = false;
    int ped = Ped(0, 1.5f);
    for (Row r : {Row{1.5f, false}, Row{5.0f, true}}) {
        E(ped).pos.y = r.y;
        int f = Attack();
        auto v = On(N_SET_VELOCITY, Player(), f);
        ASSERT_EQ(v.size(), r.dash ? 1u : 0u) << r.y;
        if (!r.dash) continue;
        // The dash is sent as the velocity (0, 26, 2): straight at the ped along +y and slightly
        // up.
        EXPECT_FLOAT_EQ(ArgF(v[0], 1), 0.0f);
        EXPECT_FLOAT_EQ(ArgF(v[0], 2), 26.0f);
        EXPECT_FLOAT_EQ(ArgF(v[0], 3), 2.0f);
    }
}

TEST_F(ComboTest, DashIgnoresPedsOutsideTheConeOrRange) {
    Start("PunchCD=0\n");
    sim::W().physics = false;
    Ped(5, -1);   // behind the cone: dot about -0.2
    Ped(0, 7.5f); // beyond ComboLockRange
    Ped(0, 4, 0); // placed dead below
    // The ped just added is the last entity; marked dead, it leaves no live ped that may draw a
    // dash.
    int dead = (int)sim::W().entities.back().handle;
    E(dead).dead = true;
    int f = Attack();
    EXPECT_TRUE(On(N_SET_VELOCITY, Player(), f).empty());
}

// ---- Hits by kind ------------------------------------------------------------------------------

struct HitCase {
    const char* what;
    const char* ini;
    bool wagon;
    float force[3]; // push expected on the target; all zero: none
    int damage;     // damage call expected; 0: none
    // Text expected to be drawn in the hit frame; the finisher cases show it need not equal the
    // damage sent.
    const char* number;
};
VX_CASE_PRINTER(HitCase)

class HitByKind : public ComboTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitByKind, PushDamageAndNumber) {
    const HitCase& c = GetParam();
    Start(std::string("PunchCD=0\n") + c.ini);
    sim::W().physics = false;
    int x = c.wagon ? Wagon(0, 4) : Ped(0, 2.5f);
    int f = Attack();
    auto push = On(N_PUSH, x, f);
    ASSERT_EQ(push.size(), 1u);
    EXPECT_NEAR(ArgF(push[0], 2), c.force[0], 0.01f);
    EXPECT_NEAR(ArgF(push[0], 3), c.force[1], 0.05f);
    EXPECT_NEAR(ArgF(push[0], 4), c.force[2], 0.05f);
    auto dmg = On(N_DAMAGE_PED, x, f);
    if (c.damage) {
        ASSERT_EQ(dmg.size(), 1u);
        EXPECT_EQ(ArgI(dmg[0], 1), c.damage);
        EXPECT_EQ(ArgI(dmg[0], 4), Player()) << "the player is the attacker";
    } else {
        EXPECT_TRUE(dmg.empty());
    }
    EXPECT_TRUE(sim::Rec().Drew(c.number, f)) << c.number;
    EXPECT_EQ(sim::Rec().Cur().markers.size(), 1u) << "one impact flash";
}

// Default jab push; JabForce sets only its y, as pedJabForce1000 expects (0, 1000, 60).
const float kJabX = 0, kJabY = 450, kJabZ = 60;
// (0, 1, 0.35) and (0, 1, 0.8), normalised.
const float kCarY = 0.943858f, kCarZ = 0.330350f, kFinY = 0.780869f, kFinZ = 0.624695f;

// Ped finishers push along the normalised (0, 1, 0.8) times 5200 and send 300 damage, or
// FinisherDamage, yet both draw +150. Wagons get no damage call; their push is the normalised (0,
// 1, 0.35) with 0.3 added to z, times 11000 for a jab and 19800 for a finisher, drawing +150 and
// +250.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitByKind,
    ::testing::Values(
        HitCase{"pedJab", "ComboFinisherEvery=0\n", false, {kJabX, kJabY, kJabZ}, 60, "+60"},
        HitCase{"pedJabForce1000", "ComboFinisherEvery=0\nJabForce=1000\n", false, {0, 1000, 60}, 60, "+60"},
        HitCase{"pedFinisher", "ComboFinisherEvery=1\n", false, {0, kFinY * 5200, kFinZ * 5200}, 300, "+150"},
        HitCase{"pedFinisherOdd",
                "ComboFinisherEvery=1\nFinisherDamage=301\n",
                false,
                {0, kFinY * 5200, kFinZ * 5200},
                301,
                "+150"},
        HitCase{
            "wagon", "ComboFinisherEvery=0\n", true, {0, kCarY * 11000, (kCarZ + 0.3f) * 11000}, 0, "+150"},
        HitCase{"wagonFinisher",
                "ComboFinisherEvery=1\nFinisherDamage=500\n",
                true,
                {0, kCarY * 19800, (kCarZ + 0.3f) * 19800},
                0,
                "+250"}),
    VX_CASE_NAMES);

TEST_F(ComboTest, NormalHitPlaysTheVictimClip) {
    Start("PunchCD=0\n");
    sim::W().physics = false;
    int ped = Ped(0, 2.5f);
    int f = Attack();
    // A normal hit clears the ped's tasks once, then plays the victim clip: kC1 with its final
    // _att turned into _vic.
    EXPECT_EQ(On(N_CLEAR_TASKS, ped, f).size(), 1u);
    EXPECT_EQ(ClipNames(ped, kCombatDict, f),
              std::vector<std::string>{"att_combo_v1_pt1_rightside_dist_near_vic"});
}

TEST_F(ComboTest, HitOnAnyOtherKindOnlyShowsTheNumber) {
    Start("PunchCD=0\nComboFinisherEvery=0\nJabDamage=77\n");
    sim::W().physics = false;
    int crate = Ped(0, 2.5f);
    E(crate).kind = 3;     // neither ped nor vehicle
    E(crate).pos.z = 0.5f; // a crate on a cart: in the way of the swinging hand
    // The hit still counts: gCombo advances and JabDamage is drawn as +77, but nothing is pushed,
    // damaged or flashed.
    int f = Attack();
    EXPECT_EQ(PG(gCombo), 1) << "a landed hit all the same";
    EXPECT_TRUE(On(N_PUSH, crate, f).empty());
    EXPECT_TRUE(On(N_DAMAGE_PED, crate, f).empty());
    EXPECT_TRUE(sim::Rec().Cur().markers.empty());
    EXPECT_TRUE(sim::Rec().Drew("+77", f));
}

TEST_F(ComboTest, PunchAtTheWorldIsAMiss) {
    Start("PunchCD=0\n");
    // With no ped in the test the probe can only meet the wall, and a world hit is a miss: no
    // push, no flash, gCombo stays 0.
    sim::W().boxes.push_back({{-2, 1.5f, 0}, {2, 2, 3}}); // a wall 1.5 m ahead
    int f = Attack();
    EXPECT_EQ(PG(gCombo), 0);
    EXPECT_EQ(sim::Rec().Count(N_PUSH, f), 0);
    EXPECT_TRUE(sim::Rec().Cur().markers.empty());
    EXPECT_EQ(ClipNames(Player(), kCombatDict, f).size(), 1u) << "the swing plays all the same";
}

// ---- Victim clip names -------------------------------------------------------------------------

struct VicCase {
    const char* what;
    const char* clip; // ComboAnim1
    const char* victim;
};
VX_CASE_PRINTER(VicCase)

class VictimName : public ComboTest, public ::testing::WithParamInterface<VicCase> {};

TEST_P(VictimName, FinalAttBecomesVic) {
    // ComboFinisherEvery=0 keeps the first punch on ComboAnim1, so the case's clip is the one
    // whose victim name is built.
    Start(std::string("PunchCD=0\nComboFinisherEvery=0\nComboAnim1=") + GetParam().clip + "\n");
    sim::W().physics = false;
    int ped = Ped(0, 2.5f);
    int f = Attack();
    auto c = On(N_PLAY_ANIM, ped, f);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0]->texts.at(1), GetParam().victim);
}

// Only a lowercase _att at the very end, with at least one character before it, becomes _vic:
// x_att gives x_vic, while _att alone, an _att inside the name, hit_ATT and names without the
// ending pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, VictimName,
                         ::testing::Values(VicCase{"default", "att_combo_v1_pt1_rightside_dist_near_att",
                                                   "att_combo_v1_pt1_rightside_dist_near_vic"},
                                           VicCase{"noAttEnding", "att_haymaker_head_rightside_dist_near_v1",
                                                   "att_haymaker_head_rightside_dist_near_v1"},
                                           VicCase{"fiveChars", "x_att", "x_vic"},
                                           VicCase{"tooShort", "_att", "_att"},
                                           VicCase{"attInside", "a_att_b", "a_att_b"},
                                           VicCase{"upperCase", "hit_ATT", "hit_ATT"}),
                         VX_CASE_NAMES);

TEST_F(ComboTest, NoClipsWithMeleeAnimsOff) {
    // MeleeAnimsOn=0 sends no play call for either side and no task clear on the ped, while the
    // damage still lands.
    Start("PunchCD=0\nMeleeAnimsOn=0\n");
    sim::W().physics = false;
    int ped = Ped(0, 2.5f);
    Attack();
    EXPECT_EQ(sim::Rec().Count(N_PLAY_ANIM), 0);
    EXPECT_TRUE(On(N_CLEAR_TASKS, ped).empty());
    EXPECT_EQ(On(N_DAMAGE_PED, ped).size(), 1u) << "the hit lands all the same";
}

} // namespace
