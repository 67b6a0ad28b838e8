// The drawing primitives and the ped list, linked in directly and called as a section would
// call them; the simulated host (no plugin library loaded) records the natives they send.

#include <string>

#include "cases.h"
#include "config/settings.h"
#include "host/frame.h"
#include "host/hook.h"
#include "recorded.h"
#include "sim/natives.h"
#include "ui/draw.h"

namespace {

class Direct : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::ResetHost();
        ResetSettings();
        // The camera at the origin looking along +y, in the plugin's context and in the world.
        gCamPos = {0, 0, 0};
        gCamFwd = {0, 1, 0};
        gAsp = 2.0f;
        sim::W().Player().pos = {0, 4, -1};
        sim::W().camDistance = 4;
    }
};

// ---- RectPx ------------------------------------------------------------------------------------

struct RectCase {
    const char* what;
    float x, y;
    bool drawn;
};
VX_CASE_PRINTER(RectCase)

class RectMargins : public Direct, public ::testing::WithParamInterface<RectCase> {};

TEST_P(RectMargins, DrawnUnlessTheCentreIsMoreThan005OffScreen) {
    const RectCase& c = GetParam();
    RectPx(c.x, c.y, 0.01f, 1, 2, 3, 4);
    ASSERT_EQ(sim::Rec().Count(N_DRAW_RECT), c.drawn ? 1 : 0);
    if (!c.drawn) return;
    const sim::NativeCall* r = LastCall(N_DRAW_RECT);
    EXPECT_FLOAT_EQ(ArgF(r, 0), c.x);
    EXPECT_FLOAT_EQ(ArgF(r, 1), c.y);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RectMargins,
    ::testing::Values(RectCase{"left beyond", -0.06f, 0.5f, false}, RectCase{"left edge", -0.05f, 0.5f, true},
                      RectCase{"right edge", 1.05f, 0.5f, true}, RectCase{"right beyond", 1.06f, 0.5f, false},
                      RectCase{"top beyond", 0.5f, -0.06f, false}, RectCase{"bottom edge", 0.5f, 1.05f, true},
                      RectCase{"bottom beyond", 0.5f, 1.06f, false}, RectCase{"centre", 0.5f, 0.5f, true}),
    VX_CASE_NAMES);

TEST_F(Direct, RectPxIsASquareOnScreen) {
    RectPx(0.5f, 0.5f, 0.01f, 1, 2, 3, 4);
    const sim::NativeCall* c = LastCall(N_DRAW_RECT);
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(ArgF(c, 2), 0.01f);
    EXPECT_FLOAT_EQ(ArgF(c, 3), 0.02f) << "height is the size times the aspect";
    EXPECT_EQ(c->args,
              (std::vector<uint64_t>{c->args[0], c->args[1], c->args[2], c->args[3], 1, 2, 3, 4, 0, 0}));
}

// ---- ProjOK ------------------------------------------------------------------------------------

TEST_F(Direct, ProjOKRejectsPointsAtOrBehindTheCamera) {
    float sx = -7, sy = -7;
    EXPECT_FALSE(ProjOK({0, 0.2f, 0}, &sx, &sy));
    EXPECT_FALSE(ProjOK({0, -5, 0}, &sx, &sy));
    EXPECT_EQ(sim::Rec().Count(N_WORLD_TO_SCREEN), 0) << "no native for points behind";
    EXPECT_EQ(sx, -7);
    EXPECT_EQ(sy, -7);
    EXPECT_TRUE(ProjOK({0, 10, 0}, &sx, &sy));
    EXPECT_NEAR(sx, 0.5f, 1e-4);
    EXPECT_NEAR(sy, 0.5f, 1e-4);
    const sim::NativeCall* c = LastCall(N_WORLD_TO_SCREEN);
    EXPECT_FLOAT_EQ(ArgF(c, 1), 10);
}

// A game that answers yes without writing the point (a hostile or faulty host): no point, not
// whatever the caller's floats held before.
TEST_F(Direct, ProjOKRejectsAYesWithoutAPoint) {
    sim::RegisterNative(N_WORLD_TO_SCREEN.hash, N_WORLD_TO_SCREEN.argc,
                        "world to screen, yes without a point", [](const sim::Call& c) { c.RetInt(1); });
    float sx = 0.25f, sy = 0.75f;
    EXPECT_FALSE(ProjOK({0, 10, 0}, &sx, &sy));
    EXPECT_EQ(sim::Rec().Count(N_WORLD_TO_SCREEN), 1);
}

// ---- SpriteWorld -------------------------------------------------------------------------------

// A world sprite shrinks in proportion to its distance from the camera (nearer than 1 m counts
// as 1 m), is square in pixels when its world size is square, and keeps between a visible
// least size and a largest one (no wider than the screen) whatever it is asked for.
TEST_F(Direct, SpriteWorldShrinksWithDistanceWithinLimits) {
    struct Size {
        float w, h;
    };
    auto drawn = [](V3 p, float w, float h) {
        const size_t before = sim::Rec().frames.empty() ? 0 : sim::Rec().Cur().sprites.size();
        SpriteWorld("reticle_000", p, w, h, 200);
        EXPECT_EQ(sim::Rec().Cur().sprites.size(), before + 1);
        const sim::SpriteItem& s = sim::Rec().Cur().sprites.back();
        EXPECT_EQ(s.dict, "vantorex_fx");
        EXPECT_EQ(s.name, "reticle_000");
        EXPECT_FLOAT_EQ(s.rot, 0);
        EXPECT_EQ(s.c.r, 255);
        EXPECT_EQ(s.c.a, 200);
        return Size{s.w, s.h};
    };
    const Size at1 = drawn({0, 1, 0}, 0.2f, 0.2f), atHalf = drawn({0, 0.5f, 0}, 0.2f, 0.2f);
    const Size at10 = drawn({0, 10, 0}, 0.2f, 0.2f);
    EXPECT_FLOAT_EQ(atHalf.w, at1.w) << "nearer than 1 m counts as 1 m";
    EXPECT_LT(at10.w, at1.w);
    EXPECT_NEAR(at10.w * 10, at1.w, 1e-5f) << "in proportion to the distance";
    for (const Size& z : {at1, atHalf, at10})
        EXPECT_FLOAT_EQ(z.h, z.w * gAsp) << "square in pixels";
    const Size big = drawn({0, 10, 0}, 100, 100), bigger = drawn({0, 10, 0}, 1e6f, 1e6f);
    EXPECT_FLOAT_EQ(bigger.w, big.w) << "a largest size";
    EXPECT_LE(big.w, 1.0f) << "no wider than the screen";
    const Size small = drawn({0, 10, 0}, 1e-4f, 1e-4f), none = drawn({0, 10, 0}, 0, 0);
    EXPECT_FLOAT_EQ(none.w, small.w) << "a least size";
    EXPECT_GT(none.w * 1920.0f, 1.0f) << "still visible";
    EXPECT_FLOAT_EQ(none.h, none.w * gAsp) << "square in pixels";
}

TEST_F(Direct, SpriteWorldDrawsNothingWhereThePointCannotBeProjected) {
    SpriteWorld("reticle_000", {0, -10, 0}, 1, 1, 255);
    EXPECT_EQ(sim::Rec().Count(N_WORLD_TO_SCREEN), 1);
    EXPECT_TRUE(sim::Rec().Cur().sprites.empty());
}

// ---- Argument slots ----------------------------------------------------------------------------

// A marker's 24 arguments go from an array in one loop, a light's 8 as written-out pushes: both
// reach the hook as the same slots in the same order, floats as their bit patterns, ints
// zero-extended (-1 as 0xFFFFFFFF), the null texts as 0.
TEST_F(Direct, EveryArgumentReachesTheHookInOrderLoopedOrWrittenOut) {
    Sphere({1.5f, -2.0f, 3.25f}, 0.75f, 10, 20, 30, -1);
    PointLight({-4.0f, 5.5f, 0.125f}, 1, 2, 3, 6.0f, 2.5f);
    const uint64_t z = FloatSlot(0.0f), s = FloatSlot(0.75f);
    std::vector<uint64_t> marker = {H_MK_SPHERE, FloatSlot(1.5f), FloatSlot(-2.0f), FloatSlot(3.25f)};
    marker.insert(marker.end(), 6, z); // direction and rotation
    marker.insert(marker.end(), 3, s); // scale
    for (uint64_t v : {10u, 20u, 30u, 0xFFFFFFFFu, 0u, 0u, 2u, 0u, 0u, 0u, 0u})
        marker.push_back(v); // colour, then the flags, texts and last flag
    const std::vector<uint64_t> light = {FloatSlot(-4.0f), FloatSlot(5.5f), FloatSlot(0.125f), 1, 2, 3,
                                         FloatSlot(6.0f),  FloatSlot(2.5f)};
    const sim::NativeCall* m = LastCall(N_DRAW_MARKER);
    const sim::NativeCall* l = LastCall(N_DRAW_LIGHT);
    ASSERT_TRUE(m && l);
    EXPECT_EQ(m->args, marker);
    EXPECT_EQ(l->args, light);
    EXPECT_EQ(CallOrder(0, {N_DRAW_MARKER, N_DRAW_LIGHT}),
              (std::vector<uint64_t>{N_DRAW_MARKER, N_DRAW_LIGHT}));
}

// ---- DrawTxt -----------------------------------------------------------------------------------

TEST_F(Direct, DrawTxtSetsScaleAndColourThenDraws) {
    HudScale = 0.45f;
    DrawTxt("HELLO", 0.25f, 0.75f, 10, 20, 30, 40);
    ASSERT_EQ(sim::Rec().Cur().texts.size(), 1u);
    const sim::TextItem& t = sim::Rec().Cur().texts[0];
    EXPECT_EQ(t.text, "HELLO");
    EXPECT_FLOAT_EQ(t.x, 0.25f);
    EXPECT_FLOAT_EQ(t.y, 0.75f);
    EXPECT_FLOAT_EQ(t.scale, 0.45f);
    EXPECT_EQ(t.c.r, 10);
    EXPECT_EQ(t.c.g, 20);
    EXPECT_EQ(t.c.b, 30);
    EXPECT_EQ(t.c.a, 40);
    EXPECT_EQ(CallOrder(0, {N_TEXT_SCALE, N_TEXT_COLOUR, N_DRAW_TEXT}),
              (std::vector<uint64_t>{N_TEXT_SCALE, N_TEXT_COLOUR, N_DRAW_TEXT}));
}

// ---- Ped list ----------------------------------------------------------------------------------

struct PedCountCase {
    const char* what;
    int hookCount; // what the hook answers; World::kNoOverride: the peds it filled
    int listed;
};
VX_CASE_PRINTER(PedCountCase)

class PedCount : public Direct, public ::testing::WithParamInterface<PedCountCase> {};

TEST_P(PedCount, TheHooksCountIsClampedToTheBuffer) {
    for (int i = 0; i < 3; ++i)
        sim::W().AddPed({float(i), 5, 0});
    sim::W().pedCountOverride = GetParam().hookCount;
    int buf[8];
    EXPECT_EQ(ListPeds(buf, 8), GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PedCount,
    ::testing::Values(PedCountCase{"as filled, the player too", sim::World::kNoOverride, 4},
                      PedCountCase{"beyond the buffer", 5000, 8}, PedCountCase{"negative", -7, 0}),
    VX_CASE_NAMES);

// A hook that counts more peds than it filled: the slots it left name no ped, neither what the
// caller's buffer held nor what an earlier list put there.
TEST_F(Direct, SlotsTheHookCountedButDidNotFillNameNoPed) {
    for (int i = 0; i < 6; ++i)
        sim::W().AddPed({float(i), 5, 0});
    int buf[8];
    ASSERT_EQ(ListPeds(buf, 8), 7) << "the player and six peds";
    for (int h = 3; h <= 7; ++h)
        sim::W().Vanish(h);
    sim::W().pedCountOverride = 6;
    for (int& b : buf)
        b = 0x5A5A5A5A;
    ASSERT_EQ(ListPeds(buf, 8), 6);
    EXPECT_EQ(buf[0], 1) << "the player";
    EXPECT_EQ(buf[1], 2) << "the ped left";
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(buf[i], 0) << "slot " << i;
    EXPECT_EQ(buf[6], 0x5A5A5A5A) << "beyond the count, the caller's own";
}

TEST_F(Direct, NoBufferListsNothing) {
    int buf[1];
    EXPECT_EQ(ListPeds(nullptr, 8), 0);
    EXPECT_EQ(ListPeds(buf, 0), 0);
}

} // namespace
