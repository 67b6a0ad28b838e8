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
#include "host/entry.h"
#include "host/frame.h"
#include "host/hook.h"
#include "host/natives.h"
#include "host/safe.h"
#include "ui/sound.h"

// ---- State -----------------------------------------------------------------------------------

Frozen gFroz[kFrozenMax];
int gFrzTick = 0;

// ---- Effects ---------------------------------------------------------------------------------

static bool Finite(V3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A sphere marker for this frame; nothing for a point or scale that is not finite.
static void Sphere(V3 p, float s, int r, int g, int b, int a) {
    if (!Finite(p) || !std::isfinite(s)) return;
    invokeV(N_DRAW_MARKER, H_MK_SPHERE, p.x, p.y, p.z, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, s, s, s, r, g, b,
            a, 0, 0, 2, 0, nullptr, nullptr, 0);
}

// A point light for this frame; reach and strength in the game's units.
static void Light(V3 p, int r, int g, int b, float reach, float strength) {
    if (!Finite(p)) return;
    invokeV(N_DRAW_LIGHT, p.x, p.y, p.z, r, g, b, reach, strength);
}

static int ClampInt(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// ---- The frozen-ped list ---------------------------------------------------------------------

void UnfreezePed(Frozen* rec) {
    if (invoke<int>(N_ENTITY_EXISTS, rec->ped)) {
        invokeV(N_PIN, rec->ped, 0);
        invokeV(N_RAGDOLL, rec->ped, 1500, 1500, 0, 1, 1, 0);
    }
    rec->active = 0;
    rec->ped = 0;
}

void UpdateFrozen(int now) {
    const float f = (float)now * 0.01f; // animation clock
    for (int i = 0; i < kFrozenMax; ++i) {
        Frozen& r = gFroz[i];
        if (!r.active) continue;
        if (!invoke<int>(N_ENTITY_EXISTS, r.ped) || DiffMs(r.until, now) < 0) {
            UnfreezePed(&r);
            continue;
        }
        V3 p = ToV3(invoke<Vector3>(N_ENTITY_COORDS, r.ped, 1, 1));
        // Each record pulses out of step with its neighbours.
        float k = 0.9f + 0.1f * sinf((float)i + f);
        V3 shell = Add(p, {0, 0, 0.2f});
        Sphere(shell, 0.55f * k, 180, 225, 255, 45); // ice shell
        Sphere(shell, 0.3f * k, 230, 245, 255, 60);  // core
        Light(Add(p, {0, 0, 0.5f}), 170, 220, 255, 2.5f, 0.6f);
    }
}

void ReleaseFrozen() {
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

void FreezeBreath(const Frame& f) {
    // Tested every frame, also with the key up, so that every new press is seen.
    bool pressed = KeyJP(KEY_FREEZE);
    if (!KeyHeld(KEY_FREEZE)) return;
    if (pressed) SfxPlay("freeze_breath");
    // TODO(foundation): beam cut, trail, light and tick.
    (void)ClampInt;
    gMode = "FREEZE BREATH";
}
