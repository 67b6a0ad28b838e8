// Diagnostic report, wave sounds and the drawing primitives.

#include <cmath>
#include <cstring>

#include "cases.h"
#include "config/settings.h"
#include "fixture.h"
#include "host/version.h"
#include "ui/sounds.h"

namespace {

// The Windows virtual-key codes of F5 and F7.
const int F5 = 116, F7 = 118;

// Builds the whole expected report text. Only the settings lines, the timer and the power state
// vary; every other line is fixed to the simulated paths and to the state the fixture sets up,
// including the player position placed by Start.
std::string Report(const std::string& iniLoaded, const std::string& iniPath, const std::string& lastRead,
                   int timer, const char* power) {
    const sim::Paths& d = sim::Dirs();
    // VX_VERSION is joined in as an adjacent string literal, so it must expand to a literal; from
    // the first std::string operand onward, the chain is string concatenation.
    return "=== VANTOREX RDR v" VX_VERSION " DIAGNOSTIC ===\n\n"
           "GAME WORKING DIR : " +
           d.workWin + "\nASI PATH         : " + d.gameWin +
           "\\VantorexRDR_v" VX_VERSION ".asi\nGAME FOLDER      : " + d.gameWin +
           "\nINI LOADED       : " + iniLoaded + "\nINI PATH         : " + iniPath +
           "\nRELOAD ON SAVE   : ON  (looked at once a second)\n"
           "INI LAST READ    : " +
           lastRead +
           "\n\n--- BEAM SETTINGS IN EFFECT ---\n"
           "BeamTwinMode     : 1  (1=true parallel, 0=converge)\n"
           "EyeSide/Fwd/Up   : 0.035 / 0.130 / -0.030\n"
           "BeamMaxLen       : 45.0   BeamMinLen: 0.0   BeamFixedLen: 0.0\n"
           "HeatRange        : 45.0\n"
           "BeamLights       : 0   EyeFrontOnly: 0   EyeBoneSpace: 0\n"
           "SCRIPT RUNNING   : YES (tick loop alive)\n"
           "PLAYER_PED_ID    : 1  (0 = native problem)\n"
           "GAME_TIMER       : " +
           std::to_string(timer) +
           "  (should grow between runs)\n"
           "PLAYER COORDS    : 12.5 -3.2 4.0  (0,0,0 = native problem)\n"
           "VANTOREX         : " +
           power +
           "\n\nIf SCRIPT RUNNING = NO -> registration issue.\n"
           "If coords/ped are zero -> native invoker/hash issue.\n";
}

// The report is looked for in two places, beside the game and in the working directory; the
// first-report test expects empty text here before any frame has run.
std::string GameDiag() {
    return sim::ReadFile(sim::Dirs().game + "/VantorexRDR_diag.txt");
}
std::string WorkDiag() {
    return sim::ReadFile(sim::Dirs().work + "/VantorexRDR_diag.txt");
}

class UiTest : public PluginTest {
  protected:
    // The player is placed after Boot, so the report's coordinates line shows this position.
    void Start(const sim::Options& o) {
        Boot(o);
        sim::W().Player().pos = {12.5f, -3.25f, 4.0f};
    }
};

// ---- Diagnostic report --------------------------------------------------------------------------

struct ReportCase {
    const char* what;
    const char* iniGame; // file beside the executable, null for none
    const char* iniWork; // file in the working directory, null for none
    const char* loaded;  // the INI LOADED value
    const char* path;    // the INI PATH value; "<game>" stands for the game folder
    const char* read;    // the INI LAST READ value
};
VX_CASE_PRINTER(ReportCase)

class FirstReport : public UiTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(FirstReport, WrittenBesideTheGameAtTheFirstFrame) {
    const ReportCase& c = GetParam();
    Start(SettingsFiles(c.iniGame, c.iniWork));
    EXPECT_EQ(GameDiag(), "") << "nothing is written before the script runs";
    Run(1);
    std::string path = c.path;
    // A path that starts with the six characters "<game>" has them replaced by the game folder, so
    // "<game>\\VantorexRDR.ini" becomes the folder followed by "\\VantorexRDR.ini".
    if (path.rfind("<game>", 0) == 0) path = sim::Dirs().gameWin + path.substr(6);
    // The first report is written with the game timer at 1000 and the powers off.
    EXPECT_EQ(GameDiag(), Report(c.loaded, path, c.read, 1000, "OFF"));
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstReport,
                         ::testing::Values(ReportCase{"settings beside the game", "HudScale=0.3\n", nullptr,
                                                      "YES", "<game>\\VantorexRDR.ini", "at start-up"},
                                           ReportCase{"settings in the working directory", nullptr,
                                                      "HeatRange=45\n", "YES", "(relative to working dir)",
                                                      "at start-up"},
                                           ReportCase{"no settings file", nullptr, nullptr,
                                                      "NO  <-- running on built-in defaults!",
                                                      "<game>\\VantorexRDR.ini", "never"}),
                         VX_CASE_NAMES);

TEST_F(UiTest, F7RewritesTheReport) {
    Start(sim::Options());
    Run(1);
    // F5 switches the powers on, so the rewritten report shows ON.
    Tap(F5);
    Run(10);
    // The new report must show the timer value at the moment of the F7 tap.
    int now = sim::W().now;
    Tap(F7);
    std::string r = GameDiag();
    EXPECT_NE(r.find("GAME_TIMER       : " + std::to_string(now) + "  (should grow between runs)\n"),
              std::string::npos)
        << r;
    EXPECT_NE(r.find("VANTOREX         : ON\n"), std::string::npos);
    // No line with the first frame's timer of 1000 is left, so the file is overwritten rather than
    // appended to.
    EXPECT_EQ(r.find("GAME_TIMER       : 1000 "), std::string::npos)
        << "the second report replaces the first";
}

TEST_F(UiTest, ReportFallsBackToTheWorkingDirectory) {
    sim::Options o;
    // With the game folder unwritable, the report goes to the working directory instead.
    o.gameFolderUnwritable = true;
    Start(o);
    Run(1);
    std::string r = WorkDiag();
    EXPECT_NE(r.find("=== VANTOREX RDR v" VX_VERSION " DIAGNOSTIC ===\n"), std::string::npos);
    EXPECT_NE(r.find("INI LOADED       : NO  <-- running on built-in defaults!\n"), std::string::npos);
}

// ---- Wave sounds ---------------------------------------------------------------------------------

// Media commands sent during the run.
std::vector<std::string> Media() {
    return sim::Rec().AllMedia();
}

TEST_F(UiTest, FirstPlayUsesSlotOne) {
    sim::Options o;
    // Only this one wave file is present in the simulated sound folder.
    o.waves = {SFX_VANTOREX_ON};
    Start(o);
    Tap(F5);
    std::string dir = sim::Dirs().gameWin + "\\VantorexSFX";
    // Each play first closes its alias, then opens the file under that alias, then plays it from
    // the start.
    EXPECT_EQ(Media(), (std::vector<std::string>{
                           "close vx_vantorex_on_1",
                           "open \"" + dir + "\\vantorex_on.wav\" type waveaudio alias vx_vantorex_on_1",
                           "play vx_vantorex_on_1 from 0",
                       }));
}

TEST_F(UiTest, NinthPlayReusesTheFirstAlias) {
    sim::Options o;
    o.waves = {SFX_VANTOREX_ON};
    Start(o);
    // Only switching on has a wave, so the nine pairs give exactly nine plays.
    for (int i = 0; i < 9; ++i) {
        Tap(F5); // on
        Tap(F5); // off
    }
    std::vector<std::string> plays;
    for (const std::string& m : Media())
        if (m.rfind("play ", 0) == 0) plays.push_back(m);
    ASSERT_EQ(plays.size(), 9u);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(plays[(size_t)i], "play vx_vantorex_on_" + std::to_string((i + 1) % 8) + " from 0");
    std::vector<std::string> m = Media();
    // The ninth play closes alias 1 before it reopens it, which is the third command from the end.
    EXPECT_EQ(m[m.size() - 3], "close vx_vantorex_on_1");
}

struct FolderCase {
    const char* what;
    const char* ini;
    std::string folder; // "" : no media command at all; "<game>" stands for the game folder
    // Whether a play command follows the open.
    bool plays;
};
VX_CASE_PRINTER(FolderCase)

class SoundFolder : public UiTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(SoundFolder, ResolvedFromSfxDir) {
    const FolderCase& c = GetParam();
    sim::Options o;
    // The settings file sits beside the game, so a relative SfxDir is joined to the game folder.
    o.iniInGame = true;
    o.iniGame = c.ini;
    o.waves = {SFX_VANTOREX_ON};
    Start(o);
    Tap(F5);
    std::vector<std::string> m = Media();
    // An empty expected folder covers the muted case and the quoted path, and both send no media
    // command.
    if (c.folder.empty()) {
        EXPECT_TRUE(m.empty());
        return;
    }
    std::string folder = c.folder;
    if (folder.rfind("<game>", 0) == 0) folder = sim::Dirs().gameWin + folder.substr(6);
    // The first command is the close and the second is the open.
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m[1], "open \"" + folder + "\\vantorex_on.wav\" type waveaudio alias vx_vantorex_on_1");
    // A folder without the wave file fails to open and nothing is played, which leaves only the
    // close and the open.
    EXPECT_EQ(m.size(), c.plays ? 3u : 2u) << "a failed open plays nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundFolder,
    ::testing::Values(
        FolderCase{"drive-qualified, used unchanged", "SfxDir=C:\\Sounds\n", "C:\\Sounds", false},
        FolderCase{"below the game folder, file missing", "SfxDir=Sounds\n", "<game>\\Sounds", false},
        FolderCase{"the default folder, file present", "SfxDir=VantorexSFX\n", "<game>\\VantorexSFX", true},
        FolderCase{"muted: nothing is sent", "SfxEnabled=0\n", "", false},
        FolderCase{"a quote could rewrite the command", "SfxDir=a\"b\n", "", false}),
    VX_CASE_NAMES);

// The folder is resolved at the first play and kept; a new SfxDir is resolved at the next.
TEST_F(UiTest, ANewSoundFolderIsResolvedAtTheNextPlay) {
    sim::Options o;
    o.waves = {SFX_VANTOREX_ON};
    Start(o);
    Tap(F5); // on: plays from the default folder
    Tap(F5); // off
    Tap(F5); // on: the same folder again
    // The global is changed directly in the plugin's memory between plays, with no settings
    // reload.
    char* dir = PG(SfxDir);
    strcpy(dir, "C:\\Other");
    Tap(F5); // off
    // This play resolves the new folder, and its open uses the third alias because the alias count
    // carries on across folder changes.
    Tap(F5); // on: the new folder
    std::vector<std::string> opens;
    for (const std::string& m : Media())
        if (m.rfind("open ", 0) == 0) opens.push_back(m);
    std::string game = sim::Dirs().gameWin;
    // The second play opens the default folder again, under alias 2, which shows that the resolved
    // folder was kept.
    EXPECT_EQ(opens,
              (std::vector<std::string>{
                  "open \"" + game + "\\VantorexSFX\\vantorex_on.wav\" type waveaudio alias vx_vantorex_on_1",
                  "open \"" + game + "\\VantorexSFX\\vantorex_on.wav\" type waveaudio alias vx_vantorex_on_2",
                  "open \"C:\\Other\\vantorex_on.wav\" type waveaudio alias vx_vantorex_on_3",
              }));
}

} // namespace
