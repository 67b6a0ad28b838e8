// Flight and movement: the movement modes and flight physics, the flying body's attitude
// and animation, and the player's vitals. What other folders use; the state the flight files
// share among themselves is in flight/internal.h.
#pragma once

#include "host/v3.h"

struct Frame;

// ---- Movement and flight --------------------------------------------------------------------

extern bool gFlying; // flying; false on foot (the slam and hero dives end a flight)
extern V3 gVel;      // flight velocity sent to the game, m/s; zero on foot (set by the dives)
extern float gStack; // speed stack built by boost taps in the air, 0 to 4 (shown by the HUD)

// The movement rate on the ground while the boost key is held.
void RunSpeed(const Frame& f);
// On foot or flying: take-off, drop, landing, thrust, hover, booms, attitude, mode label.
void Movement(const Frame& f);

// Debug key: FlightYawOffset + 90, back to 0 at 360 (in memory only). Returns the new value.
float StepFlightYawOffset();

// Power-off: clears the player's tasks when a flight animation may be running.
void ReleaseFlightAnim(const Frame& f);

// Power-off while flying: the weapons' hide flags back to 0. gFlying carries over.
void ReleaseFlightFlags(const Frame& f);

// ---- Vitals -----------------------------------------------------------------------------------

// Every powered frame with a player ped, vehicle and mount frames too: regeneration,
// invincibility, no ragdoll, the raised maximum health and the fill once per power-on.
void PlayerVitals(const Frame& f);

// Power-on: the next vitals frame fills the health again.
void ArmHealthFill();

// Power-off: the player may die and ragdoll again (the player ped of the last powered frame
// too, when it is not the current one).
void ReleaseVitals(const Frame& f);
