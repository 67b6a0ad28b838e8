// Forces on bodies: pushes that change a body's velocity by its mass (and set it turning when
// they act off its centre), ragdolls, and bodies knocking down the peds they fly into.

#include <cmath>

#include "host/natives.h"
#include "sim/natives.h"

namespace sim {

float Mass(const Entity& e) {
    return e.kind == kVehicle ? 1000.0f : 80.0f;
}

// Turning resistance about the vertical axis, kg m^2.
static float Inertia(const Entity& e) {
    return e.kind == kVehicle ? 2000.0f : 15.0f;
}

// ---- Pushes ------------------------------------------------------------------------------------

// (entity, 1, force x y z, offset x y z, 0, 0, 1, 1, 0, 1): the force is an impulse in world
// axes, N s; the offset is where it acts, in the body's own frame.
static void Push(const Call& c) {
    Entity* e = W().Find(c.I(0));
    if (!e || !e->exists || e->attachedTo != 0) return;
    Vec f{c.F(2), c.F(3), c.F(4)};
    if (!std::isfinite(f.x) || !std::isfinite(f.y) || !std::isfinite(f.z)) return;
    float m = Mass(*e);
    e->vel.x += f.x / m;
    e->vel.y += f.y / m;
    e->vel.z += f.z / m;
    // Off the centre: the turn about z, from the offset turned into world axes.
    float ox = c.F(5), oy = c.F(6);
    if (std::isfinite(ox) && std::isfinite(oy) && (ox != 0.0f || oy != 0.0f)) {
        float h = e->rot.z * 0.017453292f;
        float wx = ox * std::cos(h) - oy * std::sin(h), wy = ox * std::sin(h) + oy * std::cos(h);
        float torque = wx * f.y - wy * f.x;
        e->spin += torque / Inertia(*e) * 57.29578f;
    }
}

static NativeReg r1{N_PUSH, "push an entity", Push};

// ---- Ragdolls ----------------------------------------------------------------------------------

// (ped, minimum ms, maximum ms, 0, 1, 1, 0): limp for the longer of the two times, and on
// until it lies still. A ped that may not ragdoll, or is held, stays on its feet.
static void Ragdoll(const Call& c) {
    Entity* e = W().Find(c.I(0));
    if (!e || !e->exists || e->kind != kPed || !e->canRagdoll || e->attachedTo != 0) return;
    int ms = c.I(1) > c.I(2) ? c.I(1) : c.I(2);
    if (ms < 0) ms = 0;
    e->ragdoll = true;
    int64_t until = (int64_t)W().now + ms;
    e->ragdollUntil = until > 2147483647 ? 2147483647 : (int)until;
    e->animDict.clear();
    e->animClip.clear();
}
static void IsRagdoll(const Call& c) {
    Entity* e = W().Find(c.I(0));
    c.RetInt(e && e->exists && e->ragdoll ? 1 : 0);
}

static NativeReg r2{N_RAGDOLL, "ragdoll a ped", Ragdoll};
static NativeReg r3{N_IS_RAGDOLL, "ped is ragdolling", IsRagdoll};

// ---- Knocks ------------------------------------------------------------------------------------

constexpr float kKnockSpeed = 8.0f;  // m/s: slower bodies brush past
constexpr float kKnockReach = 0.9f;  // m between the flight line and a ped's body
constexpr int kKnockRagdollMs = 2500;

// Distance from p to the segment a-b, measured on the body's height as well.
static float SegmentDistance(Vec a, Vec b, Vec p) {
    Vec ab{b.x - a.x, b.y - a.y, b.z - a.z}, ap{p.x - a.x, p.y - a.y, p.z - a.z};
    float l2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    float t = l2 > 1e-8f ? (ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / l2 : 0.0f;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    Vec q{a.x + ab.x * t - p.x, a.y + ab.y * t - p.y, a.z + ab.z * t - p.z};
    return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
}

// A fast body that passed through a standing ped in this step knocks it down and shares its
// momentum with it. Runs after the integration, on the step each body just made.
static void Knock(World& w, float dt) {
    for (Entity& m : w.entities) {
        if (!m.exists || m.attachedTo != 0 || !m.collision || m.handle == w.playerHandle) continue;
        float speed = std::sqrt(m.vel.x * m.vel.x + m.vel.y * m.vel.y + m.vel.z * m.vel.z);
        if (!(speed > kKnockSpeed)) continue;
        Vec to = m.pos, from{m.pos.x - m.vel.x * dt, m.pos.y - m.vel.y * dt, m.pos.z - m.vel.z * dt};
        for (Entity& p : w.entities) {
            if (&p == &m || !p.exists || p.kind != kPed || p.attachedTo != 0 || !p.collision || p.ragdoll ||
                p.handle == w.playerHandle)
                continue;
            if (!(SegmentDistance(from, to, p.pos) <= kKnockReach)) continue;
            float share = Mass(m) / (Mass(m) + Mass(p));
            p.vel = {m.vel.x * share, m.vel.y * share, m.vel.z * share + 2.0f};
            m.vel = {m.vel.x * (1 - share * 0.5f), m.vel.y * (1 - share * 0.5f), m.vel.z * (1 - share * 0.5f)};
            if (p.canRagdoll) {
                p.ragdoll = true;
                p.ragdollUntil = w.now + kKnockRagdollMs;
                p.animDict.clear();
                p.animClip.clear();
            }
            ++p.knocks;
        }
    }
}

static StepReg s1{15, Knock};

} // namespace sim
