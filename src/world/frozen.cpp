// The frozen-ped list: the records of the peds the freeze breath holds pinned, their glow,
// their thaw, and their release when a grab takes one or the powers go off.
//
// Index
//   State
//   The frozen-ped list

#include "world/frozen.h"

#include <cmath>

#include "host/hook.h"
#include "host/natives.h"
#include "host/safe.h"
#include "ui/draw.h"
#include "world/world.h"

// ---- State -----------------------------------------------------------------------------------

Frozen gFroz[kFrozenMax];

// ---- The frozen-ped list ---------------------------------------------------------------------

void UnfreezePed(Frozen* rec) {
    if (EntityExists(rec->ped)) {
        invokeV(N_PIN, rec->ped, 0);
        RagdollPed(rec->ped, 1500); // the thawed ped falls over
    }
    rec->active = 0;
    rec->ped = 0;
}

// Whether a record is in use: the flags looked at without a branch each, as most frames have
// none.
static bool AnyFrozen() {
    unsigned char any = 0;
#pragma GCC unroll 32
    for (const Frozen& r : gFroz)
        any |= r.active;
    return any != 0;
}

static void GlowAndThaw(int now) {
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
        Sphere(shell, 0.55f * k, 180, 225, 255, 45); // ice shell
        Sphere(shell, 0.3f * k, 230, 245, 255, 60);  // core
        PointLight(Add(p, {0, 0, 0.5f}), 170, 220, 255, 2.5f, 0.6f);
    }
}

void UpdateFrozen(int now) {
    if (AnyFrozen()) GlowAndThaw(now);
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

// The record of ped, or null.
static Frozen* FindFrozen(int ped) {
    for (Frozen& r : gFroz)
        if (r.active && r.ped == ped) return &r;
    return nullptr;
}

void FreezePed(int ped, int until) {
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
