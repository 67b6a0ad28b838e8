// A hostile host: native results, ped counts and screen outputs replaced at random by NaN,
// infinities, the ends of the int range and random bits, with settings at their extremes and
// keys pressed at random. The plugin must neither fault, hang nor (under the sanitizers) hit
// undefined behaviour; the run only fails if it does.

#include "cases.h"
#include "fixture.h"

namespace {

const char* kExtremeIni = "ThrustSpeed=1e39\nVertSpeed=-1e39\nAccelRate=nan\nRampTime=-0\nRampPeak=inf\n"
                          "FlightYawOffset=-1e38\nPoseYawOffset=nan\nDoubleTapMs=-2147483648\n"
                          "MaxHealth=-2147483648\nRegenPerSec=2147483647\nSonicBoomSpeed=nan\nBoomSpeed=-1\n"
                          "HoverStiffness=inf\nHoverDamp=-inf\nMaxBank=-5\nMaxLean=1e39\nHudScale=nan\n"
                          "EyeAxis=-2147483648\nCamShake=1e39\nImpactFxAsset=core\nImpactFxName=x\n"
                          "FlightAnimOn=1\nHoverAnimDict=\nFlightPoseSpeed=0\n";

// Keys the plugin reads: power, flight, boost, descend, W A S D, the debug keys.
const int kKeys[] = {116, 32, 160, 162, 87, 65, 83, 68, 118, 119, 121, 122};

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
    }
    EXPECT_GT(sim::Rec().Count(N_SET_VELOCITY), 0) << "the flight ran under the chaos too";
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

} // namespace
