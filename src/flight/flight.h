// Flight and movement: the movement modes and flight physics, the flying body's attitude
// and animation, and the player's vitals.
#pragma once

#include "host/v3.h"

struct Frame;

// ---- Movement and flight --------------------------------------------------------------------

extern bool gFlying;      // flying; false on foot
extern V3 gVel;           // flight velocity sent to the game, m/s; zero on foot
extern float gStack;      // speed stack built by boost taps in the air, 0 to 4
extern int gTakeoffUntil; // end of the take-off window, ms; 0 none
extern int gLastSpaceTap; // time of the last press of the ascend key, ms
extern float gFlyHold;    // forward thrust held without a break, s
extern float gHoverZ;     // world height the hover spring holds, m
extern bool gBoom;        // the visual boom has fired and waits for the speed to drop

// Section 5: the movement rate on the ground while the boost key is held.
void RunSpeed(const Frame& f);
// Section 12: on foot or flying, take-off, drop, landing, thrust, hover, booms, mode label.
void Movement(const Frame& f);

// ---- Attitude and animation -----------------------------------------------------------------

extern int gPose;       // pose last started: 0 none yet, 1 flight, 2 hover
extern float gPitchCur; // smoothed forward tilt of the flying body, degrees
extern float gPrevYaw;  // camera heading of the previous frame, degrees
extern bool gAnimOn;    // a flight animation may be running

// One flight frame's heading, lean, bank and flight or hover animation. thrusting: the
// ascend key, W or boost is held.
void FlightAttitude(const Frame& f, bool thrusting);

// deg brought into [-180, 180]; a value that is not finite gives 0.
float WrapDeg(float deg);

// ---- Vitals -----------------------------------------------------------------------------------

extern bool gHealthSet; // the health has been filled in this power-on

// Every powered frame with a player ped, vehicle and mount frames too: regeneration,
// invincibility, no ragdoll, the raised maximum health and the fill once per power-on.
void PlayerVitals(int playerPed);
