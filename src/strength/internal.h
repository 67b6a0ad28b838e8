// Shared between the files of the strength folder only.
#pragma once

#include "host/v3.h"

struct Frame;

// ---- Thunderclap --------------------------------------------------------------------------

extern int gNextClap;       // earliest time of the next clap, ms
extern int gClapPressedAt;  // time of the last accepted press, ms
extern int gClapBlastAt;    // latest time of the pending blast, ms
extern bool gClapPending;   // a blast is pending
extern int gShockUntil;     // end of the shock-wave drawing, ms
extern V3 gShockPos;        // centre of the shock wave
extern float gShockRadius;  // radius of the shock-wave drawing, m

// Starts a clip on a ped for durationMs (-1: its own length) once its dictionary is loaded;
// requests the dictionary and does nothing while it is not. Empty names do nothing.
void PlayAnimDur(int ped, const char* dict, const char* clip, int durationMs, int flags);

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
