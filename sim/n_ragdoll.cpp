// Ragdoll: a ped told to ragdoll falls over and lies for the time it was given, then gets
// up again; a dead ped stays down. A ped that may not ragdoll (the powered player) ignores
// the request.

#include <algorithm>

#include "host/natives.h"
#include "sim/natives.h"

namespace sim {

// (ped, min ms, max ms, type, ...): lies for the longer of the two times.
static void Ragdoll(const Call& c) {
    Entity* e = W().Find(c.I(0));
    if (!e || !e->exists || e->kind != kPed || !e->canRagdoll) return;
    int ms = std::max(c.I(1), c.I(2));
    e->ragdoll = true;
    e->ragdollUntil = W().now + std::max(0, std::min(ms, 60000));
}

static void IsRagdoll(const Call& c) {
    Entity* e = W().Find(c.I(0));
    c.RetInt(e && e->exists && e->ragdoll ? 1 : 0);
}

static NativeReg r1{N_RAGDOLL, "ragdoll a ped", Ragdoll};
static NativeReg r2{N_IS_RAGDOLL, "ped is a ragdoll", IsRagdoll};

// After each frame: ragdolls whose time is up get up, unless dead.
static void RagdollEnd(World& w, float) {
    for (Entity& e : w.entities)
        if (e.ragdoll && !e.dead && w.now >= e.ragdollUntil) e.ragdoll = false;
}

static StepReg s1{20, RagdollEnd};

} // namespace sim
