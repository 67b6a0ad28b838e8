// The game controller: the XInput library loaded at first use (or none), pad 0 read once per
// frame and, while it is not connected, once a second; pad buttons as keys, the pad bindings
// behind the modifier, the triggers and the left stick past half way.

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "cases.h"
#include "config/settings.h"
#include "fixture.h"
#include "flight/flight.h"
#include "host/frame.h"
#include "host/platform.h"
#include "strength/grab.h"
#include "ui/sounds.h"

namespace {

// Drives the plugin's controller handling in the simulated host and checks what it does. Each test
// boots with settings text, sets the simulated pad, its XInput libraries, focus or settings file,
// runs frames, and then inspects what was recorded: library loads, per-frame XInputGetState polls,
// KeyHeld answers, the pad state, the power switch, disabled game controls, on-screen texts and
// the diagnostic report. Most tests run one frame with the pad at rest before holding anything,
// because buttons already down when the pad becomes usable only count from their next press. 116
// is the Windows virtual-key code of F5, the default power key.
const int F5 = 116;

// XInputGetState calls in frame f, and whether each found the pad.
std::vector<sim::PadPoll> Polls(int f) {
    // Indexes the recording without a bounds check, so f must lie between 0 and LastFrame().
    return sim::Rec().frames[(size_t)f].padPolls;
}

// Hold writes the simulated pad's whole button mask on every call, so Hold(0) releases every
// button. Held asks the plugin's own KeyHeld, which merges pad and keyboard.
class PadTest : public PluginTest {
  protected:
    static void Hold(uint16_t buttons) { sim::W().pad.buttons = buttons; }
    static bool Held(int key) { return PF(KeyHeld)(key); }
};

// ---- Loading the library ----------------------------------------------------------------------

TEST_F(PadTest, WithThePadOffNoLibraryIsLoadedAndThePadIsNeverRead) {
    // The settings carry a pad binding but no PadEnabled line, so the pad stays Off.
    BootWithIni("PadBoost=PAD_B\n"); // a pad setting alone does not turn the pad on
    Hold(kXInputLeftShoulder | kXInputStart);
    Run(90);
    EXPECT_TRUE(sim::W().libraryLoads.empty());
    // Frame 0 is checked as well, so the pad is not read even in the first frame.
    for (int f = 0; f <= LastFrame(); ++f)
        ASSERT_TRUE(Polls(f).empty()) << "frame " << f;
    EXPECT_FALSE(PG(gSuper)) << "the pad's power binding does nothing";
    EXPECT_FALSE(Held(VK_PAD_START));
    EXPECT_EQ(PG(gPadState), PadState::Off);
}

// asked lists every LoadLibraryA name in call order; loaded is null when no library was found.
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
    // The library flags are set after boot but before the first frame, which is when loading
    // happens.
    BootWithIni("PadEnabled=1\n");
    EXPECT_TRUE(sim::W().libraryLoads.empty()) << "nothing is loaded before the first frame";
    sim::W().xinput14 = c.xinput14;
    sim::W().xinput910 = c.xinput910;
    // One frame at rest first, so the LB + START chord held from the next frame counts as a fresh
    // press.
    Run(1); // pressed once the pad is there: buttons held as it comes count from their next press
    Hold(kXInputLeftShoulder | kXInputStart);
    Run(59);
    EXPECT_EQ(sim::W().libraryLoads, c.asked);
    const char* loaded = PG(gXInputLibrary);
    EXPECT_STREQ(loaded ? loaded : "(none)", c.loaded ? c.loaded : "(none)");
    int polls = 0;
    for (int f = 0; f <= LastFrame(); ++f)
        polls += (int)Polls(f).size();
    // 1 + 59 frames with one poll each when a library loaded; the simulated pad is connected
    // unless a test says otherwise.
    EXPECT_EQ(polls, c.loaded ? 60 : 0);
    EXPECT_EQ(PG(gSuper), c.loaded != nullptr) << "LB + START powers on through a library, and only then";
    // Without a library the state is NoLibrary rather than NotConnected.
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
    // Neither library exists, so both names are tried and both fail.
    sim::W().xinput14 = sim::W().xinput910 = false;
    Run(2);
    Tap(F5);
    EXPECT_TRUE(PG(gSuper));
    Press(32); // SPACE: take off
    Run(30);
    Release(32);
    EXPECT_TRUE(PG(gFlying));
    // Two loads in 32 frames: a failed lookup is not repeated in later frames.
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
    // A 33 ms frame, so 200 frames cover about 6.6 s of game time and each second of waiting ends
    // within one frame.
    sim::W().frameTime = 0.033f;
    Run(200);            // 6.6 s
    std::vector<int> at; // game times of the polls
    for (int f = 0; f <= LastFrame(); ++f) {
        ASSERT_LE(Polls(f).size(), 1u) << "frame " << f;
        if (!Polls(f).empty()) at.push_back(sim::Rec().frames[(size_t)f].now);
    }
    ASSERT_GE(at.size(), 6u);
    // Each gap is at least 1000 ms and less than one frame more. For example, after a poll at 0
    // ms, the frames at 990 ms and 1023 ms give the next poll at 1023 ms.
    for (size_t i = 1; i < at.size(); ++i) {
        EXPECT_GE(at[i] - at[i - 1], 1000) << "poll " << i;
        EXPECT_LT(at[i] - at[i - 1], 1000 + 33) << "poll " << i << ": asked again in the first frame it may";
    }
    // Plugged in: found at the next poll, then read every frame.
    sim::W().pad.connected = true;
    // Only frames after plugging in are searched. The first that finds the pad must fall within
    // one retry interval of the last failed poll, and every frame after it is polled.
    int from = LastFrame() + 1;
    Run(40);
    int first = -1;
    for (int f = from; f <= LastFrame(); ++f)
        if (!Polls(f).empty() && Polls(f)[0].connected && first < 0) first = f;
    ASSERT_GE(first, 0);
    EXPECT_LE(sim::Rec().frames[(size_t)first].now - at.back(), 1000 + 33);
    for (int f = first; f <= LastFrame(); ++f)
        EXPECT_EQ(Polls(f).size(), 1u) << "frame " << f;
    Hold(kXInputLeftShoulder | kXInputStart);
    Run(1);
    EXPECT_TRUE(PG(gSuper)) << "the pad works once it is found";
}

// Held with the modifier across two frames, then unplugged for one.
TEST_F(PadTest, APadUnpluggedWhileHeldReadsAsReleased) {
    BootWithIni("PadEnabled=1\n");
    Run(1);
    Hold(kXInputLeftShoulder | kXInputX);
    Run(2);
    EXPECT_TRUE(Held(VK_PAD_X));
    sim::W().pad.connected = false;
    Run(1);
    // Both the raw pad key and the grab setting, whose pad binding is X behind the modifier, read
    // as released in the frame the pad is lost.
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
    // The pad is found at rest, so the reading set below is a fresh press.
    Run(1); // the pad found at rest
    sim::Pad& p = sim::W().pad;
    p.buttons = c.buttons;
    p.leftTrigger = (uint8_t)c.leftTrigger;
    p.rightTrigger = (uint8_t)c.rightTrigger;
    p.thumbLX = (int16_t)c.thumbLX;
    p.thumbLY = (int16_t)c.thumbLY;
    // Set by hand so the in-flight stick rule can be tested without taking off.
    PG(gFlying) = c.flying;
    Run(1);
    int key = c.global ? c.global() : c.key;
    EXPECT_EQ(Held(key), c.held);
}

// Short names for the case tables below.
const uint16_t LB = kXInputLeftShoulder, RB = kXInputRightShoulder, X = kXInputX;
const int W = VK_KEY_W, A = VK_KEY_A, S = VK_KEY_S, D = VK_KEY_D;

// Trigger threshold: 141 of 255 is held and 140 is not. Stick: 18023 is held and 18022 is not, in
// either direction. The stick maps up to W, down to S, right to D and left to A, and needs the
// modifier unless the player is flying.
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
        // Triggers: pulled from rest, above 140 of 255 (about 55 %).
        HeldCase{"right trigger at 141", "", LB, 0, 141, 0, 0, false, 0, Heat, true},
        HeldCase{"right trigger at 140", "", LB, 0, 140, 0, 0, false, 0, Heat, false},
        HeldCase{"left trigger full", "", LB, 255, 0, 0, 0, false, 0, Freeze, true},
        HeldCase{"left trigger released", "", LB, 0, 255, 0, 0, false, 0, Freeze, false},
        HeldCase{"a trigger as a key by itself", "", 0, 200, 0, 0, 0, false, VK_PAD_LT, nullptr, true},
        // The left stick: from rest, beyond 18022 of 32767 (about 55 %), with the modifier or
        // in flight.
        HeldCase{"stick up past 55 %", "", LB, 0, 0, 0, 18023, false, W, nullptr, true},
        HeldCase{"stick up at 55 %", "", LB, 0, 0, 0, 18022, false, W, nullptr, false},
        HeldCase{"stick down past 55 %", "", LB, 0, 0, 0, -18023, false, S, nullptr, true},
        HeldCase{"stick down at 55 %", "", LB, 0, 0, 0, -18022, false, S, nullptr, false},
        HeldCase{"stick right", "", LB, 0, 0, 32767, 0, false, D, nullptr, true},
        HeldCase{"stick left", "", LB, 0, 0, -32768, 0, false, A, nullptr, true},
        HeldCase{"stick left is not right", "", LB, 0, 0, -32768, 0, false, D, nullptr, false},
        HeldCase{"stick on foot without the modifier", "", 0, 0, 0, 0, 32767, false, W, nullptr, false},
        HeldCase{"stick in flight without the modifier", "", 0, 0, 0, 0, 32767, true, W, nullptr, true}),
    VX_CASE_NAMES);

// The modifier goes down first, then START is added. Twenty held frames switch once; START
// released with LB kept and pressed again switches back.
TEST_F(PadTest, APadBindingIsJustPressedOncePerPress) {
    BootWithIni("PadEnabled=1\n");
    Run(1);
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

// F5 and the pad chord toggle the same switch, so the chord after F5 turns the powers off.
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
    // The report is written into the game's directory during the first frame; the assert below
    // fails if the file is missing or empty.
    std::string report = sim::ReadFile(sim::HostPath(sim::Dirs().gameWin) + "/VantorexRDR_diag.txt");
    ASSERT_FALSE(report.empty());
    // The newline on each side makes this match one full line rather than a prefix of it.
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

// ---- Half way: pressed above 55 %, released below 45 % -------------------------------------------

struct WaverCase {
    const char* what;
    int key;                                 // the pad key or the stick's key tested
    bool stick;                              // the left stick's y (W) instead of the left trigger
    std::vector<std::pair<int, bool>> steps; // a reading, and whether the key is held after it
};
VX_CASE_PRINTER(WaverCase)

class PadWaver : public PadTest, public ::testing::WithParamInterface<WaverCase> {};

TEST_P(PadWaver, AReadingBetweenTheTwoThresholdsKeepsTheStateItHad) {
    const WaverCase& c = GetParam();
    // Found at rest first, then LB is held so the stick counts even on foot.
    BootWithIni("PadEnabled=1\n");
    Run(1);
    Hold(kXInputLeftShoulder); // the stick counts with the modifier held
    Run(1);
    // One reading per frame. The trigger tables show the band: 141 presses, a held trigger stays
    // held down to 115 and is released at 114. For the stick, 18023 presses, it stays held at
    // 14745 and is released at 14744.
    for (size_t i = 0; i < c.steps.size(); ++i) {
        if (c.stick)
            sim::W().pad.thumbLY = (int16_t)c.steps[i].first;
        else
            sim::W().pad.leftTrigger = (uint8_t)c.steps[i].first;
        Run(1);
        EXPECT_EQ(Held(c.key), c.steps[i].second) << "step " << i << ": reading " << c.steps[i].first;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PadWaver,
    ::testing::Values(
        WaverCase{"trigger one count either side of half way",
                  VK_PAD_LT,
                  false,
                  {{127, false}, {128, false}, {127, false}, {128, false}}},
        WaverCase{
            "trigger pressed, then wavering, then let go",
            VK_PAD_LT,
            false,
            {{141, true}, {127, true}, {128, true}, {115, true}, {114, false}, {140, false}, {141, true}}},
        WaverCase{"stick one count either side of half way",
                  VK_KEY_W,
                  true,
                  {{16384, false}, {16385, false}, {16384, false}}},
        WaverCase{
            "stick pushed, then wavering, then let go",
            VK_KEY_W,
            true,
            {{18023, true}, {16384, true}, {14745, true}, {14744, false}, {18022, false}, {32767, true}}}),
    VX_CASE_NAMES);

// LT alternates between 127 and 128, three frames each, for 120 frames. Neither value reaches the
// press threshold, so the freeze breath binding must never start, neither as a sound nor as a mode
// text.
TEST_F(PadTest, ATriggerWaveringAtHalfWayDoesNotRestartTheFreezeBreath) {
    // Boots with the freeze breath sound loaded so a start would be recorded by Plays.
    BootWith("PadEnabled=1\n", {SFX_FREEZE_BREATH});
    Run(1);
    PowerOn();
    Hold(kXInputLeftShoulder);
    Run(2);
    for (int i = 0; i < 40; ++i) {
        sim::W().pad.leftTrigger = (uint8_t)(i % 2 ? 128 : 127); // 0.503 and 0.497 of 255
        Run(3);
    }
    EXPECT_EQ(Plays("freeze_breath"), 0) << "the freeze breath started on a trigger at half way";
    EXPECT_EQ(sim::Rec().Texts("MODE: FREEZE BREATH", LastFrame()).size(), 0u);
}

// ---- Buttons held as the pad becomes usable ---------------------------------------------------

std::string GameIni() {
    return sim::Dirs().game + "/VantorexRDR.ini";
}

// The settings file saved anew, with a last-write time of its own.
void SaveIni(const std::string& text) {
    FILE* f = fopen(GameIni().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    static long saves = 0;
    struct timespec ts[2] = {{0, UTIME_OMIT}, {1700000000 + ++saves, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, GameIni().c_str(), ts, 0), 0);
}

// away runs before the chord goes down; back runs while the chord is still held.
struct UsableCase {
    const char* what;
    std::string ini; // at start
    uint16_t chord;  // held before the pad becomes usable: the modifier and PAD_START
    void (*away)();  // before the chord goes down: the pad made unusable, or null
    void (*back)();  // while the chord is held: what makes it usable (or moves a binding)
};
VX_CASE_PRINTER(UsableCase)

class PadUsable : public PadTest, public ::testing::WithParamInterface<UsableCase> {};

// Sequence: two settled frames, then the pad made unusable if asked, then the chord held for five
// frames, which must not power on. Then back makes the pad usable under the held chord. Only a
// release followed by a new press may switch the powers on.
TEST_P(PadUsable, AChordHeldAsThePadBecomesUsableCountsOnlyFromItsNextPress) {
    const UsableCase& c = GetParam();
    BootWithIni(c.ini);
    Run(2);
    if (c.away) c.away();
    Run(2);
    Hold(c.chord);
    Run(5);
    ASSERT_FALSE(PG(gSuper));
    c.back();
    // Long enough for a settings reload, a once-a-second retry poll and a focus change to take
    // effect.
    Run(200); // 3.2 s: a reload, a poll, the focus
    EXPECT_FALSE(PG(gSuper)) << "a chord held all along switched the powers on";
    Hold(0);
    Run(2);
    Hold(c.chord);
    Run(1);
    EXPECT_TRUE(PG(gSuper)) << "pressed again, the chord counts";
}

// Five ways the chord becomes meaningful while held: PadEnabled added by a reload, the modifier
// moved to RB, the power binding moved from BACK to START, the pad plugged back in, and the game
// window regaining focus.
INSTANTIATE_TEST_SUITE_P(
    Cases, PadUsable,
    ::testing::Values(UsableCase{"turned on by a reload", "ThrustSpeed=38\n", (uint16_t)(LB | kXInputStart),
                                 nullptr, [] { SaveIni("ThrustSpeed=38\nPadEnabled=1\n"); }},
                      UsableCase{"the modifier moved onto a held button", "PadEnabled=1\n",
                                 (uint16_t)(RB | kXInputStart), nullptr,
                                 [] { SaveIni("PadEnabled=1\nPadModifier=PAD_RB\n"); }},
                      UsableCase{"the power binding moved onto a held button",
                                 "PadEnabled=1\nPadSuit=PAD_BACK\n", (uint16_t)(LB | kXInputStart), nullptr,
                                 [] { SaveIni("PadEnabled=1\nPadSuit=PAD_START\n"); }},
                      UsableCase{"plugged in again", "PadEnabled=1\n", (uint16_t)(LB | kXInputStart),
                                 [] { sim::W().pad.connected = false; },
                                 [] { sim::W().pad.connected = true; }},
                      UsableCase{"the focus back", "PadEnabled=1\n", (uint16_t)(LB | kXInputStart),
                                 [] { sim::W().foreground = 2; }, [] { sim::W().foreground = 1; }}),
    VX_CASE_NAMES);

// ---- The game's controls under a chord --------------------------------------------------------

// The plugin's table of the game's controls under a chord; n rows.
const PadControl* Controls(int* n) {
    const PadControl* rows = sim::FindGlobal<const PadControl>("kPadControls");
    const int* count = sim::FindGlobal<const int>("kPadControlCount");
    *n = rows && count ? *count : 0;
    return rows;
}

// The two known hashes check NameHash itself before it is used to check every row.
TEST_F(PadTest, EveryControlHashIsTheHashOfItsName) {
    ASSERT_EQ(sim::NameHash("INPUT_JUMP"), 0xD9D0E1C0u) << "the hash of the jump control the plugin disables";
    ASSERT_EQ(sim::NameHash("INPUT_ATTACK"), 0x07CE1E61u)
        << "the hash of the attack control the plugin reads";
    BootWithIni("");
    int n = 0;
    const PadControl* rows = Controls(&n);
    ASSERT_GT(n, 0);
    bool modifierRow = false;
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(rows[i].hash, sim::NameHash(rows[i].name)) << rows[i].name;
        EXPECT_TRUE(IsPadKey(rows[i].code)) << rows[i].name;
        // At least one row must map LB to the weapon-wheel control.
        modifierRow = modifierRow ||
                      (rows[i].code == VK_PAD_LB && std::string(rows[i].name) == "INPUT_OPEN_WHEEL_MENU");
    }
    EXPECT_TRUE(modifierRow) << "the weapon wheel is on the default modifier";
}

// The control hashes disabled in frame f, in order, and whether every disable had the
// arguments (0, hash, 0).
std::vector<uint32_t> Disabled(int f, bool* shape) {
    std::vector<uint32_t> out;
    *shape = true;
    for (const sim::NativeCall& c : sim::Rec().frames[(size_t)f].calls) {
        if (c.hash != N_DISABLE_ACTION || c.args.size() != 3 || c.args[2] == 1) continue; // the jump's
        *shape = *shape && (uint32_t)c.args[0] == 0 && (uint32_t)c.args[2] == 0;
        out.push_back((uint32_t)c.args[1]);
    }
    return out;
}

// The hashes of the controls of the given pad keys, in that order.
std::vector<uint32_t> ControlsOf(std::vector<int> codes) {
    std::vector<uint32_t> out;
    int n = 0;
    const PadControl* rows = Controls(&n);
    for (int code : codes)
        for (int i = 0; i < n; ++i)
            if (rows[i].code == code) out.push_back(rows[i].hash);
    return out;
}

struct ChordCase {
    const char* what;
    std::string ini;
    uint16_t held;
    std::vector<int> disabled; // the pad keys whose controls are disabled each frame, in order
};
VX_CASE_PRINTER(ChordCase)

class PadChord : public PadTest, public ::testing::WithParamInterface<ChordCase> {};

// Frame 0 is the at-rest frame. In each of the ten held frames, the disabled controls must match
// the expected list exactly, in order.
TEST_P(PadChord, TheGameControlsOfTheChordsAreOffWhileTheModifierIsHeld) {
    const ChordCase& c = GetParam();
    BootWithIni(c.ini);
    Run(1);
    Hold(c.held);
    Run(10);
    std::vector<uint32_t> want = ControlsOf(c.disabled);
    for (int f = 1; f <= LastFrame(); ++f) {
        bool shape = false;
        ASSERT_EQ(Disabled(f, &shape), want) << "frame " << f;
        EXPECT_TRUE(shape) << "frame " << f << ": each disable is (0, control, 0)";
    }
    // Three frames after release, the last frame disables no chord controls.
    Hold(0);
    Run(3);
    bool shape = false;
    EXPECT_TRUE(Disabled(LastFrame(), &shape).empty()) << "the modifier let go: nothing disabled";
}

// With the default bindings: the modifier (LB), then A, B, X, Y, RB, LT, RT, the d-pad, START,
// BACK, LS, RS, in the order of their key codes.
const std::vector<int> kDefaultChord = {
    VK_PAD_LB, VK_PAD_A,    VK_PAD_B,    VK_PAD_X,     VK_PAD_Y,     VK_PAD_RB,   VK_PAD_LT, VK_PAD_RT,
    VK_PAD_UP, VK_PAD_DOWN, VK_PAD_LEFT, VK_PAD_RIGHT, VK_PAD_START, VK_PAD_BACK, VK_PAD_LS, VK_PAD_RS};

// Without the modifier, with the pad off, or with the old LB after the modifier moved to RB,
// nothing is disabled. In the moved case, RB leads and LB takes the place RB held in the default
// list.
INSTANTIATE_TEST_SUITE_P(
    Cases, PadChord,
    ::testing::Values(ChordCase{"the modifier held", "PadEnabled=1\n", LB, kDefaultChord},
                      ChordCase{"the modifier held with a button", "PadEnabled=1\n",
                                (uint16_t)(LB | kXInputA), kDefaultChord},
                      ChordCase{"a button without the modifier", "PadEnabled=1\n", kXInputA, {}},
                      ChordCase{"the pad off", "", LB, {}},
                      ChordCase{"a moved modifier and bindings",
                                "PadEnabled=1\nPadModifier=PAD_RB\nPadBoost=PAD_LB\n",
                                RB,
                                {VK_PAD_RB, VK_PAD_A, VK_PAD_B, VK_PAD_X, VK_PAD_Y, VK_PAD_LB, VK_PAD_LT,
                                 VK_PAD_RT, VK_PAD_UP, VK_PAD_DOWN, VK_PAD_LEFT, VK_PAD_RIGHT, VK_PAD_START,
                                 VK_PAD_BACK, VK_PAD_LS, VK_PAD_RS}},
                      ChordCase{
                          "the old modifier after a move", "PadEnabled=1\nPadModifier=PAD_RB\n", LB, {}}),
    VX_CASE_NAMES);

// ---- The keys named on the screen ---------------------------------------------------------------

struct NamedCase {
    const char* what;
    std::string ini;
    const char* banner;
    const char* freeAim;
    const char* gripPed;
    const char* gripWagon;
    bool library = true; // an XInput library is there
};
VX_CASE_PRINTER(NamedCase)

class PadNamed : public PadTest, public ::testing::WithParamInterface<NamedCase> {};

TEST_P(PadNamed, TheBannerAndThePanelNameTheKeysAsBound) {
    const NamedCase& c = GetParam();
    BootWithIni(c.ini);
    sim::W().xinput14 = sim::W().xinput910 = c.library;
    Run(2);
    EXPECT_EQ(sim::Rec().Texts(c.banner, LastFrame()).size(), 1u) << "banner: " << c.banner;
    // Fixes the power key to F5 so Tap(116) works even in cases that rebind KeySuit.
    PG(KEY_TOGGLE) = 116; // F5, whatever the file said, to switch on here
    Tap(116);
    ASSERT_TRUE(PG(gSuper));
    sim::W().inVehicle = true; // the panel as the test sets it
    Run(1);
    EXPECT_EQ(sim::Rec().Texts(c.freeAim, LastFrame()).size(), 1u) << "free aim: " << c.freeAim;
    // Grip state set by hand: type 1 shows the ped grip line and type 2 the wagon line, as the
    // case texts show.
    PG(gGrabbed) = 2;
    PG(gGrabType) = 1;
    Run(1);
    EXPECT_EQ(sim::Rec().Texts(c.gripPed, LastFrame()).size(), 1u) << "grip: " << c.gripPed;
    PG(gGrabType) = 2;
    Run(1);
    EXPECT_EQ(sim::Rec().Texts(c.gripWagon, LastFrame()).size(), 1u) << "grip: " << c.gripWagon;
    // Clears the hand-set grip after the last check.
    PG(gGrabbed) = 0;
}

// Pad names appear only with the pad on and a library loaded. The long-names case shows the ped
// grip line in a compact form, without double spaces and without the punch note.
INSTANTIATE_TEST_SUITE_P(
    Cases, PadNamed,
    ::testing::Values(
        NamedCase{"the defaults", "", "VANTOREX RDR by OSKELD  //  F5 = POWER UP", "TARGET: FREE-AIM (RMB)",
                  "GRIPPED  //  G = HURL  //  V = SLAM  //  punch = hurl", "GRIPPED: WAGON  //  G = HURL"},
        NamedCase{"keys rebound", "KeySuit=F6\nKeyGrab=H\nKeySlam=B\n",
                  "VANTOREX RDR by OSKELD  //  F6 = POWER UP", "TARGET: FREE-AIM (RMB)",
                  "GRIPPED  //  H = HURL  //  B = SLAM  //  punch = hurl", "GRIPPED: WAGON  //  H = HURL"},
        NamedCase{"the pad on", "PadEnabled=1\n", "VANTOREX RDR by OSKELD  //  F5 / LB+START = POWER UP",
                  "TARGET: FREE-AIM (RMB / LB+RS)",
                  "GRIPPED  //  G / LB+X = HURL  //  V / LB+DOWN = SLAM  //  punch = hurl",
                  "GRIPPED: WAGON  //  G / LB+X = HURL"},
        NamedCase{"the pad on, rebound", "PadEnabled=1\nPadModifier=PAD_RB\nPadSuit=PAD_BACK\nKeyGrab=NUM5\n",
                  "VANTOREX RDR by OSKELD  //  F5 / RB+BACK = POWER UP", "TARGET: FREE-AIM (RMB / RB+RS)",
                  "GRIPPED  //  NUM5 / RB+X = HURL  //  V / RB+DOWN = SLAM  //  punch = hurl",
                  "GRIPPED: WAGON  //  NUM5 / RB+X = HURL"},
        NamedCase{
            "long names in a compact form",
            "PadEnabled=1\nKeyGrab=BACKSPACE\nKeySlam=BACKSPACE\nPadModifier=PAD_RIGHT\nPadGrab=PAD_START\n"
            "PadSlam=PAD_START\n",
            "VANTOREX RDR by OSKELD  //  F5 / RIGHT+START = POWER UP", "TARGET: FREE-AIM (RMB / RIGHT+RS)",
            "GRIPPED // BACKSPACE / RIGHT+START=HURL // BACKSPACE / RIGHT+START=SLAM",
            "GRIPPED: WAGON  //  BACKSPACE / RIGHT+START = HURL"},
        NamedCase{"the pad on without an XInput library", "PadEnabled=1\n",
                  "VANTOREX RDR by OSKELD  //  F5 = POWER UP", "TARGET: FREE-AIM (RMB)",
                  "GRIPPED  //  G = HURL  //  V = SLAM  //  punch = hurl", "GRIPPED: WAGON  //  G = HURL",
                  false}),
    VX_CASE_NAMES);

// ---- Allocation ---------------------------------------------------------------------------------

TEST_F(PadTest, FramesWithThePadAllocateNothing) {
    // Without the allocation hook there is nothing to count, so the test is skipped.
    if (!gAllocHookInstalled) GTEST_SKIP() << "heap counting is off in sanitizer builds";
    sim::Options o;
    o.iniInGame = true;
    o.iniGame = "PadEnabled=1\n";
    o.waves = {SFX_VANTOREX_ON};
    Boot(o);
    Run(2);                  // the report, and the library loaded
    Hold(LB | kXInputStart); // powers on
    Run(3);
    // Counting starts after boot, the report, the library load and power on, so only steady-state
    // frames are measured.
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
    // 290 frames of flight, stick steering, unplugging and replugging, and heat vision on the
    // right trigger, with no plugin heap allocation in any of them.
    EXPECT_EQ(sim::PluginAllocs(), 0);
    sim::CountPluginAllocs(false);
}

} // namespace
