// Thunderclap: the clap clip and its speed, the blast at the clip's phase or by the timer,
// the cooldown, the blast's pushes, damage and numbers, the dust ring and the shock-wave
// drawing in both forms.

#include <cmath>
#include <cstdlib>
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
    const V3 c = PG(gPlayerPos);
    // The first clap requests the asset: not loaded yet, so no dust ring.
    EXPECT_EQ(sim::Rec().Count(N_PTFX_AT, first), 0);
    EXPECT_EQ(sim::Rec().Count(N_REQUEST_PTFX, first), 1);
    // The flash: a white sphere about the player's body.
    std::vector<sim::MarkerItem> flash = MarkersIn(first, 255, 255, 255, 120);
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_EQ(flash[0].type, 0x50638AB9u) << "a sphere";
    EXPECT_NEAR(flash[0].pos.x, c.x, 1e-4f);
    EXPECT_NEAR(flash[0].pos.y, c.y, 1e-4f);
    EXPECT_TRUE(flash[0].pos.z > c.z && flash[0].pos.z < c.z + 1.8f) << "between the feet and the head";
    EXPECT_TRUE(flash[0].size.x > 0.2f && flash[0].size.x < 3.0f) << flash[0].size.x;

    // The second clap: a ring of dust puffs on the ground around the player.
    Run(100);
    Tap(kClap);
    int second = RunUntilBlast(100);
    ASSERT_GE(second, 0);
    const V3 d = PG(gPlayerPos);
    const auto& fx = sim::Rec().frames[(size_t)second].effects;
    ASSERT_EQ(fx.size(), 10u) << "ShockFxCount";
    float meanX = 0, meanY = 0;
    for (const sim::FxItem& e : fx) {
        EXPECT_EQ(e.asset, "core");
        EXPECT_EQ(e.name, "ent_dst_dust");
        const float r = std::hypot(e.pos.x - d.x, e.pos.y - d.y);
        EXPECT_NEAR(r, std::hypot(fx[0].pos.x - d.x, fx[0].pos.y - d.y), 1e-3f) << "one ring";
        EXPECT_TRUE(r > 1.0f && r < 5.0f) << "close around the player: " << r;
        EXPECT_TRUE(e.pos.z >= d.z && e.pos.z < d.z + 0.5f) << "on the ground";
        EXPECT_FLOAT_EQ(e.scale, fx[0].scale);
        EXPECT_GT(e.scale, 0.0f);
        meanX += (e.pos.x - d.x) / (float)fx.size();
        meanY += (e.pos.y - d.y) / (float)fx.size();
        for (const sim::FxItem& o : fx)
            if (&o != &e) EXPECT_GT(std::hypot(o.pos.x - e.pos.x, o.pos.y - e.pos.y), 0.5f) << "spread round";
    }
    EXPECT_NEAR(meanX, 0, 1e-3f) << "evenly round the player";
    EXPECT_NEAR(meanY, 0, 1e-3f) << "evenly round the player";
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

// The ring as sprite frames over its last 300 ms: the animation runs forward through the
// dictionary's frames, the ring widens and fades, lies flat as seen from above, stays within
// the screen, and a light above its centre grows with it.
TEST_F(ClapTest, SpriteFormGrowsFadesAndLiesFlat) {
    Start("ShockDurMs=310\n");
    sim::W().txdLoadRequests = 1;
    // Seen from about 60 m off and 30 m up, where the whole ring fits on the screen.
    sim::W().camPitch = -30;
    sim::W().camDistance = 60;
    Tap(kClap);
    int blast = RunUntilBlast(100);
    ASSERT_GE(blast, 0);
    const int until = PG(gShockUntil);
    ASSERT_EQ(until, TimeOf(blast) + 310);
    const V3 pos = PG(gShockPos);
    int lastFrame = -1, lastAlpha = 256, frames = 0;
    float lastW = 0, lastReach = 0;
    for (int f = blast; TimeOf(f) < until; Run(1), f = LastFrame()) {
        const sim::SpriteItem* s = nullptr;
        for (const sim::SpriteItem& it : sim::Rec().frames[(size_t)f].sprites)
            if (it.name.rfind("shock_", 0) == 0) s = &it;
        ASSERT_NE(s, nullptr) << "drawn in every frame from the blast on, " << TimeOf(f) - TimeOf(blast)
                              << " ms";
        ++frames;
        EXPECT_EQ(s->dict, "vantorex_fx");
        const int n = std::atoi(s->name.c_str() + 6);
        EXPECT_TRUE(n >= 0 && n < 16) << "a frame the dictionary has: " << s->name;
        if (f == blast) EXPECT_EQ(s->name, "shock_000");
        EXPECT_GE(n, lastFrame) << "forward";
        EXPECT_GE(s->w, lastW) << "widening";
        EXPECT_LE(s->c.a, lastAlpha) << "fading";
        EXPECT_GT(s->c.a, 0);
        EXPECT_LT(s->h * 1080.0f, s->w * 1920.0f) << "flat on the ground, seen from above";
        EXPECT_TRUE(s->w > 0 && s->h > 0);
        EXPECT_TRUE(s->x - s->w / 2 >= 0 && s->x + s->w / 2 <= 1 && s->y - s->h / 2 >= 0 &&
                    s->y + s->h / 2 <= 1)
            << "within the screen";
        lastFrame = n;
        lastW = s->w;
        lastAlpha = s->c.a;
        const std::vector<sim::LightItem>& lights = sim::Rec().frames[(size_t)f].lights;
        ASSERT_FALSE(lights.empty());
        const sim::LightItem& l = lights.back();
        EXPECT_FLOAT_EQ(l.pos.x, pos.x);
        EXPECT_FLOAT_EQ(l.pos.y, pos.y);
        EXPECT_GT(l.pos.z, pos.z) << "above the centre";
        EXPECT_EQ(l.c.r, 150);
        EXPECT_EQ(l.c.g, 210);
        EXPECT_EQ(l.c.b, 255);
        EXPECT_GE(l.reach, lastReach) << "growing with the ring";
        EXPECT_GT(l.strength, 0.0f);
        lastReach = l.reach;
    }
    EXPECT_GT(frames, 10);
    EXPECT_GE(lastFrame, 12) << "the animation nearly through by the end";
    EXPECT_LT(lastAlpha, 200) << "faded";
    for (const sim::SpriteItem& it : sim::Rec().Last().sprites)
        EXPECT_NE(it.name.rfind("shock_", 0), 0u) << "gone once the time is up";
}

// When the texture dictionary never loads, markers stand in for the whole duration: an outer
// ring on the ground that spreads and fades, an inner one that spreads faster and is gone
// before the end, and a flash at the centre that shrinks.
TEST_F(ClapTest, MarkerFormForTheWholeDurationWithoutTheTextures) {
    Start();
    sim::W().txdLoadRequests = -1;
    Tap(kClap);
    int blast = RunUntilBlast(100);
    ASSERT_GE(blast, 0);
    const int until = PG(gShockUntil);
    EXPECT_EQ(until, TimeOf(blast) + 450);
    const V3 c = PG(gShockPos);
    int frames = 0, lastOuterA = 256, lastInnerA = 256, innerFrames = 0;
    float lastOuter = 0, lastInner = 0, lastFlash = 1e9f;
    bool innerGone = false;
    for (int f = blast; TimeOf(f) < until; Run(1), f = LastFrame()) {
        ++frames;
        EXPECT_TRUE(sim::Rec().frames[(size_t)f].sprites.empty());
        std::vector<sim::MarkerItem> cyl;
        for (const sim::MarkerItem& m : sim::Rec().frames[(size_t)f].markers)
            if (m.type == 0x94FDAE17u) cyl.push_back(m);
        ASSERT_TRUE(cyl.size() == 1 || cyl.size() == 2) << TimeOf(f) - TimeOf(blast) << " ms";
        for (const sim::MarkerItem& m : cyl) {
            EXPECT_FLOAT_EQ(m.pos.x, c.x) << "centred on the clap";
            EXPECT_FLOAT_EQ(m.pos.y, c.y);
            EXPECT_TRUE(m.pos.z >= c.z && m.pos.z < c.z + 1) << "on the ground";
            EXPECT_LT(m.size.z, m.size.x / 4) << "a flat ring";
            EXPECT_GT(m.size.x, 0.0f);
            EXPECT_LT(m.size.x, 4 * 15.0f) << "within reach of ClapRadius";
        }
        const sim::MarkerItem& outer = cyl[0];
        EXPECT_GE(outer.size.x, lastOuter) << "spreading";
        EXPECT_LE(outer.c.a, lastOuterA) << "fading";
        lastOuter = outer.size.x;
        lastOuterA = outer.c.a;
        if (cyl.size() == 2) {
            EXPECT_FALSE(innerGone) << "the inner ring does not come back";
            EXPECT_GE(cyl[1].size.x, lastInner);
            EXPECT_LE(cyl[1].c.a, lastInnerA);
            EXPECT_GT(cyl[1].c.a, 0);
            lastInner = cyl[1].size.x;
            lastInnerA = cyl[1].c.a;
            ++innerFrames;
        } else {
            innerGone = true;
        }
        const std::vector<sim::MarkerItem> flash = MarkersIn(f, 255, 255, 255);
        ASSERT_FALSE(flash.empty());
        EXPECT_LE(flash.back().size.x, lastFlash) << "the flash shrinks";
        lastFlash = flash.back().size.x;
    }
    EXPECT_EQ(frames, 29); // 450 ms in 16 ms frames
    EXPECT_GT(innerFrames, 0);
    EXPECT_TRUE(innerGone) << "the inner ring is gone before the end";
    EXPECT_GT(lastOuter, 10.0f) << "the ring has spread over metres";
    for (const sim::MarkerItem& m : sim::Rec().Cur().markers)
        EXPECT_NE(m.type, 0x94FDAE17u);
}

} // namespace
