// Holding one entity with another: attaching and detaching, collision switching, and the
// handle the game may tie to a ped (queried and released before a ped is taken hold of).
// An attached entity follows its parent every step, at its offset in the parent's frame and
// turned with it; while attached it is out of the physics.

#include <cmath>

#include "host/natives.h"
#include "sim/natives.h"

namespace sim {

// ---- Placement ---------------------------------------------------------------------------------

// The parent's frame: heading 0 looks along +y, its x axis points to the right (+x).
static void Place(World& w, Entity& e) {
    Entity* p = w.Find(e.attachedTo);
    if (!p || !p->exists) return;
    const float rad = 0.017453292f;
    float h = p->rot.z * rad;
    float c = std::cos(h), s = std::sin(h);
    const V3& o = e.attachOffset;
    e.pos = {p->pos.x + o.x * c - o.y * s, p->pos.y + o.x * s + o.y * c, p->pos.z + o.z};
    e.rot = {p->rot.x + e.attachRot.x, p->rot.y + e.attachRot.y, Heading(p->rot.z + e.attachRot.z)};
    e.vel = p->vel;
}

// After the bodies have moved: attached ones take their place on their parent.
static void FollowParents(World& w, float) {
    for (Entity& e : w.entities)
        if (e.exists && e.attachedTo != 0) Place(w, e);
}

static StepReg s1{20, FollowParents};

// ---- Natives -----------------------------------------------------------------------------------

// (held, parent, bone, offset x y z, rotation x y z, 0, 0, 0, 1, 2, fixed rotation)
static void Attach(const Call& c) {
    World& w = W();
    Entity* e = w.Find(c.I(0));
    Entity* p = w.Find(c.I(1));
    if (!e || !p || !e->exists || !p->exists || e == p) return;
    e->attachedTo = p->handle;
    e->attachOffset = {c.F(3), c.F(4), c.F(5)};
    e->attachRot = {c.F(6), c.F(7), c.F(8)};
    e->ragdoll = false;
    e->spin = 0;
    Place(w, *e);
}
// The detached body keeps the parent's motion.
static void Detach(const Call& c) {
    if (Entity* e = W().Find(c.I(0))) e->attachedTo = 0;
}
static void IsAttached(const Call& c) {
    Entity* e = W().Find(c.I(0));
    c.RetInt(e && e->exists && e->attachedTo != 0 ? 1 : 0);
}
// A body without collision is passed by rays and, unless attached, falls through the ground.
static void SetCollision(const Call& c) {
    if (Entity* e = W().Find(c.I(0))) e->collision = c.I(1) != 0;
}
static void PedRelated(const Call& c) {
    Entity* e = W().Find(c.I(0));
    c.RetInt(e && e->exists ? e->related : 0);
}
static void ReleaseRelated(const Call& c) {
    Entity* e = W().Find(c.I(1));
    if (e && e->related == c.I(0)) e->related = 0;
}

static NativeReg r1{N_ATTACH, "attach an entity to another", Attach};
static NativeReg r2{N_DETACH, "detach an entity", Detach};
static NativeReg r3{N_IS_ATTACHED, "entity is attached", IsAttached};
static NativeReg r4{N_SET_COLLISION, "switch an entity's collision", SetCollision};
static NativeReg r5{N_PED_RELATED, "handle the game ties to a ped", PedRelated};
static NativeReg r6{N_RELEASE_HANDLE, "release the handle tied to a ped", ReleaseRelated};

} // namespace sim
