// Freeze breath: the frost cone of the freeze key.
//
// Index
//   State
//   The breath section

#include "freeze/freeze.h"

#include <algorithm>
#include <cmath>

#include "config/settings.h"
#include "heat/heatvision.h"
#include "host/angle.h"
#include "host/frame.h"
#include "host/hook.h"
#include "host/natives.h"
#include "host/safe.h"
#include "strength/grab.h"
#include "ui/draw.h"
#include "ui/numbers.h"
#include "ui/sound.h"
#include "world/aim.h"
#include "world/world.h"

// ---- State -----------------------------------------------------------------------------------

int gFrzTick = 0;

// ---- The breath section ----------------------------------------------------------------------

// Ten puffs along the camera direction from the mouth, growing and fading with distance, with
// a slow wobble; every other one has a white core.
static void FrostTrail(V3 mouth, int now) {
    for (int i = 0; i < 10; ++i) {
        float r = FreezeRange / 10.0f * (float)i + 0.8f; // m along the camera direction
        float s = 0.13f * r + 0.14f;
        V3 q = Add(mouth, Scale(gCamFwd, r));
        int w = now / 40 + 17 * i; // wobble phase
        V3 p = {q.x + sinf(1.3f * (float)w) * s * 0.35f, q.y, q.z + cosf(1.7f * (float)w) * s * 0.35f};
        Sphere(p, s, 205, 235, 255, std::clamp(150 - 11 * i, 30, 255));
        if (i % 2 == 0) Sphere(p, 0.5f * s, 255, 255, 255, std::clamp(120 - 10 * i, 20, 255));
    }
}

// One freeze tick: every living ped inside the cone of half-angle FreezeAngleDeg around the
// camera direction, from the mouth out to FreezeRange, is frozen (or refreshed), damaged and
// numbered. A range or angle that is not a finite number freezes nobody; the tests accept
// only when they compare true.
static void FreezeTick(const Frame& f, V3 mouth) {
    gFrzTick = AddMs(f.now, FreezeTickMs);
    const float c = cosf(FreezeAngleDeg * kDegToRad);
    if (!std::isfinite(FreezeRange) || !std::isfinite(c)) return;
    int peds[512];
    int n = FindPeds(f.playerPed, peds, 512);
    // Beyond the reach for certain: the squared distance past its square by more than its
    // rounding.
    const float beyond = FreezeRange * FreezeRange * 1.00001f;
    for (int i = 0; i < n; ++i) {
        int ped = peds[i];
        if (ped == gGrabbed) continue; // held: pinned, it would hang in the air
        V3 p = EntityPos(ped);
        V3 v = Sub(p, mouth);
        if (Dot(v, v) > beyond) continue;
        float d = Len(v);
        if (!(d >= 0.3f && d <= FreezeRange)) continue;
        V3 u = Scale(v, 1.0f / d); // NormOrZero(v): d is its length, and at least 0.3
        if (!(Dot(u, gCamFwd) >= c)) continue;
        FreezePed(ped, AddMs(f.now, FreezeMs));
        if (FreezeDmg > 0) DamagePed(ped, FreezeDmg, f.playerPed);
        PushDamageNumber(p, FreezeDmg, f.now);
    }
}

void FreezeBreath(const Frame& f) {
    // Tested every frame, also with the key up, so that every new press is seen.
    bool pressed = KeyJP(KEY_FREEZE);
    if (!KeyHeld(KEY_FREEZE)) return;
    if (pressed) SfxPlay(SFX_FREEZE_BREATH);
    // The breath ends a firing beam; its recharge stays as it was.
    if (f.now < gBeamActiveUntil) gBeamActiveUntil = 0;
    V3 mouth = Add(Add(EyePos(f.playerPed), Scale(gCamFwd, 0.18f)), {0, 0, -0.08f});
    FrostTrail(mouth, f.now);
    PointLight(mouth, 190, 225, 255, 6.0f, 1.6f); // cold light
    if (DiffMs(f.now, gFrzTick) >= 0) FreezeTick(f, mouth);
    gMode = "FREEZE BREATH";
}
