// The impact flash and the camera shake that the hard hits share, linked in directly and
// called as a section would call them; the simulated host records what they send.

#include <string>

#include "cases.h"
#include "config/settings.h"
#include "main/entry.h"
#include "recorded.h"
#include "ui/fx.h"

namespace {

class Hit : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::ResetHost();
        ResetSettings();
        SetHostHashes(); // as ScriptMain does before the first frame
    }
    static void Set(const char* key, const char* value) {
        ASSERT_TRUE(ApplySetting(FindSetting(key), value));
    }
};

// ---- Impact ------------------------------------------------------------------------------------

// The fallback flash is a sphere half as wide as the hit's scale, on every axis: a slam's 2.2
// is a 1.1 m flash, a plain punch's 1 half a metre.
TEST_F(Hit, WithoutAnAssetTheFlashIsHalfTheScaleWide) {
    struct Case {
        const char* what;
        float scale, size;
    };
    const Case cases[] = {{"a light hit", 0.4f, 0.2f},
                          {"a punch", 1.0f, 0.5f},
                          {"a slam", 2.2f, 1.1f},
                          {"a hard landing", 3.0f, 1.5f}};
    size_t n = 0;
    for (const Case& c : cases) {
        Impact({1, 2, 3}, c.scale);
        ASSERT_EQ(sim::Rec().Cur().markers.size(), ++n) << "one marker for each, " << c.what;
        const sim::MarkerItem& m = sim::Rec().Cur().markers.back();
        EXPECT_FLOAT_EQ(m.size.x, c.size) << c.what;
        EXPECT_FLOAT_EQ(m.size.y, c.size) << c.what;
        EXPECT_FLOAT_EQ(m.size.z, c.size) << c.what;
    }
}

// Without an asset a sphere marker flashes at the point, round, in proportion to the hit's
// scale: a harder hit, a bigger flash.
TEST_F(Hit, WithoutAnAssetASphereMarkerInProportionToTheScale) {
    float last = 0, ratio = 0;
    size_t n = 0;
    for (float scale : {1.0f, 2.2f, 3.0f}) {
        Impact({1, 2, 3}, scale);
        ASSERT_EQ(sim::Rec().Cur().markers.size(), ++n) << "one marker for each";
        const sim::MarkerItem& m = sim::Rec().Cur().markers.back();
        EXPECT_FLOAT_EQ(m.size.x, m.size.y);
        EXPECT_FLOAT_EQ(m.size.x, m.size.z);
        EXPECT_GT(m.size.x, last) << scale;
        if (last > 0) EXPECT_NEAR(m.size.x / scale, ratio, 1e-6f) << "in proportion, " << scale;
        ratio = m.size.x / scale;
        last = m.size.x;
    }
    const sim::MarkerItem& m = sim::Rec().Cur().markers[0];
    EXPECT_EQ(m.type, 0x50638AB9u) << "the sphere marker";
    EXPECT_FLOAT_EQ(m.pos.x, 1);
    EXPECT_FLOAT_EQ(m.pos.y, 2);
    EXPECT_FLOAT_EQ(m.pos.z, 3);
    EXPECT_EQ(m.c.r, 255);
    EXPECT_EQ(m.c.g, 240);
    EXPECT_EQ(m.c.b, 200);
    EXPECT_EQ(m.c.a, 220);
    // The rest of the marker call: no direction, no rotation, no bob, no texture.
    const sim::NativeCall* call = LastCall(N_DRAW_MARKER);
    for (int i = 4; i <= 9; ++i)
        EXPECT_FLOAT_EQ(ArgF(call, i), 0) << i;
    EXPECT_EQ(ArgI(call, 17), 0);
    EXPECT_EQ(ArgI(call, 18), 0);
    EXPECT_EQ(ArgI(call, 19), 2);
    EXPECT_EQ(ArgI(call, 20), 0);
    EXPECT_EQ(call->args.at(21), 0u);
    EXPECT_EQ(call->args.at(22), 0u);
    EXPECT_EQ(ArgI(call, 23), 0);
    EXPECT_EQ(sim::Rec().Count(N_PTFX_AT), 0);
}

TEST_F(Hit, WithAnAssetTheEffectWaitsForTheAssetThenStarts) {
    Set("ImpactFxAsset", "core");
    Set("ImpactFxName", "ent_dust");
    sim::W().ptfxLoadFrames = 2;
    Impact({4, 5, 6}, 2.0f);
    // Requested by its hash, not loaded yet: nothing shows, not even the marker.
    const sim::NativeCall* req = LastCall(N_REQUEST_PTFX);
    const sim::NativeCall* loaded = LastCall(N_PTFX_LOADED);
    ASSERT_TRUE(req && loaded);
    EXPECT_EQ(ArgI(req, 0), ArgI(loaded, 0));
    EXPECT_EQ(sim::Rec().Count(N_USE_PTFX_ASSET), 0);
    EXPECT_EQ(sim::Rec().Count(N_PTFX_AT), 0);
    EXPECT_TRUE(sim::Rec().Cur().markers.empty());

    sim::W().frameIndex += 2; // two frames later
    Impact({4, 5, 6}, 2.0f);
    const sim::NativeCall* use = LastCall(N_USE_PTFX_ASSET);
    const sim::NativeCall* fx = LastCall(N_PTFX_AT);
    ASSERT_TRUE(use && fx);
    EXPECT_EQ(use->texts.at(0), "core");
    EXPECT_EQ(fx->texts.at(0), "ent_dust");
    EXPECT_FLOAT_EQ(ArgF(fx, 1), 4);
    EXPECT_FLOAT_EQ(ArgF(fx, 2), 5);
    EXPECT_FLOAT_EQ(ArgF(fx, 3), 6);
    for (int i = 4; i <= 6; ++i)
        EXPECT_FLOAT_EQ(ArgF(fx, i), 0);
    EXPECT_FLOAT_EQ(ArgF(fx, 7), 2.0f);
    for (int i = 8; i <= 10; ++i)
        EXPECT_EQ(ArgI(fx, i), 0);
    ASSERT_EQ(sim::Rec().Cur().effects.size(), 1u);
    EXPECT_EQ(sim::Rec().Cur().effects[0].asset, "core");
    EXPECT_TRUE(sim::Rec().Cur().markers.empty());
}

// ---- Shake -------------------------------------------------------------------------------------

struct ShakeCase {
    const char* what;
    const char* camShake; // the setting, null for the default
    float scale;
    bool shakes;
    float amplitude;
};
VX_CASE_PRINTER(ShakeCase)

class ShakeGate : public Hit, public ::testing::WithParamInterface<ShakeCase> {};

TEST_P(ShakeGate, CamShakeScalesAndGatesTheShake) {
    const ShakeCase& c = GetParam();
    if (c.camShake) Set("CamShake", c.camShake);
    Shake("MEDIUM_EXPLOSION_SHAKE", c.scale);
    const sim::NativeCall* call = LastCall(N_SHAKE_CAM);
    ASSERT_EQ(call != nullptr, c.shakes);
    if (!call) return;
    EXPECT_EQ(call->texts.at(0), "MEDIUM_EXPLOSION_SHAKE");
    EXPECT_FLOAT_EQ(ArgF(call, 1), c.amplitude);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShakeGate,
                         ::testing::Values(ShakeCase{"off by default", nullptr, 0.5f, false, 0},
                                           ShakeCase{"CamShake 2, finisher", "2", 0.5f, true, 1.0f},
                                           ShakeCase{"CamShake 2, leap", "2", 0.4f, true, 0.8f},
                                           ShakeCase{"CamShake 0", "0", 0.5f, false, 0},
                                           ShakeCase{"negative CamShake", "-1", 0.5f, false, 0}),
                         VX_CASE_NAMES);

} // namespace
