// A hostile host: native results, ped counts and screen outputs replaced at random by NaN,
// infinities, the ends of the int range and random bits, with settings at their extremes and
// keys pressed at random. The plugin must neither fault, hang nor (under the sanitizers) hit
// undefined behaviour; the run only fails if it does.

#include "fixture.h"

namespace {

const char* kExtremeIni =
    "ThrustSpeed=1e39\nVertSpeed=-1e39\nAccelRate=nan\nRampTime=-0\nRampPeak=inf\n"
    "FlightYawOffset=-1e38\nPoseYawOffset=nan\nDoubleTapMs=-2147483648\n"
    "MaxHealth=-2147483648\nRegenPerSec=2147483647\nSonicBoomSpeed=nan\nBoomSpeed=-1\n"
    "HoverStiffness=inf\nHoverDamp=-inf\nMaxBank=-5\nMaxLean=1e39\nHudScale=nan\n"
    "EyeAxis=-2147483648\nCamShake=1e39\nImpactFxAsset=core\nImpactFxName=x\n"
    "FlightAnimOn=1\nHoverAnimDict=\nFlightPoseSpeed=0\n"
    // leap, slams and the thunderclap
    "LeapUp=inf\nLeapFwd=nan\nSlamRadius=nan\nSlamForce=1e39\nHeroSlamRadius=inf\n"
    "HeroSlamForce=-inf\nGrabSlamRadius=3e38\nGrabSlamForce=3e38\nSlamSpeed=inf\n"
    "SlamImpactMs=-2147483648\nGrabSlamDamage=-2147483648\nSlamExplosionType=2147483647\n"
    "ClapRadius=1e38\nClapForce=nan\nClapDamage=2147483647\nClapCD=-2147483648\n"
    "ClapWindupMs=2147483647\nClapAnimMs=2147483647\nClapAnimSpeed=nan\nClapBlastPhase=nan\n"
    "ShockFxCount=2147483647\nShockDurMs=2147483647\nShockFrames=-2147483648\n";

// Keys the plugin reads: power, flight, boost, descend, W A S D, the debug keys; grab, clap,
// leap, slam, hero.
const int kKeys[] = {116, 32, 160, 162, 87, 65, 83, 68, 118, 119, 121, 122, 71, 70, 82, 86, 88};

TEST_F(PluginTest, SurvivesAHostileHost) {
    for (uint32_t seed : {1u, 77u, 4242u, 99991u}) {
        for (int extreme = 0; extreme < 2; ++extreme) {
            BootWithIni(extreme ? kExtremeIni : "");
            sim::W().chaos = seed;
            sim::W().animLoadFrames = 1;
            // Peds and a wagon within every blast's reach, one of them dead.
            for (int i = 0; i < 6; ++i)
                sim::W().AddPed({(float)(i % 3) * 2.0f - 2.0f, 1.5f + (float)i, 0});
            sim::W().Find(sim::W().AddPed({0, -3, 0}))->dead = true;
            sim::W().AddWagon({3, 3, 0});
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
            sim::Unload();
        }
    }
}

} // namespace
