// X-ray vision: the switch with its message and sound, and the overlay of outlines, heartbeats
// and the faint tint.

#include <string>
#include <vector>

#include "fixture.h"
#include "recorded.h"

namespace {

constexpr int kF5 = 116, kZ = 90;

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
    // Holds a key for one frame, then one frame with it up; returns the frame of the press.
    static int Tap(int vk) {
        Press(vk);
        Run(1);
        int f = LastFrame();
        Release(vk);
        Run(1);
        return f;
    }
    static int Plays(const std::string& name) {
        int n = 0;
        for (const std::string& m : sim::Rec().AllMedia())
            n += m.rfind("play vx_" + name + "_", 0) == 0;
        return n;
    }
};

TEST_F(XrayTest, SwitchShowsItsMessageFor1500msAndOnlyOnPlaysTheSound) {
    Start();
    Run(1);
    int on = Tap(kZ);
    EXPECT_TRUE(G<bool>("gXray"));
    EXPECT_EQ(std::string(*(const char**)sim::PluginSymbol("gCmbMsg")), "X-RAY VISION: ON");
    EXPECT_EQ(G<int>("gCmbUntil"), sim::Rec().frames[(size_t)on].now + 1500);
    EXPECT_EQ(Plays("xray_on"), 1);
    // First drawn in the next frame (the message line comes before the x-ray section).
    EXPECT_FALSE(sim::Rec().Drew("X-RAY VISION: ON", on));
    EXPECT_TRUE(sim::Rec().Drew("X-RAY VISION: ON", on + 1));

    int off = Tap(kZ);
    EXPECT_FALSE(G<bool>("gXray"));
    EXPECT_EQ(std::string(*(const char**)sim::PluginSymbol("gCmbMsg")), "X-RAY VISION: OFF");
    EXPECT_EQ(G<int>("gCmbUntil"), sim::Rec().frames[(size_t)off].now + 1500);
    EXPECT_EQ(Plays("xray_on"), 1) << "switching off plays nothing";
    // Gone once now reaches the stamp.
    int until = G<int>("gCmbUntil");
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
    EXPECT_TRUE(G<bool>("gXray"));
    Tap(kF5);
    EXPECT_FALSE(G<bool>("gXray"));
    Tap(kF5);
    Run(1);
    EXPECT_FALSE(G<bool>("gXray")) << "switching the powers on again leaves it off";
}

TEST_F(XrayTest, TintCoversTheScreenAlsoWithNobodyInRange) {
    Start();
    int f = Tap(kZ);
    const auto& rects = sim::Rec().frames[(size_t)f].rects;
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
    EXPECT_TRUE(sim::Rec().frames[(size_t)off].rects.empty());
}

} // namespace
