// The simulated host itself: a script that stops giving control back, and the game clock's
// range.

#include <chrono>
#include <climits>
#include <cstdlib>

#include <gtest/gtest-spi.h>

#include "fixture.h"
#include "strength/combat.h"
#include "world/aim.h"

namespace {

double SecondsOf(void (*fn)()) {
    auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

class StuckScriptTest : public PluginTest {
  protected:
    void TearDown() override {
        unsetenv("VX_PLUGIN");
        unsetenv("VX_STUCK_MS");
        sim::SetFrameTimeout(0);
        PluginTest::TearDown();
    }
    // Loads the stuck plugin and runs its one good frame; the next frame times out.
    void BootStuck() {
        setenv("VX_PLUGIN", VX_STUCK_PLUGIN, 1);
        Boot();
        sim::SetFrameTimeout(200);
        ASSERT_TRUE(sim::Frame()) << sim::Failure();
        EXPECT_FALSE(sim::Frame());
        EXPECT_NE(sim::Failure().find("the script did not yield within 200 ms (frame 1)"), std::string::npos)
            << sim::Failure();
    }
};

// A library without the plugin's globals and functions: reaching one fails the test by name
// and gives a stand-in, with no crash.
TEST_F(StuckScriptTest, AGlobalOrFunctionTheLoadedLibraryLacksFailsTheTestByName) {
    setenv("VX_PLUGIN", VX_STUCK_PLUGIN, 1);
    Boot();
    EXPECT_NONFATAL_FAILURE(PG(gCombo) = 3, "the plugin has no global gCombo");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(PF(EyePos)(1).z, 0.0f), "the plugin has no function EyePos(int)");
}

TEST_F(StuckScriptTest, UnloadReturnsAndFailsTheRun) {
    BootStuck();
    double s = SecondsOf(sim::Unload);
    EXPECT_LT(s, 5.0) << "Unload waited " << s << " s for a script that never gives control back";
    EXPECT_FALSE(sim::Loaded());
    EXPECT_FALSE(sim::Failure().empty());
}

// Left behind, the stuck script wakes while the next run plays and calls a native no world
// knows: the next run must not see it (it would fail naming that native).
TEST_F(StuckScriptTest, AScriptLeftBehindCannotTouchTheNextRun) {
    setenv("VX_STUCK_MS", "2600", 1);
    BootStuck();
    sim::Unload(); // about 2 s: the script sleeps on
    unsetenv("VX_PLUGIN");
    Boot();
    sim::SetFrameTimeout(0);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < until)
        ASSERT_TRUE(sim::Frame()) << sim::Failure();
    EXPECT_EQ(sim::Failure(), "");
    EXPECT_EQ(sim::Rec().Count(0xDEADBEEFull), 0);
}

TEST_F(PluginTest, UnloadOfAWaitingScriptIsPromptAndClean) {
    Boot();
    Run(3);
    double s = SecondsOf(sim::Unload);
    EXPECT_LT(s, 1.0);
    EXPECT_EQ(sim::Failure(), "");
}

// The plugin reads the clock as an int: a run that would carry it past the int range stops
// with a message instead of wrapping to a negative time.
TEST_F(PluginTest, GameClockNeverLeavesTheIntRange) {
    Boot();
    Run(1);
    sim::W().now = INT_MAX - 20;
    sim::W().frameTime = 0.016f;
    EXPECT_TRUE(sim::Frame()) << sim::Failure();
    EXPECT_EQ(sim::W().now, INT_MAX - 4);
    EXPECT_FALSE(sim::Frame());
    EXPECT_NE(sim::Failure().find("the game clock would pass 2147483647 ms"), std::string::npos)
        << sim::Failure();
    EXPECT_EQ(sim::W().now, INT_MAX - 4);
}

} // namespace
