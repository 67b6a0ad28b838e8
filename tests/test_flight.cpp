// Flight and movement: run speed, take-off, drop, landing, the speed stack, thrust, hover,
// booms, the position drive and the mode label; the flying body's attitude and animation;
// the player's vitals. Everything is read from the natives the plugin sent.
//
// Index
//   Fixture
//   Run speed
//   Take-off
//   Double-tap drop
//   Automatic landing
//   Speed stack and thrust ramp
//   Hover
//   Booms
//   Position drive and mode label
//   A flight in the simulated world
//   Allocation
//   Settings at their extremes
//   Attitude
//   Animation
//   Vitals

#include <cmath>
#include <string>
#include <vector>

#include "cases.h"
#include "config/settings.h"
#include "fixture.h"
#include "flight/flight.h"
#include "heat/heatvision.h"
#include "host/frame.h"
#include "recorded.h"
#include "strength/combat.h"
#include "world/anim.h"

namespace {

// ---- Fixture -----------------------------------------------------------------------------------

constexpr int kF5 = 116, kSpace = 32, kCtrl = 162, kShift = 160, kQ = 81;
constexpr int kW = 87, kA = 65, kS = 83, kD = 68;
constexpr int kPed = 1; // the player's handle in the simulated world

struct Vel {
    float x = 0, y = 0, z = 0;
};

class FlightTest : public PluginTest {
  protected:
    // Loads the plugin with ini, puts the player at height z over flat ground at 0, and
    // switches the powers on in frame 0. Without physics the player stays where he is put,
    // so every frame's target can be read from the velocity sent.
    void Start(const std::string& ini, float z, bool physics = false) {
        BootWithIni(ini);
        sim::W().physics = physics;
        sim::W().Player().pos = {0, 0, z};
        PressOneFrame(kF5);
    }
    // The velocity sent to the player in frame f; false when none was sent (on foot).
    static bool Sent(int f, Vel* v = nullptr) {
        const sim::NativeCall* c = LastCall(N_SET_VELOCITY, f);
        if (!c) return false;
        EXPECT_EQ(ArgI(c, 0), kPed);
        if (v) *v = {ArgF(c, 1), ArgF(c, 2), ArgF(c, 3)};
        return true;
    }
    static Vel SentOrFail(int f) {
        Vel v;
        EXPECT_TRUE(Sent(f, &v)) << "no velocity in frame " << f;
        return v;
    }
    // A drop or a landing: the companion flag goes back to 0 only then.
    static bool Left(int f) { return CountWith(N_HIDE_COMPANION, f, 1, 0) > 0; }
    static int FirstLeft(int from) {
        for (int f = from; f <= LastFrame(); ++f)
            if (Left(f)) return f;
        return -1;
    }
    // The hover bob of frame f, m/s.
    static float Bob(int f) { return 0.7f * sinf(2.2f * (float)TimeOf(f) * 0.001f); }
    static const char* Mode() { return PG(gMode); }
};

// ---- Run speed ---------------------------------------------------------------------------------

struct RunCase {
    const char* what;
    std::string ini;
    float z;
    bool boost;
    float rate; // movement rate sent, 0 for none
};
VX_CASE_PRINTER(RunCase)

class RunSpeed : public FlightTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RunSpeed, BoostOnTheGroundRaisesTheMovementRate) {
    const RunCase& c = GetParam();
    Start(c.ini, c.z);
    if (c.boost) Press(kShift);
    Run(3);
    int f = LastFrame();
    const sim::NativeCall* call = LastCall(N_MOVE_RATE, f);
    if (c.rate == 0) {
        EXPECT_EQ(call, nullptr);
        return;
    }
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(ArgI(call, 0), kPed);
    EXPECT_FLOAT_EQ(ArgF(call, 1), c.rate);
    EXPECT_EQ(sim::Rec().Count(N_MOVE_RATE, f), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunSpeed,
                         ::testing::Values(RunCase{"ground, boost held", "", 0, true, 3.2f},
                                           RunCase{"RunMult setting", "RunMult=5\n", 0, true, 5},
                                           RunCase{"ground, no boost", "", 0, false, 0},
                                           RunCase{"low but not airborne", "", 2.0f, true, 3.2f},
                                           RunCase{"airborne", "", 2.5f, true, 0}),
                         VX_CASE_NAMES);

// ---- Take-off ----------------------------------------------------------------------------------

TEST_F(FlightTest, TakeOffFromTheGroundRisesAtLeast10WhileTheHorizontalTargetGrows) {
    Start("AccelRate=1\nRampPeak=1\n", 0); // the velocity sent is the target itself
    Press(kW);
    Press(kSpace);
    Run(28);
    const int first = 1; // the take-off frame
    ASSERT_EQ(sim::Rec().Count(N_SET_VELOCITY, 0), 0);
    // W asks for 38 m/s forward, the held ascend key 18 up; the window scales both by the
    // time gone over 420 ms and keeps at least 10 m/s up.
    struct Row {
        int frame; // after the take-off frame, 16 ms each
        float y, z;
    };
    for (Row r : {Row{0, 0, 10}, Row{7, 38 * 112 / 420.0f, 10}, Row{14, 38 * 224 / 420.0f, 10},
                  Row{21, 38 * 336 / 420.0f, 18 * 336 / 420.0f},
                  Row{26, 38 * 416 / 420.0f, 18 * 416 / 420.0f}, Row{27, 38, 18}}) {
        Vel v = SentOrFail(first + r.frame);
        EXPECT_NEAR(v.x, 0, 1e-4) << r.frame;
        EXPECT_NEAR(v.y, r.y, 1e-3) << r.frame;
        EXPECT_NEAR(v.z, r.z, 1e-3) << r.frame;
    }
}

TEST_F(FlightTest, TakeOffTurnsTheBodyFromTheCameraAndHidesTheCompanion) {
    Start("", 0);
    sim::W().camHeading = 30;
    PressOneFrame(kSpace);
    int f = LastFrame();
    // clear at once, turn to the camera heading + FlightYawOffset (210 -> -150), flags on
    auto clear = sim::Rec().Calls(N_CLEAR_TASKS_NOW, f);
    ASSERT_EQ(clear.size(), 1u);
    EXPECT_EQ(ArgI(clear[0], 1), 0);
    EXPECT_EQ(ArgI(clear[0], 2), 1);
    auto rot = sim::Rec().Calls(N_SET_ROTATION, f);
    ASSERT_GE(rot.size(), 1u);
    EXPECT_FLOAT_EQ(ArgF(rot[0], 1), 0);
    EXPECT_FLOAT_EQ(ArgF(rot[0], 2), 0);
    EXPECT_FLOAT_EQ(ArgF(rot[0], 3), -150);
    EXPECT_EQ(ArgI(rot[0], 4), 2);
    EXPECT_EQ(ArgI(rot[0], 5), 1);
    // The take-off's own flags, then the first of the flight's refreshes, then the velocity.
    EXPECT_EQ(CallOrder(f, {N_CLEAR_TASKS_NOW, N_HIDE_REQUEST, N_HIDE_COMPANION, N_SET_VELOCITY}),
              (std::vector<uint64_t>{N_CLEAR_TASKS_NOW, N_HIDE_REQUEST, N_HIDE_COMPANION, N_HIDE_REQUEST,
                                     N_HIDE_COMPANION, N_SET_VELOCITY}));
    EXPECT_EQ(CountWith(N_HIDE_REQUEST, f, 1, 2), 2);
    EXPECT_EQ(CountWith(N_HIDE_COMPANION, f, 1, 1), 2);
    bool sound = false;
    for (const std::string& m : sim::Rec().frames[(size_t)f].media)
        sound = sound || m.find("takeoff.wav") != std::string::npos;
    EXPECT_TRUE(sound);

    // The flags are sent again every 500 ms of flight: next at the first frame after
    // take-off + 500 ms.
    Run(40);
    std::vector<int> at;
    for (int g = f + 1; g <= LastFrame(); ++g)
        if (CountWith(N_HIDE_COMPANION, g, 1, 1)) at.push_back(TimeOf(g) - TimeOf(f));
    EXPECT_EQ(at, (std::vector<int>{512}));
}

struct StartCase {
    const char* what;
    float z;
    int key;
    bool flies;
    float vz; // first velocity sent (AccelRate 1)
};
VX_CASE_PRINTER(StartCase)

class FlightStart : public FlightTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(FlightStart, FirstFlightFrame) {
    const StartCase& c = GetParam();
    Start("AccelRate=1\n", c.z);
    Press(c.key);
    Run(1);
    Vel v;
    ASSERT_EQ(Sent(LastFrame(), &v), c.flies);
    if (c.flies) EXPECT_FLOAT_EQ(v.z, c.vz);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlightStart,
    ::testing::Values(StartCase{"ascend on the ground: the window's 10 m/s", 0, kSpace, true, 10},
                      StartCase{"ascend in the air: no window", 10, kSpace, true, 18},
                      StartCase{"descend in the air starts flight", 10, kCtrl, true, -18},
                      StartCase{"descend near the ground does not", 1.5f, kCtrl, false, 0}),
    VX_CASE_NAMES);

struct AscendCase {
    const char* what;
    float z;
    float vz; // vertical speed sent, VertSpeed 5
};
VX_CASE_PRINTER(AscendCase)

class Ascend : public FlightTest, public ::testing::WithParamInterface<AscendCase> {};

TEST_P(Ascend, NearTheGroundRisesAtLeast8) {
    Start("AccelRate=1\nVertSpeed=5\n", GetParam().z);
    Press(kSpace);
    Run(30); // past the take-off window
    EXPECT_FLOAT_EQ(SentOrFail(LastFrame()).z, GetParam().vz);
}

INSTANTIATE_TEST_SUITE_P(Cases, Ascend,
                         ::testing::Values(AscendCase{"1 m up: at least 8", 1.0f, 8},
                                           AscendCase{"3 m up: VertSpeed", 3.0f, 5}),
                         VX_CASE_NAMES);

// ---- Double-tap drop ---------------------------------------------------------------------------

struct TapCase {
    const char* what;
    float z;
    int gapMs;
    bool drops;
};
VX_CASE_PRINTER(TapCase)

class DoubleTap : public FlightTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(DoubleTap, SecondTapCloserThanDoubleTapMsDrops) {
    const TapCase& c = GetParam();
    Start("", c.z);
    sim::W().frameTime = 0.01f; // 10 ms frames
    PressOneFrame(kSpace);
    int first = LastFrame();
    ASSERT_TRUE(Sent(first));
    Run(c.gapMs / 10 - 1);
    PressOneFrame(kSpace);
    int second = LastFrame();
    ASSERT_EQ(TimeOf(second) - TimeOf(first), c.gapMs);
    Run(1);
    EXPECT_EQ(Left(second), c.drops);
    EXPECT_EQ(Sent(LastFrame()), !c.drops);
    if (c.drops) {
        // flags off, then the tasks cleared at once; the game's own fall from here
        const auto& calls = sim::Rec().frames[(size_t)second].calls;
        std::vector<uint64_t> order;
        for (const sim::NativeCall& k : calls)
            if (k.hash == N_HIDE_COMPANION || k.hash == N_CLEAR_TASKS_NOW || k.hash == N_SET_VELOCITY)
                order.push_back(k.hash);
        EXPECT_EQ(order, (std::vector<uint64_t>{N_HIDE_COMPANION, N_CLEAR_TASKS_NOW}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoubleTap,
    ::testing::Values(TapCase{"200 ms apart", 10, 200, true}, TapCase{"400 ms apart", 10, 400, false},
                      TapCase{"340 ms apart", 10, 340, true}, TapCase{"exactly DoubleTapMs", 10, 350, false},
                      TapCase{"from the ground: off at the first, down at the second", 0, 200, true}),
    VX_CASE_NAMES);

// ---- Automatic landing -------------------------------------------------------------------------

TEST_F(FlightTest, LandsAfterMoreThan500msLowAndSlowButNotInTheTakeOffWindow) {
    Start("", 1.0f);
    sim::W().frameTime = 0.02f; // 20 ms frames: exactly 500 ms is a frame too
    PressOneFrame(kSpace);
    const int t0 = TimeOf(LastFrame());
    Run(60);
    int landing = FirstLeft(1);
    ASSERT_NE(landing, -1);
    // The window ends at t0 + 420, which is a frame: the first low one. The first frame more
    // than 500 ms later is 520 ms later.
    EXPECT_EQ(TimeOf(landing), t0 + 420 + 520);
    std::vector<uint64_t> order;
    for (const sim::NativeCall& k : sim::Rec().frames[(size_t)landing].calls)
        if (k.hash == N_HIDE_REQUEST || k.hash == N_HIDE_COMPANION || k.hash == N_CLEAR_TASKS_NOW)
            order.push_back(k.hash);
    // hide off, companion off, tasks cleared; then the ground branch's hide off
    EXPECT_EQ(order,
              (std::vector<uint64_t>{N_HIDE_REQUEST, N_HIDE_COMPANION, N_CLEAR_TASKS_NOW, N_HIDE_REQUEST}));
    EXPECT_FALSE(Sent(landing));
    EXPECT_TRUE(Sent(landing - 1));
    EXPECT_STREQ(Mode(), "GROUND");
}

TEST_F(FlightTest, AscendKeyRestartsTheLandingCount) {
    Start("", 1.0f);
    PressOneFrame(kSpace);
    const int t0 = TimeOf(LastFrame());
    Run(46); // low since t0 + 432, 320 ms of it so far
    PressOneFrame(kSpace);
    const int press = TimeOf(LastFrame());
    ASSERT_EQ(press, t0 + 752); // far from the first tap: not a double tap
    Run(60);
    int landing = FirstLeft(1);
    ASSERT_NE(landing, -1);
    EXPECT_EQ(TimeOf(landing), press + 16 + 512);
}

struct SinkCase {
    const char* what;
    std::vector<int> keys;
    bool lands;
};
VX_CASE_PRINTER(SinkCase)

class LandingSpeed : public FlightTest, public ::testing::WithParamInterface<SinkCase> {};

TEST_P(LandingSpeed, SlowOrSinkingFastLands) {
    const SinkCase& c = GetParam();
    Start("", 1.0f);
    PressOneFrame(kSpace);
    for (int k : c.keys)
        Press(k);
    Run(120);
    EXPECT_EQ(FirstLeft(1) != -1, c.lands);
}

INSTANTIATE_TEST_SUITE_P(Cases, LandingSpeed,
                         ::testing::Values(SinkCase{"slow", {}, true},
                                           SinkCase{"fast and level", {kW}, false},
                                           SinkCase{"fast and sinking", {kW, kCtrl}, true}),
                         VX_CASE_NAMES);

// ---- Speed stack and thrust ramp ---------------------------------------------------------------

// With BoostMult 1, no ramp and AccelRate 1, W asks for 38 * (1 + stack) m/s forward.
TEST_F(FlightTest, BoostTapsInTheAirStackUpToFourAndDrain) {
    Start("AccelRate=1\nRampPeak=1\nBoostMult=1\n", 10);
    PressOneFrame(kSpace);
    Press(kW);
    Run(1);
    EXPECT_FLOAT_EQ(SentOrFail(LastFrame()).y, 38);
    auto stack = [&] { return SentOrFail(LastFrame()).y / 38 - 1; };

    PressOneFrame(kShift); // +0.6, less this frame's drain of 0.3 * 0.016
    EXPECT_NEAR(stack(), 0.6f - 0.0048f, 1e-4);
    for (int i = 0; i < 8; ++i) {
        PressOneFrame(kShift);
        Run(1);
    }
    PressOneFrame(kShift);
    EXPECT_NEAR(stack(), 4.0f - 0.0048f, 1e-4); // capped at 4.0 before the drain
    float before = stack();
    Run(125); // two seconds
    EXPECT_NEAR(stack(), before - 0.3f * 0.016f * 125, 1e-3);

    // Down on foot (double tap) empties it; a new flight starts at 38.
    Release(kW);
    PressOneFrame(kSpace);
    Run(1);
    PressOneFrame(kSpace);
    ASSERT_TRUE(Left(LastFrame()));
    Run(30);
    Press(kW);
    PressOneFrame(kSpace);
    EXPECT_FLOAT_EQ(SentOrFail(LastFrame()).y, 38);
}

struct RampCase {
    const char* what;
    std::string ini;
    int frames; // of W held
    float y;
};
VX_CASE_PRINTER(RampCase)

class ThrustRamp : public FlightTest, public ::testing::WithParamInterface<RampCase> {};

TEST_P(ThrustRamp, ForwardSpeedAfterHeldThrust) {
    const RampCase& c = GetParam();
    Start("AccelRate=1\n" + c.ini, 10);
    PressOneFrame(kSpace);
    Press(kW);
    Run(c.frames);
    EXPECT_NEAR(SentOrFail(LastFrame()).y, c.y, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThrustRamp,
                         ::testing::Values(RampCase{"first frame of 4 s", "", 1, 38 * (1 + 3 * 0.016f / 4)},
                                           RampCase{"full after RampTime", "", 260, 38 * 4},
                                           RampCase{"RampTime 0: full at once", "RampTime=0\n", 1, 38 * 4},
                                           RampCase{"negative RampTime: none", "RampTime=-1\n", 260, 38},
                                           RampCase{"huge RampTime", "RampTime=1e38\n", 260, 38},
                                           RampCase{"RampPeak 1: no ramp", "RampPeak=1\n", 260, 38}),
                         VX_CASE_NAMES);

TEST_F(FlightTest, KeysSteerAlongTheCamera) {
    Start("AccelRate=1\nRampPeak=1\n", 10);
    sim::W().camHeading = 90; // looking along -x; right is +y
    sim::W().camPitch = 30;
    PressOneFrame(kSpace);
    struct Row {
        std::vector<int> keys;
        Vel v;
    };
    const float c30 = cosf(30 * 0.017453292f), s30 = sinf(30 * 0.017453292f);
    for (const Row& r : {Row{{kW}, {-38 * c30, 0, 38 * s30}}, Row{{kS}, {26.6f * c30, 0, -26.6f * s30}},
                         Row{{kD}, {0, 26.6f, 0}}, Row{{kA}, {0, -26.6f, 0}},
                         Row{{kW, kCtrl}, {-38 * c30, 0, 38 * s30 - 18}}}) {
        for (int k : r.keys)
            Press(k);
        Run(1);
        Vel v = SentOrFail(LastFrame());
        EXPECT_NEAR(v.x, r.v.x, 1e-3);
        EXPECT_NEAR(v.y, r.v.y, 1e-3);
        EXPECT_NEAR(v.z, r.v.z, 1e-3);
        for (int k : r.keys)
            Release(k);
    }
    // Straight down the camera has no side vector: D does nothing.
    sim::W().camPitch = -90;
    Press(kD);
    Run(1);
    Vel v = SentOrFail(LastFrame());
    EXPECT_NEAR(v.x, 0, 1e-4);
    EXPECT_NEAR(v.y, 0, 1e-4);
}

// ---- Hover -------------------------------------------------------------------------------------

TEST_F(FlightTest, HoverHoldsTheHeightOfTheReleaseWithASmallBob) {
    Start("", 0, true);
    Press(kSpace);
    Run(60);                                 // climbing
    float release = sim::W().Player().pos.z; // read by the last frame with the key held
    Run(1);
    Release(kSpace);
    ASSERT_GT(release, 10);
    Run(190); // the climb carries on a little, then the spring pulls back
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 190; ++i) { // three bob periods
        Run(1);
        lo = std::fmin(lo, sim::W().Player().pos.z);
        hi = std::fmax(hi, sim::W().Player().pos.z);
        EXPECT_STREQ(Mode(), "HOVER");
    }
    EXPECT_NEAR((lo + hi) / 2, release, 0.3f);
    EXPECT_LT(hi - lo, 0.6f);
    EXPECT_GT(hi - lo, 0.05f); // it does bob
}

// With AccelRate 1 and no damping the hover target is (gHoverZ - z) * 3.5 + bob, which gives
// back the held height.
TEST_F(FlightTest, HeldHeightNeverBelowOneAndAHalfMetresAboveTheGround) {
    Start("AccelRate=1\nHoverDamp=0\n", 12);
    PressOneFrame(kSpace); // the release height: 12
    sim::W().Player().pos.z = 14;
    Run(2);
    auto held = [&] { return 14 + (SentOrFail(LastFrame()).z - Bob(LastFrame())) / 3.5f; };
    EXPECT_NEAR(held(), 12, 1e-3);
    sim::W().boxes.push_back({{-5, -5, 0}, {5, 5, 11}}); // ground under the player now at 11
    Run(1);
    EXPECT_NEAR(held(), 12, 1e-3); // the floor counts from the next frame
    Run(1);
    EXPECT_NEAR(held(), 12.5f, 1e-3);
}

// The spring: (held height - height) * HoverStiffness - 2 * HoverDamp * last vertical speed
// + bob; with AccelRate 1 the last vertical speed is the last one sent.
TEST_F(FlightTest, HoverSpringPullsToTheHeldHeightAndDamps) {
    Start("AccelRate=1\n", 12);
    PressOneFrame(kSpace); // held height 12
    sim::W().Player().pos.z = 14;
    Run(3);
    for (int f = LastFrame() - 2; f <= LastFrame(); ++f) {
        float before = SentOrFail(f - 1).z;
        EXPECT_NEAR(SentOrFail(f).z, (12 - 14) * 3.5f - 2 * 0.85f * before + Bob(f), 1e-3) << f;
    }
}

struct BandCase {
    const char* what;
    float z;
    bool lands, hovers;
};
VX_CASE_PRINTER(BandCase)

class HeightBand : public FlightTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(HeightBand, NeitherHoverNorLandingBetweenOneAndAHalfAndTwoMetres) {
    const BandCase& c = GetParam();
    Start("", c.z);
    PressOneFrame(kSpace);
    Run(130); // two seconds past the take-off window
    EXPECT_EQ(FirstLeft(1) != -1, c.lands);
    if (c.lands) return;
    Vel v = SentOrFail(LastFrame());
    EXPECT_NEAR(v.x, 0, 1e-4);
    EXPECT_NEAR(v.y, 0, 1e-4);
    if (c.hovers) {
        EXPECT_GT(std::fabs(v.z), 0.01f); // the spring and the bob
    } else {
        EXPECT_NEAR(v.z, 0, 1e-3); // eased to rest
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HeightBand,
                         ::testing::Values(BandCase{"1.4 m lands", 1.4f, true, false},
                                           BandCase{"1.8 m rests", 1.8f, false, false},
                                           BandCase{"2.5 m hovers", 2.5f, false, true}),
                         VX_CASE_NAMES);

// ---- Booms ----------------------------------------------------------------------------------------

// W: 38 m/s; S: 26.6 m/s (above the re-arm fractions of 30); nothing held: hover, ~0 m/s.
TEST_F(FlightTest, BoomSoundAndVisualBoomFireOnceAndReArmBelowTheirFractions) {
    Start("AccelRate=1\nRampPeak=1\nSonicBoomSpeed=30\nBoomSpeed=30\nCamShake=2\n", 10);
    PressOneFrame(kSpace);
    struct Step {
        int key; // 0 for none
        int frames;
        int booms; // sounds, markers and shakes in the step
    };
    const std::vector<Step> steps = {{kW, 10, 1}, {kS, 10, 0}, {kW, 10, 0}, {0, 10, 0}, {kW, 10, 1}};
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        if (s.key) Press(s.key);
        int from = LastFrame() + 1;
        Run(s.frames);
        if (s.key) Release(s.key);
        int sounds = 0, markers = 0, shakes = 0;
        for (int f = from; f <= LastFrame(); ++f) {
            const sim::FrameRec& r = sim::Rec().frames[(size_t)f];
            for (const std::string& snd : r.sounds) {
                EXPECT_EQ(snd, "LeavingColter6_Gust/wnt2_CME_SoundSet");
                ++sounds;
            }
            for (const sim::MarkerItem& m : r.markers) {
                EXPECT_EQ(m.type, 0x50638AB9u);
                EXPECT_FLOAT_EQ(m.pos.z, 10);
                EXPECT_FLOAT_EQ(m.size.x, m.size.z) << "round";
                EXPECT_GT(m.size.x, 0.0f);
                ++markers;
            }
            for (const sim::ShakeItem& sh : r.shakes) {
                EXPECT_EQ(sh.name, "MEDIUM_EXPLOSION_SHAKE");
                EXPECT_FLOAT_EQ(sh.amplitude, 1.0f); // CamShake 2 * 0.5
                ++shakes;
            }
        }
        EXPECT_EQ(sounds, s.booms) << "step " << i;
        EXPECT_EQ(markers, s.booms) << "step " << i;
        EXPECT_EQ(shakes, s.booms) << "step " << i;
    }
}

TEST_F(FlightTest, NoBoomSoundWhenSonicBoomSpeedIsNotPositive) {
    Start("AccelRate=1\nSonicBoomSpeed=0\nBoomSpeed=30\n", 10);
    PressOneFrame(kSpace);
    Press(kW);
    Run(20);
    int sounds = 0, markers = 0, shakes = 0;
    for (const sim::FrameRec& r : sim::Rec().frames) {
        sounds += (int)r.sounds.size();
        markers += (int)r.markers.size();
        shakes += (int)r.shakes.size();
    }
    EXPECT_EQ(sounds, 0);
    EXPECT_EQ(markers, 1);
    EXPECT_EQ(shakes, 0); // CamShake 0
}

// ---- Position drive and mode label ---------------------------------------------------------------

struct DriveCase {
    const char* what;
    std::string ini;
    float z;
    int start; // the key that starts the flight
    int hold;  // then held, 0 for none
    bool placed;
};
VX_CASE_PRINTER(DriveCase)

class PositionDrive : public FlightTest, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(PositionDrive, PositionPlacedOnlyWithoutVelocityDrive) {
    const DriveCase& c = GetParam();
    Start("AccelRate=1\n" + c.ini, c.z);
    int from = LastFrame() + 1;
    Press(c.start);
    Run(1);
    Release(c.start);
    if (c.hold) Press(c.hold);
    for (int i = 0; i < 4; ++i) {
        V3 at = sim::W().Player().pos; // where the next frame finds the player
        Run(1);
        Vel v = SentOrFail(LastFrame());
        const sim::NativeCall* p = LastCall(N_SET_COORDS, LastFrame());
        ASSERT_EQ(p != nullptr, c.placed) << i;
        if (!p) continue;
        EXPECT_EQ(ArgI(p, 0), kPed);
        EXPECT_FLOAT_EQ(ArgF(p, 1), at.x + v.x * 0.016f);
        EXPECT_FLOAT_EQ(ArgF(p, 2), at.y + v.y * 0.016f);
        EXPECT_FLOAT_EQ(ArgF(p, 3), at.z + v.z * 0.016f);
        for (int k = 4; k < 7; ++k)
            EXPECT_EQ(ArgI(p, k), 0);
    }
    EXPECT_EQ(sim::Rec().Count(N_SET_COORDS, from) == 1, c.placed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PositionDrive,
    ::testing::Values(DriveCase{"velocity drive (default)", "", 10, kSpace, kW, false},
                      DriveCase{"position drive", "FlightVelocityDrive=0\n", 10, kSpace, kW, true},
                      DriveCase{"position drive, hover", "FlightVelocityDrive=0\n", 10, kSpace, 0, true},
                      DriveCase{"fast descent near the ground", "FlightVelocityDrive=0\n", 2.3f, kCtrl, kCtrl,
                                false},
                      DriveCase{"descent higher up", "FlightVelocityDrive=0\n", 5.0f, kCtrl, kCtrl, true}),
    VX_CASE_NAMES);

TEST_F(FlightTest, ModeLabel) {
    Start("", 10);
    struct Row {
        std::vector<int> keys;
        const char* mode;
    };
    Run(1);
    EXPECT_STREQ(Mode(), "GROUND"); // on foot, even in the air
    PressOneFrame(kSpace);
    EXPECT_STREQ(Mode(), "FLIGHT"); // the ascend key thrusts
    for (const Row& r : {Row{{}, "HOVER"}, Row{{kW}, "FLIGHT"}, Row{{kShift}, "BOOST"}, Row{{kCtrl}, "HOVER"},
                         Row{{kQ, kW}, "FREEZE BREATH"} /* the breath keeps its own label */}) {
        for (int k : r.keys)
            Press(k);
        Run(1);
        EXPECT_STREQ(Mode(), r.mode);
        for (int k : r.keys)
            Release(k);
    }
    // A stack above 0.1 stays a boost after the key is let go.
    PressOneFrame(kShift);
    Press(kW);
    Run(1);
    EXPECT_STREQ(Mode(), "BOOST");
}

struct BoostCase {
    const char* what;
    float z;
    float y; // forward speed sent with the boost key held (a tap in the air: + stack)
    const char* mode;
};
VX_CASE_PRINTER(BoostCase)

class BoostAir : public FlightTest, public ::testing::WithParamInterface<BoostCase> {};

TEST_P(BoostAir, BoostNeedsTheAir) {
    const BoostCase& c = GetParam();
    Start("AccelRate=1\nRampPeak=1\n", c.z);
    PressOneFrame(kSpace);
    Run(30); // past the take-off window
    Press(kShift);
    Run(1);
    EXPECT_NEAR(SentOrFail(LastFrame()).y, c.y, 1e-3);
    EXPECT_STREQ(Mode(), c.mode);
}

INSTANTIATE_TEST_SUITE_P(Cases, BoostAir,
                         ::testing::Values(BoostCase{"1.8 m: not airborne", 1.8f, 0, "HOVER"},
                                           BoostCase{"2.5 m: airborne", 2.5f,
                                                     38 * 2.6f * (1 + 0.6f - 0.0048f), "BOOST"}),
                         VX_CASE_NAMES);

TEST_F(FlightTest, OnFootTheOtherPowersKeepTheirLabels) {
    Start("", 0);
    static const char* kOther = "OTHER";
    struct Row {
        const char* what;
        void (*set)();
        const char* label; // what the frame ends with: the power's own label, or the one set before
    };
    for (Row r : {Row{"strength", [] { PG(gCombat) = true; }, "SUPER STRENGTH"},
                  Row{"beam firing", [] { PG(gBeamActiveUntil) = sim::W().now + 100; }, "HEAT VISION"},
                  Row{"charging",
                      [] {
                          PG(gChargePower) = true;
                          PG(gChargeUntil) = sim::W().now + 1000;
                      },
                      "CHARGING"},
                  Row{"freeze key", [] { Press(kQ); }, "FREEZE BREATH"}}) {
        PG(gMode) = kOther;
        r.set();
        Run(1);
        EXPECT_STREQ(Mode(), r.label) << r.what;
        PG(gCombat) = false;
        PG(gBeamActiveUntil) = 0;
        PG(gChargePower) = false;
        Release(kQ);
        Run(1);
        EXPECT_STREQ(Mode(), "GROUND") << r.what;
    }
}

// ---- A flight in the simulated world -------------------------------------------------------------

TEST_F(FlightTest, TakeOffClimbCruiseHoverAndLand) {
    Start("", 0, true);
    sim::W().camHeading = 90; // cruise along -x
    sim::Entity& p = sim::W().Player();
    Press(kSpace);
    Run(90); // 1.4 s
    Release(kSpace);
    EXPECT_GT(p.pos.z, 15);
    EXPECT_NEAR(p.pos.x, 0, 1e-3);
    Run(60); // the climb dies away

    float z0 = p.pos.z;
    Press(kW);
    Run(125); // 2 s along the camera, level
    Release(kW);
    EXPECT_LT(p.pos.x, -60);
    EXPECT_NEAR(p.pos.z, z0, 0.5f);
    EXPECT_NEAR(p.pos.y, 0, 1e-3);
    EXPECT_STREQ(Mode(), "FLIGHT");

    Run(190); // 3 s of hover: the cruise speed dies away
    float x = p.pos.x;
    Run(60);
    EXPECT_NEAR(p.pos.x, x, 0.05f);
    EXPECT_NEAR(p.pos.z, z0, 0.5f);
    EXPECT_STREQ(Mode(), "HOVER");

    int from = LastFrame() + 1;
    Press(kCtrl);
    Run(120);
    Release(kCtrl);
    int landing = FirstLeft(from);
    ASSERT_NE(landing, -1);
    Run(30);
    EXPECT_FLOAT_EQ(p.pos.z, 0);
    EXPECT_FALSE(Sent(LastFrame()));
    EXPECT_STREQ(Mode(), "GROUND");
}

TEST_F(FlightTest, GroundStopsAFallAfterADrop) {
    Start("", 0, true);
    Press(kSpace);
    Run(60);
    Release(kSpace);
    Run(5);
    float top = sim::W().Player().pos.z;
    ASSERT_GT(top, 8);
    PressOneFrame(kSpace);
    Run(1);
    PressOneFrame(kSpace); // a double tap: the game's own fall
    ASSERT_NE(FirstLeft(LastFrame() - 1), -1);
    Run(60);
    EXPECT_LT(sim::W().Player().pos.z, top - 2); // gravity
    Run(120);
    EXPECT_FLOAT_EQ(sim::W().Player().pos.z, 0);
    EXPECT_FLOAT_EQ(sim::W().Player().vel.z, 0);
}

// ---- Settings at their extremes ------------------------------------------------------------------

// Nothing here may loop for ever, overflow a time stamp or send a non-finite velocity.
TEST_F(FlightTest, ExtremeSettingsStayDefined) {
    Start(
        "ThrustSpeed=1e39\nVertSpeed=nan\nFlightYawOffset=1e30\nPoseYawOffset=-inf\nDoubleTapMs=2147483647\n"
        "HoverStiffness=1e39\nAccelRate=1e39\nMaxHealth=2147483647\nRegenPerSec=2147483647\n"
        "RampTime=1e-39\nMaxLean=1e39\nMaxBank=nan\nFlightPoseSpeed=nan\n",
        10);
    sim::W().frameTime = 0.1f;
    for (int key : {kSpace, kW, kShift, 0, kCtrl, kA}) {
        if (key) Press(key);
        Run(5);
        if (key) Release(key);
        Vel v;
        if (Sent(LastFrame(), &v)) {
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << key;
        }
        const sim::NativeCall* rot = LastCall(N_SET_ROTATION, LastFrame());
        if (rot) EXPECT_TRUE(ArgF(rot, 3) >= -180 && ArgF(rot, 3) <= 180);
    }
    // Any two taps are a double tap now, however far apart.
    PressOneFrame(kSpace);
    EXPECT_TRUE(Left(LastFrame()));
}

// A decimal setting that is not a finite float keeps its default, so no NaN reaches the body's
// rotation or the movement rate: on foot with the boost key, then a flight with thrust, a
// climb and turns of the camera.
TEST_F(FlightTest, NonFiniteDecimalSettingsKeepTheirDefaults) {
    struct Case {
        const char* ini;
        float& (*global)();
        float def;
    };
    const Case cases[] = {
        {"MaxLean=nan\n", PG_REF(MaxLean), 80.0f},    {"MaxLean=1e39\n", PG_REF(MaxLean), 80.0f},
        {"LeanSign=inf\n", PG_REF(LeanSign), -1.0f},  {"BankSign=inf\n", PG_REF(BankSign), 1.0f},
        {"BankSign=-1e39\n", PG_REF(BankSign), 1.0f}, {"RunMult=nan\n", PG_REF(RunMult), 3.2f},
    };
    for (const Case& c : cases) {
        Start(std::string("FlightAnimOn=0\n") + c.ini, 0);
        EXPECT_EQ(c.global(), c.def) << c.ini;
        Press(kShift);
        Run(3);
        Release(kShift);
        Press(kSpace);
        Press(kW);
        for (int i = 0; i < 40; ++i) {
            sim::W().camHeading += 7.0f;
            Run(1);
        }
        EXPECT_GT(sim::Rec().Count(N_MOVE_RATE), 0) << c.ini;
        EXPECT_GT(sim::Rec().Count(N_SET_ROTATION), 0) << c.ini;
        EXPECT_EQ(FirstNonFiniteFloatArgument(), "") << c.ini;
        Release(kSpace);
        Release(kW);
        sim::Unload();
    }
}

// ---- Attitude ------------------------------------------------------------------------------------

// Without animations the pose stays 0, so the heading is the camera's + FlightYawOffset.
struct HeadingCase {
    const char* what;
    std::string ini;
    float camHeading;
    float heading;
};
VX_CASE_PRINTER(HeadingCase)

class Heading : public FlightTest, public ::testing::WithParamInterface<HeadingCase> {};

TEST_P(Heading, BodyHeadingFromTheCamera) {
    const HeadingCase& c = GetParam();
    Start(c.ini, 10);
    sim::W().animLoadFrames = 0;
    sim::W().camHeading = c.camHeading;
    PressOneFrame(kSpace);
    Run(2);
    const sim::NativeCall* rot = LastCall(N_SET_ROTATION, LastFrame());
    ASSERT_NE(rot, nullptr);
    EXPECT_FLOAT_EQ(ArgF(rot, 3), c.heading);
}

INSTANTIATE_TEST_SUITE_P(Cases, Heading,
                         ::testing::Values(HeadingCase{"no pose yet: + 180", "FlightAnimOn=0\n", 30, -150},
                                           HeadingCase{"wraps below", "FlightAnimOn=0\n", -170, 10},
                                           HeadingCase{"180 + 180 is 0", "FlightAnimOn=0\n", 180, 0},
                                           HeadingCase{"FlightYawOffset 90",
                                                       "FlightAnimOn=0\nFlightYawOffset=90\n", 100, -170},
                                           HeadingCase{"a pose adds PoseYawOffset: a full turn", "", 30, 30},
                                           HeadingCase{"pose offset 90", "PoseYawOffset=90\n", 30, -60}),
                         VX_CASE_NAMES);

struct BankCase {
    const char* what;
    std::string ini;
    float from, to; // camera headings of two frames
    float roll;
};
VX_CASE_PRINTER(BankCase)

class Bank : public FlightTest, public ::testing::WithParamInterface<BankCase> {};

TEST_P(Bank, RollFromTheCameraTurn) {
    const BankCase& c = GetParam();
    Start("FlightAnimOn=0\n" + c.ini, 10);
    PressOneFrame(kSpace);
    Press(kW);
    sim::W().camHeading = c.from;
    Run(1);
    sim::W().camHeading = c.to;
    Run(1);
    const sim::NativeCall* rot = LastCall(N_SET_ROTATION, LastFrame());
    ASSERT_NE(rot, nullptr);
    EXPECT_NEAR(ArgF(rot, 2), c.roll, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Cases, Bank,
                         ::testing::Values(BankCase{"2 degrees", "", 10, 12, 9},
                                           BankCase{"across 180", "", 179, -179, 9},
                                           BankCase{"clamped", "", 0, 10, 34},
                                           BankCase{"clamped the other way", "", 0, -10, -34},
                                           BankCase{"no turn", "", 40, 40, 0},
                                           BankCase{"BankSign -1", "BankSign=-1\n", 10, 12, -9},
                                           BankCase{"MaxBank 20", "MaxBank=20\n", 0, 10, 20},
                                           BankCase{"BodyLean off", "BodyLean=0\n", 0, 10, 0}),
                         VX_CASE_NAMES);

TEST_F(FlightTest, NoBankWithoutThrust) {
    Start("FlightAnimOn=0\n", 10);
    PressOneFrame(kSpace);
    sim::W().camHeading = 5;
    Run(1);
    EXPECT_FLOAT_EQ(ArgF(LastCall(N_SET_ROTATION, LastFrame()), 2), 0);
}

struct LeanCase {
    const char* what;
    std::string ini;
    bool thrust;
    float pitch; // lean target
};
VX_CASE_PRINTER(LeanCase)

class Lean : public FlightTest, public ::testing::WithParamInterface<LeanCase> {};

TEST_P(Lean, PitchEasesToTheLeanOfTheSpeed) {
    const LeanCase& c = GetParam();
    Start("FlightAnimOn=0\nAccelRate=1\nRampPeak=1\n" + c.ini, 10);
    PressOneFrame(kSpace);
    Run(30); // the pitch eases back to 0 after the take-off's climb
    if (c.thrust) Press(kW);
    float p0 = ArgF(LastCall(N_SET_ROTATION, LastFrame()), 1);
    Run(1);
    // 6 per second of the gap: 0.096 of it in a 16 ms frame
    EXPECT_NEAR(ArgF(LastCall(N_SET_ROTATION, LastFrame()), 1), p0 + 0.096f * (c.pitch - p0), 1e-3);
    Run(150);
    EXPECT_NEAR(ArgF(LastCall(N_SET_ROTATION, LastFrame()), 1), c.pitch, 1e-2);
}

INSTANTIATE_TEST_SUITE_P(Cases, Lean,
                         ::testing::Values(LeanCase{"7 m/s: half", "ThrustSpeed=7\n", true, -40},
                                           LeanCase{"14 m/s: full", "ThrustSpeed=14\n", true, -80},
                                           LeanCase{"28 m/s: full", "ThrustSpeed=28\n", true, -80},
                                           LeanCase{"LeanSign 1", "ThrustSpeed=7\nLeanSign=1\n", true, 40},
                                           LeanCase{"MaxLean 40", "ThrustSpeed=14\nMaxLean=40\n", true, -40},
                                           LeanCase{"BodyLean off", "ThrustSpeed=7\nBodyLean=0\n", true, 0},
                                           LeanCase{"hover: none", "", false, 0}),
                         VX_CASE_NAMES);

TEST_F(FlightTest, PrevYawIsKeptOnFootToo) {
    Start("FlightAnimOn=0\n", 10);
    sim::W().camHeading = 50;
    Run(3); // on foot
    sim::W().camHeading = 52;
    Press(kW);
    PressOneFrame(kSpace); // take-off: the turn since the last frame on foot banks
    EXPECT_NEAR(ArgF(LastCall(N_SET_ROTATION, LastFrame()), 2), 9, 1e-3);
}

// ---- Animation -----------------------------------------------------------------------------------

class AnimTest : public FlightTest {
  protected:
    struct Play {
        std::string dict, clip;
        bool cleared; // tasks cleared in the same frame
    };
    // The clips started in frames from..last.
    static std::vector<Play> Plays(int from) {
        std::vector<Play> out;
        for (int f = from; f <= LastFrame(); ++f)
            for (const sim::NativeCall* c : sim::Rec().Calls(N_PLAY_ANIM, f)) {
                EXPECT_EQ(c->texts.size(), 2u);
                out.push_back({c->texts[0], c->texts[1], sim::Rec().Count(N_CLEAR_TASKS, f) > 0});
            }
        return out;
    }
    // Flying at 10 m, W held, the speed set through ThrustSpeed (AccelRate 1, no ramp).
    void Fly(const std::string& ini = "") {
        Start("AccelRate=1\nRampPeak=1\nVertSpeed=5\n" + ini, 10);
        sim::W().animLoadFrames = 0;
        PressOneFrame(kSpace);
    }
    static void Speed(float s) { PG(ThrustSpeed) = s; }
};

TEST_F(AnimTest, PoseHysteresis) {
    Fly();
    struct Step {
        float speed;      // < 0: no key held
        const char* clip; // started in the step, or null
        bool cleared;
    };
    // The take-off frame thrusts at 5 m/s up: the hover pose.
    std::vector<Play> first = Plays(1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].clip, "dive_idle");
    EXPECT_TRUE(first[0].cleared);
    const Step steps[] = {
        {-1, nullptr, false},          // still the hover pose
        {20, "dive_glide_stop", true}, // above 12: flight pose
        {10, nullptr, false},          // between 7.2 and 12: stays
        {7.5f, nullptr, false},        //
        {7, "dive_idle", true},        // below 7.2: hover pose
        {10, nullptr, false},          // stays
        {13, "dive_glide_stop", true}, //
        {-1, "dive_idle", true},       // no thrust: hover pose at once
    };
    for (const Step& s : steps) {
        if (s.speed >= 0) {
            Speed(s.speed);
            Press(kW);
        }
        int from = LastFrame() + 1;
        Run(5);
        Release(kW);
        std::vector<Play> plays = Plays(from);
        if (!s.clip) {
            EXPECT_TRUE(plays.empty()) << s.speed;
            continue;
        }
        ASSERT_EQ(plays.size(), 1u) << s.speed;
        EXPECT_EQ(plays[0].clip, s.clip) << s.speed;
        EXPECT_EQ(plays[0].dict,
                  std::string(s.clip) == "dive_idle" ? "mech_swim@base" : "mech_swim@streamed_core");
        EXPECT_EQ(plays[0].cleared, s.cleared) << s.speed;
    }
}

TEST_F(AnimTest, PlayArgumentsAndAnInterruptedPoseRestartsWithoutClearing) {
    Fly();
    const sim::NativeCall* play = LastCall(N_PLAY_ANIM, 1);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(ArgI(play, 0), kPed);
    EXPECT_FLOAT_EQ(ArgF(play, 3), 4.0f);
    EXPECT_FLOAT_EQ(ArgF(play, 4), -4.0f);
    EXPECT_EQ(ArgI(play, 5), -1);
    EXPECT_EQ(ArgI(play, 6), 3);
    EXPECT_FLOAT_EQ(ArgF(play, 7), 0.0f);
    for (int i = 8; i < 13; ++i)
        EXPECT_EQ(play->args[(size_t)i], 0u) << i;
    EXPECT_EQ(sim::W().Player().animClip, "dive_idle");

    Run(3);
    EXPECT_TRUE(Plays(LastFrame() - 2).empty()); // playing: nothing sent again
    sim::W().Player().animClip.clear();          // the game stopped it
    Run(1);
    std::vector<Play> again = Plays(LastFrame());
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].clip, "dive_idle");
    EXPECT_FALSE(again[0].cleared);
}

TEST_F(AnimTest, NoPoseChangeDuringAClapWindow) {
    Fly();
    int until = sim::W().now + 192;
    PG(gClapAnimUntil) = until;
    Speed(20);
    Press(kW);
    int from = LastFrame() + 1;
    Run(12); // inside
    EXPECT_TRUE(Plays(from).empty());
    EXPECT_EQ(sim::Rec().Count(N_CLEAR_TASKS), 1); // only the take-off's
    for (int f = from; f <= LastFrame(); ++f)
        EXPECT_EQ(sim::Rec().Count(N_SET_ROTATION, f), 1); // the body still turns
    Run(1);                                                // now == until: over
    ASSERT_EQ(TimeOf(LastFrame()), until);
    std::vector<Play> plays = Plays(LastFrame());
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, "dive_glide_stop");
}

TEST_F(AnimTest, DictionariesAreRequestedEveryFrameAndNothingPlaysBeforeTheyLoad) {
    Start("AccelRate=1\n", 10);
    sim::W().animLoadFrames = 4;
    PressOneFrame(kSpace);
    int first = LastFrame();
    Run(6);
    for (int f = first; f <= LastFrame(); ++f) {
        std::vector<std::string> names;
        for (const sim::NativeCall* c : sim::Rec().Calls(N_REQUEST_ANIM_DICT, f))
            if (c->texts.at(0) != kClapDict) names.push_back(c->texts.at(0));
        EXPECT_EQ(names, (std::vector<std::string>{"mech_swim@streamed_core", "mech_swim@base"})) << f;
        bool loaded = f - first >= 4;
        EXPECT_EQ(sim::Rec().Count(N_PLAY_ANIM, f), f - first == 4 ? 1 : 0) << f;
        EXPECT_EQ(sim::Rec().Count(N_PLAYING_ANIM, f), loaded ? 1 : 0) << f;
    }
}

struct NoAnimCase {
    const char* what;
    std::string ini;
    bool noDict;
    int requests; // over 11 flight frames
};
VX_CASE_PRINTER(NoAnimCase)

class NoAnim : public AnimTest, public ::testing::WithParamInterface<NoAnimCase> {};

TEST_P(NoAnim, NothingPlaysButTheBodyTurns) {
    const NoAnimCase& c = GetParam();
    Start(c.ini, 10);
    sim::W().animLoadFrames = -1;
    if (c.noDict) PG(FlightDict)[0] = 0;
    PressOneFrame(kSpace);
    Run(10);
    EXPECT_EQ(sim::Rec().Count(N_PLAY_ANIM), 0);
    EXPECT_EQ(sim::Rec().Count(N_SET_ROTATION, LastFrame()), 1);
    EXPECT_EQ(CountOtherThan(N_REQUEST_ANIM_DICT, -1, kClapDict), c.requests);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoAnim,
                         ::testing::Values(NoAnimCase{"never loads", "", false, 22},
                                           NoAnimCase{"switched off", "FlightAnimOn=0\n", false, 0},
                                           NoAnimCase{"no flight dictionary", "", true, 0}),
                         VX_CASE_NAMES);

TEST_F(AnimTest, EmptyHoverNamesFallBackToTheFlightOnes) {
    Start("AccelRate=1\nVertSpeed=5\n", 10);
    sim::W().animLoadFrames = 0;
    PG(HoverDict)[0] = 0;
    PG(HoverAnim)[0] = 0;
    PressOneFrame(kSpace);
    std::vector<Play> plays = Plays(1);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].dict, "mech_swim@streamed_core");
    EXPECT_EQ(plays[0].clip, "dive_glide_stop");
    EXPECT_EQ(CountOtherThan(N_REQUEST_ANIM_DICT, 1, kClapDict), 1);
}

// A dictionary that loads while the speed is between the two thresholds starts the hover
// clip; the pose is then the hover pose, and the heading takes PoseYawOffset.
TEST_F(AnimTest, FirstPoseBetweenTheThresholdsIsTheHoverPose) {
    Start("AccelRate=1\nRampPeak=1\nThrustSpeed=10\n", 10);
    sim::W().animLoadFrames = 1000;
    sim::W().camHeading = 30;
    PressOneFrame(kSpace);
    Press(kW);
    Run(3);
    EXPECT_FLOAT_EQ(ArgF(LastCall(N_SET_ROTATION, LastFrame()), 3), -150);
    sim::W().animLoadFrames = 0;
    Run(1);
    std::vector<Play> plays = Plays(LastFrame());
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, "dive_idle");
    Run(2);
    EXPECT_TRUE(Plays(LastFrame() - 1).empty());
    EXPECT_FLOAT_EQ(ArgF(LastCall(N_SET_ROTATION, LastFrame()), 3), 30);
}

TEST_F(AnimTest, FlightPoseHasNoLeanAndNoBank) {
    Fly("ThrustSpeed=20\n");
    Press(kW);
    Run(150);
    sim::W().camHeading = 10;
    Run(1);
    const sim::NativeCall* rot = LastCall(N_SET_ROTATION, LastFrame());
    EXPECT_EQ(sim::W().Player().animClip, "dive_glide_stop");
    EXPECT_NEAR(ArgF(rot, 1), 0, 1e-3);
    EXPECT_FLOAT_EQ(ArgF(rot, 2), 0);
}

TEST_F(AnimTest, FirstFrameOnFootAfterAFlightAnimationClearsTheTasksOnce) {
    // A drop (or a landing) clears the tasks at once itself and forgets the animation.
    Fly();
    Run(5);
    PressOneFrame(kSpace); // double tap: down
    int drop = LastFrame();
    ASSERT_TRUE(Left(drop));
    Run(5);
    EXPECT_EQ(sim::Rec().Count(N_CLEAR_TASKS_NOW, drop), 1);
    for (int f = drop; f <= LastFrame(); ++f)
        EXPECT_EQ(sim::Rec().Count(N_CLEAR_TASKS, f), 0) << f;

    // Flight cut short from outside, as a slam dive does: the first frame on foot clears the
    // flight animation, once.
    PressOneFrame(kSpace);
    Run(5);
    PG(gFlying) = false;
    int from = LastFrame() + 1;
    Run(5);
    std::vector<int> cleared;
    for (int f = from; f <= LastFrame(); ++f)
        for (const sim::NativeCall* c : sim::Rec().Calls(N_CLEAR_TASKS, f)) {
            EXPECT_EQ(ArgI(c, 1), 1);
            EXPECT_EQ(ArgI(c, 2), 1);
            cleared.push_back(f - from);
        }
    EXPECT_EQ(cleared, (std::vector<int>{0}));
    EXPECT_EQ(sim::Rec().Count(N_CLEAR_TASKS_NOW, from), 0);
}

TEST_F(AnimTest, PowerOffAfterAFlightAnimationClearsTheTasks) {
    Fly();
    Run(3);
    PressOneFrame(kF5);
    const sim::NativeCall* c = LastCall(N_CLEAR_TASKS, LastFrame());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(ArgI(c, 1), 1);
    EXPECT_EQ(ArgI(c, 2), 1);
}

// ---- The weapons after a flight ----------------------------------------------------------------

// A flight hides the player's weapons with two flags; whatever ends the flight gives them
// back: landing, the double-tap drop, a slam or hero dive, and (for as long as the powers are
// off) switching the powers off in the air.
struct WeaponsCase {
    const char* what;
    int key;      // pressed in flight
    bool flying;  // still flying after it
    bool offSent; // both flags sent back to 0 in the frame of the key
};
VX_CASE_PRINTER(WeaponsCase)

class WeaponsBack : public FlightTest, public ::testing::WithParamInterface<WeaponsCase> {};

TEST_P(WeaponsBack, WhenTheFlightEndsOrThePowersGoOff) {
    const WeaponsCase& c = GetParam();
    Start("", 30);
    PressOneFrame(kSpace);
    Run(5);
    ASSERT_TRUE(PG(gFlying));
    int f = Tap(c.key);
    EXPECT_EQ(PG(gFlying), c.flying);
    const sim::NativeCall* companion = LastCall(N_HIDE_COMPANION, f);
    ASSERT_NE(companion, nullptr) << "the cutscene flag is not sent back";
    EXPECT_EQ(ArgI(companion, 0), kPed);
    EXPECT_EQ(ArgI(companion, 1), 0);
    if (c.offSent) {
        const sim::NativeCall* request = LastCall(N_HIDE_REQUEST, f);
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(ArgI(request, 0), kPed);
        EXPECT_EQ(ArgI(request, 1), 0);
        EXPECT_EQ(ArgI(request, 2), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WeaponsBack,
                         ::testing::Values(WeaponsCase{"slam dive", 86, false, false},
                                           WeaponsCase{"hero dive", 88, false, false},
                                           WeaponsCase{"power off", kF5, true, true}),
                         VX_CASE_NAMES);

// The flight state carries over a power-off: back on in the air, the flight's refresh hides
// the weapons again; while off nothing hides them.
TEST_F(FlightTest, PowerOffInFlightAndOnAgainHidesTheWeaponsAgain) {
    Start("", 30);
    PressOneFrame(kSpace);
    Run(5);
    int off = Tap(kF5);
    Run(20);
    for (int g = off + 1; g <= LastFrame(); ++g)
        EXPECT_EQ(CountWith(N_HIDE_REQUEST, g, 1, 2), 0) << "hidden while the powers are off, frame " << g;
    int on = Tap(kF5);
    EXPECT_TRUE(PG(gFlying));
    Run(60);
    int hidden = -1;
    for (int g = on; g <= LastFrame() && hidden < 0; ++g)
        if (CountWith(N_HIDE_REQUEST, g, 1, 2) > 0 && CountWith(N_HIDE_COMPANION, g, 1, 1) > 0) hidden = g;
    EXPECT_GE(hidden, 0) << "the weapons stay visible in flight";
}

TEST_F(FlightTest, PowerOffOnFootSendsNoWeaponFlags) {
    Start("", 0);
    Run(3);
    int off = Tap(kF5);
    EXPECT_EQ(sim::Rec().Count(N_HIDE_REQUEST, off), 0);
    EXPECT_EQ(sim::Rec().Count(N_HIDE_COMPANION, off), 0);
}

// ---- Vitals --------------------------------------------------------------------------------------

struct RegenCase {
    const char* what;
    std::string ini;
    float frameTime;
    int health; // set after the power-on frame
    int frames; // run after it
    int reads;  // health reads in them
    std::vector<int> writes;
};
VX_CASE_PRINTER(RegenCase)

class Regen : public FlightTest, public ::testing::WithParamInterface<RegenCase> {};

TEST_P(Regen, HealthRegeneratesInWholePoints) {
    const RegenCase& c = GetParam();
    Start(c.ini, 0);
    sim::W().frameTime = c.frameTime;
    sim::W().Player().health = c.health;
    int from = LastFrame() + 1;
    Run(c.frames);
    int reads = 0;
    std::vector<int> writes;
    for (int f = from; f <= LastFrame(); ++f) {
        reads += sim::Rec().Count(N_GET_HEALTH, f);
        for (const sim::NativeCall* w : sim::Rec().Calls(N_SET_HEALTH, f)) {
            EXPECT_EQ(ArgI(w, 0), kPed);
            EXPECT_EQ(ArgI(w, 2), 0);
            writes.push_back(ArgI(w, 1));
        }
    }
    // Besides the vitals' reads, the status panel reads the health once in every frame.
    EXPECT_EQ(reads - c.frames, c.reads);
    EXPECT_EQ(writes, c.writes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Regen,
    ::testing::Values(
        // 0.192 a frame: 1.152 in the sixth; one point, the rest dropped
        RegenCase{"one point per six frames", "", 0.016f, 1000, 5, 1, {1001}},
        RegenCase{"ten in sixty frames",
                  "",
                  0.016f,
                  1000,
                  59,
                  10,
                  {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010}},
        RegenCase{"never above MaxHealth", "RegenPerSec=100\n", 0.1f, 1995, 2, 2, {2000}},
        RegenCase{"full health is read but not written", "", 0.016f, 2000, 11, 2, {}},
        RegenCase{"above MaxHealth is left alone", "MaxHealth=500\n", 0.016f, 900, 11, 2, {}},
        RegenCase{"RegenPerSec 0: none", "RegenPerSec=0\n", 0.016f, 1000, 60, 0, {}},
        RegenCase{"negative RegenPerSec: none", "RegenPerSec=-12\n", 0.016f, 1000, 60, 0, {}},
        RegenCase{"huge values saturate",
                  "RegenPerSec=2147483647\nMaxHealth=2147483647\n",
                  0.1f,
                  2147483000,
                  1,
                  1,
                  {2147483647}}),
    VX_CASE_NAMES);

struct VitalsCase {
    const char* what;
    std::string ini;
    int invincible, maxHealth;
};
VX_CASE_PRINTER(VitalsCase)

class Vitals : public FlightTest, public ::testing::WithParamInterface<VitalsCase> {};

TEST_P(Vitals, SentEveryPoweredFrameEvenInAVehicle) {
    const VitalsCase& c = GetParam();
    BootWithIni(c.ini + "RegenPerSec=0\n");
    sim::W().inVehicle = true;
    Run(2);
    EXPECT_EQ(sim::Rec().Count(N_SET_INVINCIBLE), 0); // powers off
    EXPECT_EQ(sim::Rec().Count(N_SET_MAX_HEALTH), 0);
    PressOneFrame(kF5);
    Run(3);
    for (int f = LastFrame() - 3; f <= LastFrame(); ++f) {
        const sim::NativeCall* inv = LastCall(N_SET_INVINCIBLE, f);
        const sim::NativeCall* rag = LastCall(N_SET_CAN_RAGDOLL, f);
        const sim::NativeCall* max = LastCall(N_SET_MAX_HEALTH, f);
        ASSERT_TRUE(inv && rag && max) << f;
        EXPECT_EQ(ArgI(inv, 1), c.invincible);
        EXPECT_EQ(ArgI(rag, 1), 0);
        EXPECT_EQ(ArgI(max, 1), c.maxHealth);
    }
    EXPECT_EQ(sim::W().Player().invincible, c.invincible == 1);
    EXPECT_FALSE(sim::W().Player().canRagdoll);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Vitals,
    ::testing::Values(VitalsCase{"defaults", "", 1, 2000},
                      VitalsCase{"from the settings", "Invincible=0\nMaxHealth=900\n", 0, 900},
                      VitalsCase{"MaxHealth 0 keeps the default", "MaxHealth=0\n", 1, 2000},
                      VitalsCase{"negative MaxHealth keeps the default", "MaxHealth=-1\n", 1, 2000}),
    VX_CASE_NAMES);

TEST_F(FlightTest, HealthIsFilledOncePerPowerOnEvenInAVehicle) {
    BootWithIni("RegenPerSec=0\n");
    sim::W().inVehicle = true;
    auto fills = [](int from) {
        std::vector<int> frames;
        for (int f = from; f <= LastFrame(); ++f)
            for (const sim::NativeCall* c : sim::Rec().Calls(N_SET_HEALTH, f)) {
                EXPECT_EQ(ArgI(c, 1), 2000);
                frames.push_back(f - from);
            }
        return frames;
    };
    int from = LastFrame() + 1;
    PressOneFrame(kF5);
    Run(10);
    EXPECT_EQ(fills(from), (std::vector<int>{0}));
    EXPECT_EQ(sim::W().Player().health, 2000);
    // The maximum is raised before the fill in the same frame.
    const auto& calls = sim::Rec().frames[(size_t)from].calls;
    size_t maxAt = calls.size(), fillAt = calls.size();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].hash == N_SET_MAX_HEALTH) maxAt = i;
        if (calls[i].hash == N_SET_HEALTH) fillAt = i;
    }
    EXPECT_LT(maxAt, fillAt);

    sim::W().Player().health = 10;
    PressOneFrame(kF5); // off
    Run(5);
    from = LastFrame() + 1;
    PressOneFrame(kF5); // on again
    Run(5);
    EXPECT_EQ(fills(from), (std::vector<int>{0}));
    EXPECT_EQ(sim::W().Player().health, 2000);
}

} // namespace
