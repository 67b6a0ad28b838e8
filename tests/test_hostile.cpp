// A hostile host: native results, ped counts, screen outputs and the game controller's state
// replaced at random by NaN, infinities, the ends of the int range and random bits, with
// settings at their extremes and keys pressed at random. The plugin must neither fault, hang nor (under the
// sanitizers) hit undefined behaviour, and no float it sends to a native may be NaN or infinite.

#include <cmath>

#include "cases.h"
#include "fixture.h"
#include "recorded.h"

namespace {

// Decimal settings at the ends of the float range (the reader refuses NaN, infinities and
// anything beyond), ints at the ends of theirs.
const char* kExtremeIni =
    "ThrustSpeed=3.4e38\nVertSpeed=-3.4e38\nAccelRate=3.4e38\nRampTime=-0\nRampPeak=3.4e38\n"
    "FlightYawOffset=-1e38\nPoseYawOffset=3.4e38\nDoubleTapMs=-2147483648\n"
    "MaxHealth=-2147483648\nRegenPerSec=2147483647\nSonicBoomSpeed=1e-45\nBoomSpeed=-1\n"
    "HoverStiffness=3.4e38\nHoverDamp=-3.4e38\nMaxBank=-5\nMaxLean=3.4e38\n"
    "LeanSign=-3.4e38\nBankSign=3.4e38\nRunMult=3.4e38\nHudScale=3.4e38\n"
    "EyeAxis=-2147483648\nCamShake=3.4e38\nImpactFxAsset=core\nImpactFxName=x\n"
    "FlightAnimOn=1\nHoverAnimDict=\nFlightPoseSpeed=0\n"
    "ChargeMs=-2147483648\nBeamDurationMs=2147483647\nBeamCooldownMs=2147483647\n"
    "HeatRange=3.4e38\nHeatDmgScale=3.4e38\nEyeBoneSpace=1\nEyeSide=-3.4e38\nEyeFwd=3.4e38\n"
    "BeamTwinMode=-1\nBeamWander=3.4e38\nBeamMaxLen=-3.4e38\nBeamMinLen=3.4e38\nBeamFixedLen=3.4e38\n"
    "BeamBeadCount=2147483647\nBeamBeadSize=3.4e38\nBeamBeadFlow=3.4e38\nBeamRefDist=0\n"
    "BeamMaxGrow=-3.4e38\nBeamR=-2147483648\nExplosionType=2147483647\n"
    "LockRange=3.4e38\nReticleScreen=3.4e38\nKeyTargetCycle=E\n"
    "PunchCD=-2147483648\nComboWindowMs=2147483647\nComboFinisherEvery=2147483647\n"
    "FinisherDamage=-2147483648\nJabDamage=2147483647\nThrowDamagePed=-2147483647\n"
    "JabForce=3.4e38\nCarPunchForce=-3.4e38\nFinisherForce=3.4e38\nComboDashSpeed=3.4e38\n"
    "ComboLockRange=3.4e38\nPunchRange=3.4e38\nGrabRange=3.4e38\nGrabAttachFwd=3.4e38\n"
    "GrabAttachYaw=-3.4e38\nGrabHoldDist=3.4e38\nGrabHoldHeightVeh=-3.4e38\nThrowForce=3.4e38\n"
    "ThrowForceVeh=-3.4e38\nComboAnim1=_att\nCombatAnimName=x_att\nGrabAnimDict=\n"
    // leap, slams and the thunderclap
    "LeapUp=3.4e38\nLeapFwd=-3.4e38\nSlamRadius=3.4e38\nSlamForce=3.4e38\nHeroSlamRadius=-3.4e38\n"
    "HeroSlamForce=-3.4e38\nGrabSlamRadius=3e38\nGrabSlamForce=3e38\nSlamSpeed=3.4e38\n"
    "SlamImpactMs=-2147483648\nGrabSlamDamage=-2147483648\nSlamExplosionType=2147483647\n"
    "ClapRadius=3.4e38\nClapForce=-3.4e38\nClapDamage=2147483647\nClapCD=-2147483648\n"
    "ClapWindupMs=2147483647\nClapAnimMs=2147483647\nClapAnimSpeed=3.4e38\nClapBlastPhase=-3.4e38\n"
    "ShockFxCount=2147483647\nShockDurMs=2147483647\nShockFrames=-2147483648\n"
    // the game controller, whose answers the host spoils too
    "PadEnabled=1\nPadModifier=PAD_A\n";

// Keys the plugin reads: power, flight, boost, descend, W A S D, the debug keys, the lock
// (right mouse button), heat vision (E) and the target cycle (T); strength, grab and the attack
// input (left mouse button); clap, leap, slam, hero.
const int kKeys[] = {116, 32, 160, 162, 87, 65, 83, 68, 118, 119, 121,
                     122, 2,  69,  84,  67, 71, 1,  70, 82,  86,  88};

struct HostileCase {
    const char* what;
    uint32_t seed;
    bool extreme; // settings at their extremes too
};
VX_CASE_PRINTER(HostileCase)

class Hostile : public PluginTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(Hostile, PluginSurvivesTheHost) {
    const HostileCase& c = GetParam();
    BootWithIni(c.extreme ? kExtremeIni : "");
    sim::W().chaos = c.seed;
    sim::W().animLoadFrames = 1;
    sim::W().txdLoadRequests = (int)(c.seed % 3) - 1; // never, at once, or at the first request
    for (int p = 0; p < 30; ++p)                      // peds around and ahead to lock on and burn
        sim::W().AddPed({(float)(p % 6) * 3.0f - 7.5f, (float)(p / 6) * 9.0f - 6.0f, 0}, 300);
    sim::W().AddWagon({0, 4, 0}); // wagons to punch, grab and throw
    sim::W().AddWagon({-3, 2, 0});
    sim::W().Find(sim::W().AddPed({0, -3, 0}))->dead = true; // a dead ped within every blast
    uint32_t r = c.seed;
    for (int i = 0; i < 1500; ++i) {
        r = r * 1664525u + 1013904223u;
        if (r % 7 == 0) {
            int k = kKeys[(r >> 8) % (sizeof kKeys / sizeof kKeys[0])];
            sim::W().keys[k] = !sim::W().keys[k];
        }
        sim::W().inVehicle = (r >> 20) % 50 == 0;
        sim::W().camHeading = (float)((r >> 12) % 720) - 360.0f;
        ASSERT_TRUE(sim::Frame()) << "frame " << i << ": " << sim::Failure();
        for (const sim::NativeCall& call : sim::Rec().Cur().calls)
            ASSERT_EQ(NonFiniteFloatArgument(call), "")
                << "frame " << i << ": a float sent to a native is not finite";
    }
    EXPECT_GT(sim::Rec().Count(N_SET_VELOCITY), 0) << "the flight ran under the chaos too";
    EXPECT_GT(sim::Rec().Count(N_REQUEST_TXD), 0) << "the lock's reticle ran";
    if (!c.extreme) EXPECT_GT(sim::Rec().Count(N_DRAW_LIGHT), 0) << "the eyes charged";
    EXPECT_GT(sim::Rec().Count(N_DISABLED_INPUT_HELD), 0) << "the combo read the attack input";
    EXPECT_GT(sim::Rec().Count(N_ANIM_SPEED), 0) << "claps started under the chaos too";
}

INSTANTIATE_TEST_SUITE_P(Seeds, Hostile,
                         ::testing::Values(HostileCase{"seed 1", 1u, false},
                                           HostileCase{"seed 77", 77u, false},
                                           HostileCase{"seed 4242", 4242u, false},
                                           HostileCase{"seed 99991", 99991u, false},
                                           HostileCase{"seed 1, extreme settings", 1u, true},
                                           HostileCase{"seed 77, extreme settings", 77u, true},
                                           HostileCase{"seed 4242, extreme settings", 4242u, true},
                                           HostileCase{"seed 99991, extreme settings", 99991u, true}),
                         VX_CASE_NAMES);

// The check above finds a native's float arguments through its row (host/natives.inc): every
// native the simulated host answers has one, so that no float escapes it.
TEST(FloatArguments, EveryNativeTheHostAnswersHasARow) {
    for (uint64_t h : sim::RegisteredNatives())
        if (!FindNativeRow(h))
            ADD_FAILURE() << sim::NativeName(h) << " (" << std::hex << h << std::dec
                          << ") has no row in host/natives.inc";
}

TEST(FloatArguments, TheCheckFindsEveryNonFiniteFloatArgumentAndOnlyThose) {
    const float nan = std::nanf(""), inf = INFINITY;
    sim::NativeCall c;
    c.hash = N_SET_VELOCITY; // (entity, x, y, z)
    c.args = {FloatSlot(nan), FloatSlot(1), FloatSlot(-3.4e38f), FloatSlot(1e-45f)};
    EXPECT_EQ(NonFiniteFloatArgument(c), "") << "the entity is no float, and the rest are finite";
    c.args = {1, FloatSlot(1), FloatSlot(2), FloatSlot(-inf)};
    EXPECT_EQ(NonFiniteFloatArgument(c), "set entity velocity argument 3 = -inf");
    c.hash = N_DRAW_SPRITE; // (dict, name, x, y, w, h, rotation, r, g, b, a, 0)
    c.args = {0, 0, 0, 0, 0, 0, FloatSlot(nan), 255, 255, 255, 255, 0};
    EXPECT_EQ(NonFiniteFloatArgument(c).rfind("draw sprite argument 6 = ", 0), 0u);
    c.args[6] = 0;
    c.args[7] = FloatSlot(nan); // the red channel is an int
    EXPECT_EQ(NonFiniteFloatArgument(c), "");
}

// Freeze breath held and x-ray switched at random among peds within the cone and the overlay's
// reach, with the breath's and x-ray's settings at their ends: no float sent to a native is
// NaN or infinite.
TEST_F(PluginTest, SurvivesAHostileHostWhileBreathingFrostAndSeeingThroughWalls) {
    const char* ini = "FreezeRange=3.4e38\nFreezeAngleDeg=-3.4e38\nFreezeMs=2147483647\n"
                      "FreezeTickMs=-2147483648\nFreezeDmg=2147483647\nXRayRange=3.4e38\n";
    for (uint32_t seed : {5u, 313u, 27183u}) {
        for (int extreme = 0; extreme < 2; ++extreme) {
            BootWithIni(extreme ? ini : "");
            sim::W().chaos = seed;
            for (int i = 0; i < 40; ++i)
                sim::W().AddPed({(float)(i % 8) * 1.5f - 5.0f, 0.3f + (float)(i / 8) * 3.0f, (float)(i % 3)});
            sim::W().Find(sim::W().AddPed({0, 4, 0}))->dead = true;
            uint32_t r = seed;
            for (int i = 0; i < 1200; ++i) {
                r = r * 1664525u + 1013904223u;
                sim::W().keys[116] = i < 2 || i % 400 == 399;            // on at once, off at 399, on at 799
                if (r % 5 == 0) sim::W().keys[81] = !sim::W().keys[81];  // freeze breath
                if (r % 41 == 0) sim::W().keys[90] = !sim::W().keys[90]; // x-ray
                // Mostly towards the peds, so that the cone finds some.
                sim::W().camPitch = (float)((r >> 10) % 40) - 30.0f;
                sim::W().camHeading = (float)((r >> 12) % 80) - 40.0f;
                ASSERT_TRUE(sim::Frame()) << "seed " << seed << " frame " << i << ": " << sim::Failure();
                for (const sim::NativeCall& c : sim::Rec().Cur().calls)
                    ASSERT_EQ(NonFiniteFloatArgument(c), "")
                        << "seed " << seed << (extreme ? ", extreme settings" : "") << ", frame " << i;
            }
            // (With the angle at the float range's end the cone is whatever its cosine gives.)
            if (!extreme)
                EXPECT_GT(sim::Rec().Count(N_PIN), 0) << "the breath froze peds under the chaos too";
            sim::Unload();
        }
    }
}

} // namespace
