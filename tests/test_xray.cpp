// X-ray vision: the switch with its message and sound, and the overlay of outlines, heartbeats
// and the faint tint.
//
// Index
//   Fixture
//   Switch
//   Overlay

#include <algorithm>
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

class XrayTest : public PluginTest {
  protected:
    void Start(const std::string& ini = "") {
        BootWith(ini, {"xray_on", "vantorex_on"});
        PressOneFrame(kF5);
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

// The rectangle r as drawn: its edges on the screen.
struct Box {
    float left, right, top, bottom;
};
Box Edges(const sim::RectItem& r) {
    return {r.x - r.w / 2, r.x + r.w / 2, r.y - r.h / 2, r.y + r.h / 2};
}
bool Inside(const sim::RectItem& r, float x, float y) {
    Box b = Edges(r);
    return b.left <= x && x <= b.right && b.top <= y && y <= b.bottom;
}
// Every rectangle of the overlay lies on the screen, with a size.
void ExpectOnScreen(const std::vector<sim::RectItem>& rects) {
    for (const sim::RectItem& r : rects) {
        Box b = Edges(r);
        EXPECT_TRUE(std::isfinite(b.left) && std::isfinite(b.right) && std::isfinite(b.top) &&
                    std::isfinite(b.bottom));
        EXPECT_GT(r.w, 0.0f);
        EXPECT_GT(r.h, 0.0f);
        EXPECT_TRUE(b.left >= 0 && b.right <= 1 && b.top >= 0 && b.bottom <= 1)
            << r.x << ", " << r.y << " size " << r.w << " x " << r.h;
    }
}

// A ped ahead is outlined where it stands on the screen: a head square over its head, a torso
// box and a narrower leg box stacked from the head down to the feet on the body's line, and the
// heartbeat at the body's centre; the faint tint comes last, over them.
TEST_F(XrayTest, OutlineOfAPedAhead) {
    Start();
    sim::W().physics = false;
    const V3 p{1.5f, 14, 0};
    sim::W().AddPed(p);
    Tap(kZ);
    Run(1);
    const std::vector<sim::RectItem> rects = XrayRects(sim::Rec().Last());
    ASSERT_EQ(rects.size(), 5u); // torso, legs, head, heartbeat, tint
    EXPECT_TRUE(IsTint(rects[4])) << "the tint comes last";
    ExpectOnScreen(rects);
    float hx, hy, fx, fy, sx, sy;
    ASSERT_TRUE(Screen(SimHead(p), &hx, &hy));
    ASSERT_TRUE(Screen({p.x, p.y, p.z - 0.95f}, &fx, &fy));
    ASSERT_TRUE(Screen(p, &sx, &sy));
    std::vector<sim::RectItem> body, head, heart;
    for (const sim::RectItem& r : rects) {
        if (IsBody(r)) body.push_back(r);
        if (IsHead(r)) head.push_back(r);
        if (IsHeart(r)) heart.push_back(r);
        if (!IsTint(r)) EXPECT_TRUE(r.c.a > 0 && r.c.a < 255) << "see-through";
    }
    ASSERT_EQ(body.size(), 2u);
    ASSERT_EQ(head.size(), 1u);
    ASSERT_EQ(heart.size(), 1u);
    const sim::RectItem& torso = body[0].y < body[1].y ? body[0] : body[1];
    const sim::RectItem& legs = body[0].y < body[1].y ? body[1] : body[0];
    EXPECT_TRUE(Inside(head[0], hx, hy)) << "the square over the head";
    EXPECT_NEAR(head[0].w * 1920.0f, head[0].h * 1080.0f, 1e-3f) << "square in pixels";
    EXPECT_NEAR(Edges(torso).top, hy, 1e-5f) << "the torso from the head";
    EXPECT_NEAR(Edges(torso).bottom, Edges(legs).top, 1e-5f) << "the legs below the torso";
    EXPECT_NEAR(Edges(legs).bottom, fy, 1e-5f) << "down to the feet";
    EXPECT_FLOAT_EQ(torso.x, legs.x) << "one line";
    EXPECT_TRUE(std::fmin(hx, fx) <= torso.x && torso.x <= std::fmax(hx, fx)) << "on the body's line";
    EXPECT_GT(torso.w, legs.w) << "narrower legs";
    EXPECT_TRUE(Inside(heart[0], sx, sy)) << "the heartbeat at the body's centre";
}

// The heartbeat pulses, and peds at different distances beat out of step.
TEST_F(XrayTest, HeartbeatsPulseOutOfStep) {
    Start();
    sim::W().physics = false;
    sim::W().AddPed({-1.5f, 10, 0});
    sim::W().AddPed({1.5f, 17, 0});
    Tap(kZ);
    // Each heart's size against its head square's, which keeps still: the beat alone.
    std::vector<float> near, far;
    for (int i = 0; i < 60; ++i) {
        Run(1);
        std::vector<sim::RectItem> heads, hearts;
        for (const sim::RectItem& r : sim::Rec().Last().rects) {
            if (IsHead(r)) heads.push_back(r);
            if (IsHeart(r)) hearts.push_back(r);
        }
        ASSERT_EQ(heads.size(), 2u);
        ASSERT_EQ(hearts.size(), 2u);
        const bool firstNear = heads[0].w > heads[1].w;
        near.push_back(hearts[firstNear ? 0 : 1].w / heads[firstNear ? 0 : 1].w);
        far.push_back(hearts[firstNear ? 1 : 0].w / heads[firstNear ? 1 : 0].w);
        for (const sim::RectItem& h : hearts)
            EXPECT_TRUE(h.c.a > 0 && h.c.a < 255);
    }
    auto range = [](const std::vector<float>& v) {
        return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
    };
    EXPECT_GT(range(near), 0.1f) << "the near heart beats";
    EXPECT_GT(range(far), 0.1f) << "the far heart beats";
    int apart = 0;
    for (size_t i = 0; i < near.size(); ++i)
        apart += std::fabs(near[i] - far[i]) > 0.02f;
    EXPECT_GT(apart, 30) << "out of step";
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
    ASSERT_FALSE(Screen(SimHead(p), &x, &y));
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
    ASSERT_TRUE(Screen(SimHead(p), &hx, &hy));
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

// Farther peds get smaller outlines, between a cap near the camera and a floor far away: a
// near ped's square does not fill the view and a far ped's stays visible.
TEST_F(XrayTest, OutlinesShrinkWithDistanceBetweenACapAndAFloor) {
    Start("XRayRange=300\n");
    sim::W().physics = false;
    const V3 cam = sim::W().CamPos();
    int ped = sim::W().AddPed({cam.x, cam.y + 5, cam.z});
    Tap(kZ);
    const float dist[] = {5, 8, 11.5f, 25, 50, 100, 160, 200, 280}; // from the camera, m
    std::vector<float> w;
    for (float d : dist) {
        sim::W().Find(ped)->pos = {cam.x, cam.y + d, cam.z};
        Run(1);
        const std::vector<sim::RectItem> heads = RectsIn(LastFrame(), 220, 240, 255);
        ASSERT_EQ(heads.size(), 1u) << d << " m";
        ExpectOnScreen(XrayRects(sim::Rec().Last()));
        w.push_back(heads[0].w);
    }
    EXPECT_FLOAT_EQ(w[0], w[1]) << "the cap near the camera";
    for (size_t i = 2; i + 2 < w.size(); ++i)
        EXPECT_LT(w[i], w[i - 1]) << "smaller at " << dist[i] << " m";
    EXPECT_FLOAT_EQ(w[w.size() - 2], w.back()) << "the floor far away";
    EXPECT_LT(w[0], 0.1f) << "a tenth of the screen at most";
    EXPECT_GE(w.back() * 1920.0f, 5.0f) << "a few pixels at least";
}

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
