// Harm: entity kind and death, ped damage (health falls, death at 0) and explosions, which
// are recorded and hurt the peds close to them.

#include <cmath>
#include <cstdint>

#include "host/natives.h"
#include "sim/natives.h"
#include "sim/simhost.h"

namespace sim {

// Takes amount off a living, existing, vulnerable ped; at 0 it dies and falls.
static void Hurt(Entity& e, int amount, bool explosion) {
    if (!e.exists || e.dead || e.invincible || amount <= 0) return;
    int64_t h = (int64_t)e.health - amount;
    e.health = h < 0 ? 0 : (int)h;
    DamageItem d;
    d.entity = e.handle;
    d.amount = amount;
    d.healthAfter = e.health;
    d.explosion = explosion;
    if (e.health == 0 && e.kind == kPed) {
        e.dead = true;
        e.ragdoll = true;
        d.killed = true;
    }
    Rec().Cur().damage.push_back(d);
}

static void EntityKind(const Call& c) {
    Entity* e = W().Find(c.I(0));
    c.RetInt(e && e->exists ? e->kind : 0);
}

static void EntityDead(const Call& c) {
    Entity* e = W().Find(c.I(0));
    c.RetInt(e && e->exists && e->dead ? 1 : 0);
}

// (ped, amount, 1, 0, attacker): only peds take damage this way.
static void DamagePed(const Call& c) {
    Entity* e = W().Find(c.I(0));
    if (e && e->kind == kPed) Hurt(*e, c.I(1), false);
}

// (x, y, z, type, scale, audible, invisible, shake). Peds within 3 m times the scale take
// up to 100 times the scale, falling off to nothing at the edge.
static void Explosion(const Call& c) {
    ExplosionItem x;
    x.pos = {c.F(0), c.F(1), c.F(2)};
    x.type = c.I(3);
    x.scale = c.F(4);
    Rec().Cur().explosions.push_back(x);
    float radius = 3.0f * x.scale;
    if (!(radius > 0.0f) || !std::isfinite(radius)) return;
    for (Entity& e : W().entities) {
        if (e.kind != kPed) continue;
        // Measured to the body's middle.
        float dx = e.pos.x - x.pos.x, dy = e.pos.y - x.pos.y, dz = e.pos.z + 0.9f - x.pos.z;
        float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (!(d < radius)) continue;
        // A huge explosion hurts by the most an int holds, not by an undefined conversion.
        double amount = 100.0 * (double)x.scale * (1.0 - (double)d / radius);
        Hurt(e, amount < 2147483647.0 ? (int)amount : 2147483647, true);
    }
}

static NativeReg r1{N_ENTITY_KIND, "entity kind", EntityKind};
static NativeReg r2{N_ENTITY_DEAD, "entity is dead", EntityDead};
static NativeReg r3{N_DAMAGE_PED, "damage a ped", DamagePed};
static NativeReg r4{N_EXPLOSION, "explosion at a point", Explosion};

} // namespace sim
