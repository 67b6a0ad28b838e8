// The ray probe: a segment tested against the peds (upright boxes; a dead ped lies low),
// the wagons, the boxes and the flat terrain. The nearest hit wins; the entity the probe
// was told to ignore is passed through. Results are ready at once and kept for the frame.

#include <cmath>
#include <utility>

#include "host/hook.h"
#include "host/natives.h"
#include "sim/natives.h"
#include "sim/simhost.h"

namespace sim {

namespace {

struct Ray {
    V3 a, d; // start and (end - start)
};

// Segment against an axis-aligned box: the entry fraction in [0, 1] and the face normal.
bool HitBox(const Ray& r, V3 lo, V3 hi, float* tOut, V3* nOut) {
    float t0 = 0.0f, t1 = 1.0f;
    int axis = -1;
    float sign = 0;
    const float a[3] = {r.a.x, r.a.y, r.a.z}, d[3] = {r.d.x, r.d.y, r.d.z};
    const float l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-9f) {
            if (a[i] < l[i] || a[i] > h[i]) return false;
            continue;
        }
        float ta = (l[i] - a[i]) / d[i], tb = (h[i] - a[i]) / d[i];
        float s = -1;
        if (ta > tb) {
            std::swap(ta, tb);
            s = 1;
        }
        if (ta > t0) {
            t0 = ta;
            axis = i;
            sign = s;
        }
        if (tb < t1) t1 = tb;
        if (t0 > t1) return false;
    }
    *tOut = t0;
    V3 n{};
    if (axis == 0) n.x = sign;
    if (axis == 1) n.y = sign;
    if (axis == 2) n.z = sign;
    *nOut = n;
    return true;
}

// The space an entity fills, for the probe.
void Extent(const Entity& e, V3* lo, V3* hi) {
    if (e.kind == kVehicle) {
        *lo = {e.pos.x - 1.0f, e.pos.y - 2.2f, e.pos.z};
        *hi = {e.pos.x + 1.0f, e.pos.y + 2.2f, e.pos.z + 2.2f};
    } else if (e.dead) {
        *lo = {e.pos.x - 0.6f, e.pos.y - 0.6f, e.pos.z};
        *hi = {e.pos.x + 0.6f, e.pos.y + 0.6f, e.pos.z + 0.4f};
    } else {
        *lo = {e.pos.x - 0.3f, e.pos.y - 0.3f, e.pos.z};
        *hi = {e.pos.x + 0.3f, e.pos.y + 0.3f, e.pos.z + 1.8f};
    }
}

ProbeHit Probe(V3 from, V3 to, int ignore) {
    World& w = W();
    Ray r{from, {to.x - from.x, to.y - from.y, to.z - from.z}};
    ProbeHit best;
    float bestT = 2.0f;
    auto take = [&](float t, V3 n, int ent) {
        if (t < bestT) {
            bestT = t;
            best.hit = true;
            best.pos = {r.a.x + r.d.x * t, r.a.y + r.d.y * t, r.a.z + r.d.z * t};
            best.normal = n;
            best.entity = ent;
        }
    };
    for (const Entity& e : w.entities) {
        if (!e.exists || e.handle == ignore || (e.kind != kPed && e.kind != kVehicle)) continue;
        V3 lo, hi, n;
        float t;
        Extent(e, &lo, &hi);
        if (HitBox(r, lo, hi, &t, &n)) take(t, n, e.handle);
    }
    for (const Box& b : w.boxes) {
        V3 n;
        float t;
        if (HitBox(r, b.min, b.max, &t, &n)) take(t, n, 0);
    }
    // Flat terrain: where the segment goes below the ground height.
    float g = w.groundZ;
    if (from.z < g)
        take(0.0f, {0, 0, 1}, 0);
    else if (to.z < g)
        take((from.z - g) / (from.z - to.z), {0, 0, 1}, 0);
    return best;
}

void WriteVector3(Vector3* out, V3 v) {
    if (!out) return;
    out->x = v.x;
    out->y = v.y;
    out->z = v.z;
}

} // namespace

static void StartProbe(const Call& c) {
    World& w = W();
    if (w.probeFrame != w.frameIndex) {
        w.probes.clear();
        w.probeFrame = w.frameIndex;
    }
    w.probes.push_back(Probe({c.F(0), c.F(1), c.F(2)}, {c.F(3), c.F(4), c.F(5)}, c.I(7)));
    c.RetInt((int)w.probes.size());
}

// Unknown or stale handles read as no hit.
static void ProbeResult(const Call& c) {
    World& w = W();
    int h = c.I(0);
    ProbeHit p;
    if (w.probeFrame == w.frameIndex && h >= 1 && h <= (int)w.probes.size()) p = w.probes[(size_t)h - 1];
    if (w.chaos && Chance(4)) {
        // A hostile host: any bits as the hit position and entity.
        uint32_t b[3] = {Extreme(), Extreme(), Extreme()};
        p.pos = {SlotFloat(b[0]), SlotFloat(b[1]), SlotFloat(b[2])};
        p.entity = (int)Extreme();
        p.hit = true;
    }
    if (int* hit = c.P<int>(1)) *hit = p.hit ? 1 : 0;
    if (p.hit) {
        WriteVector3(c.P<Vector3>(2), p.pos);
        WriteVector3(c.P<Vector3>(3), p.normal);
        if (int* ent = c.P<int>(4)) *ent = p.entity;
    }
    c.RetInt(2); // the probe is complete
}

static NativeReg r1{N_START_PROBE, "start a ray probe", StartProbe};
static NativeReg r2{N_PROBE_RESULT, "read a ray probe's result", ProbeResult};

} // namespace sim
