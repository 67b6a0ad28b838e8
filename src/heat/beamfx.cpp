// Beam and charge effects, all immediate: sphere markers and point lights issued again in
// every frame they should be seen.

#include "heat/beamfx.h"

#include <cmath>

#include "config/settings.h"
#include "host/frame.h"
#include "host/safe.h"
#include "ui/draw.h"

void DrawChargeFx(int now, int doneAt, V3 p, int r, int g, int b) {
    // Progress q: 0 at the press, 1 when the charge completes (and after).
    double span = ChargeMs > 0 ? (double)ChargeMs : 1.0;
    double x = (double)DiffMs(doneAt, now) / span;
    float q = x < 0.0 ? 1.0f : (float)(1.0 - (x < 1.0 ? x : 1.0));
    float size = 0.02f * q + 0.01f;
    Sphere(p, size, 255, 190, 150, ToInt(90.0f * q + 150.0f));
    Sphere(p, size * 1.7f, r, g, b, ToInt(120.0f * q + 70.0f));
    PointLight(p, r, g, b, 6.0f * q + 3.0f, 2.6f * q + 0.8f);
}

// Bead scale at p: grows with the distance from the camera between half and BeamMaxGrow
// times BeamBeadSize, so a bead keeps about the same size on screen.
static float BeadScale(V3 p, bool capped) {
    float d = Len(Sub(p, gCamPos));
    float s = BeamBeadSize * (d > 1.0f ? d : 1.0f) / BeamRefDist;
    if (0.5f * BeamBeadSize > s) s = 0.5f * BeamBeadSize;
    if (capped && BeamBeadSize * BeamMaxGrow < s) s = BeamBeadSize * BeamMaxGrow;
    return s;
}

void DrawBeamBeads(V3 a, V3 b, float phase, int now) {
    float len = Len(Sub(b, a));
    if (!(len >= 0.1f)) return;
    V3 u = NormOrZero(Sub(b, a));
    int n = BeamBeadCount < 3 ? 3 : (BeamBeadCount > 160 ? 160 : BeamBeadCount);
    float flow = BeamBeadFlow * (float)sin((double)now * 0.004 + phase);
    // Every bead's place along the beam, its point, size and swell first, each in a pass of its
    // own, then the drawing: the sums of one bead need not wait for the calls of the one before.
    float at[161], size[161], swell[161];
    V3 pt[161];
    for (int i = 0; i <= n; ++i)
        at[i] = (float)i / (float)n; // the bead's place along the beam, 0 to 1
    for (int i = 0; i <= n; ++i) {
        pt[i] = Add(a, Scale(u, len * at[i]));
        size[i] = BeadScale(pt[i], true);
    }
    for (int i = 0; i <= n; ++i)
        swell[i] = 1.0f + 0.18f * sinf(12.0f * at[i] + flow + phase);
    for (int i = 0; i <= n; ++i) {
        Sphere(pt[i], swell[i] * size[i], BeamR, BeamG, BeamB, 175);
        Sphere(pt[i], 0.42f * swell[i] * size[i], 255, 170, 110, 240); // hot core
    }
    Sphere(a, 1.25f * BeadScale(a, false), 255, 140, 80, 215);
    float s = BeadScale(b, true);
    Sphere(b, 2.6f * s, BeamOuterR, BeamOuterG, BeamOuterB, 70);
    Sphere(b, 1.5f * s, BeamR, BeamG, BeamB, 170);
    Sphere(b, 0.7f * s, 255, 200, 150, 235);
}

void DrawBeamGlows(V3 eyeA, V3 eyeB, V3 end1, V3 end2, int now) {
    float w = (float)sin((double)now * 0.05) * 0.2f + 0.8f;
    const V3 eyes[2] = {eyeA, eyeB};
    for (V3 eye : eyes) {
        Sphere(eye, 0.013f * w, 255, 110, 50, 240);
        Sphere(eye, 0.024f * w, BeamR, BeamG, BeamB, 185);
    }
    float e = BeamTwinMode != 0 ? 0.55f : 1.0f; // parallel ends are two points, smaller
    const V3 ends[2] = {end1, end2};
    for (V3 end : ends) {
        Sphere(end, 0.4f * w * e, 255, 110, 60, 235);
        Sphere(end, 0.8f * w * e, BeamR, BeamG, BeamB, 150);
    }
}
