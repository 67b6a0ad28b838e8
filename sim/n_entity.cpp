// Natives of entities: existence, position, velocity, the ground under them, seats, health,
// invincibility and ragdoll permission; and those that move, turn and steer them.

#include "sim/natives.h"
#include "sim/simhost.h"

namespace sim {

// ---- State ---------------------------------------------------------------------------------

static void EntityExists(const Call& c) {
    // Both a found handle and the exists flag are needed: a handle Find still resolves after its
    // entity stopped existing answers 0.
    Entity* e = W().Find(c.I(0));
    c.RetInt(e && e->exists ? 1 : 0);
}
static void EntityCoords(const Call& c) {
    // Position and velocity are returned for any found entity, even one whose exists flag is
    // false; an unknown handle gives the zero vector.
    Entity* e = W().Find(c.I(0));
    c.RetVec(e ? e->pos : V3{});
}
static void EntityVelocity(const Call& c) {
    Entity* e = W().Find(c.I(0));
    c.RetVec(e ? e->vel : V3{});
}
static void HeightAboveGround(const Call& c) {
    Entity* e = W().Find(c.I(0));
    // An unknown handle returns without setting a result.
    if (!e) return;
    // The height is position z minus the ground height GroundAt finds under the entity: at z 105
    // over ground at 100 the answer is 5.
    c.RetFloat(e->pos.z - W().GroundAt(e->pos.x, e->pos.y, e->pos.z));
}
static void InVehicle(const Call& c) {
    // Vehicle and mount state are world flags kept for the player alone, so any other handle
    // answers 0.
    c.RetInt(c.I(0) == W().playerHandle && W().inVehicle ? 1 : 0);
}
static void OnMount(const Call& c) {
    c.RetInt(c.I(0) == W().playerHandle && W().onMount ? 1 : 0);
}
static void GetHealth(const Call& c) {
    Entity* e = W().Find(c.I(0));
    c.RetInt(e ? e->health : 0);
}
static void SetHealth(const Call& c) {
    // The value is stored as given, with no clamp against maxHealth, and writing 0 does not mark
    // the entity dead or ragdoll it.
    if (Entity* e = W().Find(c.I(0))) e->health = c.I(1);
}
static void SetMaxHealth(const Call& c) {
    if (Entity* e = W().Find(c.I(0))) e->maxHealth = c.I(1);
}
static void SetInvincible(const Call& c) {
    if (Entity* e = W().Find(c.I(0))) e->invincible = c.I(1) != 0;
}
static void SetCanRagdoll(const Call& c) {
    if (Entity* e = W().Find(c.I(0))) e->canRagdoll = c.I(1) != 0;
}

static NativeReg r1{N_ENTITY_EXISTS, "entity exists", EntityExists};
static NativeReg r2{N_ENTITY_COORDS, "entity position", EntityCoords};
static NativeReg r3{N_ENTITY_VELOCITY, "entity velocity", EntityVelocity};
static NativeReg r4{N_HEIGHT_ABOVE_GROUND, "height above ground", HeightAboveGround};
static NativeReg r5{N_PED_IN_VEHICLE, "ped in a vehicle", InVehicle};
static NativeReg r6{N_PED_ON_MOUNT, "ped on a mount", OnMount};
static NativeReg r7{N_GET_HEALTH, "read entity health", GetHealth};
static NativeReg r8{N_SET_HEALTH, "write entity health", SetHealth};
static NativeReg r9{N_SET_MAX_HEALTH, "entity maximum health", SetMaxHealth};
static NativeReg r10{N_SET_INVINCIBLE, "entity invincibility", SetInvincible};
static NativeReg r11{N_SET_CAN_RAGDOLL, "ragdoll permission", SetCanRagdoll};

// ---- Motion --------------------------------------------------------------------------------

// A velocity set here replaces the game's own for the frame (physics.cpp).
static void SetVelocity(const Call& c) {
    if (Entity* e = W().Find(c.I(0))) {
        // The velocity is taken in world axes as given, and velSetThisFrame marks it as set for
        // the current frame.
        e->vel = {c.F(1), c.F(2), c.F(3)};
        e->velSetThisFrame = true;
    }
}
static void SetCoords(const Call& c) {
    // The entity is moved at once, with no ground or collision check, and its velocity is left as
    // it was; an attached entity is put back at its parent by FollowParents on the next step.
    if (Entity* e = W().Find(c.I(0))) e->pos = {c.F(1), c.F(2), c.F(3)};
}
static void SetRotation(const Call& c) {
    // The angles, in degrees, are stored as given; the heading is not passed through Heading here.
    if (Entity* e = W().Find(c.I(0))) e->rot = {c.F(1), c.F(2), c.F(3)};
}
static void MoveRate(const Call& c) {
    // The rate is stored as given.
    if (Entity* e = W().Find(c.I(0))) e->moveRate = c.F(1);
}
static void HideRequest(const Call& c) {
    // The hide request and its companion flag are stored as the ints passed, with no check of
    // their values.
    if (Entity* e = W().Find(c.I(0))) e->hide = c.I(1);
}
static void HideCompanion(const Call& c) {
    if (Entity* e = W().Find(c.I(0))) e->hideCompanion = c.I(1);
}

// Each registration ties a native id and its description to the function that handles it.
static NativeReg r20{N_SET_VELOCITY, "set entity velocity", SetVelocity};
static NativeReg r21{N_SET_COORDS, "set entity position", SetCoords};
static NativeReg r22{N_SET_ROTATION, "set entity rotation", SetRotation};
static NativeReg r23{N_MOVE_RATE, "movement rate multiplier", MoveRate};
static NativeReg r24{N_HIDE_REQUEST, "hide request", HideRequest};
static NativeReg r25{N_HIDE_COMPANION, "companion flag of the hide request", HideCompanion};

} // namespace sim
