// Forces on entities: pushes change an entity's velocity by force over mass, ragdolls let a
// ped fall limp for a time and get up again (unless it is dead).

#include <cstdint>

#include "host/natives.h"
#include "sim/natives.h"

namespace sim {

static float Mass(const Entity& e) {
    return e.kind == kVehicle ? 1200.0f : 80.0f; // kg
}

// (entity, 1, fx, fy, fz, 0, 0, 0, 0, 0, 1, 1, 0, 1): an impulse at the centre.
static void Push(const Call& c) {
    Entity* e = W().Find(c.I(0));
    if (!e || !e->exists || e->pinned || e->attachedTo != 0) return;
    float m = Mass(*e);
    e->vel.x += c.F(2) / m;
    e->vel.y += c.F(3) / m;
    e->vel.z += c.F(4) / m;
}

// (ped, minimum ms, maximum ms, 0, 1, 1, 0): down for the maximum time.
static void Ragdoll(const Call& c) {
    Entity* e = W().Find(c.I(0));
    if (!e || !e->exists || e->kind != kPed || !e->canRagdoll) return;
    e->ragdoll = true;
    int64_t until = (int64_t)W().now + (c.I(2) > 0 ? c.I(2) : 0);
    e->ragdollUntil = until > 2147483647LL ? 2147483647 : (int)until;
}

static void IsRagdoll(const Call& c) {
    Entity* e = W().Find(c.I(0));
    c.RetInt(e && e->exists && e->ragdoll ? 1 : 0);
}

// After each frame: a living ped whose ragdoll time is over stands up.
static void GetUp(World& w, float) {
    for (Entity& e : w.entities)
        if (e.ragdoll && !e.dead && w.now >= e.ragdollUntil) e.ragdoll = false;
}

static NativeReg r1{N_PUSH, "push an entity", Push};
static NativeReg r2{N_RAGDOLL, "ragdoll a ped", Ragdoll};
static NativeReg r3{N_IS_RAGDOLL, "ped is ragdolled", IsRagdoll};
static StepReg s1{20, GetUp};

} // namespace sim
