// Eye points and aim geometry.
//
// Index
//   Bones
//   Eye points
//   Aim and probe

#include "world/aim.h"

#include <cmath>
#include <cstdint>

#include "config/settings.h"
#include "host/frame.h"
#include "host/hook.h"
#include "host/natives.h"
#include "world/world.h"

int gHeadBoneId = -1;
int gHeadDone = 0; // gHeadBoneId has been chosen

// Host bone ids and names.
static const int kHeadBone = 57278;
static const int kHandBone = 14413;

void ChooseHeadBone(const Frame& f) {
    if (gHeadDone) return;
    gHeadBoneId = EyeBoneSpace != 0 ? kHeadBone : -1;
    gHeadDone = 1;
}

void RechooseHeadBone() {
    gHeadDone = 0;
}

int StepEyeAxis() {
    // 64 bits: the step from the largest int does not overflow.
    EyeAxis = (int)(((int64_t)EyeAxis + 1) % 6);
    return EyeAxis;
}

// ---- Bones -------------------------------------------------------------------------------

// A point given in a bone's own frame, in world space.
static V3 BoneOffset(int ped, int bone, V3 o) {
    return ToV3(invoke<Vector3>(N_BONE_OFFSET_POS, ped, bone, o.x, o.y, o.z));
}

// The host answers the origin for a bone it cannot place; a position that is not a number
// cannot be used either.
static bool Placed(V3 p) {
    return Finite(p) && !(fabsf(p.x) <= 0.01f && fabsf(p.y) <= 0.01f);
}

V3 BonePos(int ped) {
    V3 p = BoneOffset(ped, kHandBone, {0.0f, 0.0f, 0.0f});
    if (Placed(p)) return p;
    V3 e = EntityPos(ped);
    return {e.x, e.y, e.z - 0.85f};
}

V3 EyePos(int ped) {
    int idx = invoke<int>(N_BONE_INDEX, ped, "SKEL_Head");
    if (idx >= 0) {
        V3 h = ToV3(invoke<Vector3>(N_BONE_POS, ped, idx));
        if (Placed(h)) return {h.x, h.y, h.z + 0.055f};
    }
    V3 e = EntityPos(ped);
    return {e.x, e.y, e.z + 0.62f};
}

// ---- Eye points --------------------------------------------------------------------------

// (side, forward, up) laid onto the head bone's (x, y, z) as EyeAxis says.
static V3 AxisLayout(int axis, float side, float fwd, float up) {
    switch (axis) {
    case 1:
        return {side, -fwd, up};
    case 2:
        return {fwd, side, up};
    case 3:
        return {-fwd, side, up};
    case 4:
        return {side, up, fwd};
    case 5:
        return {side, up, -fwd};
    default:
        return {side, fwd, up};
    }
}

// Bone-space eye points; false when they fail a sanity check.
static bool BoneSpaceEyes(int ped, V3& first, V3& second, V3& dir) {
    const float S = EyeSide, F = EyeFwd, U = EyeUp;
    const int axis = EyeAxis;
    // Offsets that are not numbers cannot be placed: as implausible as wrong ones.
    if (!std::isfinite(S) || !std::isfinite(F + 0.3f) || !std::isfinite(U)) return false;
    V3 p1 = BoneOffset(ped, gHeadBoneId, AxisLayout(axis, S, F, U));
    V3 p2 = BoneOffset(ped, gHeadBoneId, AxisLayout(axis, -S, F, U));
    V3 pf = BoneOffset(ped, gHeadBoneId, AxisLayout(axis, 0.0f, F + 0.3f, U));
    V3 pc = BoneOffset(ped, gHeadBoneId, AxisLayout(axis, 0.0f, F, U));
    V3 e = EyePos(ped);
    V3 d = Sub(pf, pc);
    float sep = Len(Sub(p1, p2));
    // Each test accepts only when true, so a NaN anywhere rejects bone space.
    if (!(sep > 0.004f && sep < 0.3f)) return false;
    if (!(Len(d) > 0.05f)) return false;
    if (!(Len(Sub(p1, e)) < 0.45f)) return false;
    if (!(Len(Sub(p2, e)) < 0.45f)) return false;
    first = p1;
    second = p2;
    dir = NormOrZero(d);
    return true;
}

void EyePoints(int ped, V3 hint, V3& first, V3& second, V3& dir) {
    if (EyeBoneSpace != 0 && gHeadBoneId >= 0) {
        if (BoneSpaceEyes(ped, first, second, dir)) return;
        gHeadBoneId = -1;
    }
    V3 e = EyePos(ped);
    V3 f = ToV3(invoke<Vector3>(N_PED_FORWARD, ped));
    // A facing the host does not give (short, or not a number) is replaced by the hint.
    if (!(Finite(f) && Len(f) >= 0.1f)) f = NormOrZero({hint.x, hint.y, 0.0f});
    V3 r = NormOrZero({f.y, -f.x, 0.0f});
    if (!(Len(r) >= 0.1f)) r = {1.0f, 0.0f, 0.0f};
    V3 c = Add(Add(e, Scale(f, EyeFwd)), {0.0f, 0.0f, EyeUp});
    first = Sub(c, Scale(r, EyeSide));
    second = Add(c, Scale(r, EyeSide));
    dir = f;
}

// ---- Aim and probe -----------------------------------------------------------------------

V3 CamAimPoint(int ped, V3 fwd, float reach, int& hitEnt) {
    float d0 = Len(Sub(gPlayerPos, gCamPos));
    V3 start = Add(gCamPos, Scale(fwd, d0 + 2.0f));
    V3 end = Add(gCamPos, Scale(fwd, reach));
    hitEnt = 0;
    V3 hit = {0, 0, 0};
    int ent = 0;
    if (BeamHit(start, end, ped, hit, ent) && Len(Sub(hit, start)) > 0.1f) {
        hitEnt = ent;
        return hit;
    }
    return end;
}

bool BeamHit(V3 from, V3 to, int ignore, V3& hitPos, int& hitEnt) {
    if (!Finite(from) || !Finite(to)) return false; // nothing to probe along
    int probe = invoke<int>(N_START_PROBE, from.x, from.y, from.z, to.x, to.y, to.z, -1, ignore, 4);
    int hit = 0;
    Vector3 pos = {}, normal = {};
    int ent = 0;
    invokeV(N_PROBE_RESULT, probe, &hit, &pos, &normal, &ent);
    // A hit without a usable position counts as none.
    if (hit == 0 || !Finite(ToV3(pos))) return false;
    hitPos = ToV3(pos);
    hitEnt = ent;
    return true;
}
