// Diagnostic report, wave sounds and the drawing primitives.

#include <cmath>
#include <cstring>

#include "fixture.h"

namespace {

const int F5 = 116, F7 = 118;

std::string Report(const std::string& iniLoaded, const std::string& iniPath, int timer, const char* power) {
    const sim::Paths& d = sim::Dirs();
    return "=== VANTOREX RDR v1.36 DIAGNOSTIC ===\n\n"
           "GAME WORKING DIR : " +
           d.workWin + "\nASI PATH         : " + d.gameWin +
           "\\VantorexRDR_v1.36.asi\nGAME FOLDER      : " + d.gameWin + "\nINI LOADED       : " + iniLoaded +
           "\nINI PATH         : " + iniPath +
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

std::string GameDiag() {
    return sim::ReadFile(sim::Dirs().game + "/VantorexRDR_diag.txt");
}
std::string WorkDiag() {
    return sim::ReadFile(sim::Dirs().work + "/VantorexRDR_diag.txt");
}

class UiTest : public PluginTest {
  protected:
    void Start(const sim::Options& o) {
        Boot(o);
        sim::W().Player().pos = {12.5f, -3.25f, 4.0f};
    }
    void Tap(int vk) {
        Press(vk);
        Run(1);
        Release(vk);
        Run(1);
    }
};

// ---- Diagnostic report --------------------------------------------------------------------------

TEST_F(UiTest, ReportAtTheFirstFrameWithTheSettingsFileBesideTheGame) {
    sim::Options o;
    o.iniInGame = true;
    o.iniGame = "HudScale=0.3\n";
    Start(o);
    EXPECT_EQ(GameDiag(), "") << "nothing is written before the script runs";
    Run(1);
    EXPECT_EQ(GameDiag(), Report("YES", sim::Dirs().gameWin + "\\VantorexRDR.ini", 1000, "OFF"));
}

TEST_F(UiTest, ReportWithTheSettingsFileInTheWorkingDirectory) {
    sim::Options o;
    o.iniInWork = true;
    o.iniWork = "HeatRange=45\n";
    Start(o);
    Run(1);
    EXPECT_EQ(GameDiag(), Report("YES", "(relative to working dir)", 1000, "OFF"));
}

TEST_F(UiTest, ReportWithoutASettingsFile) {
    Start(sim::Options());
    Run(1);
    EXPECT_EQ(GameDiag(), Report("NO  <-- running on built-in defaults!",
                                 sim::Dirs().gameWin + "\\VantorexRDR.ini", 1000, "OFF"));
}

TEST_F(UiTest, F7RewritesTheReport) {
    Start(sim::Options());
    Run(1);
    Tap(F5);
    Run(10);
    int now = sim::W().now;
    Tap(F7);
    std::string r = GameDiag();
    EXPECT_NE(r.find("GAME_TIMER       : " + std::to_string(now) + "  (should grow between runs)\n"),
              std::string::npos)
        << r;
    EXPECT_NE(r.find("VANTOREX         : ON\n"), std::string::npos);
    EXPECT_EQ(r.find("GAME_TIMER       : 1000 "), std::string::npos)
        << "the second report replaces the first";
}

TEST_F(UiTest, ReportFallsBackToTheWorkingDirectory) {
    sim::Options o;
    o.gameFolderUnwritable = true;
    Start(o);
    Run(1);
    std::string r = WorkDiag();
    EXPECT_NE(r.find("=== VANTOREX RDR v1.36 DIAGNOSTIC ===\n"), std::string::npos);
    EXPECT_NE(r.find("INI LOADED       : NO  <-- running on built-in defaults!\n"), std::string::npos);
}

// ---- Wave sounds ---------------------------------------------------------------------------------

// Media commands sent during the run.
std::vector<std::string> Media() {
    return sim::Rec().AllMedia();
}

TEST_F(UiTest, FirstPlayUsesSlotOne) {
    sim::Options o;
    o.waves = {"vantorex_on"};
    Start(o);
    Tap(F5);
    std::string dir = sim::Dirs().gameWin + "\\VantorexSFX";
    EXPECT_EQ(Media(), (std::vector<std::string>{
                           "close vx_vantorex_on_1",
                           "open \"" + dir + "\\vantorex_on.wav\" type waveaudio alias vx_vantorex_on_1",
                           "play vx_vantorex_on_1 from 0",
                       }));
}

TEST_F(UiTest, NinthPlayReusesTheFirstAlias) {
    sim::Options o;
    o.waves = {"vantorex_on"};
    Start(o);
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
    EXPECT_EQ(m[m.size() - 3], "close vx_vantorex_on_1");
}

TEST_F(UiTest, SoundFolderRules) {
    struct Case {
        const char* ini;
        std::string folder; // "" : no media command at all
        bool plays;
    } cases[] = {
        {"SfxDir=C:\\Sounds\n", "C:\\Sounds", false},          // drive-qualified, used unchanged
        {"SfxDir=Sounds\n", "<game>\\Sounds", false},          // below the game folder, file missing
        {"SfxDir=VantorexSFX\n", "<game>\\VantorexSFX", true}, // the default folder, file present
        {"SfxEnabled=0\n", "", false},                         // muted: nothing is sent
        {"SfxDir=a\"b\n", "", false},                          // a quote could rewrite the command
    };
    for (const Case& c : cases) {
        sim::Options o;
        o.iniInGame = true;
        o.iniGame = c.ini;
        o.waves = {"vantorex_on"};
        Start(o);
        Tap(F5);
        std::vector<std::string> m = Media();
        if (c.folder.empty()) {
            EXPECT_TRUE(m.empty()) << c.ini;
        } else {
            std::string folder = c.folder;
            if (folder.rfind("<game>", 0) == 0) folder = sim::Dirs().gameWin + folder.substr(6);
            ASSERT_GE(m.size(), 2u) << c.ini;
            EXPECT_EQ(m[1], "open \"" + folder + "\\vantorex_on.wav\" type waveaudio alias vx_vantorex_on_1")
                << c.ini;
            EXPECT_EQ(m.size(), c.plays ? 3u : 2u) << c.ini << ": a failed open plays nothing";
        }
        sim::Unload();
    }
}

// ---- Drawing primitives ----------------------------------------------------------------------------

struct V {
    float x, y, z;
};

class DrawTest : public UiTest {
  protected:
    void SetUp() override {
        Start(sim::Options());
        Run(1);
        rect = (RectFn)sim::PluginSymbol("_Z6RectPxfffiiii");
        proj = (ProjFn)sim::PluginSymbol("_Z6ProjOK2V3PfS0_");
        sprite = (SpriteFn)sim::PluginSymbol("_Z11SpriteWorldPKc2V3ffi");
        ASSERT_TRUE(rect && proj && sprite);
        G<V>("gCamPos") = {0, 0, 0};
        G<V>("gCamFwd") = {0, 1, 0};
        G<float>("gAsp") = 2.0f;
        // The world camera matches: at the origin, looking along +y.
        sim::W().Player().pos = {0, 4, -1};
        sim::W().camDistance = 4;
    }
    static float Arg(const sim::NativeCall* c, int i) {
        float f;
        uint32_t u = (uint32_t)c->args[(size_t)i];
        memcpy(&f, &u, 4);
        return f;
    }
    typedef void (*RectFn)(float, float, float, int, int, int, int);
    typedef bool (*ProjFn)(V, float*, float*);
    typedef void (*SpriteFn)(const char*, V, float, float, int);
    RectFn rect = nullptr;
    ProjFn proj = nullptr;
    SpriteFn sprite = nullptr;
};

TEST_F(DrawTest, RectPxMargins) {
    struct Case {
        float x, y;
        bool drawn;
    } cases[] = {{-0.06f, 0.5f, false}, {-0.05f, 0.5f, true}, {1.05f, 0.5f, true},  {1.06f, 0.5f, false},
                 {0.5f, -0.06f, false}, {0.5f, 1.05f, true},  {0.5f, 1.06f, false}, {0.5f, 0.5f, true}};
    for (const Case& c : cases) {
        int before = sim::Rec().Count(N_DRAW_RECT);
        rect(c.x, c.y, 0.01f, 1, 2, 3, 4);
        EXPECT_EQ(sim::Rec().Count(N_DRAW_RECT) - before, c.drawn ? 1 : 0) << c.x << ", " << c.y;
    }
    auto calls = sim::Rec().Calls(N_DRAW_RECT);
    const sim::NativeCall* c = calls.back();
    EXPECT_FLOAT_EQ(Arg(c, 2), 0.01f);
    EXPECT_FLOAT_EQ(Arg(c, 3), 0.02f) << "height is the size times the aspect";
    EXPECT_EQ(c->args[4], 1u);
    EXPECT_EQ(c->args[7], 4u);
    EXPECT_EQ(c->args[8], 0u);
    EXPECT_EQ(c->args[9], 0u);
}

TEST_F(DrawTest, ProjOKRejectsPointsAtOrBehindTheCamera) {
    float sx = -7, sy = -7;
    int before = sim::Rec().Count(N_WORLD_TO_SCREEN);
    EXPECT_FALSE(proj({0, 0.2f, 0}, &sx, &sy));
    EXPECT_FALSE(proj({0, -5, 0}, &sx, &sy));
    EXPECT_EQ(sim::Rec().Count(N_WORLD_TO_SCREEN), before) << "no native for points behind";
    EXPECT_EQ(sx, -7);
    EXPECT_EQ(sy, -7);
    EXPECT_TRUE(proj({0, 10, 0}, &sx, &sy));
    EXPECT_NEAR(sx, 0.5f, 1e-4);
    EXPECT_NEAR(sy, 0.5f, 1e-4);
}

TEST_F(DrawTest, SpriteWorldSizeLimits) {
    struct Case {
        V p;
        float w, h;
        float sw, sh;
    } cases[] = {
        {{0, 0.5f, 0}, 0.1f, 0.1f, 0.1f, 0.2f},   // closer than 1 m counts as 1 m
        {{0, 10, 0}, 1.0f, 1.0f, 0.1f, 0.2f},     // shrinks with distance
        {{0, 10, 0}, 100.0f, 100.0f, 0.6f, 1.8f}, // never wider than 0.6, taller than 0.9 before aspect
        {{0, 10, 0}, 0.0f, 0.0f, 0.003f, 0.006f}, // never smaller than 0.003
    };
    for (const Case& c : cases) {
        sprite("reticle_000", c.p, c.w, c.h, 200);
        const sim::SpriteItem& s = sim::Rec().Cur().sprites.back();
        EXPECT_EQ(s.dict, "vantorex_fx");
        EXPECT_EQ(s.name, "reticle_000");
        EXPECT_NEAR(s.w, c.sw, 1e-5) << c.w;
        EXPECT_NEAR(s.h, c.sh, 1e-5) << c.h;
        EXPECT_EQ(s.c.a, 200);
    }
    size_t n = sim::Rec().Cur().sprites.size();
    sprite("reticle_000", {0, -10, 0}, 1, 1, 255);
    EXPECT_EQ(sim::Rec().Cur().sprites.size(), n) << "nothing when the point cannot be projected";
}

} // namespace
