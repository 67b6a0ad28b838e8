// Grab, hold and throw.
//
// Index
//   State
//   Grab
//   Hold
//   Throw
//   Grab section and release

#include "strength/grab.h"

#include <cmath>

#include "config/settings.h"
#include "host/frame.h"
#include "host/hook.h"
#include "host/natives.h"
#include "host/safe.h"
#include "ui/fx.h"
#include "ui/numbers.h"
#include "ui/sound.h"
#include "ui/sounds.h"
#include "world/aim.h"
#include "world/anim.h"
#include "world/frozen.h"
#include "world/world.h"

// ---- State -------------------------------------------------------------------------------------

int gGrabbed = 0;
int gGrabType = 0;
int gThrownEnt = 0;
int gThrownUntil = 0;
V3 gThrowDir = {0, 0, 0};
float gThrowSpd = 0.0f;

// The attachment of the held ped as it was made; the settings file read again with other
// values attaches the ped anew.
struct Attachment {
    float side, fwd, up, yaw;
    int fixedRot;
};
static Attachment gAttached = {0, 0, 0, 0, 0};
// A grab or hold clip may be running on the player: the end of the hold clears it even when
// the settings file has turned clips off since.
static bool gHoldClips = false;

constexpr float kHoldGain = 14.0f;     // a held wagon closes the gap to its hold point at 14 per second
constexpr float kHoldMaxSpeed = 30.0f; // m/s
constexpr int kThrownFollowMs = 220;   // a thrown ped is kept on its flight line this long

// ---- Grab --------------------------------------------------------------------------------------

// Attaches a held ped before the player: bone 0, the attach offset in the player's frame,
// turned by GrabAttachYaw about z.
static void AttachHeld(int player, int ped) {
    gAttached = {GrabAttachSide, GrabAttachFwd, GrabAttachUp, GrabAttachYaw, GrabAttachFixedRot};
    invokeV(N_ATTACH, ped, player, 0, GrabAttachSide, GrabAttachFwd, GrabAttachUp, 0.0f, 0.0f, GrabAttachYaw,
            0, 0, 0, 1, 2, GrabAttachFixedRot, 0, 0);
}

void TryGrab(int player, V3 origin, V3 dir) {
    V3 h = BonePos(player);
    V3 e = Add(h, Scale(dir, GrabRange));
    V3 hit = {0, 0, 0};
    int x = 0;
    int kind = 0;
    if (BeamHit(h, e, player, hit, x) && x != 0) kind = EntityKind(x);
    if (kind != ENTITY_PED && kind != ENTITY_VEHICLE) {
        x = FindMeleeTarget(player, origin, dir, GrabRange + 0.8f);
        if (x == 0) return;
        kind = EntityKind(x);
    }
    gGrabbed = x;
    gGrabType = kind;
    gHoldClips = MeleeAnimsOn != 0;
    // A frozen ped is freed first (unpinned, no fall): pinned, it would hang in the air.
    if (kind == ENTITY_PED) UnpinFrozen(x);
    if (MeleeAnimsOn) PlayAnimOn(player, GrabAnimDict, GrabAnimAtt, 48);
    if (gGrabType == ENTITY_PED) {
        int r = invoke<int>(N_PED_RELATED, x);
        if (r != 0) invokeV(N_RELEASE_HANDLE, r, x);
        invokeV(N_CLEAR_TASKS_NOW, x, 0, 1);
        if (invoke<int>(N_IS_ATTACHED, x)) invokeV(N_DETACH, x, 1, 0);
        invokeV(N_SET_COLLISION, x, 0, 0);
        AttachHeld(player, x);
        if (MeleeAnimsOn) PlayAnimOn(x, GrabAnimDict, HoldAnimVic, 1);
    }
    SfxPlay(SFX_GRAB);
}

// ---- Hold --------------------------------------------------------------------------------------

static bool AttachmentChanged() {
    const Attachment& a = gAttached;
    return a.side != GrabAttachSide || a.fwd != GrabAttachFwd || a.up != GrabAttachUp ||
           a.yaw != GrabAttachYaw || a.fixedRot != GrabAttachFixedRot;
}

static void HoldPed(int player, int ped) {
    if (!invoke<int>(N_IS_ATTACHED, ped) || AttachmentChanged()) AttachHeld(player, ped);
    if (MeleeAnimsOn && GrabAnimDict[0] && HoldAnimVic[0] && !invoke<int>(N_IS_RAGDOLL, ped) &&
        !invoke<int>(N_PLAYING_ANIM, ped, (const char*)GrabAnimDict, (const char*)HoldAnimVic, 3))
        PlayAnimOn(ped, GrabAnimDict, HoldAnimVic, 1);
}

// Anything but a ped is pulled towards a point before and above the player by its velocity:
// 14 times the gap per second, at most 30 m/s. It keeps its own collision.
static void HoldBody(int entity, int kind, V3 p, V3 h) {
    if (!(LenXY(h) >= 0.1f)) h = {0, 1, 0}; // the camera looks straight up or down
    float height = kind == ENTITY_VEHICLE ? GrabHoldHeightVeh : GrabHoldHeight;
    V3 t = {p.x + h.x * GrabHoldDist, p.y + h.y * GrabHoldDist, p.z + height};
    V3 v = Scale(Sub(t, EntityPos(entity)), kHoldGain);
    float l = Len(v);
    if (l > kHoldMaxSpeed) v = Scale(v, kHoldMaxSpeed / l);
    SetVelocity(entity, v);
}

static void HoldLoop(const Frame& f) {
    if (!MeleeAnimsOn || !GrabAnimDict[0] || !HoldAnimAtt[0] || f.flying) return;
    if (DiffMs(gClapAnimUntil, f.now) > 0) return; // the clap clip runs
    if (invoke<int>(N_PLAYING_ANIM, f.playerPed, (const char*)GrabAnimDict, (const char*)HoldAnimAtt, 3))
        return;
    PlayAnimOn(f.playerPed, GrabAnimDict, HoldAnimAtt, 49);
    gHoldClips = true;
}

static void Hold(const Frame& f) {
    if (!EntityExists(gGrabbed)) {
        gGrabbed = 0;
        EndHoldPose(f.playerPed);
        return;
    }
    V3 p = EntityPos(f.playerPed);
    V3 h = NormOrZero({gCamFwd.x, gCamFwd.y, 0});
    if (gGrabType == ENTITY_PED)
        HoldPed(f.playerPed, gGrabbed);
    else
        HoldBody(gGrabbed, gGrabType, p, h);
    HoldLoop(f);
    if (AttackHeld()) ThrowGrabbed(f.playerPed, gCamFwd, f.now);
}

void EndHoldPose(int player) {
    if (MeleeAnimsOn || gHoldClips) invokeV(N_CLEAR_TASKS, player, 1, 1);
    gHoldClips = false;
}

// ---- Throw -------------------------------------------------------------------------------------

void ThrowGrabbed(int player, V3 dir, int now) {
    int e = gGrabbed;
    if (e == 0) return;
    int kind = gGrabType;
    gGrabbed = 0;
    // Gone before the throw: nothing to throw, and the holding loop would play on for good.
    if (!EntityExists(e)) {
        EndHoldPose(player);
        return;
    }

    invokeV(N_CLEAR_TASKS, player, 1, 1);
    if (MeleeAnimsOn) PlayAnimOn(player, GrabAnimDict, ThrowAnimAtt, 0);
    float s = kind == ENTITY_VEHICLE ? ThrowForceVeh : ThrowForce;

    // Along the line from the entity to what the camera aims at; the camera's own direction
    // when the two points meet.
    int aimEnt = 0;
    V3 a = CamAimPoint(player, dir, 120.0f, aimEnt);
    V3 p = EntityPos(e);
    V3 n = NormOrZero(Sub(a, p));
    if (!(Len(n) >= 0.1f)) n = dir;
    V3 v = {s * n.x, s * n.y, s * n.z + 0.25f * s};

    if (kind == ENTITY_PED) {
        if (invoke<int>(N_IS_ATTACHED, e)) invokeV(N_DETACH, e, 1, 0);
        invokeV(N_SET_COLLISION, e, 1, 0);
        RagdollPed(e, 8000);
        V3 push = Scale(v, 130.0f);
        if (Finite(push)) PushEntity(e, push);
        SetVelocity(e, v);
        DamagePed(e, ThrowDamagePed, player);
        if (Finite(p)) PushDamageNumber(p, ThrowDamagePed / 4, now);
        gThrownEnt = e;
        gThrowDir = n;
        gThrowSpd = s;
        gThrownUntil = AddMs(now, kThrownFollowMs);
    } else {
        // A second push off the centre, across the flight line, sets the wagon turning.
        SetVelocity(e, v);
        V3 push = Scale(v, 150.0f);
        if (Finite(push)) PushEntity(e, push);
        V3 spin = {n.y * 3000.0f, -n.x * 3000.0f, 0};
        if (Finite(spin)) PushEntityAt(e, spin, {0, 0.3f, 0});
    }
    Shake("MEDIUM_EXPLOSION_SHAKE", 0.35f);
    SfxPlay(SFX_THROW);
}

// The thrown ped keeps its launch velocity for the first moment of its flight.
static void ThrownFollow(const Frame& f) {
    if (gThrownEnt == 0) return;
    if (DiffMs(f.now, gThrownUntil) < 0 && EntityExists(gThrownEnt)) {
        float s = gThrowSpd;
        SetVelocity(gThrownEnt, {gThrowDir.x * s, gThrowDir.y * s, gThrowDir.z * s + 0.25f * s});
    } else {
        gThrownEnt = 0;
    }
}

// ---- Grab section and release ------------------------------------------------------------------

void GrabStep(const Frame& f) {
    if (KeyJP(KEY_GRAB)) {
        if (gGrabbed != 0)
            ThrowGrabbed(f.playerPed, gCamFwd, f.now);
        else
            TryGrab(f.playerPed, gPlayerPos, gCamFwd);
    }
    if (gGrabbed != 0) Hold(f);
    ThrownFollow(f);
}

void ReleaseGrab(const Frame& f) {
    int e = gGrabbed;
    if (e != 0 && EntityExists(e)) {
        if (invoke<int>(N_IS_ATTACHED, e)) invokeV(N_DETACH, e, 1, 0);
        if (gGrabType == ENTITY_PED) {
            // Its looping held clip would otherwise play on for good.
            invokeV(N_CLEAR_TASKS_NOW, e, 0, 1);
            // A held ped's collision is off; without it the ped would fall through the ground.
            invokeV(N_SET_COLLISION, e, 1, 0);
        }
    }
    gGrabbed = 0;
    if (e == 0) return;
    int peds[2];
    for (int i = 0, n = ReleasedPeds(f, peds); i < n; ++i)
        EndHoldPose(peds[i]);
}
