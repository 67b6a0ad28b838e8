// X-ray vision: the switch with its message and sound, and the overlay of outlines, heartbeats
// and the faint tint.
//
// Index
//   Fixture
//   Switch
//   Overlay

#include <cmath>
#include <string>
#include <vector>

#include "cases.h"
#include "fixture.h"
#include "host/frame.h"
#include "host/v3.h"
#include "recorded.h"
#include "senses/xray.h"
#include "sim/simhost.h"

namespace {

// ---- Fixture -----------------------------------------------------------------------------------

constexpr int kF5 = 116, kZ = 90;

bool Is(const sim::RectItem& r, int cr, int cg, int cb) {
    return r.c.r == cr && r.c.g == cg && r.c.b == cb;
}
bool IsHead(const sim::RectItem& r) {
    return Is(r, 220, 240, 255);
}
bool IsHeart(const sim::RectItem& r) {
    return Is(r, 255, 80, 80);
}
bool IsBody(const sim::RectItem& r) {
    return Is(r, 170, 220, 255);
}
bool IsTint(const sim::RectItem& r) {
    return Is(r, 120, 170, 255);
}
// The rectangles of the x-ray overlay in frame f, in order (the target reticle draws too).
std::vector<sim::RectItem> XrayRects(const sim::FrameRec& f) {
    std::vector<sim::RectItem> out;
    for (const sim::RectItem& r : f.rects)
        if (IsHead(r) || IsHeart(r) || IsBody(r) || IsTint(r)) out.push_back(r);
    return out;
}
int CountRects(const sim::FrameRec& f, bool (*is)(const sim::RectItem&)) {
    int n = 0;
    for (const sim::RectItem& r : f.rects)
        n += is(r) ? 1 : 0;
    return n;
}
// Where the simulated camera puts a world point on the screen.
bool Screen(V3 p, float* x, float* y) {
    return sim::Project(p, x, y);
}
// The head point of a simulated ped facing north: its head bone raised 0.055 m.
V3 Head(V3 p) {
    return {p.x, p.y + 0.03f, p.z + 1.62f + 0.055f};
}
float Dist(V3 a, V3 b) {
    return Len(Sub(a, b));
}

class XrayTest : public PluginTest {
  protected:
    void Start(const std::string& ini = "") {
        sim::Options o;
        o.iniInGame = true;
        o.iniGame = ini;
        o.waves = {"xray_on", "vantorex_on"};
        Boot(o);
        Press(kF5);
        Run(1);
        Release(kF5);
    }
};

// ---- Switch ------------------------------------------------------------------------------------

TEST_F(XrayTest, SwitchShowsItsMessageFor1500msAndOnlyOnPlaysTheSound) {
    Start();
    Run(1);
    int on = Tap(kZ);
    EXPECT_TRUE(PG(gXray));
    EXPECT_EQ(std::string(PG(gCmbMsg)), "X-RAY VISION: ON");
    EXPECT_EQ(PG(gCmbUntil), sim::Rec().frames[(size_t)on].now + 1500);
    EXPECT_EQ(Plays("xray_on"), 1);
    // First drawn in the next frame (the message line comes before the x-ray section).
    EXPECT_FALSE(sim::Rec().Drew("X-RAY VISION: ON", on));
    EXPECT_TRUE(sim::Rec().Drew("X-RAY VISION: ON", on + 1));

    int off = Tap(kZ);
    EXPECT_FALSE(PG(gXray));
    EXPECT_EQ(std::string(PG(gCmbMsg)), "X-RAY VISION: OFF");
    EXPECT_EQ(PG(gCmbUntil), sim::Rec().frames[(size_t)off].now + 1500);
    EXPECT_EQ(Plays("xray_on"), 1) << "switching off plays nothing";
    // Gone once now reaches the stamp.
    int until = PG(gCmbUntil);
    while (sim::W().now < until)
        Run(1);
    EXPECT_TRUE(sim::Rec().Drew("X-RAY VISION: OFF", LastFrame()));
    Run(1);
    EXPECT_FALSE(sim::Rec().Drew("X-RAY VISION: OFF", LastFrame()));
}

TEST_F(XrayTest, HeldKeySwitchesOnceAndPowerOffClearsIt) {
    Start();
    Press(kZ);
    Run(10);
    Release(kZ);
    EXPECT_TRUE(PG(gXray));
    Tap(kF5);
    EXPECT_FALSE(PG(gXray));
    Tap(kF5);
    Run(1);
    EXPECT_FALSE(PG(gXray)) << "switching the powers on again leaves it off";
}

// ---- Overlay -----------------------------------------------------------------------------------

TEST_F(XrayTest, TintCoversTheScreenAlsoWithNobodyInRange) {
    Start();
    int f = Tap(kZ);
    const std::vector<sim::RectItem> rects = XrayRects(sim::Rec().frames[(size_t)f]);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_FLOAT_EQ(rects[0].x, 0.5f);
    EXPECT_FLOAT_EQ(rects[0].y, 0.5f);
    EXPECT_FLOAT_EQ(rects[0].w, 1.0f);
    EXPECT_FLOAT_EQ(rects[0].h, 1.0f);
    EXPECT_EQ(rects[0].c.r, 120);
    EXPECT_EQ(rects[0].c.g, 170);
    EXPECT_EQ(rects[0].c.b, 255);
    EXPECT_EQ(rects[0].c.a, 10);
    int off = Tap(kZ);
    EXPECT_TRUE(XrayRects(sim::Rec().frames[(size_t)off]).empty());
}

TEST_F(XrayTest, OutlineOfAPedAhead) {
    Start();
    sim::W().physics = false;
    const V3 p{1.5f, 14, 0};
    sim::W().AddPed(p);
    Tap(kZ);
    Run(1);
    const sim::FrameRec& fr = sim::Rec().Last();
    const std::vector<sim::RectItem> rects = XrayRects(fr);
    ASSERT_EQ(rects.size(), 5u); // torso, legs, head, heartbeat, tint
    const V3 cam = sim::W().CamPos();
    const float dc = Dist(p, cam);
    const float b = 0.55f / dc;
    ASSERT_GT(b, 0.0035f);
    ASSERT_LT(b, 0.05f);
    float hx, hy, fx, fy, sx, sy;
    ASSERT_TRUE(Screen(Head(p), &hx, &hy));
    ASSERT_TRUE(Screen({p.x, p.y, p.z - 0.95f}, &fx, &fy));
    ASSERT_TRUE(Screen(p, &sx, &sy));
    const float yb = hy + 0.55f * (fy - hy), m = (hx + fx) / 2;
    const sim::RectItem& torso = rects[0];
    EXPECT_TRUE(IsBody(torso));
    EXPECT_NEAR(torso.x, m, 1e-5);
    EXPECT_NEAR(torso.y, (hy + yb) / 2, 1e-5);
    EXPECT_NEAR(torso.w, 0.9f * b, 1e-6);
    EXPECT_NEAR(torso.h, yb - hy, 1e-5);
    EXPECT_EQ(torso.c.a, 105);
    const sim::RectItem& legs = rects[1];
    EXPECT_TRUE(IsBody(legs));
    EXPECT_NEAR(legs.x, m, 1e-5);
    EXPECT_NEAR(legs.y, (yb + fy) / 2, 1e-5);
    EXPECT_NEAR(legs.w, 0.6f * b, 1e-6);
    EXPECT_NEAR(legs.h, fy - yb, 1e-5);
    EXPECT_EQ(legs.c.a, 85);
    const sim::RectItem& head = rects[2];
    EXPECT_TRUE(IsHead(head));
    EXPECT_NEAR(head.x, hx, 1e-5);
    EXPECT_NEAR(head.y, hy, 1e-5);
    EXPECT_NEAR(head.w, 1.7f * b, 1e-6);
    EXPECT_NEAR(head.h, 1.7f * b * 1920.0f / 1080.0f, 1e-5) << "square in pixels";
    EXPECT_EQ(head.c.a, 140);
    const sim::RectItem& heart = rects[3];
    const float k = 0.5f + 0.5f * std::sin((float)fr.now * 0.01f + dc);
    EXPECT_TRUE(IsHeart(heart));
    EXPECT_NEAR(heart.x, sx, 1e-5);
    EXPECT_NEAR(heart.y, sy, 1e-5);
    EXPECT_NEAR(heart.w, b * (1.0f + 0.8f * k), 1e-4);
    EXPECT_NEAR(heart.c.a, (int)(110.0f + 100.0f * k), 1);
    EXPECT_TRUE(IsTint(rects[4])) << "the tint comes last";
    EXPECT_EQ(rects[4].c.a, 10);
}

struct RangeCase {
    const char* what;
    float d; // straight ahead of the player, m
    bool outlined;
};
VX_CASE_PRINTER(RangeCase)

class Range : public XrayTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(Range, IsMeasuredFromThePlayer) {
    const RangeCase& c = GetParam();
    Start();
    sim::W().physics = false;
    sim::W().AddPed({0, c.d, 0});
    Tap(kZ);
    Run(1);
    EXPECT_EQ(CountRects(sim::Rec().Last(), IsHead), c.outlined ? 1 : 0);
    EXPECT_EQ(CountRects(sim::Rec().Last(), IsHeart), c.outlined ? 1 : 0);
}

// XRayRange 60.
INSTANTIATE_TEST_SUITE_P(Xray, Range,
                         ::testing::Values(RangeCase{"0.4 m", 0.4f, false}, RangeCase{"0.5 m", 0.5f, true},
                                           RangeCase{"30 m", 30, true},
                                           RangeCase{"exactly the range", 60, true},
                                           RangeCase{"60.5 m", 60.5f, false}),
                         VX_CASE_NAMES);

TEST_F(XrayTest, ThePlayerAndTheDeadGetNoOutline) {
    Start();
    sim::W().physics = false;
    int dead = sim::W().AddPed({2, 10, 0});
    sim::W().Find(dead)->dead = true;
    sim::W().AddPed({-2, 10, 0});
    Tap(kZ);
    Run(1);
    EXPECT_EQ(CountRects(sim::Rec().Last(), IsHead), 1);
    EXPECT_LT(XrayRects(sim::Rec().Last())[2].x, 0.5f) << "the living ped's head, on the left";
}

TEST_F(XrayTest, AHeadOffScreenGetsNoOutlineEvenWithItsBodyOnScreen) {
    Start();
    sim::W().physics = false;
    // 10 m in front of the camera, raised so that the head is above the top edge.
    const V3 p{0, 6, 4.8f};
    float x, y;
    ASSERT_FALSE(Screen(Head(p), &x, &y));
    ASSERT_TRUE(Screen(p, &x, &y));
    sim::W().AddPed(p);
    Tap(kZ);
    Run(1);
    EXPECT_EQ(XrayRects(sim::Rec().Last()).size(), 1u) << "the tint alone";
}

TEST_F(XrayTest, FeetAboveTheHeadOnScreenGiveNoBodyBoxes) {
    Start();
    sim::W().physics = false;
    sim::W().camPitch = -89; // looking down from above the player
    const V3 p{0, -0.8f, 0};
    float hx, hy, fx, fy;
    ASSERT_TRUE(Screen(Head(p), &hx, &hy));
    ASSERT_TRUE(Screen({p.x, p.y, p.z - 0.95f}, &fx, &fy));
    ASSERT_LE(fy, hy + 0.005f) << "the feet project above the head";
    sim::W().AddPed(p);
    Tap(kZ);
    Run(1);
    const sim::FrameRec& fr = sim::Rec().Last();
    EXPECT_EQ(CountRects(fr, IsBody), 0);
    EXPECT_EQ(CountRects(fr, IsHead), 1);
    EXPECT_EQ(CountRects(fr, IsHeart), 1);
}

struct SizeCase {
    const char* what;
    float dc; // from the camera, m
    float b;  // the distance scale
};
VX_CASE_PRINTER(SizeCase)

class Size : public XrayTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(Size, FollowsTheDistanceWithinItsLimits) {
    const SizeCase& c = GetParam();
    Start("XRayRange=300\n");
    sim::W().physics = false;
    const V3 cam = sim::W().CamPos();
    sim::W().AddPed({cam.x, cam.y + c.dc, cam.z});
    Tap(kZ);
    Run(1);
    float w = -1;
    for (const sim::RectItem& q : sim::Rec().Last().rects)
        if (IsHead(q)) w = q.w;
    EXPECT_NEAR(w, 1.7f * c.b, 1e-6) << "the head square is 1.7 times the scale";
}

INSTANTIATE_TEST_SUITE_P(Xray, Size,
                         ::testing::Values(SizeCase{"5 m, the upper limit", 5, 0.05f},
                                           SizeCase{"10.5 m, still the upper limit", 10.5f, 0.05f},
                                           SizeCase{"11.5 m, in proportion", 11.5f, 0.55f / 11.5f},
                                           SizeCase{"100 m, in proportion", 100, 0.0055f},
                                           SizeCase{"160 m, the lower limit", 160, 0.0035f},
                                           SizeCase{"200 m, the lower limit", 200, 0.0035f}),
                         VX_CASE_NAMES);

TEST_F(XrayTest, OutlinesShowThroughABuilding) {
    Start();
    sim::W().physics = false;
    sim::W().boxes.push_back({{-6, 8, 0}, {6, 14, 8}}); // a house between the player and the ped
    sim::W().AddPed({0, 18, 0});
    Tap(kZ);
    Run(1);
    EXPECT_EQ(CountRects(sim::Rec().Last(), IsHead), 1);
    EXPECT_EQ(CountRects(sim::Rec().Last(), IsBody), 2);
}

} // namespace
