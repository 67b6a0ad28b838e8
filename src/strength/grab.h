// Grab, hold and throw: the grab key takes hold of the ped or wagon ahead, the hold carries
// it before the player, and the grab key again or the attack input hurls it along the aim.
#pragma once

#include "host/v3.h"

struct Frame;

extern int gGrabbed;     // the held entity, 0 when nothing is held
extern int gGrabType;    // its kind when it was grabbed: 1 ped, 2 vehicle
extern int gThrownEnt;   // thrown ped still kept on its flight line, 0 none
extern int gThrownUntil; // end of that flight-line hold, ms
extern V3 gThrowDir;     // unit direction of the last ped throw
extern float gThrowSpd;  // speed of the last ped throw, m/s

// Section: the grab key (grab, or throw while holding), the hold of a ped or a wagon with
// the player's holding loop, a throw on the attack input, and the thrown ped's flight line.
void GrabStep(const Frame& f);

// Takes hold of what the grab ray from the player's hand meets (a ped or a vehicle, dead or
// alive), else of the nearest living ped within GrabRange + 0.8 m ahead; nothing when there
// is none. A ped is attached before the player with its collision off; a vehicle is held by
// its velocity alone.
void TryGrab(int player, V3 origin, V3 dir);

// Hurls the held entity from where it is towards the camera's aim point, with an extra
// quarter of its speed upwards. Clears gGrabbed first, so a vanished entity also ends the
// hold (and its pose).
void ThrowGrabbed(int player, V3 dir, int now);

// Ends a hold that no throw or slam ended (the entity vanished, also just before a throw or
// a slam, or the powers went off): the player's empty-handed holding loop is cleared when
// clips are on, or were when the hold started.
void EndHoldPose(int player);

// Power-off: a held entity that still exists is let go (detached; a ped's tasks cleared, so
// that it plays no clip of ours, and its collision back on) and the hold ends.
void ReleaseGrab(const Frame& f);
