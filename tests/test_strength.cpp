// Super strength: the impact flash and the camera shake that the hard hits share.

#include <string>
#include <vector>

#include "fixture.h"
#include "host/v3.h"
#include "recorded.h"

namespace {

// Fixture whose helpers reach into the loaded plugin for its Impact and Shake functions and call
// them directly, so each test drives one operation and then reads what it recorded in the current
// frame.
class StrengthTest : public PluginTest {
  protected:
    // The plugin's operations, called between frames as a section would call them.
    static void Impact(V3 p, float scale) {
        // The symbol is looked up by its mangled name and cast to the matching signature; if the
        // plugin's parameter types change, the mangled name changes with them and the lookup no
        // longer finds it.
        auto fn = (void (*)(V3, float))sim::PluginSymbol("_Z6Impact2V3f");
        // A fatal assertion in a void helper returns only from the helper, so the calling test
        // goes on and fails on its own later checks.
        ASSERT_NE(fn, nullptr);
        fn(p, scale);
    }
    static void Shake(const char* name, float scale) {
        auto fn = (void (*)(const char*, float))sim::PluginSymbol("_Z5ShakePKcf");
        ASSERT_NE(fn, nullptr);
        fn(name, scale);
    }
    // Boots and runs a frame, so the host hash constants are set.
    void Ready(const std::string& ini = "") {
        BootWithIni(ini);
        Run(1);
    }
};

// ---- Impact ------------------------------------------------------------------------------------

TEST_F(StrengthTest, ImpactWithoutAnAssetIsASphereOfHalfTheScale) {
    Ready();
    struct Row {
        float scale, size;
    };
    for (Row r : {Row{1.0f, 0.5f}, Row{2.2f, 1.1f}, Row{3.0f, 1.5f}}) {
        // Cleared on each pass so that the count and index 0 refer to this call's marker alone.
        sim::Rec().Cur().markers.clear();
        Impact({1, 2, 3}, r.scale);
        ASSERT_EQ(sim::Rec().Cur().markers.size(), 1u) << r.scale;
        const sim::MarkerItem& m = sim::Rec().Cur().markers[0];
        EXPECT_EQ(m.type, 0x50638AB9u);
        EXPECT_FLOAT_EQ(m.pos.x, 1);
        EXPECT_FLOAT_EQ(m.pos.y, 2);
        EXPECT_FLOAT_EQ(m.pos.z, 3);
        // The size is half the scale on all three axes: 1.0 gives 0.5, 2.2 gives 1.1, and 3.0
        // gives 1.5.
        EXPECT_FLOAT_EQ(m.size.x, r.size) << r.scale;
        EXPECT_FLOAT_EQ(m.size.y, r.size) << r.scale;
        EXPECT_FLOAT_EQ(m.size.z, r.size) << r.scale;
        EXPECT_EQ(m.c.r, 255);
        EXPECT_EQ(m.c.g, 240);
        EXPECT_EQ(m.c.b, 200);
        EXPECT_EQ(m.c.a, 220);
    }
    // The rest of the marker call: no direction, no rotation, no bob, no texture.
    const sim::NativeCall* c = LastCall(N_DRAW_MARKER, LastFrame());
    ASSERT_NE(c, nullptr);
    for (int i = 4; i <= 9; ++i)
        EXPECT_FLOAT_EQ(ArgF(c, i), 0) << i;
    EXPECT_EQ(ArgI(c, 17), 0);
    EXPECT_EQ(ArgI(c, 18), 0);
    EXPECT_EQ(ArgI(c, 19), 2);
    EXPECT_EQ(ArgI(c, 20), 0);
    EXPECT_EQ(c->args[21], 0u);
    EXPECT_EQ(c->args[22], 0u);
    EXPECT_EQ(ArgI(c, 23), 0);
}

TEST_F(StrengthTest, ImpactWithAnAssetWaitsForItThenStartsTheEffect) {
    // These two settings lines name the effect asset and the effect, and with them no marker is
    // drawn.
    Ready("ImpactFxAsset=core\nImpactFxName=ent_dust\n");
    // Set to 2 so the asset is still loading at the first Impact; the Run(2) below lets it finish.
    sim::W().ptfxLoadFrames = 2;
    Impact({4, 5, 6}, 2.0f);
    int f = LastFrame();
    // requested by its hash, not loaded yet: nothing shows, not even the marker
    auto req = sim::Rec().Calls(N_REQUEST_PTFX, f);
    auto loaded = sim::Rec().Calls(N_PTFX_LOADED, f);
    ASSERT_EQ(req.size(), 1u);
    ASSERT_EQ(loaded.size(), 1u);
    // The load check asks about the same hash that was requested.
    EXPECT_EQ(ArgI(req[0], 0), ArgI(loaded[0], 0));
    EXPECT_EQ(sim::Rec().Count(N_USE_PTFX_ASSET, f), 0);
    EXPECT_EQ(sim::Rec().Count(N_PTFX_AT, f), 0);
    EXPECT_TRUE(sim::Rec().Cur().markers.empty());

    // After the two frames the asset reports loaded, and the second Impact starts the effect at
    // once.
    Run(2);
    Impact({4, 5, 6}, 2.0f);
    f = LastFrame();
    const sim::NativeCall* use = LastCall(N_USE_PTFX_ASSET, f);
    const sim::NativeCall* fx = LastCall(N_PTFX_AT, f);
    ASSERT_TRUE(use && fx);
    EXPECT_EQ(use->texts.at(0), "core");
    EXPECT_EQ(fx->texts.at(0), "ent_dust");
    EXPECT_FLOAT_EQ(ArgF(fx, 1), 4);
    EXPECT_FLOAT_EQ(ArgF(fx, 2), 5);
    EXPECT_FLOAT_EQ(ArgF(fx, 3), 6);
    for (int i = 4; i <= 6; ++i)
        EXPECT_FLOAT_EQ(ArgF(fx, i), 0);
    // The effect gets the scale unchanged, 2.0, whereas the marker is drawn at half the scale.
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
    std::string ini;
    float scale;
    // Whether a shake call is expected at all; the amplitude is checked only when it is.
    bool shakes;
    float amplitude;
};

class ShakeGate : public StrengthTest, public ::testing::WithParamInterface<ShakeCase> {};

TEST_P(ShakeGate, CamShakeScalesAndGatesTheShake) {
    const ShakeCase& c = GetParam();
    Ready(c.ini);
    Shake("MEDIUM_EXPLOSION_SHAKE", c.scale);
    const sim::NativeCall* call = LastCall(N_SHAKE_CAM, LastFrame());
    // Comparing the call's presence with the expectation covers both gated cases, and when there
    // is no call the test stops here.
    ASSERT_EQ(call != nullptr, c.shakes);
    if (!call) return;
    EXPECT_EQ(call->texts.at(0), "MEDIUM_EXPLOSION_SHAKE");
    // The amplitude is CamShake times the scale: 2 × 0.5 = 1.0 and 2 × 0.4 = 0.8. No CamShake
    // line, or a negative one, sends no shake.
    EXPECT_FLOAT_EQ(ArgF(call, 1), c.amplitude);
}

// The test names are the case indices, 0 to 3.
INSTANTIATE_TEST_SUITE_P(Cases, ShakeGate,
                         ::testing::Values(ShakeCase{"off by default", "", 0.5f, false, 0},
                                           ShakeCase{"CamShake 2, finisher", "CamShake=2\n", 0.5f, true,
                                                     1.0f},
                                           ShakeCase{"CamShake 2, leap", "CamShake=2\n", 0.4f, true, 0.8f},
                                           ShakeCase{"negative CamShake", "CamShake=-1\n", 0.5f, false, 0}),
                         [](const auto& i) { return std::to_string(i.index); });

} // namespace
