// Target lock: the candidate rules, engaging and releasing, re-acquiring, cycling, and the
// two reticles (the sprite once its dictionary is loaded, otherwise the drawn one).

#include <algorithm>
#include <cmath>
#include <vector>

#include "fixture.h"
#include "recorded.h"
#include "senses/lock.h"
#include "sim/simhost.h"

namespace {

const int F5 = 116, RMB = 2, T = 84;

class LockTest : public PluginTest {
  protected:
    // Powers on; the player at the origin facing the camera's north; no gravity, so the
    // peds stay where they are put.
    void Ready(int txdRequests = -1, const std::string& ini = "") {
        BootWithIni(ini);
        sim::W().physics = false;
        sim::W().txdLoadRequests = txdRequests;
        Press(F5);
        Run(1);
        Release(F5);
        Run(1);
    }
    static std::vector<int> Cands() {
        const int* c = PG(gCand);
        return std::vector<int>(c, c + PG(gCandN));
    }
    static int Target() { return PG(gTarget); }
    static bool HasTarget() { return PG(gHasTarget); }
    // Rectangles of the last frame in the given colour.
    static std::vector<sim::RectItem> Rects(int r, int g, int b) {
        std::vector<sim::RectItem> out;
        for (const sim::RectItem& x : sim::Rec().Last().rects)
            if (x.c.r == r && x.c.g == g && x.c.b == b) out.push_back(x);
        return out;
    }
};

// ---- Candidates ----------------------------------------------------------------------------------

TEST_F(LockTest, CandidateRules) {
    Ready();
    struct Row {
        const char* what;
        V3 pos;
        bool dead;
        bool candidate;
    } rows[] = {{"0.4 m away", {0, 0.4f, 0}, false, false},
                {"0.5 m away", {0, 0.5f, 0}, false, true},
                {"behind the camera", {0, -10, 0}, false, false},
                {"square to the side", {10, 0, 0}, false, false},
                {"just inside the facing cone", {10, 1.01f, 0}, false, true},
                {"exactly at LockRange", {0, 80, 0}, false, false},
                {"just inside LockRange", {0, 79.99f, 0}, false, true},
                {"dead", {0, 10, 0}, true, false}};
    for (const Row& r : rows) {
        Ready();
        int ped = sim::W().AddPed(r.pos);
        sim::W().Find(ped)->dead = r.dead;
        Run(1);
        EXPECT_EQ(Cands().size(), r.candidate ? 1u : 0u) << r.what;
        sim::Unload();
    }
}

// A reach that is not a positive number takes nobody, near or far.
TEST_F(LockTest, NoCandidateWithALockRangeOfZeroOrLess) {
    for (const char* ini : {"LockRange=0", "LockRange=-80"}) {
        Ready(-1, ini);
        sim::W().AddPed({0, 5, 0});
        sim::W().AddPed({0, 60, 0});
        Run(1);
        EXPECT_TRUE(Cands().empty()) << ini;
        sim::Unload();
    }
}

TEST_F(LockTest, TheSixteenNearestOfTwentyAreKeptNearestFirstAndCyclingWrapsToTheNearest) {
    Ready();
    std::vector<int> peds;
    for (int i = 0; i < 20; ++i) // farthest first in the host's list
        peds.push_back(sim::W().AddPed({(i % 2 ? 1.0f : -1.0f), 60.0f - 2.5f * (float)i, 0}));
    Run(1);
    std::vector<int> c = Cands();
    ASSERT_EQ(c.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(c[(size_t)i], peds[(size_t)(19 - i)]) << "rank " << i;

    Tap(RMB);
    EXPECT_EQ(Target(), peds[19]) << "the nearest";
    EXPECT_TRUE(HasTarget());
    for (int i = 1; i < 16; ++i) {
        Tap(T);
        EXPECT_EQ(Target(), peds[(size_t)(19 - i)]) << "step " << i;
    }
    Tap(T);
    EXPECT_EQ(Target(), peds[19]) << "from the 16th back to the nearest";
}

TEST_F(LockTest, EqualDistancesKeepTheHostsOrder) {
    Ready();
    int a = sim::W().AddPed({-3, 10, 0});
    int b = sim::W().AddPed({3, 10, 0});
    Run(1);
    ASSERT_EQ(Cands(), (std::vector<int>{a, b}));
}

// The nearest-first sort is an exchange sort: each pass swaps into its place every later ped
// nearer than the one there, which can carry one of two equally distant peds past the other.
// Listed at 20, 10, 20 and 5 m, they come out at 5, 10, then the second 20 and the first.
TEST_F(LockTest, EqualDistancesAmongOthersComeOutInTheExchangeSortsOrder) {
    Ready();
    int first20 = sim::W().AddPed({-12, 16, 0});
    int at10 = sim::W().AddPed({0, 10, 0});
    int second20 = sim::W().AddPed({12, 16, 0});
    int at5 = sim::W().AddPed({0, 5, 0});
    Run(1);
    ASSERT_EQ(Cands(), (std::vector<int>{at5, at10, second20, first20}));
}

// Sixteen places for seventeen peds, the last two kept places and the one left out all at 40 m:
// the first two of the three in the host's list are kept, in that order.
TEST_F(LockTest, ATieAtTheLastPlaceKeepsThePedTheSortKeeps) {
    Ready();
    std::vector<int> peds;
    peds.push_back(sim::W().AddPed({-24, 32, 0})); // 40 m
    for (int i = 0; i < 14; ++i)
        peds.push_back(sim::W().AddPed({0, 5.0f + 2.0f * (float)i, 0}));
    peds.push_back(sim::W().AddPed({24, 32, 0})); // 40 m
    peds.push_back(sim::W().AddPed({0, 40, 0}));  // 40 m
    Run(1);
    std::vector<int> want(peds.begin() + 1, peds.begin() + 15);
    want.push_back(peds[0]);
    want.push_back(peds[15]);
    ASSERT_EQ(Cands(), want);
}

// ---- Lock state ----------------------------------------------------------------------------------

TEST_F(LockTest, EngagingWithoutACandidatePicksUpTheFirstThatComesIntoRange) {
    Ready();
    Tap(RMB);
    EXPECT_TRUE(PG(gLockEngaged));
    EXPECT_FALSE(HasTarget());
    EXPECT_EQ(Rects(255, 55, 45).size(), 0u) << "free-aim reticle";
    EXPECT_EQ(Rects(255, 210, 60).size(), 24u);
    int ped = sim::W().AddPed({0, 20, 0});
    Run(1);
    EXPECT_EQ(Target(), ped) << "without another press";
    EXPECT_TRUE(HasTarget());
    Tap(RMB);
    EXPECT_FALSE(PG(gLockEngaged));
    EXPECT_EQ(Target(), 0);
    EXPECT_FALSE(HasTarget());
}

TEST_F(LockTest, ALockedTargetStaysUpToLockRangeAndIsReplacedBeyondItOrWhenDead) {
    Ready();
    int locked = sim::W().AddPed({0, 30, 0});
    int other = sim::W().AddPed({2, 40, 0});
    Run(1);
    Tap(RMB);
    ASSERT_EQ(Target(), locked);
    sim::W().Find(locked)->pos = {0, 80, 0}; // exactly at LockRange: no candidate, still locked
    Run(1);
    EXPECT_EQ(Target(), locked);
    EXPECT_EQ(Cands(), (std::vector<int>{other}));
    sim::W().Find(locked)->pos = {0, 80.01f, 0};
    Run(1);
    EXPECT_EQ(Target(), other) << "beyond LockRange: the nearest candidate";
    sim::W().Find(other)->dead = true;
    Run(1);
    EXPECT_EQ(Target(), 0) << "dead, and no candidate left";
    EXPECT_FALSE(HasTarget());
    EXPECT_TRUE(PG(gLockEngaged)) << "the lock stays engaged";
}

TEST_F(LockTest, TheCycleKeyIsNotReadWhileTheLockIsOff) {
    Ready();
    int near = sim::W().AddPed({0, 10, 0});
    int far = sim::W().AddPed({0, 20, 0});
    Run(1);
    Tap(T);
    EXPECT_EQ(Target(), 0);
    EXPECT_FALSE(HasTarget());
    // Held since the lock was off: the first read, once the lock is on, sees a press.
    Press(T);
    Run(2);
    Press(RMB);
    Run(1);
    EXPECT_EQ(Target(), far) << "engaged on the nearest, then the unread press cycles";
    Release(RMB);
    Run(3);
    EXPECT_EQ(Target(), far) << "held: no further steps";
    Release(T);
    Run(1);
    Tap(T);
    EXPECT_EQ(Target(), near);
}

// ---- Reticle -------------------------------------------------------------------------------------

TEST_F(LockTest, DrawnReticleFreeAimAndLocked) {
    Ready();
    const float R = 0.018f * 0.55f, a = 1920.0f / 1080.0f;
    Run(1);
    std::vector<sim::RectItem> free = Rects(255, 210, 60);
    ASSERT_EQ(free.size(), 24u) << "20 ring dots and 4 ticks";
    // Slot 1 at 15 degrees is the first dot of the ring.
    EXPECT_NEAR(free[0].x, 0.5f + R * std::cos(0.2617994f), 1e-6f);
    EXPECT_NEAR(free[0].y, 0.5f + R * a * std::sin(0.2617994f), 1e-6f);
    EXPECT_NEAR(free[0].w, 0.0016f, 1e-7f);
    EXPECT_NEAR(free[0].h, 0.0016f * a, 1e-6f);
    EXPECT_NEAR(free[20].y, 0.5f - 0.3f * R * a, 1e-6f) << "the upper tick";
    EXPECT_NEAR(free[20].h, 0.27f * R * a, 1e-6f);
    ASSERT_EQ(Rects(255, 255, 255).size(), 1u);
    EXPECT_EQ(Rects(255, 255, 255)[0].c.a, 245);
    EXPECT_TRUE(sim::Rec().Last().sprites.empty());

    sim::W().AddPed({3, 20, 0});
    Tap(RMB);
    std::vector<sim::RectItem> locked = Rects(255, 55, 45);
    ASSERT_EQ(locked.size(), 24u + 8u) << "and four corner brackets of two bars each";
    float sx = 0, sy = 0;
    ASSERT_TRUE(sim::Project({3, 20, 0.2f}, &sx, &sy));
    EXPECT_NEAR(locked[23].x, sx + 0.3f * R, 1e-5f) << "the right tick beside the target";
    EXPECT_NEAR(locked[23].y, sy, 1e-5f);
    for (size_t i = 24; i < 32; ++i)
        EXPECT_EQ(locked[i].c.a, 255);

    // Turned away: the target is off screen; the reticle goes to the centre, still locked.
    sim::W().camHeading = 180;
    Run(1);
    locked = Rects(255, 55, 45);
    ASSERT_EQ(locked.size(), 32u);
    EXPECT_NEAR(locked[23].x, 0.5f + 0.3f * R, 1e-6f) << "the right tick beside the centre";
}

TEST_F(LockTest, TheRunningDotAndTheRotationStayInRangeForANegativeTimer) {
    Ready(-1);
    struct Row {
        int now;
        int slot; // the running slot, (now / 45) taken into 0..23
    } rows[] = {{450, 10}, {1080 + 45, 1}, {-1000, 2}, {-2147483647 - 1, 6}};
    for (const Row& r : rows) {
        sim::W().now = r.now;
        Run(1);
        std::vector<sim::RectItem> dots = Rects(255, 210, 60);
        ASSERT_EQ(dots.size(), 24u) << r.now;
        // Dots are drawn in slot order, leaving out slots 0, 6, 12 and 18.
        int bright = -1, dim = -1;
        for (int i = 0, k = 0; i < 24; ++i) {
            if (i % 6 == 0) continue;
            if (dots[(size_t)k].c.a == 255) bright = i;
            if (dots[(size_t)k].c.a == 220) dim = i;
            ++k;
        }
        // A running slot on a gap shows no bright dot.
        int before = (r.slot + 23) % 24;
        EXPECT_EQ(bright, r.slot % 6 == 0 ? -1 : r.slot) << r.now;
        EXPECT_EQ(dim, before % 6 == 0 ? -1 : before) << r.now;
    }
}

TEST_F(LockTest, TheSpriteReplacesTheDrawnReticleOnceTheDictionaryHasLoaded) {
    Ready(4); // loaded at the fourth request; Ready's two frames made two
    std::vector<const sim::NativeCall*> req = sim::Rec().Calls(N_REQUEST_TXD, LastFrame());
    ASSERT_EQ(req.size(), 1u) << "requested every frame";
    EXPECT_EQ(req[0]->texts.at(0), "vantorex_fx");
    EXPECT_EQ(Rects(255, 210, 60).size(), 24u);
    int ped = sim::W().AddPed({0, 20, 0});
    (void)ped;
    Run(1);
    Tap(RMB); // the fourth and fifth requests
    ASSERT_EQ(sim::Rec().Last().sprites.size(), 1u);
    const sim::SpriteItem& s = sim::Rec().Last().sprites[0];
    EXPECT_EQ(s.dict, "vantorex_fx");
    EXPECT_EQ(s.name, "reticle_000");
    EXPECT_TRUE(s.loaded);
    EXPECT_NEAR(s.w, 0.018f * 4.9f, 1e-6f);
    EXPECT_NEAR(s.h, 0.018f * 4.9f * 1920.0f / 1080.0f, 1e-5f);
    EXPECT_FLOAT_EQ(s.rot, (float)((sim::Rec().Last().now / 18) % 360)) << "one degree per 18 ms";
    EXPECT_EQ(s.c.r, 255);
    EXPECT_EQ(s.c.g, 60);
    EXPECT_EQ(s.c.b, 50);
    EXPECT_EQ(s.c.a, 235);
    EXPECT_EQ(Rects(255, 55, 45).size(), 0u) << "no drawn reticle beside the sprite";
    ASSERT_EQ(Rects(255, 255, 255).size(), 1u);
    EXPECT_EQ(Rects(255, 255, 255)[0].c.a, 240);
    // A negative timer still gives a rotation in 0..359.
    sim::W().now = -1000;
    Run(1);
    ASSERT_EQ(sim::Rec().Last().sprites.size(), 1u);
    EXPECT_FLOAT_EQ(sim::Rec().Last().sprites[0].rot, 305.0f);
    // Free aim: no rotation, the free-aim colour.
    Tap(RMB);
    ASSERT_EQ(sim::Rec().Last().sprites.size(), 1u);
    EXPECT_FLOAT_EQ(sim::Rec().Last().sprites[0].rot, 0.0f);
    EXPECT_EQ(sim::Rec().Last().sprites[0].c.g, 210);
}

} // namespace
