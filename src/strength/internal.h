// What the strength files keep to themselves: the thunderclap's state and the slams. Other
// folders use strength/combat.h, strength/grab.h, strength/slam.h and strength/clap.h.
#pragma once

#include "host/v3.h"

// ---- Thunderclap --------------------------------------------------------------------------

extern int gNextClap;      // earliest time of the next clap, ms
extern int gClapPressedAt; // time of the last accepted press, ms
extern int gClapBlastAt;   // latest time of the pending blast, ms
extern bool gClapPending;  // a blast is pending
extern int gShockUntil;    // end of the shock-wave drawing, ms
extern bool gShockSet;     // a shock wave has been set off
extern V3 gShockPos;       // centre of the shock wave
extern float gShockRadius; // radius of the shock-wave drawing, m

// The shock wave: sound, explosion, shake, flash, dust ring and the radial blast at c, which
// ragdolls, pushes and damages every ped within ClapRadius (the dead too) but the player.
void Thunderclap(int playerPed, V3 c, int now);

// ---- Slams ----------------------------------------------------------------------------------

extern bool gWasAir; // airborne in the previous frame that reached the landing rule
extern int gSlamEnt; // slammed ped whose second blast is pending, 0 for none
extern int gSlamAt;  // time of that blast, ms

// Explosion, shake, flash and a radial push at c: every ped within R but the player (the
// dead and a held entity too) is ragdolled and pushed outwards by F and up by 240, both
// fading linearly to nothing at R. No damage.
void Slam(int playerPed, V3 c, float R, float F);

// Drives the held entity into the ground just ahead of origin along dir and slams there: a
// ped is placed, ragdolled, driven down at SlamSpeed, damaged by GrabSlamDamage and blasts a
// second time SlamImpactMs later where it lies; a wagon is driven down at 25 m/s. Clears
// gGrabbed.
void SlamGrabbed(int playerPed, V3 origin, V3 dir, int now);
