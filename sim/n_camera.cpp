// Natives of the gameplay camera: rotation, position, projection to the screen and shakes.

#include "sim/natives.h"
#include "sim/simhost.h"

namespace sim {

// The rotation comes back as (pitch, 0, heading): roll is always 0, x is the world's camPitch and
// z its camHeading.
static void CamRot(const Call& c) {
    c.RetVec({W().camPitch, 0.0f, W().camHeading});
}
static void CamPos(const Call& c) {
    c.RetVec(W().CamPos());
}
static void WorldToScreen(const Call& c) {
    float x = 0, y = 0;
    bool on = Project({c.F(0), c.F(1), c.F(2)}, &x, &y);
    // When the world's chaos flag is set and Chance(4) holds, both screen coordinates become
    // SlotFloat(Extreme()) values and the point counts as on screen, whatever Project said.
    if (W().chaos && Chance(4)) {
        x = SlotFloat(Extreme());
        y = SlotFloat(Extreme());
        on = true;
    }
    // The outputs are written only for an on-screen point, and a null pointer in slot 3 or 4 is
    // skipped.
    if (on) {
        if (float* px = c.P<float>(3)) *px = x;
        if (float* py = c.P<float>(4)) *py = y;
    }
    c.RetInt(on ? 1 : 0);
}
static void ShakeCam(const Call& c) {
    // The shake's name and float go into the recorder's current frame.
    Rec().Cur().shakes.push_back({c.S(0), c.F(1)});
}

static NativeReg r1{N_CAM_ROT, "gameplay camera rotation", CamRot};
static NativeReg r2{N_CAM_POS, "gameplay camera position", CamPos};
static NativeReg r3{N_WORLD_TO_SCREEN, "world to screen", WorldToScreen};
static NativeReg r4{N_SHAKE_CAM, "shake the gameplay camera", ShakeCam};

} // namespace sim
