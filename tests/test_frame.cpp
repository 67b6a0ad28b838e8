// The frame driver: power switch, power message and banner, frame time, the three depths of a
// powered frame, the message line and the debug keys.

#include <cmath>
#include <limits>

#include "cases.h"
#include "config/settings.h"
#include "fixture.h"
#include "host/frame.h"
#include "recorded.h"
#include "ui/sounds.h"

namespace {

// Compared as a whole string, so any change to the banner's wording must be made here too; it is
// drawn alone while the powers are off, and after the off message in the frame that switches them
// off.
const char* kBanner = "VANTOREX RDR by OSKELD  //  F5 = POWER UP";
// Windows virtual-key codes: F5 is the power key unless KeySuit changes it, and F7, F8, F10 and
// F11 are the debug keys the tests press.
const int F5 = 116, F7 = 118, F8 = 119, F10 = 121, F11 = 122;

// Texts drawn in frame f, in order.
std::vector<std::string> TextsIn(int f) {
    // Keeps only the strings so that a frame's whole text list can be checked with one EXPECT_EQ
    // against a vector literal.
    std::vector<std::string> out;
    for (const sim::TextItem& t : sim::Rec().frames[(size_t)f].texts)
        out.push_back(t.text);
    return out;
}

// Texts drawn in frame f outside the status panel (the column at x 0.02), in order.
std::vector<std::string> TextsOutsidePanel(int f) {
    std::vector<std::string> out;
    for (const sim::TextItem& t : sim::Rec().frames[(size_t)f].texts)
        if (t.x != 0.02f) out.push_back(t.text);
    return out;
}

// True when the native with this hash ran at least once in frame f, whatever its arguments.
bool Called(uint64_t hash, int f) {
    return sim::Rec().Count(hash, f) > 0;
}

class FrameTest : public PluginTest {
  protected:
    // A single tap is enough because the switch acts on the press, not on the held key.
    void PowerOn() {
        Tap(F5);
        ASSERT_TRUE(PG(gSuper));
    }
};

// ---- Power switch and banner -------------------------------------------------------------------

TEST_F(FrameTest, BannerAloneBeforeAnyToggle) {
    Boot();
    Run(3);
    for (int f = 0; f < 3; ++f) {
        ASSERT_EQ(TextsIn(f), std::vector<std::string>{kBanner});
        const sim::TextItem& t = sim::Rec().frames[(size_t)f].texts[0];
        EXPECT_FLOAT_EQ(t.x, 0.36f);
        EXPECT_FLOAT_EQ(t.y, 0.015f);
        EXPECT_EQ(t.c.r, 235);
        EXPECT_EQ(t.c.g, 50);
        EXPECT_EQ(t.c.b, 40);
        EXPECT_EQ(t.c.a, 190);
        EXPECT_FLOAT_EQ(t.scale, 0.3f); // HudScale
    }
}

// Twenty frames of a held key switch the powers on once; only a release followed by a new press
// switches them off again.
TEST_F(FrameTest, HeldPowerKeyTogglesOncePerPress) {
    Boot();
    Press(F5);
    Run(20);
    EXPECT_TRUE(PG(gSuper));
    Release(F5);
    Run(2);
    EXPECT_TRUE(PG(gSuper));
    Press(F5);
    Run(5);
    EXPECT_FALSE(PG(gSuper));
    int plays = 0;
    // rfind with position 0 is a starts-with test, so a play of any numbered player of the
    // on-sound counts.
    for (const std::string& m : sim::Rec().AllMedia())
        plays += m.rfind("play vx_vantorex_on_", 0) == 0;
    EXPECT_EQ(plays, 0) << "no wave files in the sound folder, so nothing plays";
}

TEST_F(FrameTest, PowerMessageShowsFor2500ms) {
    Boot();
    Run(2);
    // Tap returns the frame index of the press. With onAt 1000, the message shows in every frame
    // whose now is below 3500 and in none from 3500 on.
    int on = Tap(F5);
    int onAt = sim::Rec().frames[(size_t)on].now;
    Run(200);
    for (const sim::FrameRec& fr : sim::Rec().frames) {
        if (fr.index < on) continue;
        bool shown = sim::Rec().Drew("VANTOREX: ACTIVE", fr.index);
        EXPECT_EQ(shown, fr.now < onAt + 2500) << "frame " << fr.index << " now " << fr.now;
        EXPECT_FALSE(sim::Rec().Drew(kBanner, fr.index)) << "no banner while the powers are on";
    }
    const sim::TextItem* t = Drawn("VANTOREX: ACTIVE", on);
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->x, 0.42f);
    EXPECT_FLOAT_EQ(t->y, 0.40f);
    EXPECT_EQ(t->c.a, 235);

    int off = Tap(F5);
    Run(1);
    // In the switch-off frame the off message is drawn first and the banner comes back in that
    // same frame.
    EXPECT_EQ(TextsIn(off), (std::vector<std::string>{"VANTOREX: OFF", kBanner}));
}

TEST_F(FrameTest, PowerOnPlaysTheWaveAndSwitchOffReleasesThePlayer) {
    sim::Options o;
    // Only this wave file exists, so the power-on must play its first player exactly once, from
    // position 0.
    o.waves = {SFX_VANTOREX_ON};
    Boot(o);
    PowerOn();
    Run(3);
    int off = Tap(F5);
    // Here the current player ped and the powered ped are the same handle, 1, so one call of each
    // native releases it.
    auto inv = sim::Rec().Calls(N_SET_INVINCIBLE, off);
    ASSERT_EQ(inv.size(), 1u);
    EXPECT_EQ(inv[0]->args, (std::vector<uint64_t>{1, 0}));
    auto rag = sim::Rec().Calls(N_SET_CAN_RAGDOLL, off);
    ASSERT_EQ(rag.size(), 1u);
    EXPECT_EQ(rag[0]->args, (std::vector<uint64_t>{1, 1}));
    int plays = 0;
    for (const std::string& m : sim::Rec().AllMedia())
        plays += m == "play vx_vantorex_on_1 from 0";
    EXPECT_EQ(plays, 1);
}

// The player ped may be missing (or another one) when the powers go off: the ped whose state
// the powers changed is released all the same, so the player is not left invincible.
TEST_F(FrameTest, SwitchOffWithoutThePlayerPedReleasesThePedThePowersChanged) {
    Boot();
    PowerOn();
    Run(3);
    // Kept so the powered ped can be looked up again after the player native is made to answer 0.
    const int powered = sim::W().playerHandle;
    ASSERT_TRUE(sim::W().Player().invincible);
    ASSERT_FALSE(sim::W().Player().canRagdoll);
    sim::W().playerHandle = 0; // the player ped native answers 0
    int off = Tap(F5);
    EXPECT_FALSE(PG(gSuper));
    std::vector<std::pair<int, int>> inv, rag;
    for (const sim::NativeCall* c : sim::Rec().Calls(N_SET_INVINCIBLE, off))
        inv.push_back({ArgI(c, 0), ArgI(c, 1)});
    for (const sim::NativeCall* c : sim::Rec().Calls(N_SET_CAN_RAGDOLL, off))
        rag.push_back({ArgI(c, 0), ArgI(c, 1)});
    // Both peds are released in order: first the handle the player native now returns (0), then
    // the ped the powers changed.
    EXPECT_EQ(inv, (std::vector<std::pair<int, int>>{{0, 0}, {powered, 0}}));
    EXPECT_EQ(rag, (std::vector<std::pair<int, int>>{{0, 1}, {powered, 1}}));
    sim::W().playerHandle = powered;
    EXPECT_FALSE(sim::W().Player().invincible);
    EXPECT_TRUE(sim::W().Player().canRagdoll);
}

// ---- Frame time --------------------------------------------------------------------------------

TEST_F(FrameTest, FrameTimeOutsideItsRangeBecomes16ms) {
    // Host values from just above 0 up to 0.1 are kept; 0.1 is kept and 0.101 is not, so the upper
    // bound is inclusive. NaN is listed because every comparison with it is false, and it must
    // still end as 0.016.
    struct Case {
        float host, used;
    } cases[] = {{0.25f, 0.016f},
                 {0.1f, 0.1f},
                 {0.05f, 0.05f},
                 {0.0f, 0.016f},
                 {-1.0f, 0.016f},
                 {0.101f, 0.016f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.016f}};
    Boot();
    PowerOn();
    for (const Case& c : cases) {
        sim::W().frameTime = c.host;
        Run(1);
        EXPECT_FLOAT_EQ(PG(gDt), c.used) << "host frame time " << c.host;
    }
}

// ---- Depths of a powered frame -------------------------------------------------------------------

TEST_F(FrameTest, NoPlayerPedEndsThePoweredFrameEarly) {
    Boot();
    PowerOn();
    // With no player ped the frame stops right after the existence check: no frame time, no
    // disabled action, no camera read, and only the power message is drawn.
    sim::W().Player().exists = false;
    Press(F7);
    Run(1);
    int f = LastFrame();
    EXPECT_TRUE(Called(N_ENTITY_EXISTS, f));
    EXPECT_FALSE(Called(N_FRAME_TIME, f));
    EXPECT_FALSE(Called(N_DISABLE_ACTION, f));
    EXPECT_FALSE(Called(N_CAM_ROT, f));
    EXPECT_EQ(TextsIn(f), std::vector<std::string>{"VANTOREX: ACTIVE"});
    // The debug key was not read: seen as just pressed once the player is back.
    sim::W().Player().exists = true;
    Run(2);
    EXPECT_TRUE(sim::Rec().Drew("DIAG SAVED -> VantorexRDR_diag.txt", LastFrame()));
}

struct SeatCase {
    const char* what;
    bool mount; // on a mount, else in a vehicle
};
VX_CASE_PRINTER(SeatCase)

class Seated : public FrameTest, public ::testing::WithParamInterface<SeatCase> {};

TEST_P(Seated, FramesSkipTheSections) {
    Boot();
    PowerOn();
    (GetParam().mount ? sim::W().onMount : sim::W().inVehicle) = true;
    Press(F8);
    Run(1);
    int f = LastFrame();
    EXPECT_TRUE(Called(N_FRAME_TIME, f));
    EXPECT_TRUE(Called(N_DISABLE_ACTION, f));
    EXPECT_FALSE(Called(N_CAM_ROT, f)) << "context not completed";
    EXPECT_FALSE(Called(N_HEIGHT_ABOVE_GROUND, f));
    // F8 is held, so if the debug keys ran, the offset would have moved off its default 180.
    EXPECT_FLOAT_EQ(PG(FlightYawOffset), 180.0f) << "debug keys do not run";
}

INSTANTIATE_TEST_SUITE_P(Cases, Seated,
                         ::testing::Values(SeatCase{"in a vehicle", false}, SeatCase{"on a mount", true}),
                         VX_CASE_NAMES);

TEST_F(FrameTest, FullFrameReadsTheContextInOrder) {
    Boot();
    PowerOn();
    Run(1);
    int f = LastFrame();
    auto jump = sim::Rec().Calls(N_DISABLE_ACTION, f);
    ASSERT_EQ(jump.size(), 1u);
    // A full frame disables exactly one action, with these exact arguments.
    EXPECT_EQ(jump[0]->args, (std::vector<uint64_t>{0, 0xD9D0E1C0u, 1}));
    const uint64_t order[] = {N_PED_IN_VEHICLE, N_PED_ON_MOUNT, N_ENTITY_COORDS,     N_ENTITY_VELOCITY,
                              N_CAM_ROT,        N_CAM_POS,      N_SCREEN_RESOLUTION, N_HEIGHT_ABOVE_GROUND};
    // A subsequence match: k moves on only when the next expected hash appears, so other natives
    // may come in between, but all eight must appear in this order.
    size_t k = 0;
    for (const sim::NativeCall& c : sim::Rec().frames[(size_t)f].calls)
        if (k < 8 && c.hash == order[k]) ++k;
    EXPECT_EQ(k, 8u) << "context natives out of order";
}

TEST_F(FrameTest, ScreenAspectKeepsLastValueForAZeroHeight) {
    Boot();
    PowerOn();
    sim::W().screenW = 2560;
    sim::W().screenH = 1080;
    Run(1);
    // 2560 / 1080 is about 2.370. A zero height would divide by zero, so the next frame must keep
    // this value.
    EXPECT_FLOAT_EQ(PG(gAsp), 2560.0f / 1080.0f);
    sim::W().screenH = 0;
    Run(1);
    EXPECT_FLOAT_EQ(PG(gAsp), 2560.0f / 1080.0f);
}

TEST_F(FrameTest, CameraForwardFromPitchAndHeading) {
    Boot();
    PowerOn();
    // Pitch 30 and heading 90 give x = -cos 30 (about -0.866), y = 0 and z = sin 30 = 0.5: the
    // whole horizontal part lies on -x.
    sim::W().camPitch = 30;
    sim::W().camHeading = 90;
    Run(1);
    V3 fwd = PG(gCamFwd);
    EXPECT_NEAR(fwd.x, -std::cos(30 * M_PI / 180), 1e-5);
    EXPECT_NEAR(fwd.y, 0.0, 1e-5);
    EXPECT_NEAR(fwd.z, 0.5, 1e-5);
}

// ---- Message line and debug keys --------------------------------------------------------------------

TEST_F(FrameTest, DebugMessageShowsFromTheNextFrameUntilItsStamp) {
    Boot();
    PowerOn();
    int f7 = Tap(F7);
    // The stamp is set in the F7 frame, but text is drawn before the debug keys run, so the
    // message first appears in the next frame and stays while now is below the stamp.
    int stamp = sim::Rec().frames[(size_t)f7].now + 2500;
    Run(170);
    EXPECT_FALSE(sim::Rec().Drew("DIAG SAVED -> VantorexRDR_diag.txt", f7))
        << "drawn before the debug keys run";
    for (const sim::FrameRec& fr : sim::Rec().frames) {
        if (fr.index <= f7) continue;
        EXPECT_EQ(sim::Rec().Drew("DIAG SAVED -> VantorexRDR_diag.txt", fr.index), fr.now < stamp)
            << "frame " << fr.index;
    }
    ExpectMessageLine(Drawn("DIAG SAVED -> VantorexRDR_diag.txt", f7 + 1));
}

struct YawCase {
    const char* what;
    const char* ini;
    std::vector<const char*> texts; // after each of four presses
};
VX_CASE_PRINTER(YawCase)

class F8Steps : public FrameTest, public ::testing::WithParamInterface<YawCase> {};

// Each tap adds 90. A value reaching 360 goes back to 0 rather than keeping the remainder: from
// 45, the fourth press reads 0, not 45.
TEST_P(F8Steps, TheFlightYawOffsetBy90) {
    BootWithIni(GetParam().ini);
    PowerOn();
    for (const char* text : GetParam().texts) {
        Tap(F8);
        EXPECT_TRUE(sim::Rec().Drew(text, LastFrame())) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, F8Steps,
    ::testing::Values(
        YawCase{"from the default 180",
                "",
                {"FLIGHT YAW OFFSET: 270 (save in ini)", "FLIGHT YAW OFFSET: 0 (save in ini)",
                 "FLIGHT YAW OFFSET: 90 (save in ini)", "FLIGHT YAW OFFSET: 180 (save in ini)"}},
        YawCase{"from 45",
                "FlightYawOffset=45\n",
                {"FLIGHT YAW OFFSET: 135 (save in ini)", "FLIGHT YAW OFFSET: 225 (save in ini)",
                 "FLIGHT YAW OFFSET: 315 (save in ini)", "FLIGHT YAW OFFSET: 0 (save in ini)"}}),
    VX_CASE_NAMES);

struct AxisCase {
    const char* what;
    const char* ini;
    const char* text;
    int axis;
};
VX_CASE_PRINTER(AxisCase)

class F10Steps : public FrameTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(F10Steps, TheEyeAxis) {
    const AxisCase& c = GetParam();
    BootWithIni(c.ini);
    PowerOn();
    Tap(F10);
    EXPECT_TRUE(sim::Rec().Drew(c.text, LastFrame())) << c.text;
    EXPECT_EQ(PG(EyeAxis), c.axis);
}

// The axis steps by one inside 0 to 4: 5 comes back to 0, and the largest int must give 2 rather
// than overflow. The bone id is -1 unless EyeBoneSpace is on.
INSTANTIATE_TEST_SUITE_P(Cases, F10Steps,
                         ::testing::Values(AxisCase{"from 0", "",
                                                    "EYE AXIS: 1  (bone id -1) - save EyeAxis in ini", 1},
                                           AxisCase{"from 5 round to 0", "EyeAxis=5\n",
                                                    "EYE AXIS: 0  (bone id -1) - save EyeAxis in ini", 0},
                                           AxisCase{"with the head bone", "EyeAxis=3\nEyeBoneSpace=1\n",
                                                    "EYE AXIS: 4  (bone id 57278) - save EyeAxis in ini", 4},
                                           AxisCase{"from the largest int", "EyeAxis=2147483647\n",
                                                    "EYE AXIS: 2  (bone id -1) - save EyeAxis in ini", 2}),
                         VX_CASE_NAMES);

TEST_F(FrameTest, F11TogglesBeamDiagnosticsSilently) {
    Boot();
    PowerOn();
    // Enough frames for the power message to expire, so the check below sees only what F11 itself
    // draws.
    Run(160); // the power message is gone
    Tap(F11);
    EXPECT_TRUE(PG(gBeamDiag));
    // Only panel texts may change; filtering out the column at 0.02 leaves nothing if F11 drew no
    // message line.
    EXPECT_TRUE(TextsOutsidePanel(LastFrame()).empty()) << "no message";
    EXPECT_TRUE(sim::Rec().Drew("BEADS: count 26  size 0.045  flow 2.0", LastFrame()))
        << "the panel's diagnostics";
    Tap(F11);
    EXPECT_FALSE(PG(gBeamDiag));
    EXPECT_FALSE(sim::Rec().Drew("BEADS: count 26  size 0.045  flow 2.0", LastFrame()));
}

TEST_F(FrameTest, SameKeyForPowerAndDebugOnlyFirstCallSeesThePress) {
    // With the power key moved to F7, the power switch reads the press first and takes it, so the
    // F7 debug key never sees it and no diag message follows in the next frame.
    BootWithIni("KeySuit=F7\n");
    Press(F7);
    Run(1);
    EXPECT_TRUE(PG(gSuper));
    Run(1);
    EXPECT_FALSE(sim::Rec().Drew("DIAG SAVED -> VantorexRDR_diag.txt", LastFrame()));
}

} // namespace
