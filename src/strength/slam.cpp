// Leap, slam and hero dives, the hero slam, the landing slam and the grab slam with its
// delayed second blast. Every slam but the leap ends in Slam(): an explosion, a flash and a
// radial push that ragdolls every ped within a radius, fading linearly towards the edge.
//
// Index
//   State
//   Slam
//   Grab slam and its second blast
//   The key section
//   The landing rule

#include "strength/slam.h"

#include <cmath>

#include "config/settings.h"
#include "host/frame.h"
#include "host/hook.h"
#include "host/natives.h"
#include "host/safe.h"
#include "strength/grab.h"
#include "strength/internal.h"
#include "ui/fx.h"
#include "ui/numbers.h"
#include "ui/sound.h"
#include "world/anim.h"
#include "world/blast.h"
#include "world/world.h"

// ---- State -------------------------------------------------------------------------------

bool gHeroPending = false;   // a hero dive is under way: the next hard landing is a hero slam
bool gWasAir = false;        // airborne in the previous frame that reached the landing rule
int gSlamEnt = 0;            // slammed ped whose second blast is pending, 0 for none
int gSlamAt = 0;             // time of that blast, ms
static float gDiveSpeed = 0; // a dive started this frame, m/s down; 0 for none

// ---- Slam --------------------------------------------------------------------------------

void Slam(int playerPed, V3 c, float R, float F) {
    if (!Finite(c)) return;
    Explosion(c, SlamExplosionType, 0.0f, 1, 1, 0.9f);
    Shake("LARGE_EXPLOSION_SHAKE", 0.9f);
    Impact(c, 2.2f);
    // Dead peds and a held entity are hit too; only the player is spared. No damage.
    RadialBlast(kSlamBlast, playerPed, c, R, F, 0, 0, 0);
}

// ---- Grab slam and its second blast ------------------------------------------------------

void SlamGrabbed(int playerPed, V3 origin, V3 dir, int now) {
    int e = gGrabbed;
    if (e == 0) return;
    int kind = gGrabType;
    gGrabbed = 0;
    // Gone before the slam: nothing to slam, and the holding loop would play on for good.
    if (!EntityExists(e)) {
        EndHoldPose(playerPed);
        return;
    }
    if (invoke<int>(N_IS_ATTACHED, e)) invokeV(N_DETACH, e, 1, 0);
    invokeV(N_CLEAR_TASKS, playerPed, 1, 1);
    if (MeleeAnimsOn) PlayAnimOn(playerPed, GrabAnimDict, SlamGrabAnim, 0);

    // Into the ground just ahead: looking down puts the point lower.
    V3 s = Add(origin, Scale(dir, 1.6f));
    if (kind == ENTITY_PED) {
        if (invoke<int>(N_IS_ATTACHED, e)) invokeV(N_DETACH, e, 1, 0);
        invokeV(N_SET_COLLISION, e, 1, 0);
        invokeV(N_SET_CAN_RAGDOLL, e, 1);
        if (Finite(s)) invokeV(N_SET_COORDS, e, s.x, s.y, s.z + 1.1f, 0, 0, 0);
        RagdollPed(e, 8000);
        SetVelocity(e, {dir.x * 5.0f, dir.y * 5.0f, -SlamSpeed});
        DamagePed(e, GrabSlamDamage, playerPed);
        if (Finite(s)) PushDamageNumber(s, GrabSlamDamage / 4, now);
        gSlamEnt = e;
        gSlamAt = AddMs(now, SlamImpactMs);
    } else {
        SetVelocity(e, {dir.x * 6.0f, dir.y * 6.0f, -25.0f});
    }
    Slam(playerPed, s, GrabSlamRadius, GrabSlamForce);
    SfxPlay(SFX_GRAB_SLAM);
}

// Where the slammed ped lies once SlamImpactMs have passed: a second blast that pushes
// along the full direction from the ped plus 0.4 of the force upwards, sparing the player
// and the ped itself. A ped that has vanished cancels it.
void DelayedSlamBlast(const Frame& f) {
    if (gSlamEnt == 0 || DiffMs(f.now, gSlamAt) < 0) return;
    int slammed = gSlamEnt;
    gSlamEnt = 0;
    if (!EntityExists(slammed)) return;
    V3 b = EntityPos(slammed);
    if (!Finite(b)) return;
    Explosion(b, SlamExplosionType, 0.0f, 1, 1, 0.9f);
    Impact(b, 2.0f);
    Shake("LARGE_EXPLOSION_SHAKE", 0.8f);
    RadialBlast(kSecondSlamBlast, f.playerPed, b, GrabSlamRadius, GrabSlamForce, 0, slammed, f.now);
}

// ---- The key section ---------------------------------------------------------------------

// A jump forward along the camera and up, from the ground only. Looking down or up shortens
// it: the horizontal part is not renormalised.
void LeapKey(const Frame& f) {
    bool pressed = KeyJP(KEY_LEAP); // tracked in every frame, also when the leap is refused
    if (!pressed || f.airborne || f.flying) return;
    SfxPlay(SFX_LEAP);
    SetVelocity(f.playerPed, {gCamFwd.x * LeapFwd, gCamFwd.y * LeapFwd, LeapUp});
    Impact(gPlayerPos, 1.5f);
    Shake("MEDIUM_EXPLOSION_SHAKE", 0.4f);
}

// Straight down out of the air; flight ends (the movement section takes the dive over) and
// the landing rule makes the impact.
static void Dive(int playerPed, float speed) {
    SetVelocity(playerPed, {0, 0, -speed});
    gDiveSpeed = speed;
}

bool TakeDive(float* speed) {
    if (!(gDiveSpeed > 0.0f)) return false;
    *speed = gDiveSpeed;
    gDiveSpeed = 0;
    return true;
}

void SlamKeys(const Frame& f) {
    if (KeyJP(KEY_SLAM)) {
        if (gGrabbed != 0)
            SlamGrabbed(f.playerPed, gPlayerPos, gCamFwd, f.now); // in the air too
        else if (f.airborne)
            Dive(f.playerPed, 70.0f);
    }
    if (KeyJP(KEY_HERO)) {
        if (f.airborne) {
            Dive(f.playerPed, 95.0f);
            gHeroPending = true;
        } else {
            Slam(f.playerPed, gPlayerPos, HeroSlamRadius, HeroSlamForce);
        }
    }
}

// ---- The landing rule --------------------------------------------------------------------

// Any hard landing slams, whatever brought the player down: a dive, the end of a flight or
// a leap. pedVelZ is the vertical speed at frame start, m/s.
void LandingRule(const Frame& f) {
    if (gWasAir && !f.airborne && f.pedVelZ < -12.0f) {
        if (gHeroPending) {
            Slam(f.playerPed, gPlayerPos, HeroSlamRadius, HeroSlamForce);
            gHeroPending = false;
        } else {
            Slam(f.playerPed, gPlayerPos, SlamRadius, SlamForce);
        }
    }
    gWasAir = f.airborne;
}
