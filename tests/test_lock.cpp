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

const int RMB = 2, T = 84;

class LockTest : public PluginTest {
  protected:
    // Powers on; the player at the origin facing the camera's north; no gravity, so the
    // peds stay where they are put.
    void Ready(int txdRequests = -1, const std::string& ini = "") {
        BootWithIni(ini);
        sim::W().physics = false;
        sim::W().txdLoadRequests = txdRequests;
        PowerOn();
    }
    static std::vector<int> Cands() {
        const int* c = PG(gCand);
        return std::vector<int>(c, c + PG(gCandN));
    }
    static int Target() { return PG(gTarget); }
    static bool HasTarget() { return PG(gHasTarget); }
    // Rectangles of the last frame in the given colour.
    static std::vector<sim::RectItem> Rects(int r, int g, int b) { return RectsIn(LastFrame(), r, g, b); }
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

// The drawn reticle of a frame, in one colour: the dots of its ring (squares in pixels), its
// ticks (thin bars) and, when locked, its corner brackets (also bars, outside the ring).
struct ReticleRects {
    std::vector<sim::RectItem> dots, bars;
};
ReticleRects Reticle(int r, int g, int b) {
    ReticleRects d;
    for (const sim::RectItem& x : RectsIn((int)sim::Rec().frames.size() - 1, r, g, b)) {
        const float wPx = x.w * 1920.0f, hPx = x.h * 1080.0f;
        (std::fabs(wPx - hPx) < 0.01f ? d.dots : d.bars).push_back(x);
    }
    return d;
}
// Distance from (cx, cy) in pixels of a 1920 x 1080 screen, and the angle in degrees.
float Px(const sim::RectItem& r, float cx, float cy) {
    return std::hypot((r.x - cx) * 1920.0f, (r.y - cy) * 1080.0f);
}
float Deg(const sim::RectItem& r, float cx, float cy) {
    return std::atan2((r.y - cy) * 1080.0f, (r.x - cx) * 1920.0f) * 57.29578f;
}
// Every rectangle on the screen.
void ExpectOnScreen(const std::vector<sim::RectItem>& v) {
    for (const sim::RectItem& r : v)
        EXPECT_TRUE(r.x - r.w / 2 >= 0 && r.x + r.w / 2 <= 1 && r.y - r.h / 2 >= 0 && r.y + r.h / 2 <= 1)
            << r.x << ", " << r.y;
}
// The ring is round on the screen and centred on (cx, cy); a tick on each side of the centre,
// inside the ring. Gives the ring's radius in pixels.
float ExpectRing(const ReticleRects& d, float cx, float cy) {
    EXPECT_EQ(d.dots.size(), 20u) << "a ring of dots with four gaps";
    if (d.dots.empty()) return 0;
    const float R = Px(d.dots[0], cx, cy);
    float mx = 0, my = 0;
    for (const sim::RectItem& r : d.dots) {
        EXPECT_NEAR(Px(r, cx, cy), R, 0.05f) << "round in pixels";
        mx += r.x / (float)d.dots.size();
        my += r.y / (float)d.dots.size();
    }
    EXPECT_NEAR(mx, cx, 1e-5f) << "centred";
    EXPECT_NEAR(my, cy, 1e-5f) << "centred";
    EXPECT_GT(R, 5.0f) << "a ring, not a dot";
    int above = 0, below = 0, left = 0, right = 0;
    for (const sim::RectItem& t : d.bars) {
        if (Px(t, cx, cy) >= R) continue; // a corner bracket
        above += t.y < cy && std::fabs(t.x - cx) < 1e-5f;
        below += t.y > cy && std::fabs(t.x - cx) < 1e-5f;
        left += t.x < cx && std::fabs(t.y - cy) < 1e-5f;
        right += t.x > cx && std::fabs(t.y - cy) < 1e-5f;
    }
    EXPECT_EQ(above + below + left + right, 4);
    EXPECT_TRUE(above == 1 && below == 1 && left == 1 && right == 1) << "a tick on each side";
    return R;
}

TEST_F(LockTest, DrawnReticleFreeAimAndLocked) {
    Ready();
    Run(1);
    // Free aim: at the screen's centre, with a white centre dot and no sprite.
    ReticleRects free = Reticle(255, 210, 60);
    ExpectRing(free, 0.5f, 0.5f);
    ExpectOnScreen(RectsIn(LastFrame(), 255, 210, 60));
    ASSERT_EQ(Rects(255, 255, 255).size(), 1u);
    EXPECT_FLOAT_EQ(Rects(255, 255, 255)[0].x, 0.5f);
    EXPECT_FLOAT_EQ(Rects(255, 255, 255)[0].y, 0.5f);
    EXPECT_EQ(Rects(255, 255, 255)[0].c.a, 245);
    EXPECT_TRUE(sim::Rec().Last().sprites.empty());

    // Locked: the same ring in the lock colour over the target's body, and four corner
    // brackets of two bars each around it.
    const V3 ped = {3, 20, 0};
    sim::W().AddPed(ped);
    Tap(RMB);
    ASSERT_EQ(Rects(255, 255, 255).size(), 1u);
    const sim::RectItem centre = Rects(255, 255, 255)[0];
    float px, py, hx, hy, fx, fy;
    ASSERT_TRUE(sim::Project(ped, &px, &py));
    ASSERT_TRUE(sim::Project(SimHead(ped), &hx, &hy));
    ASSERT_TRUE(sim::Project({ped.x, ped.y, ped.z - 0.95f}, &fx, &fy));
    EXPECT_NEAR(centre.x, px, 1e-3f) << "over the target";
    EXPECT_TRUE(hy < centre.y && centre.y < fy) << "between its head and its feet";
    ReticleRects locked = Reticle(255, 55, 45);
    const float R = ExpectRing(locked, centre.x, centre.y);
    ExpectOnScreen(RectsIn(LastFrame(), 255, 55, 45));
    std::vector<sim::RectItem> brackets;
    for (const sim::RectItem& b : locked.bars)
        if (Px(b, centre.x, centre.y) > R) brackets.push_back(b);
    ASSERT_EQ(brackets.size(), 8u) << "four corners of two bars, outside the ring";
    int corners[4] = {0, 0, 0, 0}; // by quadrant
    for (const sim::RectItem& b : brackets) {
        EXPECT_EQ(b.c.a, 255);
        ++corners[(b.x > centre.x ? 1 : 0) + (b.y > centre.y ? 2 : 0)];
    }
    EXPECT_EQ(std::vector<int>(corners, corners + 4), (std::vector<int>{2, 2, 2, 2}));

    // Turned away: the target is off screen; the reticle goes to the centre, still locked.
    sim::W().camHeading = 180;
    Run(1);
    ExpectRing(Reticle(255, 55, 45), 0.5f, 0.5f);
    EXPECT_EQ(Reticle(255, 55, 45).bars.size(), 4u + 8u);
}

// A bright dot runs round the ring with a dimmer one just behind it, whatever the game timer
// says, negative values and the most negative one included.
TEST_F(LockTest, TheRunningDotStaysOnTheRingForAnyTimer) {
    Ready(-1);
    std::vector<float> seen; // angles of the bright dot
    for (int now : {450, 1080 + 45, -1000, -2147483647 - 1, 0, 45, 90, 135, 180, 225, 270, 315}) {
        sim::W().now = now;
        Run(1);
        ReticleRects d = Reticle(255, 210, 60);
        ASSERT_EQ(d.dots.size(), 20u) << now;
        std::vector<const sim::RectItem*> bright, dim;
        for (const sim::RectItem& r : d.dots) {
            if (r.c.a == 255) bright.push_back(&r);
            if (r.c.a == 220) dim.push_back(&r);
        }
        EXPECT_LE(bright.size(), 1u) << now;
        EXPECT_LE(dim.size(), 1u) << now;
        EXPECT_EQ(bright.size() + dim.size() +
                      (size_t)std::count_if(d.dots.begin(), d.dots.end(),
                                            [](const sim::RectItem& r) { return r.c.a < 220; }),
                  20u)
            << "the rest dimmer still, " << now;
        if (bright.size() == 1 && dim.size() == 1) {
            float step = std::remainder(Deg(*bright[0], 0.5f, 0.5f) - Deg(*dim[0], 0.5f, 0.5f), 360.0f);
            EXPECT_NEAR(std::fabs(step), 15.0f, 0.5f) << "neighbours on the ring, " << now;
        }
        if (bright.size() == 1) seen.push_back(Deg(*bright[0], 0.5f, 0.5f));
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_GE(std::unique(seen.begin(), seen.end(), [](float a, float b) { return std::fabs(a - b) < 1; }) -
                  seen.begin(),
              5)
        << "it runs round";
}

TEST_F(LockTest, TheSpriteReplacesTheDrawnReticleOnceTheDictionaryHasLoaded) {
    Ready(4); // loaded at the fourth request; Ready's two frames made two
    std::vector<const sim::NativeCall*> req = sim::Rec().Calls(N_REQUEST_TXD, LastFrame());
    ASSERT_EQ(req.size(), 1u) << "requested every frame";
    EXPECT_EQ(req[0]->texts.at(0), "vantorex_fx");
    EXPECT_EQ(Rects(255, 210, 60).size(), 24u);
    sim::W().AddPed({0, 20, 0});
    Run(1);
    Tap(RMB); // the fourth and fifth requests
    ASSERT_EQ(sim::Rec().Last().sprites.size(), 1u);
    const sim::SpriteItem s = sim::Rec().Last().sprites[0];
    EXPECT_EQ(s.dict, "vantorex_fx");
    EXPECT_EQ(s.name, "reticle_000");
    EXPECT_TRUE(s.loaded);
    EXPECT_NEAR(s.w * 1920.0f, s.h * 1080.0f, 0.01f) << "square in pixels";
    EXPECT_TRUE(s.w > 0.02f && s.w < 0.3f) << "a reticle, not a speck or a screen: " << s.w;
    EXPECT_TRUE(s.x - s.w / 2 >= 0 && s.x + s.w / 2 <= 1 && s.y - s.h / 2 >= 0 && s.y + s.h / 2 <= 1);
    EXPECT_TRUE(s.rot >= 0 && s.rot < 360) << s.rot;
    EXPECT_EQ(s.c.r, 255);
    EXPECT_EQ(s.c.g, 60);
    EXPECT_EQ(s.c.b, 50);
    EXPECT_EQ(s.c.a, 235);
    EXPECT_EQ(Rects(255, 55, 45).size(), 0u) << "no drawn reticle beside the sprite";
    ASSERT_EQ(Rects(255, 255, 255).size(), 1u);
    EXPECT_EQ(Rects(255, 255, 255)[0].c.a, 240);
    EXPECT_FLOAT_EQ(Rects(255, 255, 255)[0].x, s.x) << "the centre dot in the middle of it";
    EXPECT_FLOAT_EQ(Rects(255, 255, 255)[0].y, s.y);
    // Locked, it turns; a negative timer still gives an angle of 0 to 360.
    Run(10);
    ASSERT_EQ(sim::Rec().Last().sprites.size(), 1u);
    EXPECT_NE(sim::Rec().Last().sprites[0].rot, s.rot) << "turning";
    for (int now : {-1000, -2147483647 - 1}) {
        sim::W().now = now;
        Run(1);
        ASSERT_EQ(sim::Rec().Last().sprites.size(), 1u);
        const float rot = sim::Rec().Last().sprites[0].rot;
        EXPECT_TRUE(rot >= 0 && rot < 360) << now << ": " << rot;
    }
    // Free aim: no rotation, the free-aim colour.
    Tap(RMB);
    ASSERT_EQ(sim::Rec().Last().sprites.size(), 1u);
    EXPECT_FLOAT_EQ(sim::Rec().Last().sprites[0].rot, 0.0f);
    EXPECT_EQ(sim::Rec().Last().sprites[0].c.g, 210);
}

} // namespace
