// The game controller: the XInput library loaded at first use (or none), pad 0 read once per
// frame and, while it is not connected, once a second; pad buttons as keys, the pad bindings
// behind the modifier, the triggers and the left stick past half way.

#include <string>
#include <vector>

#include "cases.h"
#include "config/settings.h"
#include "fixture.h"
#include "flight/flight.h"
#include "host/frame.h"
#include "host/platform.h"
#include "ui/sounds.h"

namespace {

const int F5 = 116;

// XInputGetState calls in frame f, and whether each found the pad.
std::vector<sim::PadPoll> Polls(int f) {
    return sim::Rec().frames[(size_t)f].padPolls;
}

class PadTest : public PluginTest {
  protected:
    static void Hold(uint16_t buttons) { sim::W().pad.buttons = buttons; }
    static bool Held(int key) { return PF(KeyHeld)(key); }
};

// ---- Loading the library ----------------------------------------------------------------------

TEST_F(PadTest, WithThePadOffNoLibraryIsLoadedAndThePadIsNeverRead) {
    BootWithIni("PadBoost=PAD_B\n"); // a pad setting alone does not turn the pad on
    Hold(kXInputLeftShoulder | kXInputStart);
    Run(90);
    EXPECT_TRUE(sim::W().libraryLoads.empty());
    for (int f = 0; f <= LastFrame(); ++f)
        ASSERT_TRUE(Polls(f).empty()) << "frame " << f;
    EXPECT_FALSE(PG(gSuper)) << "the pad's power binding does nothing";
    EXPECT_FALSE(Held(VK_PAD_START));
    EXPECT_EQ(PG(gPadState), PadState::Off);
}

struct LibraryCase {
    const char* what;
    bool xinput14, xinput910;
    std::vector<std::string> asked; // LoadLibraryA names, in order
    const char* loaded;             // gXInputLibrary, or null
};
VX_CASE_PRINTER(LibraryCase)

class PadLibrary : public PadTest, public ::testing::WithParamInterface<LibraryCase> {};

TEST_P(PadLibrary, TheFirstLibraryThereIsLoadedOnceAtFirstUse) {
    const LibraryCase& c = GetParam();
    BootWithIni("PadEnabled=1\n");
    EXPECT_TRUE(sim::W().libraryLoads.empty()) << "nothing is loaded before the first frame";
    sim::W().xinput14 = c.xinput14;
    sim::W().xinput910 = c.xinput910;
    Hold(kXInputLeftShoulder | kXInputStart);
    Run(60);
    EXPECT_EQ(sim::W().libraryLoads, c.asked);
    const char* loaded = PG(gXInputLibrary);
    EXPECT_STREQ(loaded ? loaded : "(none)", c.loaded ? c.loaded : "(none)");
    int polls = 0;
    for (int f = 0; f <= LastFrame(); ++f)
        polls += (int)Polls(f).size();
    EXPECT_EQ(polls, c.loaded ? 60 : 0);
    EXPECT_EQ(PG(gSuper), c.loaded != nullptr) << "LB + START powers on through a library, and only then";
    EXPECT_EQ(PG(gPadState), c.loaded ? PadState::Connected : PadState::NoLibrary);
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, PadLibrary,
    ::testing::Values(
        LibraryCase{"both there", true, true, {"xinput1_4.dll"}, "xinput1_4.dll"},
        LibraryCase{"only the old one", false, true, {"xinput1_4.dll", "xinput9_1_0.dll"}, "xinput9_1_0.dll"},
        LibraryCase{"neither", false, false, {"xinput1_4.dll", "xinput9_1_0.dll"}, nullptr}),
    VX_CASE_NAMES);

TEST_F(PadTest, WithoutALibraryThePluginPlaysByKeyboard) {
    BootWithIni("PadEnabled=1\n");
    sim::W().xinput14 = sim::W().xinput910 = false;
    Run(2);
    Tap(F5);
    EXPECT_TRUE(PG(gSuper));
    Press(32); // SPACE: take off
    Run(30);
    Release(32);
    EXPECT_TRUE(PG(gFlying));
    EXPECT_EQ(sim::W().libraryLoads.size(), 2u) << "each library is asked for once";
}

// ---- Polling ------------------------------------------------------------------------------------

TEST_F(PadTest, AConnectedPadIsReadOncePerFrame) {
    BootWithIni("PadEnabled=1\n");
    Run(40);
    for (int f = 0; f <= LastFrame(); ++f) {
        std::vector<sim::PadPoll> p = Polls(f);
        ASSERT_EQ(p.size(), 1u) << "frame " << f;
        EXPECT_EQ(p[0].user, 0);
        EXPECT_TRUE(p[0].connected);
    }
}

TEST_F(PadTest, APadThatIsNotConnectedIsAskedAgainOnceASecond) {
    BootWithIni("PadEnabled=1\n");
    sim::W().pad.connected = false;
    sim::W().frameTime = 0.033f;
    Run(200);            // 6.6 s
    std::vector<int> at; // game times of the polls
    for (int f = 0; f <= LastFrame(); ++f) {
        ASSERT_LE(Polls(f).size(), 1u) << "frame " << f;
        if (!Polls(f).empty()) at.push_back(sim::Rec().frames[(size_t)f].now);
    }
    ASSERT_GE(at.size(), 6u);
    for (size_t i = 1; i < at.size(); ++i) {
        EXPECT_GE(at[i] - at[i - 1], 1000) << "poll " << i;
        EXPECT_LT(at[i] - at[i - 1], 1000 + 33) << "poll " << i << ": asked again in the first frame it may";
    }
    // Plugged in: found at the next poll, then read every frame.
    sim::W().pad.connected = true;
    Hold(kXInputLeftShoulder | kXInputStart);
    int from = LastFrame() + 1;
    Run(40);
    int first = -1;
    for (int f = from; f <= LastFrame(); ++f)
        if (!Polls(f).empty() && Polls(f)[0].connected && first < 0) first = f;
    ASSERT_GE(first, 0);
    EXPECT_LE(sim::Rec().frames[(size_t)first].now - at.back(), 1000 + 33);
    for (int f = first; f <= LastFrame(); ++f)
        EXPECT_EQ(Polls(f).size(), 1u) << "frame " << f;
    EXPECT_TRUE(PG(gSuper)) << "the pad works once it is found";
}

TEST_F(PadTest, APadUnpluggedWhileHeldReadsAsReleased) {
    BootWithIni("PadEnabled=1\n");
    Hold(kXInputLeftShoulder | kXInputX);
    Run(2);
    EXPECT_TRUE(Held(VK_PAD_X));
    sim::W().pad.connected = false;
    Run(1);
    EXPECT_FALSE(Held(VK_PAD_X));
    EXPECT_FALSE(Held(PG(KEY_GRAB)));
    EXPECT_EQ(PG(gPadState), PadState::NotConnected);
}

// ---- Buttons, triggers, stick, modifier ---------------------------------------------------------

struct HeldCase {
    const char* what;
    std::string ini;
    uint16_t buttons;
    int leftTrigger, rightTrigger, thumbLX, thumbLY;
    bool flying;     // the player flies as the frame starts
    int key;         // a virtual-key code, or (when global is set) ignored
    int (*global)(); // a key setting whose value is the key tested
    bool held;
};
VX_CASE_PRINTER(HeldCase)

int Grab() {
    return PG(KEY_GRAB);
}
int Heat() {
    return PG(KEY_HEAT);
}
int Freeze() {
    return PG(KEY_FREEZE);
}
int Lock() {
    return VK_MOUSE_RIGHT;
}
int Xray() {
    return PG(KEY_XRAY);
}

class PadHeld : public PadTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(PadHeld, KeyHeldSeesThePadAsTheSettingsSay) {
    const HeldCase& c = GetParam();
    BootWithIni("PadEnabled=1\n" + c.ini);
    sim::Pad& p = sim::W().pad;
    p.buttons = c.buttons;
    p.leftTrigger = (uint8_t)c.leftTrigger;
    p.rightTrigger = (uint8_t)c.rightTrigger;
    p.thumbLX = (int16_t)c.thumbLX;
    p.thumbLY = (int16_t)c.thumbLY;
    PG(gFlying) = c.flying;
    Run(1);
    int key = c.global ? c.global() : c.key;
    EXPECT_EQ(Held(key), c.held);
}

const uint16_t LB = kXInputLeftShoulder, RB = kXInputRightShoulder, X = kXInputX;
const int W = VK_KEY_W, A = VK_KEY_A, S = VK_KEY_S, D = VK_KEY_D;

INSTANTIATE_TEST_SUITE_P(
    Cases, PadHeld,
    ::testing::Values(
        // The modifier rule.
        HeldCase{"binding with the modifier", "", (uint16_t)(LB | X), 0, 0, 0, 0, false, 0, Grab, true},
        HeldCase{"binding without the modifier", "", X, 0, 0, 0, 0, false, 0, Grab, false},
        HeldCase{"modifier alone", "", LB, 0, 0, 0, 0, false, 0, Grab, false},
        HeldCase{"another shoulder is no modifier", "", (uint16_t)(RB | X), 0, 0, 0, 0, false, 0, Grab,
                 false},
        HeldCase{"a moved modifier", "PadModifier=PAD_RB\n", (uint16_t)(RB | X), 0, 0, 0, 0, false, 0, Grab,
                 true},
        HeldCase{"the old modifier after a move", "PadModifier=PAD_RB\n", (uint16_t)(LB | X), 0, 0, 0, 0,
                 false, 0, Grab, false},
        HeldCase{"a moved binding", "PadGrab=PAD_A\n", (uint16_t)(LB | kXInputA), 0, 0, 0, 0, false, 0, Grab,
                 true},
        HeldCase{"the lock's binding stands in for the right mouse button", "",
                 (uint16_t)(LB | kXInputRightThumb), 0, 0, 0, 0, false, 0, Lock, true},
        HeldCase{"a pad button in a key setting needs no modifier", "KeyXray=PAD_Y\n", kXInputY, 0, 0, 0, 0,
                 false, 0, Xray, true},
        HeldCase{"a pad button by itself", "", kXInputY, 0, 0, 0, 0, false, VK_PAD_Y, nullptr, true},
        HeldCase{"a pad button that is up", "", kXInputB, 0, 0, 0, 0, false, VK_PAD_Y, nullptr, false},
        // Triggers: past half way of 255.
        HeldCase{"right trigger at 128", "", LB, 0, 128, 0, 0, false, 0, Heat, true},
        HeldCase{"right trigger at 127", "", LB, 0, 127, 0, 0, false, 0, Heat, false},
        HeldCase{"left trigger full", "", LB, 255, 0, 0, 0, false, 0, Freeze, true},
        HeldCase{"left trigger released", "", LB, 0, 255, 0, 0, false, 0, Freeze, false},
        HeldCase{"a trigger as a key by itself", "", 0, 200, 0, 0, 0, false, VK_PAD_LT, nullptr, true},
        // The left stick: past half way of 32768, with the modifier or in flight.
        HeldCase{"stick up past half way", "", LB, 0, 0, 0, 16385, false, W, nullptr, true},
        HeldCase{"stick up at half way", "", LB, 0, 0, 0, 16384, false, W, nullptr, false},
        HeldCase{"stick down past half way", "", LB, 0, 0, 0, -16385, false, S, nullptr, true},
        HeldCase{"stick down at half way", "", LB, 0, 0, 0, -16384, false, S, nullptr, false},
        HeldCase{"stick right", "", LB, 0, 0, 32767, 0, false, D, nullptr, true},
        HeldCase{"stick left", "", LB, 0, 0, -32768, 0, false, A, nullptr, true},
        HeldCase{"stick left is not right", "", LB, 0, 0, -32768, 0, false, D, nullptr, false},
        HeldCase{"stick on foot without the modifier", "", 0, 0, 0, 0, 32767, false, W, nullptr, false},
        HeldCase{"stick in flight without the modifier", "", 0, 0, 0, 0, 32767, true, W, nullptr, true}),
    VX_CASE_NAMES);

TEST_F(PadTest, APadBindingIsJustPressedOncePerPress) {
    BootWithIni("PadEnabled=1\n");
    Hold(LB);
    Run(3);
    Hold(LB | kXInputStart);
    Run(20); // held: one switch
    EXPECT_TRUE(PG(gSuper));
    Hold(LB);
    Run(2);
    EXPECT_TRUE(PG(gSuper));
    Hold(LB | kXInputStart);
    Run(1);
    EXPECT_FALSE(PG(gSuper)) << "the second press switches off";
}

TEST_F(PadTest, TheKeyboardWorksBesideThePad) {
    BootWithIni("PadEnabled=1\n");
    Tap(F5);
    EXPECT_TRUE(PG(gSuper));
    Hold(LB | kXInputStart);
    Run(1);
    EXPECT_FALSE(PG(gSuper));
}

// ---- The diagnostic report ----------------------------------------------------------------------

struct ReportCase {
    const char* what;
    std::string ini;
    bool library, connected;
    const char* line; // the report's controller line, or null for none
};
VX_CASE_PRINTER(ReportCase)

class PadReport : public PadTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(PadReport, TheReportSaysWhatTheFrameFound) {
    const ReportCase& c = GetParam();
    BootWithIni(c.ini);
    sim::W().xinput14 = sim::W().xinput910 = c.library;
    sim::W().pad.connected = c.connected;
    Run(1);
    std::string report = sim::ReadFile(sim::HostPath(sim::Dirs().gameWin) + "/VantorexRDR_diag.txt");
    ASSERT_FALSE(report.empty());
    if (c.line)
        EXPECT_NE(report.find(std::string("\nCONTROLLER       : ") + c.line + "\n"), std::string::npos)
            << report;
    else
        EXPECT_EQ(report.find("CONTROLLER"), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(
    Reports, PadReport,
    ::testing::Values(
        ReportCase{"pad off", "", true, true, nullptr},
        ReportCase{"connected", "PadEnabled=1\n", true, true, "pad 0 connected (xinput1_4.dll)"},
        ReportCase{"not connected", "PadEnabled=1\n", true, false,
                   "no pad connected (xinput1_4.dll; asked again every second)"},
        ReportCase{"no library", "PadEnabled=1\n", false, true,
                   "no XInput library (neither xinput1_4.dll nor xinput9_1_0.dll): keyboard only"}),
    VX_CASE_NAMES);

// ---- Allocation ---------------------------------------------------------------------------------

TEST_F(PadTest, FramesWithThePadAllocateNothing) {
    if (!gAllocHookInstalled) GTEST_SKIP() << "heap counting is off in sanitizer builds";
    sim::Options o;
    o.iniInGame = true;
    o.iniGame = "PadEnabled=1\n";
    o.waves = {SFX_VANTOREX_ON};
    Boot(o);
    Run(2);                  // the report, and the library loaded
    Hold(LB | kXInputStart); // powers on
    Run(3);
    sim::CountPluginAllocs(true);
    Hold(LB | kXInputA); // take off
    Run(30);
    Hold(0);
    sim::W().pad.thumbLY = 32767; // fly on with the stick
    Run(60);
    sim::W().pad.thumbLY = 0;
    sim::W().pad.connected = false; // unplugged and back
    Run(80);
    sim::W().pad.connected = true;
    Hold(LB);
    sim::W().pad.rightTrigger = 255; // heat vision
    Run(120);
    EXPECT_TRUE(PG(gSuper));
    EXPECT_EQ(sim::PluginAllocs(), 0);
    sim::CountPluginAllocs(false);
}

} // namespace
