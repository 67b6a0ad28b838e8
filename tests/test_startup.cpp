// Library entry, start-up and registration, and the contract between plugin and world.

#include <cstdint>

#include "cases.h"
#include "config/settings.h"
#include "fixture.h"
#include "host/platform.h"
#include "sim/natives.h"

namespace {

// Where the settings file is looked for: beside the host executable, then in the working
// directory.
struct LocationCase {
    const char* what;
    const char* iniGame; // file beside the executable, null for none
    const char* iniWork; // file in the working directory, null for none
    bool folderInGame;   // a folder named like the settings file beside the executable
    bool exeWithoutFolder;
    bool loaded;         // gIniLoaded
    const char* iniPath; // gIniPath; "<game>" stands for the game folder as the plugin sees it
    const char* modDir;  // gModDir, "<game>" likewise
    int maxHealth;
};
VX_CASE_PRINTER(LocationCase)

class SettingsLocation : public PluginTest, public ::testing::WithParamInterface<LocationCase> {};

std::string Seen(const char* text) {
    std::string s = text;
    if (s.rfind("<game>", 0) == 0) s = sim::Dirs().gameWin + s.substr(6);
    return s;
}

TEST_P(SettingsLocation, FoundAndReported) {
    const LocationCase& c = GetParam();
    sim::Options o = SettingsFiles(c.iniGame, c.iniWork);
    o.iniFolderInGame = c.folderInGame;
    o.exeWithoutFolder = c.exeWithoutFolder;
    Boot(o);
    EXPECT_EQ(PG(gIniLoaded), c.loaded);
    EXPECT_EQ(std::string(PG(gIniPath)), Seen(c.iniPath));
    EXPECT_EQ(std::string(PG(gModDir)), Seen(c.modDir));
    EXPECT_EQ(PG(MaxHealth), c.maxHealth);
    Run(3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsLocation,
    ::testing::Values(LocationCase{"beside the executable", "MaxHealth=777\n", nullptr, false, false, true,
                                   "<game>\\VantorexRDR.ini", "<game>", 777},
                      LocationCase{"only in the working directory", nullptr, "MaxHealth=555\n", false, false,
                                   true, "(relative to working dir)", "<game>", 555},
                      LocationCase{"beside the executable wins", "MaxHealth=111\n", "MaxHealth=222\n", false,
                                   false, true, "<game>\\VantorexRDR.ini", "<game>", 111},
                      // A folder opens as no file, as on Windows: the working directory's file is read.
                      LocationCase{"a folder named like the file is passed over", nullptr, "MaxHealth=555\n",
                                   true, false, true, "(relative to working dir)", "<game>", 555},
                      LocationCase{"none: defaults", nullptr, nullptr, false, false, false,
                                   "<game>\\VantorexRDR.ini", "<game>", 2000},
                      LocationCase{"an empty file counts as loaded", "", nullptr, false, false, true,
                                   "<game>\\VantorexRDR.ini", "<game>", 2000},
                      LocationCase{"executable path without a backslash", nullptr, nullptr, false, true,
                                   false, "VantorexHost.exe\\VantorexRDR.ini", "VantorexHost.exe", 2000}),
    VX_CASE_NAMES);

// Captured inside scriptRegister, on the start-up thread.
int gMaxHealthAtRegister = -1;
bool gLoadedAtRegister = false;
bool gThisModuleAtRegister = false;

TEST_F(PluginTest, EverySettingIsFinalBeforeRegistration) {
    gMaxHealthAtRegister = -1;
    sim::OnRegister([] {
        gMaxHealthAtRegister = PG(MaxHealth);
        gLoadedAtRegister = PG(gIniLoaded);
        gThisModuleAtRegister = PG(gThisModule) != nullptr;
    });
    BootWithIni("MaxHealth=1234\n");
    EXPECT_EQ(gMaxHealthAtRegister, 1234);
    EXPECT_TRUE(gLoadedAtRegister);
    EXPECT_TRUE(gThisModuleAtRegister);
    EXPECT_EQ(sim::RegisterCount(), 1);
}

TEST_F(PluginTest, HostHashConstantsAreSetWhenTheScriptRuns) {
    Boot();
    EXPECT_EQ(PG(H_INPUT_JUMP), 0u); // zero until ScriptMain runs
    Run(1);
    EXPECT_EQ(PG(H_INPUT_JUMP), 0xD9D0E1C0u);
    EXPECT_EQ(PG(H_INPUT_ATTACK), 0x07CE1E61u);
    EXPECT_EQ(PG(H_MK_SPHERE), 0x50638AB9u);
    EXPECT_EQ(PG(H_MK_CYLINDER), 0x94FDAE17u);
}

TEST_F(PluginTest, EachLoadStartsFromFreshGlobals) {
    BootWithIni("MaxHealth=42\n");
    EXPECT_EQ(PG(MaxHealth), 42);
    sim::Unload();
    Boot();
    EXPECT_EQ(PG(MaxHealth), 2000);
}

// ---- The world model is the contract ------------------------------------------------------------

TEST_F(PluginTest, UnknownNativeFailsTheRunNamingTheHash) {
    Boot();
    sim::ForgetNative(N_GAME_TIMER);
    EXPECT_FALSE(sim::Frame());
    EXPECT_NE(sim::Failure().find("0x4F67E8ECA7D3F667"), std::string::npos) << sim::Failure();
}

TEST_F(PluginTest, WrongArgumentCountFailsTheRunNamingTheHash) {
    Boot();
    sim::SetNativeArgc(N_PLAYER_PED_ID, 1);
    EXPECT_FALSE(sim::Frame());
    EXPECT_NE(sim::Failure().find("0x096275889B8E0EE0"), std::string::npos) << sim::Failure();
    EXPECT_NE(sim::Failure().find("expects 1"), std::string::npos) << sim::Failure();
}

// The host reads every argument as the native's row says, so the rows, the plugin's calls and
// the recording agree: a handler reading one as another kind fails the run, named.
struct MisreadCase {
    const char* what;
    uint64_t hash;
    int argc;
    sim::Handler handler;
    const char* failure;
};

TEST_F(PluginTest, AHandlerReadingAnArgumentAsAnotherKindFailsTheRun) {
    const MisreadCase cases[] = {
        {"a float as an int", N_DRAW_TEXT, 3, [](const sim::Call& c) { c.I(1); },
         "native 0x16794E044C9EFB58 (misread) reads argument 1 as an int; its row says a float"},
        {"a text as an address", N_DRAW_TEXT, 3, [](const sim::Call& c) { c.P<char>(0); },
         "native 0x16794E044C9EFB58 (misread) reads argument 0 as an address; its row says a text"},
        {"an int as a float", N_TEXT_COLOUR, 4, [](const sim::Call& c) { c.F(3); },
         "native 0x16FA5CE47F184F1E (misread) reads argument 3 as a float; its row says an int"},
    };
    for (const MisreadCase& c : cases) {
        Boot();
        sim::RegisterNative(c.hash, c.argc, "misread", c.handler);
        EXPECT_FALSE(sim::Frame()) << c.what;
        EXPECT_EQ(sim::Failure(), c.failure) << c.what;
        sim::Unload();
    }
}

} // namespace
