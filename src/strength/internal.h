// What the strength files share among themselves; other folders use strength/combat.h,
// strength/grab.h and the other public headers of the folder.
#pragma once

#include "host/v3.h"

struct Frame;

// The host's attack input is held: the disabled-input query, failing that the plain one.
bool AttackHeld();

// Sets an entity's velocity; nothing when a part is not a finite number.
void SetVelocity(int entity, V3 v);

// PlayAnimOn for durationMs (-1: the clip's own length): once the dictionary is loaded;
// until then it is requested and nothing plays. Empty names play nothing.
void PlayAnimDur(int ped, const char* dict, const char* clip, int durationMs, int flags);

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

// The expanding ring of the last clap while it lasts: sprites of FlipDict when loaded,
// markers otherwise.
void DrawShockWave(const Frame& f);

// ---- Slams ----------------------------------------------------------------------------------

// Explosion, shake, flash and a radial push at c: every ped within R but the player (the
// dead and a held entity too) is ragdolled and pushed outwards by F and up by 240, both
// fading linearly to nothing at R. No damage.
void Slam(int playerPed, V3 c, float R, float F);

// Drives the held entity into the ground just ahead of origin along dir and slams there: a
// ped is placed, ragdolled, driven down at SlamSpeed, damaged by GrabSlamDamage and blasts a
// second time SlamImpactMs later where it lies; a wagon is driven down at 25 m/s. Clears
// gGrabbed.
void SlamGrabbed(int playerPed, V3 origin, V3 dir, int now);

// The grab step's last act: the slammed ped's second blast once its time has come.
void DelayedSlamBlast(const Frame& f);
