/*
 * Wraps host natives into the world operations the powers share: a ped list filtered in place, a
 * nearest-ahead melee target search built on that list, and push, ragdoll, damage, explosion and
 * velocity calls with fixed host flags, plus the attack input. Push, explosion and velocity calls
 * whose vector or number is not finite are dropped before the host sees them.
 */
#include "world/world.h"

#include <cmath>

#include "host/hook.h"
#include "host/natives.h"

// ---- Ped enumeration ---------------------------------------------------------------------

int FindPeds(int playerPed, int* buf, int cap, bool withDead) {
    // The filter works in place: kept never passes i, so each write lands on a slot that has
    // already been read.
    int n = ListPeds(buf, cap);
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        int p = buf[i];
        if (p == playerPed) continue;
        if (!EntityExists(p)) continue;
        if (!withDead && EntityDead(p)) continue;
        buf[kept++] = p;
    }
    return kept;
}

int FindMeleeTarget(int self, V3 from, V3 dir, float maxRange) {
    int peds[512];
    int n = FindPeds(self, peds, 512);
    int best = 0;
    float bestDist = maxRange;
    for (int i = 0; i < n; ++i) {
        V3 d = Sub(EntityPos(peds[i]), from);
        float D = Len(d);
        // The test is written as a negation so that a NaN distance, which fails both comparisons,
        // is skipped.
        if (!(D <= maxRange && D >= 0.2f)) continue;
        V3 u = NormOrZero(d);
        // Strict < keeps the earlier ped on a tie. Because bestDist starts at maxRange, a ped
        // exactly at maxRange passes the range test above but is never chosen.
        if (Dot(u, dir) >= 0.25f && D < bestDist) {
            best = peds[i];
            bestDist = D;
        }
    }
    return best;
}

// ---- Fixed actions -----------------------------------------------------------------------

void PushEntity(int entity, V3 f) {
    PushEntityAt(entity, f, {0, 0, 0});
}

void PushEntityAt(int entity, V3 f, V3 o) {
    if (!Finite(f) || !Finite(o)) return;
    invokeV(N_PUSH, entity, 1, f.x, f.y, f.z, o.x, o.y, o.z, 0, 0, 1, 1, 0, 1);
}

void RagdollPed(int ped, int ms) {
    invokeV(N_RAGDOLL, ped, ms, ms, 0, 1, 1, nullptr);
}

void DamagePed(int ped, int amount, int attacker) {
    invokeV(N_DAMAGE_PED, ped, amount, 1, 0, attacker);
}

void Explosion(V3 p, int type, float scale, int audible, int invisible, float shake) {
    if (!Finite(p) || !std::isfinite(scale) || !std::isfinite(shake)) return;
    invokeV(N_EXPLOSION, p.x, p.y, p.z, type, scale, audible, invisible, shake);
}

void SetVelocity(int entity, V3 v) {
    if (Finite(v)) invokeV(N_SET_VELOCITY, entity, v.x, v.y, v.z);
}

// ---- Input -------------------------------------------------------------------------------

bool AttackHeld() {
    return invoke<int>(N_DISABLED_INPUT_HELD, 0, H_INPUT_ATTACK) != 0 ||
           invoke<int>(N_INPUT_HELD, 0, H_INPUT_ATTACK) != 0;
}
