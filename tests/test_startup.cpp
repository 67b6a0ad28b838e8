// Library entry, start-up and registration, and the contract between plugin and world.

#include <cstdint>

#include "fixture.h"
#include "host/safe.h"

namespace {

std::string GameIni() {
    return sim::Dirs().gameWin + "\\VantorexRDR.ini";
}

TEST_F(PluginTest, SettingsFileBesideTheExecutable) {
    BootWithIni("MaxHealth=777\n");
    EXPECT_TRUE(G<bool>("gIniLoaded"));
    EXPECT_EQ(Text("gIniPath"), GameIni());
    EXPECT_EQ(Text("gModDir"), sim::Dirs().gameWin);
    EXPECT_EQ(G<int>("MaxHealth"), 777);
}

TEST_F(PluginTest, SettingsFileOnlyInTheWorkingDirectory) {
    sim::Options o;
    o.iniInWork = true;
    o.iniWork = "MaxHealth=555\n";
    Boot(o);
    EXPECT_TRUE(G<bool>("gIniLoaded"));
    EXPECT_EQ(Text("gIniPath"), "(relative to working dir)");
    EXPECT_EQ(G<int>("MaxHealth"), 555);
}

TEST_F(PluginTest, GameFolderFileWinsOverWorkingDirectory) {
    sim::Options o;
    o.iniInGame = true;
    o.iniGame = "MaxHealth=111\n";
    o.iniInWork = true;
    o.iniWork = "MaxHealth=222\n";
    Boot(o);
    EXPECT_EQ(G<int>("MaxHealth"), 111);
    EXPECT_EQ(Text("gIniPath"), GameIni());
}

// A folder named like the settings file opens as no file, as on Windows: the working
// directory's file is read instead.
TEST_F(PluginTest, AFolderNamedLikeTheSettingsFileIsPassedOver) {
    sim::Options o;
    o.iniFolderInGame = true;
    o.iniInWork = true;
    o.iniWork = "MaxHealth=555\n";
    Boot(o);
    EXPECT_TRUE(G<bool>("gIniLoaded"));
    EXPECT_EQ(Text("gIniPath"), "(relative to working dir)");
    EXPECT_EQ(G<int>("MaxHealth"), 555);
}

TEST_F(PluginTest, NoSettingsFileRunsOnDefaults) {
    Boot();
    EXPECT_FALSE(G<bool>("gIniLoaded"));
    EXPECT_EQ(Text("gIniPath"), GameIni());
    EXPECT_EQ(G<int>("MaxHealth"), 2000);
    Run(3);
}

TEST_F(PluginTest, EmptySettingsFileCountsAsLoaded) {
    BootWithIni("");
    EXPECT_TRUE(G<bool>("gIniLoaded"));
    EXPECT_EQ(G<int>("MaxHealth"), 2000);
}

TEST_F(PluginTest, ExecutablePathWithoutBackslashIsTheGameFolder) {
    sim::Options o;
    o.exeWithoutFolder = true;
    Boot(o);
    EXPECT_EQ(Text("gModDir"), "VantorexHost.exe");
}

// Captured inside scriptRegister, on the start-up thread.
int gMaxHealthAtRegister = -1;
bool gLoadedAtRegister = false;
bool gThisModuleAtRegister = false;

TEST_F(PluginTest, EverySettingIsFinalBeforeRegistration) {
    gMaxHealthAtRegister = -1;
    sim::OnRegister([] {
        gMaxHealthAtRegister = *(int*)sim::PluginSymbol("MaxHealth");
        gLoadedAtRegister = *(bool*)sim::PluginSymbol("gIniLoaded");
        gThisModuleAtRegister = *(void**)sim::PluginSymbol("gThisModule") != nullptr;
    });
    BootWithIni("MaxHealth=1234\n");
    EXPECT_EQ(gMaxHealthAtRegister, 1234);
    EXPECT_TRUE(gLoadedAtRegister);
    EXPECT_TRUE(gThisModuleAtRegister);
    EXPECT_EQ(sim::RegisterCount(), 1);
}

TEST_F(PluginTest, HostHashConstantsAreSetWhenTheScriptRuns) {
    Boot();
    EXPECT_EQ(G<uint32_t>("H_INPUT_JUMP"), 0u); // zero until ScriptMain runs
    Run(1);
    EXPECT_EQ(G<uint32_t>("H_INPUT_JUMP"), 0xD9D0E1C0u);
    EXPECT_EQ(G<uint32_t>("H_INPUT_ATTACK"), 0x07CE1E61u);
    EXPECT_EQ(G<uint32_t>("H_MK_SPHERE"), 0x50638AB9u);
    EXPECT_EQ(G<uint32_t>("H_MK_CYLINDER"), 0x94FDAE17u);
}

TEST_F(PluginTest, EachLoadStartsFromFreshGlobals) {
    BootWithIni("MaxHealth=42\n");
    EXPECT_EQ(G<int>("MaxHealth"), 42);
    sim::Unload();
    Boot();
    EXPECT_EQ(G<int>("MaxHealth"), 2000);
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

// ---- Ped listing and defined arithmetic -------------------------------------------------------

TEST_F(PluginTest, PedCountFromTheHookIsClampedToTheBuffer) {
    Boot();
    auto list = (int (*)(int*, int))sim::PluginSymbol("_Z8ListPedsPii");
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 3; ++i)
        sim::W().AddPed({float(i), 5, 0});
    int buf[8];
    EXPECT_EQ(list(buf, 8), 4); // the player is a ped too
    sim::W().pedCountOverride = 5000;
    EXPECT_EQ(list(buf, 8), 8);
    sim::W().pedCountOverride = -7;
    EXPECT_EQ(list(buf, 8), 0);
}

TEST(SafeArithmetic, StampsAndConversionsStayDefined) {
    EXPECT_EQ(AddMs(1000, 2500), 3500);
    EXPECT_EQ(AddMs(2147480000, 2147483647), 2147483647);
    EXPECT_EQ(AddMs(-2147480000, -2147483647LL * 2), -2147483647 - 1);
    EXPECT_EQ(DiffMs(2147483647, -2147483647 - 1), 4294967295LL);
    EXPECT_EQ(ToInt(1.9), 1);
    EXPECT_EQ(ToInt(-1.9), -1);
    EXPECT_EQ(ToInt(1e30), 2147483647);
    EXPECT_EQ(ToInt(-1e30), -2147483647 - 1);
    EXPECT_EQ(ToInt(std::nan("")), 0);
    EXPECT_EQ(ToInt(std::numeric_limits<double>::infinity()), 2147483647);
    EXPECT_TRUE(std::isinf(ToFloat(1e300)));
    EXPECT_TRUE(std::isinf(ToFloat(-3.5e38)));
    EXPECT_EQ(ToFloat(3.40282350e38), std::numeric_limits<float>::max())
        << "rounds down to the largest float";
    EXPECT_FLOAT_EQ(ToFloat(2.5), 2.5f);
}

} // namespace
