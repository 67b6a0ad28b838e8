// Bones and facing: a ped's skeleton as a few fixed bones in the ped's own frame (x to its
// right, y forward, z up from its feet), turned with its heading. The bone-frame offset
// native lays an offset onto the same axes, so eye points follow the ped's heading.

#include <cmath>
#include <cstring>

#include "host/natives.h"
#include "sim/natives.h"

namespace sim {

struct Bone {
    int id;           // the host's bone id
    const char* name; // name the index lookup knows, or null
    int index;        // index the position-by-index native takes
    V3 local;         // place in the ped's frame, m
};

const Bone kBones[] = {
    {57278, "SKEL_Head", 21, {0.0f, 0.03f, 1.62f}},
    {14413, nullptr, 34, {0.28f, 0.24f, 1.05f}}, // the punching hand
};

static const Bone* BoneById(int id) {
    for (const Bone& b : kBones)
        if (b.id == id) return &b;
    return nullptr;
}

static const Bone* BoneByIndex(int index) {
    for (const Bone& b : kBones)
        if (b.index == index) return &b;
    return nullptr;
}

// The ped's forward and right directions on the ground, from its heading (degrees).
static void Axes(const Entity& e, V3* fwd, V3* right) {
    const float rad = 0.017453292f;
    float h = e.rot.z * rad;
    *fwd = {-sinf(h), cosf(h), 0.0f};
    *right = {cosf(h), sinf(h), 0.0f};
}

// A point of the ped's frame in the world: o is (right, forward, up) from the feet.
static V3 PedPoint(const Entity& e, V3 o) {
    V3 f, r;
    Axes(e, &f, &r);
    return {e.pos.x + r.x * o.x + f.x * o.y, e.pos.y + r.y * o.x + f.y * o.y, e.pos.z + o.z};
}

// Only living or dead peds have a skeleton; anything else answers the origin.
static const Entity* SkeletonOf(int handle) {
    Entity* e = W().Find(handle);
    return e && e->exists && e->kind == kPed ? e : nullptr;
}

static void BoneIndex(const Call& c) {
    std::string name = c.S(1);
    int index = -1;
    if (SkeletonOf(c.I(0)))
        for (const Bone& b : kBones)
            if (b.name && name == b.name) index = b.index;
    c.RetInt(index);
}

static void BonePosN(const Call& c) {
    const Entity* e = SkeletonOf(c.I(0));
    const Bone* b = BoneByIndex(c.I(1));
    c.RetVec(e && b ? PedPoint(*e, b->local) : V3{});
}

// Offset (ox, oy, oz) in the bone's frame, whose axes are the ped's (right, forward, up).
static void BoneOffsetPos(const Call& c) {
    const Entity* e = SkeletonOf(c.I(0));
    const Bone* b = BoneById(c.I(1));
    if (!e || !b) {
        c.RetVec({});
        return;
    }
    V3 o{b->local.x + c.F(2), b->local.y + c.F(3), b->local.z + c.F(4)};
    c.RetVec(PedPoint(*e, o));
}

static void PedForward(const Call& c) {
    Entity* e = W().Find(c.I(0));
    V3 f{}, r{};
    if (e && e->exists) Axes(*e, &f, &r);
    c.RetVec(f);
}

static NativeReg r1{N_BONE_INDEX, "bone index from a bone name", BoneIndex};
static NativeReg r2{N_BONE_POS, "world position of a bone by index", BonePosN};
static NativeReg r3{N_BONE_OFFSET_POS, "world position of an offset in a bone's frame", BoneOffsetPos};
static NativeReg r4{N_PED_FORWARD, "ped facing direction", PedForward};

} // namespace sim
