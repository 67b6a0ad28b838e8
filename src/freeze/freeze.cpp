// Freeze breath and the frozen-ped list.
//
// Index
//   State
//   Effects
//   The frozen-ped list
//   The breath section

#include "freeze/freeze.h"

#include <cmath>

#include "config/settings.h"
#include "heat/aim.h"
#include "heat/heatvision.h"
#include "host/frame.h"
#include "host/hook.h"
#include "host/natives.h"
#include "host/safe.h"
#include "host/world.h"
#include "ui/draw.h"
#include "ui/numbers.h"
#include "ui/sound.h"

// ---- State -----------------------------------------------------------------------------------

Frozen gFroz[kFrozenMax];
int gFrzTick = 0;

// ---- Effects ---------------------------------------------------------------------------------

// The frost spheres and lights, left out where a position or size is not a finite number
// (a broken native result or an infinite setting must not reach the game).
static void Frost(V3 p, float s, int r, int g, int b, int a) {
    if (Finite(p) && std::isfinite(s)) Sphere(p, s, r, g, b, a);
}

static void Glow(V3 p, int r, int g, int b, float reach, float strength) {
    if (Finite(p)) PointLight(p, r, g, b, reach, strength);
}

static int ClampInt(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// ---- The frozen-ped list ---------------------------------------------------------------------

void UnfreezePed(Frozen* rec) {
    if (EntityExists(rec->ped)) {
        invokeV(N_PIN, rec->ped, 0);
        RagdollPed(rec->ped, 1500); // the thawed ped falls over
    }
    rec->active = 0;
    rec->ped = 0;
}

void UpdateFrozen(int now) {
    const float f = (float)now * 0.01f; // animation clock
    for (int i = 0; i < kFrozenMax; ++i) {
        Frozen& r = gFroz[i];
        if (!r.active) continue;
        if (!EntityExists(r.ped) || DiffMs(r.until, now) < 0) {
            UnfreezePed(&r);
            continue;
        }
        V3 p = EntityPos(r.ped);
        // Each record pulses out of step with its neighbours.
        float k = 0.9f + 0.1f * sinf((float)i + f);
        V3 shell = Add(p, {0, 0, 0.2f});
        Frost(shell, 0.55f * k, 180, 225, 255, 45); // ice shell
        Frost(shell, 0.3f * k, 230, 245, 255, 60);  // core
        Glow(Add(p, {0, 0, 0.5f}), 170, 220, 255, 2.5f, 0.6f);
    }
}

void ReleaseFrozen(const Frame&) {
    for (int i = 0; i < kFrozenMax; ++i)
        if (gFroz[i].active) UnfreezePed(&gFroz[i]);
}

void UnpinFrozen(int ped) {
    if (ped == 0) return;
    for (int i = 0; i < kFrozenMax; ++i) {
        Frozen& r = gFroz[i];
        if (!r.active || r.ped != ped) continue;
        invokeV(N_PIN, ped, 0);
        r.active = 0;
        r.ped = 0;
    }
}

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
        Frost(p, s, 205, 235, 255, ClampInt(150 - 11 * i, 30, 255));
        if (i % 2 == 0) Frost(p, 0.5f * s, 255, 255, 255, ClampInt(120 - 10 * i, 20, 255));
    }
}

// The record of ped, or null.
static Frozen* FindFrozen(int ped) {
    for (Frozen& r : gFroz)
        if (r.active && r.ped == ped) return &r;
    return nullptr;
}

// Freezes ped until the given time: refreshes its record, or takes the first free one. A full
// list leaves it unfrozen.
static void Freeze(int ped, int until) {
    if (Frozen* r = FindFrozen(ped)) {
        r->until = until;
        return;
    }
    for (Frozen& r : gFroz) {
        if (r.active) continue;
        invokeV(N_CLEAR_TASKS_NOW, ped, 0, 1);
        invokeV(N_PIN, ped, 1);
        r = Frozen{ped, until, 1};
        return;
    }
}

// One freeze tick: every living ped inside the cone of half-angle FreezeAngleDeg around the
// camera direction, from the mouth out to FreezeRange, is frozen (or refreshed), damaged and
// numbered. A range or angle that is not a finite number freezes nobody; the tests accept
// only when they compare true.
static void FreezeTick(const Frame& f, V3 mouth) {
    gFrzTick = AddMs(f.now, FreezeTickMs);
    const float c = cosf(FreezeAngleDeg * 0.017453292f);
    if (!std::isfinite(FreezeRange) || !std::isfinite(c)) return;
    int peds[512];
    int n = FindPeds(f.playerPed, peds, 512);
    for (int i = 0; i < n; ++i) {
        int ped = peds[i];
        V3 p = EntityPos(ped);
        V3 v = Sub(p, mouth);
        float d = Len(v);
        if (!(d >= 0.3f && d <= FreezeRange)) continue;
        if (!(Dot(NormOrZero(v), gCamFwd) >= c)) continue;
        Freeze(ped, AddMs(f.now, FreezeMs));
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
    Glow(mouth, 190, 225, 255, 6.0f, 1.6f); // cold light
    if (DiffMs(f.now, gFrzTick) >= 0) FreezeTick(f, mouth);
    gMode = "FREEZE BREATH";
}
