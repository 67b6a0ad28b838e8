// The settings file read again while the game runs: when the plugin looks at it and reads it,
// what the message line says, what a reading changes and keeps, and that what a power holds
// goes on safely with the new values.
//
// Index
//   Helpers
//   Looking and reading
//   Messages
//   Files saved otherwise: UTF-16, UTF-32, too big
//   Where the messages are seen
//   What a reading says, and which message comes first
//   What a reading changes
//   Under way across a reading
//   Allocation

#include <fcntl.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "cases.h"
#include "config/settings.h"
#include "sim/player.h"
#include "sim/scenario.h"
#include "flight/internal.h"
#include "heat/heatvision.h"
#include "host/frame.h"
#include "main/reload.h"
#include "senses/lock.h"
#include "strength/grab.h"
#include "strength/internal.h"
#include "strength_fixture.h"
#include "utf16.h"
#include "world/aim.h"
#include "world/frozen.h"

namespace {

// ---- Helpers -----------------------------------------------------------------------------------

const char* const kReloaded = "SETTINGS RELOADED";
const char* const kMissing = "SETTINGS FILE MISSING - KEEPING CURRENT VALUES";
const char* const kLocked = "SETTINGS FILE LOCKED OR UNREADABLE - KEEPING CURRENT VALUES";
const char* const kTooBig = "SETTINGS FILE OVER 1 MB, NOT READ - KEEPING CURRENT VALUES";
const char* const kUtf32 = "SETTINGS FILE IS UTF-32, NOT READ - KEEPING CURRENT VALUES";
constexpr int kF8 = 119, kF10 = 121, kQ = 81, kE = 69, kV = 86, kH = 72, kRmb = 2, kSpace = 32, kClap = 70;

class ReloadTest : public StrengthFixture {
  public:
    static std::string IniPath() { return sim::Dirs().game + "/VantorexRDR.ini"; }

    // Saves the settings file anew. Each save gets a last-write time of its own, a second
    // after the one before, whatever the disk's clock would give.
    static void Save(const std::string& text) {
        FILE* f = fopen(IniPath().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
        static long saves = 0;
        struct timespec ts[2] = {{0, UTIME_OMIT}, {1700000000 + ++saves, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, IniPath().c_str(), ts, 0), 0);
    }

    // Runs until the file has been read again, n frames at most; the frame of the reading or -1.
    static int RunUntilRead(int n = 200) {
        const int before = PG(gIniReread) ? PG(gIniReadAt) : INT_MIN;
        for (int i = 0; i < n; ++i) {
            Run(1);
            if (PG(gIniReread) && PG(gIniReadAt) != before) return LastFrame();
        }
        return -1;
    }

    // Runs until the plugin has looked at the file once more; false after n frames.
    static bool RunUntilLook(int n = 100) {
        const int before = sim::W().fileLooks;
        for (int i = 0; i < n && sim::W().fileLooks == before; ++i)
            Run(1);
        return sim::W().fileLooks > before;
    }

    // The frames that start a showing of text on the message line, and how many frames it was
    // drawn in all.
    static std::vector<int> Showings(const std::string& text, int* frames = nullptr) {
        std::vector<int> out;
        int n = 0;
        for (const sim::FrameRec& f : sim::Rec().frames) {
            if (!sim::Rec().Drew(text, f.index)) continue;
            ++n;
            if (f.index == 0 || !sim::Rec().Drew(text, f.index - 1)) out.push_back(f.index);
        }
        if (frames) *frames = n;
        return out;
    }

    // The 16 ms frames a message of ms milliseconds is drawn in.
    static int Frames(int ms) { return (ms + 15) / 16; }

    // Every text drawn on the message line in the whole run.
    static std::set<std::string> MessageTexts() {
        std::set<std::string> out;
        for (const sim::FrameRec& f : sim::Rec().frames)
            for (const sim::TextItem& t : f.texts)
                if (std::fabs(t.x - 0.42f) < 1e-4f && std::fabs(t.y - 0.46f) < 1e-4f) out.insert(t.text);
        return out;
    }
};

// ---- Looking and reading -----------------------------------------------------------------------

struct CadenceCase {
    const char* what;
    float frameTime; // s
};
VX_CASE_PRINTER(CadenceCase)

class Cadence : public ReloadTest, public ::testing::WithParamInterface<CadenceCase> {};

// Looks a second of game time apart (at the first frame that reaches it), and one at once
// after the game clock went back.
TEST_P(Cadence, TheFileIsLookedAtOnceASecondOfGameTime) {
    Start("HudScale=0.3\n", false);
    sim::W().frameTime = GetParam().frameTime;
    const int step = (int)(GetParam().frameTime * 1000.0f + 0.5f);
    std::vector<int> looks;
    for (int i = 0; i < 12000 / step; ++i) {
        int before = sim::W().fileLooks, now = sim::W().now;
        Run(1);
        ASSERT_LE(sim::W().fileLooks - before, 1);
        if (sim::W().fileLooks > before) looks.push_back(now);
    }
    ASSERT_GE(looks.size(), 10u);
    for (size_t i = 1; i < looks.size(); ++i) {
        EXPECT_GE(looks[i] - looks[i - 1], 1000) << "look " << i;
        EXPECT_LT(looks[i] - looks[i - 1], 1000 + step) << "look " << i;
    }
    sim::W().now -= 5000;
    int before = sim::W().fileLooks;
    Run(1);
    EXPECT_EQ(sim::W().fileLooks, before + 1) << "a clock that went back is looked at again at once";
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, Cadence,
                         ::testing::Values(CadenceCase{"16 ms frames", 0.016f},
                                           CadenceCase{"7 ms frames", 0.007f},
                                           CadenceCase{"100 ms frames", 0.1f}),
                         VX_CASE_NAMES);

TEST_F(ReloadTest, WithReloadOnSaveOffTheFileIsNeverLookedAtNorRead) {
    Start("ReloadOnSave=0\nThrustSpeed=50\n", false);
    Save("ReloadOnSave=1\nThrustSpeed=60\n");
    Run(400);
    EXPECT_EQ(sim::W().fileLooks, 0);
    EXPECT_FLOAT_EQ(PG(ThrustSpeed), 50.0f);
    EXPECT_FALSE(PG(gIniReread));
}

TEST_F(ReloadTest, AFileSavedWithReloadOnSaveOffIsTheLastOneRead) {
    Start("ThrustSpeed=50\n", false);
    Save("ReloadOnSave=0\nThrustSpeed=60\n");
    ASSERT_GE(RunUntilRead(), 0);
    EXPECT_FLOAT_EQ(PG(ThrustSpeed), 60.0f);
    const int looks = sim::W().fileLooks;
    Save("ThrustSpeed=70\n");
    Run(400);
    EXPECT_EQ(sim::W().fileLooks, looks);
    EXPECT_FLOAT_EQ(PG(ThrustSpeed), 60.0f);
}

// An editor that writes in two steps: the first look after the first step sees a new time,
// the next one another; the file is read once, when the time has stayed the same.
TEST_F(ReloadTest, AFileWrittenInTwoStepsIsReadOnceAfterTheSecond) {
    Start("ThrustSpeed=38\n", false);
    Run(2);
    Save("ThrustSpeed=60\n");
    ASSERT_TRUE(RunUntilLook());
    Save("ThrustSpeed=60\nHeatRange=20\n");
    ASSERT_TRUE(RunUntilLook());
    EXPECT_FLOAT_EQ(PG(ThrustSpeed), 38.0f) << "not read while its time still changes";
    int f = RunUntilRead();
    ASSERT_GE(f, 0);
    EXPECT_FLOAT_EQ(PG(ThrustSpeed), 60.0f);
    EXPECT_FLOAT_EQ(PG(HeatRange), 20.0f);
    const int at = PG(gIniReadAt);
    Run(400);
    EXPECT_EQ(PG(gIniReadAt), at) << "read once";
    EXPECT_EQ(Showings(kReloaded), std::vector<int>{f});
}

TEST_F(ReloadTest, AFileSavedUnchangedIsReadAgain) {
    Start("ThrustSpeed=60\n", false);
    Save("ThrustSpeed=60\n");
    EXPECT_GE(RunUntilRead(), 0);
    EXPECT_EQ(Showings(kReloaded).size(), 1u);
}

// ---- Messages ----------------------------------------------------------------------------------

TEST_F(ReloadTest, AGameStartedWithoutASettingsFileSaysNothingUntilOneIsSaved) {
    sim::Options o;
    o.waves.assign(sim::kWaveNames, sim::kWaveNames + sim::kWaveCount);
    Boot(o);
    Tap(kF5);
    Run(600);
    EXPECT_GE(sim::W().fileLooks, 9);
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_FALSE(PG(gIniLoaded));
    Save("ThrustSpeed=55\n");
    int f = RunUntilRead();
    ASSERT_GE(f, 0);
    EXPECT_FLOAT_EQ(PG(ThrustSpeed), 55.0f);
    EXPECT_TRUE(PG(gIniLoaded));
    EXPECT_EQ(Showings(kReloaded), std::vector<int>{f});
}

TEST_F(ReloadTest, AMissingFileKeepsEveryValueAndIsSaidOnce) {
    Start("ThrustSpeed=60\nKeyGrab=H\n", false);
    Run(2);
    remove(IniPath().c_str());
    Run(625);
    int frames = 0;
    EXPECT_EQ(Showings(kMissing, &frames).size(), 1u);
    EXPECT_LE(frames, 3000 / 16 + 1) << "shown once for 3 s, not again at every look";
    EXPECT_FLOAT_EQ(PG(ThrustSpeed), 60.0f);
    EXPECT_EQ(PG(KEY_GRAB), kH);

    // Back, it is read; lost again, it is said again.
    Save("ThrustSpeed=70\n");
    ASSERT_GE(RunUntilRead(), 0);
    EXPECT_FLOAT_EQ(PG(ThrustSpeed), 70.0f);
    remove(IniPath().c_str());
    Run(200);
    EXPECT_EQ(Showings(kMissing).size(), 2u);
}

TEST_F(ReloadTest, ALockedFileKeepsEveryValueIsSaidOnceAndIsReadOnceFree) {
    Start("ThrustSpeed=60\n", false);
    Save("ThrustSpeed=70\n");
    ASSERT_TRUE(sim::LockFileForPlugin(IniPath(), true));
    Run(625);
    int frames = 0;
    EXPECT_EQ(Showings(kLocked, &frames).size(), 1u);
    EXPECT_LE(frames, 3000 / 16 + 1);
    EXPECT_FLOAT_EQ(PG(ThrustSpeed), 60.0f);
    EXPECT_FALSE(PG(gIniReread));
    ASSERT_TRUE(sim::LockFileForPlugin(IniPath(), false));
    int f = RunUntilRead();
    ASSERT_GE(f, 0);
    EXPECT_FLOAT_EQ(PG(ThrustSpeed), 70.0f);
    EXPECT_EQ(Showings(kReloaded), std::vector<int>{f});
}

// A disk that fails after the first 4096-byte piece: the settings read from it are put back.
TEST_F(ReloadTest, AReadingThatFailsPartWayChangesNoSetting) {
    Start("ThrustSpeed=60\n", false);
    sim::W().fileReadFailsAfter = 5000;
    Save("HeatRange=20\n;" + std::string(6000, 'x') + "\nThrustSpeed=80\n");
    Run(200);
    EXPECT_FLOAT_EQ(PG(HeatRange), 45.0f);
    EXPECT_FLOAT_EQ(PG(ThrustSpeed), 60.0f);
    EXPECT_EQ(Showings(kLocked).size(), 1u);
    sim::W().fileReadFailsAfter = -1;
    ASSERT_GE(RunUntilRead(), 0);
    EXPECT_FLOAT_EQ(PG(HeatRange), 20.0f);
    EXPECT_FLOAT_EQ(PG(ThrustSpeed), 80.0f);
}

// The lines of the file that vantorex-ini reports as errors, counted once each.
int CheckerErrorLines(const std::string& path) {
    std::string cmd = std::string("'") + VX_INI_TOOL + "' check '" + path + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::set<int> lines;
    char buf[2048];
    const std::string head = path + ":";
    while (fgets(buf, sizeof buf, p)) {
        std::string l = buf;
        if (l.rfind(head, 0) != 0) continue;
        size_t colon = l.find(':', head.size());
        if (colon != std::string::npos && l.compare(colon, 9, ": error: ") == 0)
            lines.insert(atoi(l.c_str() + head.size()));
    }
    pclose(p);
    return (int)lines.size();
}

TEST_F(ReloadTest, TheLinesNotUnderstoodAreCountedAsTheCheckerReportsThem) {
    Start("", false);
    Save("ThrustSpeed=fast\nheatrange=1\nKeyGrab=SHIFT\nMaxLean=nan\nFlipDict=\"x\"\nHudScale=0.35 ; bigger\n"
         "ClapAnimDict=\"" +
         std::string(300, 'd') + "\n;fine\n\x1A\nMaxHealth=5\n");
    const int n = CheckerErrorLines(IniPath());
    ASSERT_GT(n, 0);
    int f = RunUntilRead();
    ASSERT_GE(f, 0);
    EXPECT_FLOAT_EQ(PG(HudScale), 0.35f) << "what the reader understands is read";
    Run(300);
    const std::string text =
        "SETTINGS RELOADED: " + std::to_string(n) + " LINES NOT UNDERSTOOD - RUN vantorex-ini check";
    int frames = 0;
    EXPECT_EQ(Showings(text, &frames), std::vector<int>{f});
    EXPECT_EQ(frames, 4000 / 16);
    EXPECT_TRUE(Showings(kReloaded).empty());
}

TEST_F(ReloadTest, TheReportSaysWhetherReloadingIsOnAndWhenTheFileWasLastRead) {
    Start("", false);
    Save("HudScale=0.35\n");
    ASSERT_GE(RunUntilRead(), 0);
    Tap(118); // F7
    std::string r = sim::ReadFile(sim::Dirs().game + "/VantorexRDR_diag.txt");
    EXPECT_NE(r.find("RELOAD ON SAVE   : ON  (looked at once a second)\n"), std::string::npos) << r;
    EXPECT_NE(r.find("INI LAST READ    : game time " + std::to_string(PG(gIniReadAt)) + " ms\n"),
              std::string::npos)
        << r;
    sim::Unload();
    Start("ReloadOnSave=0\n", false);
    Tap(118);
    r = sim::ReadFile(sim::Dirs().game + "/VantorexRDR_diag.txt");
    EXPECT_NE(r.find("RELOAD ON SAVE   : OFF\nINI LAST READ    : at start-up\n"), std::string::npos) << r;
}

// ---- Files saved otherwise: UTF-16, UTF-32, too big ---------------------------------------------

struct Utf16Case {
    const char* what;
    std::string bytes; // KeyGrab=H, ThrustSpeed=60, ClapAnim="caf\xE9?x" saved so
};
VX_CASE_PRINTER(Utf16Case)

const std::u16string kUtf16Text =
    u"; mine\r\nKeyGrab=H\r\nThrustSpeed=60\r\nClapAnim=caf\u00e9\U0001F600x\r\n";

class Utf16File : public ReloadTest, public ::testing::WithParamInterface<Utf16Case> {
  public:
    static void ExpectRead() {
        EXPECT_EQ(PG(KEY_GRAB), kH);
        EXPECT_FLOAT_EQ(PG(ThrustSpeed), 60.0f);
        EXPECT_STREQ(PG(ClapAnim), "caf\xE9?x") << "Latin-1 as its byte, any other character as '?'";
        EXPECT_EQ(PG(PadEnabled), false);
    }
};

// Mid-game: every value read, no line counted as not understood.
TEST_P(Utf16File, IsReadAsTextWhenSaved) {
    Start("KeyGrab=J\nThrustSpeed=40\n", false);
    Save(GetParam().bytes);
    int f = RunUntilRead();
    ASSERT_GE(f, 0);
    ExpectRead();
    Run(300);
    EXPECT_EQ(MessageTexts(), std::set<std::string>{kReloaded});
    EXPECT_EQ(Showings(kReloaded), std::vector<int>{f});
}

TEST_P(Utf16File, IsReadAsTextAtStartUp) {
    BootWith(GetParam().bytes, AllWaves());
    ExpectRead();
    EXPECT_TRUE(PG(gIniLoaded));
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, Utf16File,
    ::testing::Values(Utf16Case{"little-endian", Utf16(kUtf16Text, true)},
                      Utf16Case{"big-endian", Utf16(kUtf16Text, false)},
                      // An odd last byte is a character of its own: here the last line feed.
                      Utf16Case{"little-endian with an odd last byte",
                                Utf16(kUtf16Text.substr(0, kUtf16Text.size() - 1), true) + "\n"}),
    VX_CASE_NAMES);

// The scenario of a player who saves the file from Notepad as "Unicode" mid-game, in the raw
// bytes a scenario's `ini` line carries: KeyGrab=H stays, so H grabs and G does not.
TEST_F(ReloadTest, AScenarioSavingAUtf16FileKeepsTheGrabOnItsKey) {
    sim::Scenario sc;
    std::string err;
    const std::string text = std::string("ini KeyGrab=H\nplayer 0 0 0\nped 0 2.5 0 100000\nduration 5\n"
                                         "0.0 camera 0 0\n0.2 tap F5\n1.0 ini \xff\xfe") +
                             std::string("K\0e\0y\0G\0r\0a\0b\0=\0H\0\r\0", 20) + "\n4.0 tap H\n4.5 tap G\n";
    ASSERT_TRUE(sim::ParseScenarioText("utf16.scn", text, &sc, &err)) << err;
    Boot(sim::ScenarioOptions(sc));
    sim::SetUpWorld(sc);
    sim::PlayHost host;
    sim::WatchLoadedRun(&host);
    sim::PlayResult r = sim::PlayScenario(sc, host);
    ASSERT_TRUE(r.ok) << r.failure;
    const int t0 = TimeOf(0);
    int attached = -1;
    for (const sim::FrameRec& f : sim::Rec().frames)
        if (attached < 0 && !On(N_ATTACH, 2, f.index).empty()) attached = f.now - t0;
    EXPECT_GE(attached, 4000);
    EXPECT_LT(attached, 4500) << "H grabs; G, the default, is no grab key";
    EXPECT_EQ(MessageTexts(), std::set<std::string>{kReloaded});
}

struct RefusedCase {
    const char* what;
    std::string bytes;
    const char* said;
};
VX_CASE_PRINTER(RefusedCase)

const std::string kBigFile = "ThrustSpeed=70\n" + std::string(kIniMaxBytes, ';') + "\n";

class Refused : public ReloadTest, public ::testing::WithParamInterface<RefusedCase> {};

// Every value stays, the message says why, once, and the version is not read again until the
// file is saved anew.
TEST_P(Refused, AFileThePluginCannotTakeKeepsEveryValueAndSaysWhy) {
    Start("ThrustSpeed=60\nKeyGrab=H\n", false);
    Save(GetParam().bytes);
    Run(625);
    int frames = 0;
    EXPECT_EQ(Showings(GetParam().said, &frames).size(), 1u);
    EXPECT_EQ(frames, Frames(4000));
    EXPECT_FLOAT_EQ(PG(ThrustSpeed), 60.0f);
    EXPECT_EQ(PG(KEY_GRAB), kH);
    EXPECT_FALSE(PG(gIniReread));
    EXPECT_EQ(MessageTexts(), std::set<std::string>{GetParam().said});
    Save("ThrustSpeed=80\n");
    ASSERT_GE(RunUntilRead(), 0);
    EXPECT_FLOAT_EQ(PG(ThrustSpeed), 80.0f);
}

// At start-up: the built-in defaults, the report says why, and the message line at the first
// power-on.
TEST_P(Refused, AFileThePluginCannotTakeAtStartUpGivesTheDefaultsAndSaysWhy) {
    BootWith(GetParam().bytes, AllWaves());
    EXPECT_FLOAT_EQ(PG(ThrustSpeed), 38.0f) << "its default";
    EXPECT_FALSE(PG(gIniLoaded));
    Run(100);
    EXPECT_TRUE(MessageTexts().empty());
    Tap(kF5);
    EXPECT_TRUE(Drawn(GetParam().said, LastFrame()));
    Tap(118); // F7
    const std::string report = sim::ReadFile(sim::Dirs().game + "/VantorexRDR_diag.txt");
    const bool big = GetParam().bytes.size() > kIniMaxBytes;
    EXPECT_NE(report.find(big ? "INI LOADED       : NO  <-- over 1 MB, not read: built-in defaults!\n"
                              : "INI LOADED       : NO  <-- UTF-32, not read: built-in defaults!\n"),
              std::string::npos)
        << report;
    Run(300);
    EXPECT_FALSE(PG(gIniReread)) << "the version refused at start-up is not read again";
}

INSTANTIATE_TEST_SUITE_P(
    Files, Refused,
    ::testing::Values(RefusedCase{"more than 1 MB", kBigFile, kTooBig},
                      RefusedCase{"UTF-32 little-endian", std::string("\xFF\xFE\0\0T\0\0\0", 8), kUtf32},
                      RefusedCase{"UTF-32 big-endian", std::string("\0\0\xFE\xFF\0\0\0T", 8), kUtf32}),
    VX_CASE_NAMES);

// Exactly 1 MB is read.
TEST_F(ReloadTest, AFileOfOneMegabyteIsRead) {
    Start("", false);
    const std::string one = "ThrustSpeed=70\n" + std::string(kIniMaxBytes - 16, ';') + "\n";
    ASSERT_EQ(one.size(), kIniMaxBytes);
    Save(one);
    ASSERT_GE(RunUntilRead(), 0);
    EXPECT_FLOAT_EQ(PG(ThrustSpeed), 70.0f);
}

// ---- Where the messages are seen ---------------------------------------------------------------

// On a mount and in a vehicle the reading's messages are drawn where they are on foot; read
// while the powers are off, they wait for the next power-on, and a once-only message is not
// used up unseen.
TEST_F(ReloadTest, MessagesAreSeenOnAMountInAVehicleAndAtTheNextPowerOn) {
    Start("ThrustSpeed=38\n", false);
    sim::W().onMount = true;
    Save("ThrustSped=60\n");
    int f = RunUntilRead();
    ASSERT_GE(f, 0);
    Run(300);
    int frames = 0;
    const std::string bad = "SETTINGS RELOADED: 1 LINES NOT UNDERSTOOD - RUN vantorex-ini check";
    EXPECT_EQ(Showings(bad, &frames), std::vector<int>{f});
    EXPECT_EQ(frames, Frames(4000));
    ExpectMessageLine(Drawn(bad, f));

    sim::W().onMount = false;
    sim::W().inVehicle = true;
    remove(IniPath().c_str());
    Run(400);
    EXPECT_EQ(Showings(kMissing, &frames).size(), 1u);
    EXPECT_EQ(frames, Frames(3000));

    // Powers off: nothing drawn; the file back and read, then missing again.
    sim::W().inVehicle = false;
    Tap(kF5);
    ASSERT_FALSE(PG(gSuper));
    Save("ThrustSpeed=50\n");
    ASSERT_GE(RunUntilRead(), 0);
    remove(IniPath().c_str());
    Run(400);
    EXPECT_EQ(Showings(kMissing).size(), 1u) << "not drawn while the powers are off";
    const int on = Tap(kF5);
    Run(300);
    const std::vector<int> shown = Showings(kMissing, &frames);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], on) << "said at the next power-on";
    EXPECT_EQ(frames, 2 * Frames(3000)) << "in full, once";
}

// A message of another section is not drawn on a mount: only the reading's.
TEST_F(ReloadTest, OnAMountOnlyTheReadingsMessagesAreDrawn) {
    Start("", false);
    Tap(kF10);
    ASSERT_EQ(MessageTexts().size(), 1u) << "the eye axis message, on foot";
    sim::W().onMount = true;
    const int mounted = LastFrame() + 1;
    Run(10);
    for (int i = mounted; i <= LastFrame(); ++i)
        for (const sim::TextItem& t : sim::Rec().frames[(size_t)i].texts)
            EXPECT_FALSE(std::fabs(t.x - 0.42f) < 1e-4f && std::fabs(t.y - 0.46f) < 1e-4f) << t.text;
}

// ---- What a reading says, and which message comes first ----------------------------------------

struct SaidCase {
    const char* what;
    const char* atStart; // the settings file at start-up
    const char* saved;   // the file saved
    bool padLibrary;     // an XInput library loads
    int delay;           // frames from the reading to the message: the pad's library is known
                         // once the pad has been read, in the next frame
    const char* said;
    int ms; // how long it shows
};
VX_CASE_PRINTER(SaidCase)

class Said : public ReloadTest, public ::testing::WithParamInterface<SaidCase> {};

TEST_P(Said, AReadingSaysWhatTheSavedFileLeavesUnusable) {
    const SaidCase& c = GetParam();
    Start(c.atStart, false);
    sim::W().xinput14 = sim::W().xinput910 = c.padLibrary;
    Save(c.saved);
    int f = RunUntilRead();
    ASSERT_GE(f, 0);
    Run(400);
    int frames = 0;
    EXPECT_EQ(Showings(c.said, &frames), std::vector<int>{f + c.delay});
    EXPECT_EQ(frames, Frames(c.ms));
    EXPECT_EQ(MessageTexts(), std::set<std::string>{c.said});
}

INSTANTIATE_TEST_SUITE_P(
    Files, Said,
    ::testing::Values(
        SaidCase{"two actions on one key", "", "KeyGrab=E\n", true, 0,
                 "SETTINGS RELOADED - KEY E: HEAT VISION AND GRAB", 4000},
        SaidCase{"a key on the pad modifier", "PadEnabled=1\n", "PadEnabled=1\nKeyXray=PAD_LB\n", true, 0,
                 "SETTINGS RELOADED - KEY PAD_LB: XRAY AND PAD MODIFIER", 4000},
        SaidCase{"two pad bindings on one button", "PadEnabled=1\n", "PadEnabled=1\nPadGrab=PAD_Y\n", true, 0,
                 "SETTINGS RELOADED - KEY PAD_Y: THUNDERCLAP AND GRAB", 4000},
        SaidCase{"an action on a pad button with the pad off", "", "KeyGrab=PAD_X\n", true, 0,
                 "SETTINGS RELOADED - GRAB ON PAD_X, BUT THE PAD IS OFF", 4000},
        SaidCase{"the pad turned on without a controller library", "", "PadEnabled=1\n", false, 1,
                 "SETTINGS RELOADED - NO CONTROLLER LIBRARY", 4000},
        SaidCase{"the pad turned on with a controller library", "", "PadEnabled=1\n", true, 1, kReloaded,
                 2000},
        SaidCase{"reloading turned off", "", "ReloadOnSave=0\n", true, 0,
                 "SETTINGS RELOADED - RELOAD ON SAVE NOW OFF UNTIL RESTART", 4000},
        // Several at once: what the player must mend first.
        SaidCase{"lines not understood before a shared key", "", "KeyGrab=E\nHeatRange=far\n", true, 0,
                 "SETTINGS RELOADED: 1 LINES NOT UNDERSTOOD - RUN vantorex-ini check", 4000},
        SaidCase{"a shared key before a pad button with the pad off", "", "KeyGrab=PAD_X\nKeyXray=E\n", true,
                 0, "SETTINGS RELOADED - KEY E: HEAT VISION AND XRAY", 4000},
        SaidCase{"a pad button with the pad off before reloading turned off", "",
                 "KeyGrab=PAD_X\nReloadOnSave=0\n", true, 0,
                 "SETTINGS RELOADED - GRAB ON PAD_X, BUT THE PAD IS OFF", 4000},
        SaidCase{"no controller library before reloading turned off", "", "PadEnabled=1\nReloadOnSave=0\n",
                 false, 1, "SETTINGS RELOADED - NO CONTROLLER LIBRARY", 4000},
        SaidCase{"a shared key before no controller library", "", "PadEnabled=1\nKeyGrab=E\n", false, 1,
                 "SETTINGS RELOADED - KEY E: HEAT VISION AND GRAB", 4000}),
    VX_CASE_NAMES);

// ---- What a reading changes --------------------------------------------------------------------

// The settings become those of a start with the saved file: a line taken out goes back to
// its default.
TEST_F(ReloadTest, TheSettingsBecomeThoseOfAStartWithTheSavedFile) {
    Start("MaxHealth=777\nThrustSpeed=60\nClapAnim=mine\n", false);
    Save("ThrustSpeed=61\nHeatRange=30\n");
    int f = RunUntilRead();
    ASSERT_GE(f, 0);
    EXPECT_EQ(PG(MaxHealth), 2000);
    EXPECT_STREQ(PG(ClapAnim), "silent_clap_cheer_f_01");
    EXPECT_FLOAT_EQ(PG(ThrustSpeed), 61.0f);
    EXPECT_FLOAT_EQ(PG(HeatRange), 30.0f);
    // The vitals section sends the new maximum health in the frame of the reading.
    const sim::NativeCall* max = LastCall(N_SET_MAX_HEALTH, f);
    EXPECT_EQ(ArgI(max, 1), 2000);
}

// F8 and F10 step values in memory; the file's values replace them only when it is saved.
TEST_F(ReloadTest, SteppedDebugValuesStayUntilTheFileIsSaved) {
    Start("FlightYawOffset=90\nEyeAxis=2\n", false);
    Tap(kF8);
    Tap(kF10);
    ASSERT_FLOAT_EQ(PG(FlightYawOffset), 180.0f);
    ASSERT_EQ(PG(EyeAxis), 3);
    Run(400);
    EXPECT_GE(sim::W().fileLooks, 5);
    EXPECT_FLOAT_EQ(PG(FlightYawOffset), 180.0f);
    EXPECT_EQ(PG(EyeAxis), 3);
    Save("FlightYawOffset=90\nEyeAxis=2\nHudScale=0.4\n");
    ASSERT_GE(RunUntilRead(), 0);
    EXPECT_FLOAT_EQ(PG(FlightYawOffset), 90.0f);
    EXPECT_EQ(PG(EyeAxis), 2);
}

TEST_F(ReloadTest, NewEyeSettingsChooseTheHeadBoneAgain) {
    Start("", false);
    Run(2);
    ASSERT_EQ(PG(gHeadBoneId), -1);
    Save("EyeBoneSpace=1\n");
    ASSERT_GE(RunUntilRead(), 0);
    EXPECT_EQ(PG(gHeadBoneId), 57278);
}

// ---- Under way across a reading ----------------------------------------------------------------

class UnderWay;

struct UnderWayCase {
    const char* what;
    const char* ini;              // the file at start-up
    void (*setUp)();              // brings the power into the state held across the reading
    const char* saved;            // the file saved meanwhile
    void (*after)(int readFrame); // what follows the reading
};
VX_CASE_PRINTER(UnderWayCase)

class UnderWay : public ReloadTest, public ::testing::WithParamInterface<UnderWayCase> {
  public:
    static int sPed; // the ped a case works on

    static void Held() {
        sim::W().physics = false;
        sPed = Ped(0, 2.5f);
        Tap(kG);
        EXPECT_EQ(PG(gGrabbed), sPed);
    }

    // A held ped takes the new attachment in the frame of the reading and the new hold clips;
    // a throw at speeds beyond the float range sends nothing that is not finite.
    static void HeldAfter(int f) {
        EXPECT_EQ(PG(gGrabbed), sPed);
        std::vector<const sim::NativeCall*> attach = On(N_ATTACH, sPed, f);
        ASSERT_EQ(attach.size(), 1u) << "attached again in the frame of the reading";
        EXPECT_FLOAT_EQ(ArgF(attach[0], 4), 3.4e38f);
        EXPECT_FLOAT_EQ(ArgF(attach[0], 5), -2.0f);
        Run(3);
        EXPECT_EQ(ClipNames(Player(), "new_dict"), std::vector<std::string>{"new_idle_att"});
        EXPECT_EQ(ClipNames(sPed, "new_dict"), std::vector<std::string>{"new_idle_vic"});
        EXPECT_EQ(E(sPed).attachedTo, Player());
        Tap(kG);
        EXPECT_EQ(PG(gGrabbed), 0);
        EXPECT_EQ(E(sPed).attachedTo, 0);
        EXPECT_TRUE(E(sPed).collision);
    }

    // Clips turned off while holding: the end of the hold still clears the player's loop.
    static void ClipsOffAfter(int f) {
        EXPECT_EQ(PG(gGrabbed), sPed);
        E(sPed).exists = false;
        Run(1);
        EXPECT_EQ(PG(gGrabbed), 0);
        EXPECT_EQ(On(N_CLEAR_TASKS, Player(), LastFrame()).size(), 1u);
    }

    static void Frozen() {
        sim::W().physics = false;
        sPed = Ped(0, 6.0f);
        Ped(0.8f, 7.0f);
        Press(kQ);
        Run(2);
        Release(kQ);
        Run(1);
        EXPECT_TRUE(E(sPed).pinned);
    }

    // Frozen peds thaw at the time they were frozen for, and are let go as ever.
    static void FrozenAfter(int f) {
        int until = INT_MIN, n = 0;
        for (const ::Frozen& r : PG(gFroz))
            if (r.active) until = std::max(until, r.until), ++n;
        ASSERT_EQ(n, 2);
        EXPECT_LT(until, sim::Rec().frames[(size_t)f].now + 4000) << "frozen for the old 4 s";
        while (sim::W().now <= until + 16)
            Run(1);
        for (const ::Frozen& r : PG(gFroz))
            EXPECT_FALSE(r.active);
        EXPECT_FALSE(E(sPed).pinned);
    }

    static void Clap() {
        sPed = Ped(0, 4.0f, 100000);
        Tap(kClap);
        EXPECT_TRUE(PG(gClapPending));
    }

    // A pending clap follows the clip it started and blasts at its own time, with the new
    // damage.
    static void ClapAfter(int f) {
        const int at = PG(gClapBlastAt);
        EXPECT_TRUE(PG(gClapPending));
        int asked = 0; // the clip asked after in the frames of the reading and after
        for (const sim::NativeCall* c : On(N_PLAYING_ANIM, Player(), f))
            asked += c->texts.at(1) == "silent_clap_cheer_f_01";
        while (PG(gClapPending) && sim::W().now <= at + 16) {
            Run(1);
            for (const sim::NativeCall* c : On(N_PLAYING_ANIM, Player(), LastFrame()))
                asked += c->texts.at(1) == "silent_clap_cheer_f_01";
        }
        EXPECT_GT(asked, 0);
        EXPECT_TRUE(On(N_PLAY_ANIM, Player()).empty() ||
                    On(N_PLAY_ANIM, Player()).back()->texts.at(1) == "silent_clap_cheer_f_01");
        EXPECT_FALSE(PG(gClapPending));
        EXPECT_GE(sim::Rec().Last().now, at) << "blasts at the time set by the press";
        EXPECT_LT(sim::Rec().Last().now, at + 16);
        std::vector<const sim::NativeCall*> hurt = On(N_DAMAGE_PED, sPed, LastFrame());
        ASSERT_EQ(hurt.size(), 1u);
        EXPECT_GT(ArgI(hurt[0], 1), 1100) << "with the new damage";
    }

    static void GrabSlam() {
        Held();
        Tap(kV);
        EXPECT_EQ(PG(gSlamEnt), sPed);
    }

    // The slammed ped's second blast comes at the time of the slam, with radius and force
    // beyond the float range pushing nothing that is not finite.
    static void GrabSlamAfter(int f) {
        const int at = PG(gSlamAt);
        EXPECT_EQ(PG(gSlamEnt), sPed);
        while (PG(gSlamEnt) != 0 && sim::W().now <= at + 16)
            Run(1);
        EXPECT_EQ(PG(gSlamEnt), 0);
        EXPECT_GE(sim::Rec().Last().now, at) << "blasts at the time set by the slam";
        EXPECT_LT(sim::Rec().Last().now, at + 16);
        EXPECT_EQ(sim::Rec().Count(N_EXPLOSION, LastFrame()), 1);
    }

    static void Beam() {
        sPed = Ped(0, 12.0f, 100000);
        Tap(kE);
        Run(10);
        EXPECT_GT(PG(gBeamActiveUntil), sim::W().now);
    }

    // The beam fires to its own end with its limits at the ends of their ranges.
    static void BeamAfter(int f) {
        const int until = PG(gBeamActiveUntil);
        EXPECT_GT(until, sim::Rec().frames[(size_t)f].now);
        while (sim::W().now < until) {
            Run(1);
            EXPECT_GT(sim::Rec().Count(N_DRAW_MARKER, LastFrame()), 0) << "frame " << LastFrame();
            EXPECT_LE(sim::Rec().Count(N_DRAW_MARKER, LastFrame()), 700) << "the bead count stays bounded";
        }
        Run(2);
        EXPECT_EQ(sim::Rec().Count(N_DRAW_MARKER, LastFrame()), 0) << "and then stops";
    }

    static void Lock() {
        sPed = Ped(0, 20.0f);
        Tap(kRmb);
        EXPECT_EQ(PG(gTarget), sPed);
    }

    // A shorter reach lets go of a target beyond it and takes one within it.
    static void LockAfter(int f) {
        EXPECT_TRUE(PG(gLockEngaged));
        EXPECT_FALSE(PG(gHasTarget));
        E(sPed).pos.y = 5.0f;
        Run(1);
        EXPECT_EQ(PG(gTarget), sPed);
    }

    static void Flying() {
        Tap(kSpace);
        Run(30);
        EXPECT_TRUE(PG(gFlying));
        EXPECT_TRUE(PG(gAnimOn));
    }

    // Poses turned off in flight: the pose is cleared in the frame of the reading, and the
    // flight goes on at the new speed.
    static void FlyingAfter(int f) {
        EXPECT_TRUE(PG(gFlying));
        EXPECT_FALSE(PG(gAnimOn));
        EXPECT_EQ(On(N_CLEAR_TASKS, Player(), f).size(), 1u);
        Press(87); // W
        Run(120);
        Release(87);
        EXPECT_GT(Len(PG(gVel)), 60.0f);
    }

    static void KeyHeld() {
        sim::W().physics = false;
        sPed = Ped(0, 2.5f);
        Press(kH);
        Run(2);
    }

    // A key moved onto a key that is held counts once it is pressed again.
    static void KeyHeldAfter(int f) {
        Run(10);
        EXPECT_EQ(PG(gGrabbed), 0);
        Release(kH);
        Run(1);
        Tap(kH);
        EXPECT_EQ(PG(gGrabbed), sPed);
    }
};
int UnderWay::sPed = 0;

TEST_P(UnderWay, GoesOnSafelyWithTheNewValues) {
    const UnderWayCase& c = GetParam();
    Start(c.ini, false);
    c.setUp();
    ASSERT_FALSE(HasFailure());
    Save(c.saved);
    int f = RunUntilRead();
    ASSERT_GE(f, 0);
    c.after(f);
    Run(60);
    EXPECT_EQ(FirstNonFiniteFloatArgument(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnderWay,
    ::testing::Values(
        UnderWayCase{"held ped", "", UnderWay::Held,
                     "GrabAttachFwd=3.4e38\nGrabAttachUp=-2\nGrabAttachYaw=-3.4e38\nGrabAnimDict=new_dict\n"
                     "HoldAnimAtt=new_idle_att\nHoldAnimVic=new_idle_vic\nThrowForce=3.4e38\n"
                     "ThrowDamagePed=2147483647\n",
                     UnderWay::HeldAfter},
        UnderWayCase{"held ped, clips turned off", "", UnderWay::Held, "MeleeAnimsOn=0\n",
                     UnderWay::ClipsOffAfter},
        UnderWayCase{
            "frozen peds", "FreezeMs=4000\n", UnderWay::Frozen,
            "FreezeMs=2147483647\nFreezeTickMs=-2147483648\nFreezeRange=3.4e38\nFreezeAngleDeg=-3.4e38\n"
            "FreezeDmg=2147483647\n",
            UnderWay::FrozenAfter},
        UnderWayCase{
            "pending thunderclap", "ClapWindupMs=3000\nClapBlastPhase=5\n", UnderWay::Clap,
            "ClapWindupMs=-2147483648\nClapBlastPhase=5\nClapAnimDict=other_dict\nClapAnim=other_clip\n"
            "ClapDamage=2147483647\nClapRadius=3.4e38\nClapForce=-3.4e38\nClapCD=-1\n",
            UnderWay::ClapAfter},
        UnderWayCase{"pending grab-slam blast", "SlamImpactMs=3000\n", UnderWay::GrabSlam,
                     "SlamImpactMs=-2147483648\nGrabSlamRadius=3.4e38\nGrabSlamForce=3.4e38\n",
                     UnderWay::GrabSlamAfter},
        UnderWayCase{
            "firing beam", "ChargeMs=100\nBeamDurationMs=5000\n", UnderWay::Beam,
            "BeamDurationMs=1\nBeamCooldownMs=-2147483648\nBeamBeadCount=2147483647\nBeamMaxLen=3.4e38\n"
            "BeamMinLen=3.4e38\nHeatRange=-3.4e38\nHeatDmgScale=3.4e38\nBeamBeadSize=3.4e38\n"
            "BeamWander=3.4e38\nChargeMs=-2147483648\n",
            UnderWay::BeamAfter},
        UnderWayCase{"target lock", "", UnderWay::Lock, "LockRange=10\nReticleScreen=3.4e38\n",
                     UnderWay::LockAfter},
        UnderWayCase{"flight pose", "", UnderWay::Flying, "FlightAnimOn=0\nThrustSpeed=80\n",
                     UnderWay::FlyingAfter},
        UnderWayCase{"key held as it is bound", "", UnderWay::KeyHeld, "KeyGrab=H\n",
                     UnderWay::KeyHeldAfter}),
    VX_CASE_NAMES);

// ---- Allocation --------------------------------------------------------------------------------

// Readings (with lines not understood), a missing file and a locked one, while the powers hold
// a ped and fire the beams.
TEST_F(ReloadTest, FramesThatLookAtAndReadTheFileAllocateNothing) {
    if (!gAllocHookInstalled) GTEST_SKIP() << "heap counting is off in sanitizer builds";
    Start("BeamDurationMs=30000\n", false);
    sim::W().physics = false;
    int ped = Ped(0, 2.5f);
    Tap(kG);
    ASSERT_EQ(PG(gGrabbed), ped);
    Tap(kE);
    Run(70);
    sim::CountPluginAllocs(true);
    Save("BeamDurationMs=30000\nThrustSpeed=70\nHeatRange=far\n" + std::string(9000, ';') + "\n");
    ASSERT_GE(RunUntilRead(), 0);
    remove(IniPath().c_str());
    Run(130);
    Save("BeamDurationMs=30000\nThrustSpeed=72\n");
    ASSERT_TRUE(sim::LockFileForPlugin(IniPath(), true));
    Run(130);
    ASSERT_TRUE(sim::LockFileForPlugin(IniPath(), false));
    ASSERT_GE(RunUntilRead(), 0);
    EXPECT_FLOAT_EQ(PG(ThrustSpeed), 72.0f);
    EXPECT_EQ(Showings(kMissing).size(), 1u);
    EXPECT_EQ(Showings(kLocked).size(), 1u);
    EXPECT_EQ(sim::PluginAllocs(), 0);
    sim::CountPluginAllocs(false);
}

// A UTF-16 file read, a shared key named, a file refused for its size, a UTF-32 one.
TEST_F(ReloadTest, FramesThatReadOrRefuseFilesSavedOtherwiseAllocateNothing) {
    if (!gAllocHookInstalled) GTEST_SKIP() << "heap counting is off in sanitizer builds";
    Start("", false);
    Run(70);
    sim::CountPluginAllocs(true);
    Save(Utf16(kUtf16Text + u"KeyXray=E\r\n" + std::u16string(6000, u';'), false));
    ASSERT_GE(RunUntilRead(), 0);
    EXPECT_EQ(PG(KEY_GRAB), kH);
    Save(kBigFile);
    Run(200);
    Save(std::string("\xFF\xFE\0\0", 4));
    Run(200);
    EXPECT_EQ(Showings(kTooBig).size(), 1u);
    EXPECT_EQ(Showings(kUtf32).size(), 1u);
    EXPECT_EQ(sim::PluginAllocs(), 0);
    sim::CountPluginAllocs(false);
}

} // namespace
