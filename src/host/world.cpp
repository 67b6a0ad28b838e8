#include "host/world.h"

#include <cmath>

#include "host/hook.h"
#include "host/natives.h"

// ---- Entity queries ----------------------------------------------------------------------

bool EntityExists(int entity) {
    return invoke<int>(N_ENTITY_EXISTS, entity) != 0;
}

bool EntityDead(int entity) {
    return invoke<int>(N_ENTITY_DEAD, entity) != 0;
}

V3 EntityPos(int entity) {
    return ToV3(invoke<Vector3>(N_ENTITY_COORDS, entity, 1, 1));
}

int EntityKind(int entity) {
    return invoke<int>(N_ENTITY_KIND, entity);
}

// ---- Ped enumeration ---------------------------------------------------------------------

int FindPeds(int playerPed, int* buf, int cap, bool withDead) {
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

// ---- Fixed actions -----------------------------------------------------------------------

void PushEntity(int entity, V3 f) {
    if (!Finite(f)) return;
    invokeV(N_PUSH, entity, 1, f.x, f.y, f.z, 0.0f, 0.0f, 0.0f, 0, 0, 1, 1, 0, 1);
}

void RagdollPed(int ped, int ms) {
    invokeV(N_RAGDOLL, ped, ms, ms, 0, 1, 1, 0);
}

void DamagePed(int ped, int amount, int attacker) {
    invokeV(N_DAMAGE_PED, ped, amount, 1, 0, attacker);
}

void Explosion(V3 p, int type, float scale, int audible, int invisible, float shake) {
    if (!Finite(p) || !std::isfinite(scale) || !std::isfinite(shake)) return;
    invokeV(N_EXPLOSION, p.x, p.y, p.z, type, scale, audible, invisible, shake);
}
