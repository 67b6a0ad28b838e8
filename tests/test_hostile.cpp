// A hostile host: native results, ped counts and screen outputs replaced at random by NaN,
// infinities, the ends of the int range and random bits, with settings at their extremes and
// keys pressed at random. The plugin must neither fault, hang nor (under the sanitizers) hit
// undefined behaviour; the run only fails if it does.

#include "fixture.h"

namespace {

const char* kExtremeIni = "ThrustSpeed=1e39\nVertSpeed=-1e39\nAccelRate=nan\nRampTime=-0\nRampPeak=inf\n"
                          "FlightYawOffset=-1e38\nPoseYawOffset=nan\nDoubleTapMs=-2147483648\n"
                          "MaxHealth=-2147483648\nRegenPerSec=2147483647\nSonicBoomSpeed=nan\nBoomSpeed=-1\n"
                          "HoverStiffness=inf\nHoverDamp=-inf\nMaxBank=-5\nMaxLean=1e39\nHudScale=nan\n"
                          "EyeAxis=-2147483648\nCamShake=1e39\nImpactFxAsset=core\nImpactFxName=x\n"
                          "FlightAnimOn=1\nHoverAnimDict=\nFlightPoseSpeed=0\n"
                          "PunchCD=-2147483648\nComboWindowMs=2147483647\nComboFinisherEvery=2147483647\n"
                          "FinisherDamage=-2147483648\nJabDamage=2147483647\nThrowDamagePed=-2147483647\n"
                          "JabForce=1e39\nCarPunchForce=-inf\nFinisherForce=nan\nComboDashSpeed=nan\n"
                          "ComboLockRange=inf\nPunchRange=1e39\nGrabRange=nan\nGrabAttachFwd=inf\n"
                          "GrabAttachYaw=-1e39\nGrabHoldDist=1e39\nGrabHoldHeightVeh=-inf\nThrowForce=nan\n"
                          "ThrowForceVeh=-1e39\nComboAnim1=_att\nCombatAnimName=x_att\nGrabAnimDict=\n";

// Keys the plugin reads: power, flight, boost, descend, W A S D, the debug keys, strength,
// grab and the attack input (left mouse button).
const int kKeys[] = {116, 32, 160, 162, 87, 65, 83, 68, 118, 119, 121, 122, 67, 71, 1};

TEST_F(PluginTest, SurvivesAHostileHost) {
    for (uint32_t seed : {1u, 77u, 4242u, 99991u}) {
        for (int extreme = 0; extreme < 2; ++extreme) {
            BootWithIni(extreme ? kExtremeIni : "");
            sim::W().chaos = seed;
            sim::W().animLoadFrames = 1;
            for (int k = 0; k < 6; ++k)
                sim::W().AddPed({(float)(k % 3) - 1.0f, 1.5f + (float)k, 0});
            sim::W().AddWagon({0, 4, 0});
            sim::W().AddWagon({-3, 2, 0});
            uint32_t r = seed;
            for (int i = 0; i < 1500; ++i) {
                r = r * 1664525u + 1013904223u;
                if (r % 7 == 0) {
                    int k = kKeys[(r >> 8) % (sizeof kKeys / sizeof kKeys[0])];
                    sim::W().keys[k] = !sim::W().keys[k];
                }
                sim::W().inVehicle = (r >> 20) % 50 == 0;
                sim::W().camHeading = (float)((r >> 12) % 720) - 360.0f;
                ASSERT_TRUE(sim::Frame()) << "seed " << seed << " frame " << i << ": " << sim::Failure();
            }
            EXPECT_GT(sim::Rec().Count(N_SET_VELOCITY), 0) << "the flight ran under the chaos too";
            // With a punch and grab reach of 1e39 and NaN there is no ray to probe.
            if (!extreme)
                EXPECT_GT(sim::Rec().Count(N_START_PROBE), 0) << "punches and grabs probed under the chaos";
            sim::Unload();
        }
    }
}

} // namespace
