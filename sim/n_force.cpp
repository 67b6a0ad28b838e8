// Forces on entities: pushes change an entity's velocity by force over mass (and set it
// turning when they act off its centre), ragdolls let a ped fall limp for a time and get up
// again (unless it is dead), and fast bodies knock down the peds they fly into.

#include <cmath>
#include <cstdint>

#include "host/natives.h"
#include "sim/natives.h"

namespace sim {

float Mass(const Entity& e) {
    return e.kind == kVehicle ? 1200.0f : 80.0f; // kg
}

// Turning resistance about the vertical axis, kg m^2.
static float Inertia(const Entity& e) {
    return e.kind == kVehicle ? 2400.0f : 15.0f;
}

// (entity, 1, fx, fy, fz, ox, oy, oz, 0, 0, 1, 1, 0, 1): an impulse in world axes, N s, acting
// at the offset (the body's own frame) from its centre; off the centre it also turns the body
// about z.
static void Push(const Call& c) {
    Entity* e = W().Find(c.I(0));
    if (!e || !e->exists || e->pinned || e->attachedTo != 0) return;
    V3 f{c.F(2), c.F(3), c.F(4)};
    if (!std::isfinite(f.x) || !std::isfinite(f.y) || !std::isfinite(f.z)) return;
    float m = Mass(*e);
    e->vel.x += f.x / m;
    e->vel.y += f.y / m;
    e->vel.z += f.z / m;
    float ox = c.F(5), oy = c.F(6);
    if (std::isfinite(ox) && std::isfinite(oy) && (ox != 0.0f || oy != 0.0f)) {
        float h = e->rot.z * 0.017453292f;
        float wx = ox * std::cos(h) - oy * std::sin(h), wy = ox * std::sin(h) + oy * std::cos(h);
        e->spin += (wx * f.y - wy * f.x) / Inertia(*e) * 57.29578f;
    }
}

// (ped, minimum ms, maximum ms, 0, 1, 1, message): down for the maximum time; a limp body plays
// no clip. The message names a parameter of the game's physics task, null for none; the plugin
// gives none and a fall here takes none, but it is read, as a text, so the recording shows it.
static void Ragdoll(const Call& c) {
    c.SOrNone(6);
    Entity* e = W().Find(c.I(0));
    if (!e || !e->exists || e->kind != kPed || !e->canRagdoll) return;
    e->ragdoll = true;
    e->animDict.clear();
    e->animClip.clear();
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

// ---- Knocks ------------------------------------------------------------------------------------

constexpr float kKnockSpeed = 8.0f; // m/s: slower bodies brush past
constexpr int kKnockRagdollMs = 2500;

// The middle of a body, and how far from the middle of a standing ped a flying body passes
// and still strikes it, m.
static V3 Middle(const Entity& e) {
    return {e.pos.x, e.pos.y, e.pos.z + (e.kind == kVehicle ? 1.1f : 0.9f)};
}
static float Reach(const Entity& e) {
    return e.kind == kVehicle ? 1.9f : 0.9f;
}

// Distance from p to the segment a-b.
static float SegmentDistance(V3 a, V3 b, V3 p) {
    V3 ab{b.x - a.x, b.y - a.y, b.z - a.z}, ap{p.x - a.x, p.y - a.y, p.z - a.z};
    float l2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    float t = l2 > 1e-8f ? (ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / l2 : 0.0f;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    V3 q{a.x + ab.x * t - p.x, a.y + ab.y * t - p.y, a.z + ab.z * t - p.z};
    return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
}

// A fast body whose step passed through a ped standing on its feet knocks it down and shares
// its momentum with it. Runs after the integration, on the step each body just made.
static void Knock(World& w, float dt) {
    for (Entity& m : w.entities) {
        if (!m.exists || m.attachedTo != 0 || !m.collision || m.handle == w.playerHandle) continue;
        float speed = std::sqrt(m.vel.x * m.vel.x + m.vel.y * m.vel.y + m.vel.z * m.vel.z);
        if (!(speed > kKnockSpeed)) continue;
        V3 to = Middle(m), from{to.x - m.vel.x * dt, to.y - m.vel.y * dt, to.z - m.vel.z * dt};
        for (Entity& p : w.entities) {
            if (&p == &m || !p.exists || p.kind != kPed || p.attachedTo != 0 || !p.collision || p.ragdoll ||
                p.dead || p.handle == w.playerHandle)
                continue;
            if (!(SegmentDistance(from, to, Middle(p)) <= Reach(m))) continue;
            float share = Mass(m) / (Mass(m) + Mass(p));
            p.vel = {m.vel.x * share, m.vel.y * share, m.vel.z * share + 2.0f};
            float keep = 1 - share * 0.5f;
            m.vel = {m.vel.x * keep, m.vel.y * keep, m.vel.z * keep};
            if (p.canRagdoll) {
                p.ragdoll = true;
                p.ragdollUntil = w.now > 2147483647 - kKnockRagdollMs ? 2147483647 : w.now + kKnockRagdollMs;
                p.animDict.clear();
                p.animClip.clear();
            }
            ++p.knocks;
        }
    }
}

static StepReg s2{15, Knock};

// ---- Bodies in the player's way ----------------------------------------------------------------

constexpr float kBodyGap = 0.6f; // m between the player's middle and a standing ped's

// The player cannot walk or dash through a ped standing on its feet: he stops at its side.
static void Block(World& w, float) {
    Entity& pl = w.Player();
    if (!pl.exists || pl.attachedTo != 0) return;
    for (const Entity& p : w.entities) {
        if (&p == &pl || !p.exists || p.kind != kPed || p.attachedTo != 0 || !p.collision || p.ragdoll ||
            p.dead)
            continue;
        if (!(std::fabs(p.pos.z - pl.pos.z) < 1.5f)) continue;
        float dx = pl.pos.x - p.pos.x, dy = pl.pos.y - p.pos.y, d = std::sqrt(dx * dx + dy * dy);
        if (!(d < kBodyGap) || !(d > 1e-4f)) continue;
        float ux = dx / d, uy = dy / d;
        pl.pos.x = p.pos.x + ux * kBodyGap;
        pl.pos.y = p.pos.y + uy * kBodyGap;
        float in = pl.vel.x * ux + pl.vel.y * uy; // towards the ped when negative
        if (in < 0) {
            pl.vel.x -= in * ux;
            pl.vel.y -= in * uy;
        }
    }
}

static StepReg s3{16, Block};

static NativeReg r1{N_PUSH, "push an entity", Push};
static NativeReg r2{N_RAGDOLL, "ragdoll a ped", Ragdoll};
static NativeReg r3{N_IS_RAGDOLL, "ped is ragdolled", IsRagdoll};
static StepReg s1{20, GetUp};

} // namespace sim
