// Keys only while the game has the focus: GetAsyncKeyState reports keys pressed in any
// window, so the plugin reads keys and the pad only while the window in the foreground is the
// game's (or there is none), and a key held as the focus comes back counts from its next press.

#include <string>
#include <vector>

#include "cases.h"
#include "fixture.h"
#include "host/frame.h"
#include "host/platform.h"

namespace {

constexpr int kF5 = 116;

class FocusTest : public PluginTest {};

struct TypedCase {
    const char* what;
    int foreground; // 0 no window, 1 the game's, 2 another program's
    bool fires;
};
VX_CASE_PRINTER(TypedCase)

class FocusTyped : public FocusTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(FocusTyped, ThePowerKeyFiresOnlyWhileTheGameHasTheFocus) {
    const TypedCase& c = GetParam();
    BootWithIni("");
    sim::W().foreground = c.foreground;
    Run(2);
    Tap(kF5);
    EXPECT_EQ(PG(gSuper), c.fires);
    EXPECT_EQ(PF(KeyHeld)(kF5), false);
    Press(kF5);
    Run(1);
    EXPECT_EQ(PF(KeyHeld)(kF5), c.fires) << "a held key reads as held only with the focus";
    Release(kF5);
}

INSTANTIATE_TEST_SUITE_P(Cases, FocusTyped,
                         ::testing::Values(TypedCase{"the game's window in front", 1, true},
                                           TypedCase{"no window in front", 0, true},
                                           TypedCase{"another program's window in front", 2, false}),
                         VX_CASE_NAMES);

TEST_F(FocusTest, AKeyHeldAsTheFocusComesBackCountsFromItsNextPress) {
    BootWithIni("");
    Run(2);
    sim::W().foreground = 2;
    Press(kF5);
    Run(5);
    sim::W().foreground = 1;
    Run(10);
    EXPECT_FALSE(PG(gSuper)) << "F5 held across the focus's return switched the powers on";
    EXPECT_FALSE(PF(KeyHeld)(kF5));
    Release(kF5);
    Run(1);
    Tap(kF5);
    EXPECT_TRUE(PG(gSuper)) << "pressed again, it counts";
}

TEST_F(FocusTest, AKeyPressedAfterTheFocusCameBackCountsAtOnce) {
    BootWithIni("");
    Run(2);
    sim::W().foreground = 2;
    Run(3);
    sim::W().foreground = 1;
    Run(1);
    Tap(kF5);
    EXPECT_TRUE(PG(gSuper));
}

TEST_F(FocusTest, ThePadIsNotReadWhileAnotherProgramHasTheFocus) {
    BootWithIni("PadEnabled=1\n");
    Run(2);
    sim::W().foreground = 2;
    int from = LastFrame() + 1;
    sim::W().pad.buttons = kXInputLeftShoulder | kXInputStart;
    Run(10);
    for (int f = from; f <= LastFrame(); ++f)
        EXPECT_TRUE(sim::Rec().frames[(size_t)f].padPolls.empty()) << "frame " << f;
    EXPECT_FALSE(PG(gSuper));
}

} // namespace
