// State and steps that the flight files share among themselves; other folders use
// flight/flight.h.
#pragma once

#include "flight/flight.h"

// ---- Movement and flight --------------------------------------------------------------------

extern int gTakeoffUntil; // end of the take-off window, ms; 0 none
extern int gLastSpaceTap; // time of the last press of the ascend key, ms
extern float gFlyHold;    // forward thrust held without a break, s
extern float gHoverZ;     // world height the hover spring holds, m
extern bool gBoom;        // the visual boom has fired and waits for the speed to drop

// ---- Attitude and animation -----------------------------------------------------------------

extern int gPose;       // pose last started: 0 none yet, 1 flight, 2 hover
extern float gPitchCur; // smoothed forward tilt of the flying body, degrees
extern float gPrevYaw;  // camera heading of the previous frame, degrees
extern bool gAnimOn;    // a flight animation may be running

// One flight frame's heading, lean, bank and flight or hover animation. thrusting: the
// ascend key, W or boost is held.
void FlightAttitude(const Frame& f, bool thrusting);

// ---- Vitals -----------------------------------------------------------------------------------

extern bool gHealthSet; // the health has been filled in this power-on
