// A hostile host: native results, ped counts and screen outputs replaced at random by NaN,
// infinities, the ends of the int range and random bits, with settings at their extremes and
// keys pressed at random. The plugin must neither fault, hang nor (under the sanitizers) hit
// undefined behaviour; the run only fails if it does.

#include <cmath>
#include <cstring>

#include "fixture.h"
#include "recorded.h"
#include "sim/natives.h"

namespace {

const char* kExtremeIni =
    "ThrustSpeed=1e39\nVertSpeed=-1e39\nAccelRate=nan\nRampTime=-0\nRampPeak=inf\n"
    "FlightYawOffset=-1e38\nPoseYawOffset=nan\nDoubleTapMs=-2147483648\n"
    "MaxHealth=-2147483648\nRegenPerSec=2147483647\nSonicBoomSpeed=nan\nBoomSpeed=-1\n"
    "HoverStiffness=inf\nHoverDamp=-inf\nMaxBank=-5\nMaxLean=1e39\nHudScale=nan\n"
    "EyeAxis=-2147483648\nCamShake=1e39\nImpactFxAsset=core\nImpactFxName=x\n"
    "FlightAnimOn=1\nHoverAnimDict=\nFlightPoseSpeed=0\n"
    "ChargeMs=-2147483648\nBeamDurationMs=2147483647\nBeamCooldownMs=2147483647\n"
    "HeatRange=inf\nHeatDmgScale=1e39\nEyeBoneSpace=1\nEyeSide=nan\nEyeFwd=1e38\n"
    "BeamTwinMode=-1\nBeamWander=inf\nBeamMaxLen=nan\nBeamMinLen=1e39\nBeamFixedLen=-inf\n"
    "BeamBeadCount=2147483647\nBeamBeadSize=inf\nBeamBeadFlow=nan\nBeamRefDist=0\n"
    "BeamMaxGrow=-1e39\nBeamR=-2147483648\nExplosionType=2147483647\n"
    "LockRange=nan\nReticleScreen=1e38\nKeyTargetCycle=E\n";

// Keys the plugin reads: power, flight, boost, descend, W A S D, the debug keys, the lock
// (right mouse button), heat vision (E) and the target cycle (T).
const int kKeys[] = {116, 32, 160, 162, 87, 65, 83, 68, 118, 119, 121, 122, 2, 69, 84};

// The float arguments of the drawing, probing and harming natives: whatever the host
// answered, none of them may be NaN or infinite.
struct FloatArgs {
    uint64_t hash;
    int first, last; // argument positions, inclusive
};
const FloatArgs kFloatArgs[] = {
    {N_DRAW_MARKER, 1, 12}, {N_DRAW_LIGHT, 0, 2},  {N_DRAW_LIGHT, 6, 7},      {N_DRAW_RECT, 0, 3},
    {N_EXPLOSION, 0, 2},    {N_EXPLOSION, 4, 4},   {N_EXPLOSION, 7, 7},       {N_PUSH, 2, 7},
    {N_DRAW_SPRITE, 2, 6},  {N_START_PROBE, 0, 5}, {N_BONE_OFFSET_POS, 2, 4}, {N_WORLD_TO_SCREEN, 0, 2},
};

void ExpectFiniteArguments() {
    int bad = 0;
    for (const FloatArgs& a : kFloatArgs)
        for (const sim::NativeCall* c : sim::Rec().Calls(a.hash))
            for (int i = a.first; i <= a.last; ++i) {
                uint32_t u = (uint32_t)c->args[(size_t)i];
                float f;
                memcpy(&f, &u, 4);
                if (!std::isfinite(f) && ++bad <= 5)
                    ADD_FAILURE() << sim::NativeName(a.hash) << " argument " << i << " is " << f;
            }
    EXPECT_EQ(bad, 0);
}

TEST_F(PluginTest, SurvivesAHostileHost) {
    for (uint32_t seed : {1u, 77u, 4242u, 99991u}) {
        for (int extreme = 0; extreme < 2; ++extreme) {
            BootWithIni(extreme ? kExtremeIni : "");
            sim::W().chaos = seed;
            sim::W().animLoadFrames = 1;
            sim::W().txdLoadRequests = (int)(seed % 3) - 1; // never, at once, or at the first request
            for (int p = 0; p < 30; ++p)                    // peds around and ahead to lock on and burn
                sim::W().AddPed({(float)(p % 6) * 3.0f - 7.5f, (float)(p / 6) * 9.0f - 6.0f, 0}, 300);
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
            EXPECT_GT(sim::Rec().Count(N_REQUEST_TXD), 0) << "the lock's reticle ran";
            if (!extreme) EXPECT_GT(sim::Rec().Count(N_DRAW_LIGHT), 0) << "the eyes charged";
            ExpectFiniteArguments();
            sim::Unload();
        }
    }
}

// Freeze breath held and x-ray switched at random among peds within the cone and the overlay's
// reach, with the breath's and x-ray's settings at their ends: every marker, light and
// rectangle the plugin draws stays finite.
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
                sim::W().camPitch = (float)((r >> 10) % 120) - 60.0f;
                sim::W().camHeading = (float)((r >> 12) % 720) - 360.0f;
                ASSERT_TRUE(sim::Frame()) << "seed " << seed << " frame " << i << ": " << sim::Failure();
                const sim::FrameRec& f = sim::Rec().Last();
                for (const sim::MarkerItem& m : f.markers)
                    ASSERT_TRUE(std::isfinite(m.pos.x) && std::isfinite(m.pos.y) && std::isfinite(m.pos.z) &&
                                std::isfinite(m.size.x))
                        << "seed " << seed << " frame " << i;
                for (const sim::LightItem& l : f.lights)
                    ASSERT_TRUE(std::isfinite(l.pos.x) && std::isfinite(l.pos.y) && std::isfinite(l.pos.z) &&
                                std::isfinite(l.reach) && std::isfinite(l.strength))
                        << "seed " << seed << " frame " << i;
                for (const sim::RectItem& q : f.rects)
                    ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.w) &&
                                std::isfinite(q.h))
                        << "seed " << seed << " frame " << i << ", rectangle in " << q.c.r << ", " << q.c.g
                        << ", " << q.c.b;
            }
            // (With the angle at the float range's end the cone is whatever its cosine gives.)
            if (!extreme)
                EXPECT_GT(sim::Rec().Count(N_PIN), 0) << "the breath froze peds under the chaos too";
            sim::Unload();
        }
    }
}

} // namespace
