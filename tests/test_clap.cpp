// Thunderclap: the clap clip and its speed, the blast at the clip's phase or by the timer,
// the cooldown, the blast's pushes, damage and numbers, the dust ring and the shock-wave
// drawing in both forms.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "config/settings.h"
#include "fixture.h"
#include "host/frame.h"
#include "host/v3.h"
#include "recorded.h"
#include "strength/internal.h"
#include "ui/numbers.h"
#include "world/anim.h"

namespace {

const int kF5 = 116, kClap = 70;
const char* kDict = kClapDict;
const char* kClip = "silent_clap_cheer_f_01";

class ClapTest : public PluginTest {
  protected:
    // Boots with the settings lines and every wave file.
    void Boot(const std::string& ini = "") { BootWith(ini, AllWaves()); }
    void Start(const std::string& ini = "") {
        Boot(ini);
        Tap(kF5);
        ASSERT_TRUE(PG(gSuper));
        Run(4); // the clap dictionary, requested every frame, is loaded by now
    }
    // Frames in which the blast fired (the "clap_snap" wave was played).
    static std::vector<int> BlastFrames() { return FramesPlaying("clap_snap"); }
    // Runs until a blast or n frames; the blast frame or -1.
    int RunUntilBlast(int n) {
        size_t before = BlastFrames().size();
        for (int i = 0; i < n; ++i) {
            Run(1);
            if (BlastFrames().size() > before) return LastFrame();
        }
        return -1;
    }
};

// ---- Start and timing ------------------------------------------------------------------------------

TEST_F(ClapTest, PressStartsTheClipAtItsSpeedAndSetsTheStamps) {
    Start();
    Tap(67); // super strength on: on the ground the movement section then keeps the label
    Press(kClap);
    Run(1);
    int f = LastFrame();
    EXPECT_STREQ(PG(gMode), "THUNDERCLAP");
    Release(kClap);
    Run(1);
    int now = TimeOf(f);
    const sim::NativeCall* play = LastCall(N_PLAY_ANIM, f);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->texts.at(0), kDict);
    EXPECT_EQ(play->texts.at(1), kClip);
    EXPECT_FLOAT_EQ(ArgF(play, 3), 8.0f);
    EXPECT_FLOAT_EQ(ArgF(play, 4), -8.0f);
    EXPECT_EQ(ArgI(play, 5), 1200);
    EXPECT_EQ(ArgI(play, 6), 48);
    const sim::NativeCall* speed = LastCall(N_ANIM_SPEED, f);
    ASSERT_NE(speed, nullptr);
    EXPECT_FLOAT_EQ(ArgF(speed, 3), 1.35f);
    EXPECT_EQ(PG(gClapPressedAt), now);
    EXPECT_EQ(PG(gClapAnimUntil), now + 1550);
    EXPECT_EQ(PG(gClapBlastAt), now + 900);
    // The dictionary is requested in every frame, also without a press.
    for (int i = f - 3; i <= f + 1; ++i) {
        bool requested = false;
        for (const sim::NativeCall* c : sim::Rec().Calls(N_REQUEST_ANIM_DICT, i))
            requested |= c->texts.at(0) == kDict;
        EXPECT_TRUE(requested) << i;
    }
}

// With the clip playing at 1.35 the blast fires in the first frame whose phase has reached
// 0.35, long before the 900 ms fallback.
TEST_F(ClapTest, BlastFiresAtTheClipPhase) {
    Start();
    Press(kClap);
    Run(1);
    int press = LastFrame();
    Release(kClap);
    std::vector<float> phaseAtStart; // the clip's phase as the frame begins
    int blast = -1;
    for (int i = 0; i < 80 && blast < 0; ++i) {
        phaseAtStart.push_back(sim::W().Player().animPhase);
        Run(1);
        if (!BlastFrames().empty()) blast = LastFrame();
    }
    ASSERT_GE(blast, 0);
    EXPECT_GE(phaseAtStart.back(), 0.35f);
    EXPECT_LT(phaseAtStart[phaseAtStart.size() - 2], 0.35f);
    EXPECT_LT(TimeOf(blast) - TimeOf(press), 400);
    EXPECT_EQ(PG(gNextClap), TimeOf(blast) + 1500);
    EXPECT_FALSE(PG(gClapPending));
    // Both waves, in this order, and the game sound of the blast.
    const sim::FrameRec& r = sim::Rec().frames[(size_t)blast];
    std::vector<std::string> plays;
    for (const std::string& m : r.media)
        if (m.find("play ") == 0) plays.push_back(m);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].find("play vx_clap_snap_"), 0u);
    EXPECT_EQ(plays[1].find("play vx_thunderclap_"), 0u);
    ASSERT_EQ(r.sounds.size(), 1u);
    EXPECT_EQ(r.sounds[0], "prison_shot/gng3_CME_SoundSet");
    ASSERT_EQ(r.explosions.size(), 1u);
    EXPECT_EQ(r.explosions[0].type, 4);
}

// Without the clip the start is retried for 599 ms, then the timer fires the blast 900 ms
// after the press.
TEST_F(ClapTest, WithoutTheClipTheTimerFiresTheBlast) {
    Boot();
    sim::W().animLoadFrames = -1;
    Tap(kF5);
    Run(2);
    int press = Tap(kClap);
    int blast = RunUntilBlast(100);
    ASSERT_GE(blast, 0);
    EXPECT_GE(TimeOf(blast) - TimeOf(press), 900);
    EXPECT_LT(TimeOf(blast - 1) - TimeOf(press), 900);
    EXPECT_EQ(sim::Rec().Count(N_PLAY_ANIM), 0);
    // Retries request the dictionary again while 599 ms have not passed; no phase is asked.
    for (int f = press + 1; f <= blast; ++f) {
        bool retry = TimeOf(f) - TimeOf(press) <= 599;
        int requests = 0;
        for (const sim::NativeCall* c : sim::Rec().Calls(N_REQUEST_ANIM_DICT, f))
            requests += c->texts.at(0) == kDict;
        EXPECT_EQ(requests, retry ? 2 : 1) << "frame " << f;
        EXPECT_EQ(sim::Rec().Count(N_ANIM_PHASE, f), 0);
    }
}

TEST_F(ClapTest, SecondPressDuringTheWindUpRestartsIt) {
    Boot();
    sim::W().animLoadFrames = -1; // timer only, so the restart shows in the blast time
    Tap(kF5);
    Run(2);
    int first = Tap(kClap);
    while (TimeOf(LastFrame()) - TimeOf(first) < 500)
        Run(1);
    int second = Tap(kClap);
    EXPECT_TRUE(BlastFrames().empty());
    EXPECT_EQ(PG(gClapPressedAt), TimeOf(second));
    int blast = RunUntilBlast(100);
    ASSERT_GE(blast, 0);
    EXPECT_GE(TimeOf(blast) - TimeOf(second), 900);
    EXPECT_LT(TimeOf(blast - 1) - TimeOf(second), 900);
}

TEST_F(ClapTest, CooldownCountsFromTheBlast) {
    Start();
    Tap(kClap);
    int blast = RunUntilBlast(100);
    ASSERT_GE(blast, 0);
    while (sim::W().now < TimeOf(blast) + 1000)
        Run(1);
    int early = Tap(kClap);
    EXPECT_EQ(sim::Rec().Count(N_PLAY_ANIM, early), 0);
    EXPECT_EQ(RunUntilBlast(80), -1) << "a press 1000 ms after the blast is refused";
    while (sim::W().now < TimeOf(blast) + 1500)
        Run(1);
    int late = Tap(kClap);
    EXPECT_EQ(sim::Rec().Count(N_PLAY_ANIM, late), 1);
    EXPECT_GE(RunUntilBlast(80), 0);
}

// A stamp that computes to 0 is still a pending blast.
TEST_F(ClapTest, BlastStampOfZeroIsNotLost) {
    Boot("ClapWindupMs=-1000\n");
    sim::W().animLoadFrames = -1;
    sim::W().now = 1000 - 48; // the press lands on game time 1000 after power-on
    Tap(kF5);
    Run(1);
    ASSERT_EQ(sim::W().now, 1000);
    Press(kClap);
    Run(1);
    Release(kClap);
    EXPECT_EQ(PG(gClapBlastAt), 0);
    EXPECT_GE(RunUntilBlast(60), 0);
}

// ---- The blast -------------------------------------------------------------------------------------

// Half the radius: k = 0.5, damage 550 + 40, number 147, push F/2 outward plus 0.45 F/2 up.
// At the edge: k = 0, still ragdolled, damaged by 40 and shown 10. Beyond: untouched.
TEST_F(ClapTest, BlastDamagesAndPushesWithTheFallOff) {
    Start();
    int half = sim::W().AddPed({0, 7.5f, 0}, 2000);
    int edge = sim::W().AddPed({-15.0f, 0, 0}, 2000);
    int beyond = sim::W().AddPed({15.01f, 0, 0}, 2000);
    int dead = sim::W().AddPed({0, -7.5f, 0});
    sim::W().Find(dead)->dead = true;
    Tap(kClap);
    int blast = RunUntilBlast(100);
    ASSERT_GE(blast, 0);
    V3 c = PG(gPlayerPos);
    ASSERT_NEAR(c.x, 0, 1e-4f);
    ASSERT_NEAR(c.y, 0, 1e-4f);

    struct Row {
        const char* what;
        int h;
        bool hit;
        int damage;
        float fx, fy, fz;
    };
    for (Row r : {Row{"half way", half, true, 590, 0, 450.0f, 0.45f * 450.0f},
                  Row{"edge", edge, true, 40, 0, 0, 0}, Row{"beyond", beyond, false, 0, 0, 0, 0},
                  Row{"dead", dead, true, 590, 0, -450.0f, 0.45f * 450.0f}}) {
        const sim::NativeCall* push = LastOn(N_PUSH, r.h, blast);
        const sim::NativeCall* dmg = LastOn(N_DAMAGE_PED, r.h, blast);
        EXPECT_EQ(CountWith(N_RAGDOLL, blast, 0, r.h), r.hit ? 1 : 0) << r.what;
        ASSERT_EQ(push != nullptr, r.hit) << r.what;
        ASSERT_EQ(dmg != nullptr, r.hit) << r.what;
        if (!r.hit) continue;
        EXPECT_NEAR(ArgF(push, 2), r.fx, 1e-2f) << r.what;
        EXPECT_NEAR(ArgF(push, 3), r.fy, 1e-2f) << r.what;
        EXPECT_NEAR(ArgF(push, 4), r.fz, 1e-2f) << r.what;
        EXPECT_EQ(ArgI(dmg, 1), r.damage) << r.what;
        EXPECT_EQ(ArgI(dmg, 4), sim::W().playerHandle) << r.what;
    }
    for (const sim::NativeCall* rg : sim::Rec().Calls(N_RAGDOLL, blast))
        EXPECT_EQ(ArgI(rg, 2), 3000);
    // The numbers, a quarter of the damage, where each ped stands: 147 half way (the dead
    // ped too), 10 at the edge. The one ahead is on screen.
    const DmgNum* nums = PG(gNums);
    std::vector<std::string> got;
    for (int i = 0; i < 24; ++i)
        if (nums[i].active && nums[i].born == TimeOf(blast))
            got.push_back(std::to_string(nums[i].value) + "@" + std::to_string((int)nums[i].x) + "," +
                          std::to_string((int)nums[i].y));
    EXPECT_EQ(got, (std::vector<std::string>{"147@0,7", "10@-15,0", "147@0,-7"}));
    EXPECT_EQ(sim::Rec().Texts("+147", blast).size(), 1u);
    EXPECT_EQ(sim::W().Find(half)->health, 2000 - 590);
    EXPECT_EQ(sim::W().Find(edge)->health, 2000 - 40);
    EXPECT_EQ(sim::W().Find(beyond)->health, 2000);
}

// With a huge radius k rounds to 1 next to the player: ClapDamage + 40 would overflow.
TEST_F(ClapTest, DamageThatOverflowsSaturates) {
    Start("ClapDamage=2147483647\nClapRadius=1e30\n");
    int p = sim::W().AddPed({0, 1.0f, 0}, 2000);
    Tap(kClap);
    int blast = RunUntilBlast(100);
    ASSERT_GE(blast, 0);
    const sim::NativeCall* dmg = LastCall(N_DAMAGE_PED, blast);
    ASSERT_NE(dmg, nullptr);
    EXPECT_EQ(ArgI(dmg, 0), p);
    EXPECT_EQ(ArgI(dmg, 1), 2147483647);
    Run(1);
    EXPECT_EQ(sim::Rec().Texts("+536870911", LastFrame()).size(), 1u);
}

TEST_F(ClapTest, NonFiniteRadiusReachesNobodyAndDrawsNoRing) {
    const float kInf = std::numeric_limits<float>::infinity();
    for (float radius : {std::numeric_limits<float>::quiet_NaN(), kInf, -kInf}) {
        Start();
        PG(ClapRadius) = radius;
        sim::W().AddPed({0, 3.0f, 0});
        Tap(kClap);
        int blast = RunUntilBlast(100);
        ASSERT_GE(blast, 0) << radius;
        EXPECT_EQ(sim::Rec().Count(N_RAGDOLL, blast), 0) << radius;
        EXPECT_EQ(sim::Rec().Count(N_PUSH, blast), 0) << radius;
        EXPECT_EQ(sim::Rec().Count(N_DAMAGE_PED, blast), 0) << radius;
        Run(40);
        EXPECT_EQ(sim::Rec().Count(N_DRAW_LIGHT), 0) << radius;
        for (const sim::FrameRec& fr : sim::Rec().frames)
            for (const sim::SpriteItem& sp : fr.sprites)
                EXPECT_NE(sp.name.rfind("shock_", 0), 0u) << radius;
        EXPECT_EQ(FirstNonFiniteFloatArgument(), "") << radius;
        sim::Unload();
    }
}

// A force at the end of the float range overflows with the lift: that push is left out, the
// ped is still ragdolled and hurt.
TEST_F(ClapTest, OverflowingPushIsLeftOut) {
    Start("ClapForce=3.4e38\n");
    // On a box 3 m up, 1 m ahead: the direction is mostly up, so the lift exceeds the force.
    sim::W().boxes.push_back({{-1, 0.5f, 0}, {1, 2, 3}});
    int p = sim::W().AddPed({0, 1.0f, 3.0f}, 5000);
    Tap(kClap);
    int blast = RunUntilBlast(100);
    ASSERT_GE(blast, 0);
    EXPECT_EQ(CountWith(N_RAGDOLL, blast, 0, p), 1);
    EXPECT_EQ(CountWith(N_DAMAGE_PED, blast, 0, p), 1);
    EXPECT_EQ(CountWith(N_PUSH, blast, 0, p), 0);
    EXPECT_EQ(FirstNonFiniteFloatArgument(), "");
}

// ---- Flash and dust ring ---------------------------------------------------------------------------

TEST_F(ClapTest, FlashAndDustRingWhenTheAssetIsLoaded) {
    Start();
    Tap(kClap);
    int first = RunUntilBlast(100);
    ASSERT_GE(first, 0);
    // The first clap requests the asset: not loaded yet, so no dust ring.
    EXPECT_EQ(sim::Rec().Count(N_PTFX_AT, first), 0);
    EXPECT_EQ(sim::Rec().Count(N_REQUEST_PTFX, first), 1);
    const sim::MarkerItem* flash = nullptr;
    for (const sim::MarkerItem& m : sim::Rec().frames[(size_t)first].markers)
        if (m.type == 0x50638AB9u && std::fabs(m.size.x - 0.9f) < 1e-5f) flash = &m;
    ASSERT_NE(flash, nullptr);
    EXPECT_NEAR(flash->pos.z, PG(gPlayerPos).z + 1.2f, 1e-4f);
    EXPECT_EQ(flash->c.a, 120);

    Run(100);
    Tap(kClap);
    int second = RunUntilBlast(100);
    ASSERT_GE(second, 0);
    const auto& fx = sim::Rec().frames[(size_t)second].effects;
    ASSERT_EQ(fx.size(), 10u);
    V3 c = PG(gPlayerPos);
    for (size_t i = 0; i < fx.size(); ++i) {
        float a = (float)i * 6.2831853f / 10.0f;
        EXPECT_EQ(fx[i].asset, "core");
        EXPECT_EQ(fx[i].name, "ent_dst_dust");
        EXPECT_NEAR(fx[i].pos.x, c.x + 2.2f * std::cos(a), 1e-4f);
        EXPECT_NEAR(fx[i].pos.y, c.y + 2.2f * std::sin(a), 1e-4f);
        EXPECT_NEAR(fx[i].pos.z, c.z + 0.1f, 1e-4f);
        EXPECT_FLOAT_EQ(fx[i].scale, 1.6f);
    }
}

TEST_F(ClapTest, DustRingCountIsLimited) {
    struct Row {
        const char* ini;
        int puffs;
    };
    for (Row r :
         {Row{"ShockFxCount=0\n", 0}, Row{"ShockFxCount=-5\n", 0}, Row{"ShockFxCount=2147483647\n", 160}}) {
        Start(r.ini);
        sim::W().ptfxLoadFrames = 0;
        Tap(kClap);
        int blast = RunUntilBlast(100);
        ASSERT_GE(blast, 0) << r.ini;
        EXPECT_EQ(sim::Rec().Count(N_PTFX_AT, blast), r.puffs) << r.ini;
        EXPECT_EQ((int)sim::Rec().frames[(size_t)blast].effects.size(), r.puffs) << r.ini;
        sim::Unload();
    }
}

// ---- Shock-wave drawing ------------------------------------------------------------------------------

// With 16 frames and 150 ms left the sprite shows frame 7 (15 * 0.5 = 7.5, truncated), half
// way grown; with 300 ms or more left it holds frame 0.
TEST_F(ClapTest, SpriteFormFrameWidthAndAlpha) {
    Start("ShockDurMs=310\n");
    sim::W().txdLoadRequests = 1;
    Tap(kClap);
    int blast = RunUntilBlast(100);
    ASSERT_GE(blast, 0);
    int until = PG(gShockUntil);
    ASSERT_EQ(until, TimeOf(blast) + 310);
    const sim::SpriteItem* s0 = nullptr;
    for (const sim::SpriteItem& s : sim::Rec().frames[(size_t)blast].sprites)
        if (s.name.find("shock_") == 0) s0 = &s;
    ASSERT_NE(s0, nullptr) << "drawn from the blast frame on";
    EXPECT_EQ(s0->name, "shock_000");
    EXPECT_EQ(s0->dict, "vantorex_fx");
    while (until - sim::W().now > 150)
        Run(1);
    ASSERT_EQ(until - sim::W().now, 150);
    Run(1);
    int f = LastFrame();
    const sim::SpriteItem* s = nullptr;
    for (const sim::SpriteItem& it : sim::Rec().frames[(size_t)f].sprites)
        if (it.name.find("shock_") == 0) s = &it;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, "shock_007");
    EXPECT_EQ(s->c.a, 176); // (1 - 0.25) * 235, truncated
    // Width 0.575 * 2 * 15 m, over the camera distance; the ring lies flat.
    V3 cam = sim::W().CamPos();
    V3 pos = PG(gShockPos);
    float dx = pos.x - cam.x, dy = pos.y - cam.y, dz = pos.z - cam.z;
    float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
    float w = 0.575f * 30.0f;
    float flat = std::max(0.08f, std::sin(std::atan2(std::fabs(dz), std::sqrt(dx * dx + dy * dy))));
    EXPECT_NEAR(s->w, std::min(0.6f, w / dist), 1e-3f);
    EXPECT_NEAR(s->h, std::min(0.9f, w * flat / dist) * 1920.0f / 1080.0f, 1e-3f);
    ASSERT_FALSE(sim::Rec().Cur().lights.empty());
    const sim::LightItem& l = sim::Rec().Cur().lights.back();
    EXPECT_NEAR(l.reach, w * 0.5f + 3.0f, 1e-3f);
    EXPECT_FLOAT_EQ(l.strength, 2.2f);
    EXPECT_EQ(l.c.r, 150);
    EXPECT_EQ(l.c.g, 210);
    EXPECT_EQ(l.c.b, 255);
    EXPECT_NEAR(l.pos.z, pos.z + 0.4f, 1e-4f);
}

// When the texture dictionary never loads, the markers stand in for the whole duration.
TEST_F(ClapTest, MarkerFormForTheWholeDurationWithoutTheTextures) {
    Start();
    sim::W().txdLoadRequests = -1;
    Tap(kClap);
    int blast = RunUntilBlast(100);
    ASSERT_GE(blast, 0);
    int until = PG(gShockUntil);
    EXPECT_EQ(until, TimeOf(blast) + 450);
    V3 c = PG(gShockPos);
    int frames = 0;
    for (int f = blast; TimeOf(f) < until; Run(1), f = LastFrame()) {
        ++frames;
        float q = (float)(1.0 - (double)(until - TimeOf(f)) / 450.0);
        std::vector<sim::MarkerItem> cyl;
        for (const sim::MarkerItem& m : sim::Rec().frames[(size_t)f].markers)
            if (m.type == 0x94FDAE17u) cyl.push_back(m);
        EXPECT_TRUE(sim::Rec().frames[(size_t)f].sprites.empty());
        float q2 = std::min(1.0f, 1.6f * q);
        int a2 = (int)(70.0f * (1.0f - q2));
        ASSERT_EQ(cyl.size(), a2 > 0 ? 2u : 1u) << "q " << q;
        EXPECT_NEAR(cyl[0].size.x, 15.0f * 1.6f * q + 0.8f, 1e-3f);
        EXPECT_NEAR(cyl[0].size.z, 0.16f, 1e-6f);
        EXPECT_NEAR(cyl[0].pos.z, c.z + 0.12f, 1e-4f);
        EXPECT_EQ(cyl[0].c.a, (int)(105.0f * (1.0f - q)));
        if (a2 > 0) {
            EXPECT_NEAR(cyl[1].size.x, 15.0f * 1.6f * q2 + 0.5f, 1e-3f);
            EXPECT_EQ(cyl[1].c.a, a2);
        }
    }
    EXPECT_EQ(frames, 29); // 450 ms in 16 ms frames
    for (const sim::MarkerItem& m : sim::Rec().Cur().markers)
        EXPECT_NE(m.type, 0x94FDAE17u);
}

} // namespace
