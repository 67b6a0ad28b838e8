// Leap, slam and hero dives, the hero slam, the landing slam and the grab slam with its
// delayed second blast. Every slam but the leap ends in Slam(): an explosion, a flash and a
// radial push that ragdolls every ped within a radius, fading linearly towards the edge.
//
// Index
//   State
//   Slam
//   The key section
//   The landing rule

#include "strength/slam.h"

#include <cmath>

#include "config/settings.h"
#include "flight/flight.h"
#include "host/frame.h"
#include "host/hook.h"
#include "host/natives.h"
#include "host/world.h"
#include "strength/impact.h"
#include "strength/internal.h"
#include "ui/sound.h"

// ---- State -------------------------------------------------------------------------------

bool gHeroPending = false; // a hero dive is under way: the next hard landing is a hero slam
bool gWasAir = false;      // airborne in the previous frame that reached the landing rule

// ---- Slam --------------------------------------------------------------------------------

void Slam(int playerPed, V3 c, float R, float F) {
    if (!Finite(c)) return;
    Explosion(c, SlamExplosionType, 0.0f, 1, 1, 0.9f);
    Shake("LARGE_EXPLOSION_SHAKE", 0.9f);
    Impact(c, 2.2f);

    // Dead peds and a held entity are hit too; only the player is spared. A radius that is
    // not a finite number reaches nobody.
    if (!std::isfinite(R)) return;
    int peds[1024];
    int n = FindPeds(playerPed, peds, 1024, true);
    for (int i = 0; i < n; ++i) {
        int p = peds[i];
        V3 d = Sub(EntityPos(p), c);
        float D = Len(d);
        if (!(D >= 0.1f && D <= R)) continue;
        float k = (R - D) / R; // 1 at the centre, 0 at the edge
        float gx = 0, gy = 0;  // horizontal part of the unit vector from the centre
        if (D > 0.0001f) {
            gx = d.x / D;
            gy = d.y / D;
        }
        RagdollPed(p, 2500);
        V3 push = {gx * F * k, gy * F * k, 240.0f * k}; // the lift does not scale with F
        if (Finite(push)) PushEntity(p, push);
    }
}

// ---- The key section ---------------------------------------------------------------------

// A jump forward along the camera and up, from the ground only. Looking down or up shortens
// it: the horizontal part is not renormalised.
static void Leap(const Frame& f) {
    bool pressed = KeyJP(KEY_LEAP); // tracked in every frame, also when the leap is refused
    if (!pressed || f.airborne || gFlying) return;
    SfxPlay("leap");
    V3 v = {gCamFwd.x * LeapFwd, gCamFwd.y * LeapFwd, LeapUp};
    if (Finite(v)) invokeV(N_SET_VELOCITY, f.playerPed, v.x, v.y, v.z);
    Impact(gPlayerPos, 1.5f);
    Shake("MEDIUM_EXPLOSION_SHAKE", 0.4f);
}

// Straight down out of the air; flight ends and the landing rule makes the impact.
static void Dive(int playerPed, float speed) {
    gVel = {0, 0, -speed};
    invokeV(N_SET_VELOCITY, playerPed, 0.0f, 0.0f, -speed);
    gFlying = false;
}

void SlamKeys(const Frame& f) {
    Leap(f);
    DrawShockWave(f);
    if (KeyJP(KEY_SLAM)) {
        if (f.airborne) Dive(f.playerPed, 70.0f);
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
