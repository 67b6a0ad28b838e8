// World operations every power shares: entity queries, the ped enumeration with its standard
// filter, the melee target search, the fixed push, velocity, ragdoll, damage and explosion
// calls, and the host's attack input.
#pragma once

#include "host/hook.h"
#include "host/natives.h"
#include "host/v3.h"

// ---- Entity queries ----------------------------------------------------------------------

// Inline: the ped loops ask them of every ped.
inline bool EntityExists(int entity) {
    return invoke<int>(N_ENTITY_EXISTS, entity) != 0;
}
inline bool EntityDead(int entity) {
    return invoke<int>(N_ENTITY_DEAD, entity) != 0;
}
// World position (flags 1, 1).
inline V3 EntityPos(int entity) {
    return ToV3(invoke<Vector3>(N_ENTITY_COORDS, entity, 1, 1));
}
// As the host reports it: 1 ped, 2 vehicle, anything else neither.
inline int EntityKind(int entity) {
    return invoke<int>(N_ENTITY_KIND, entity);
}

enum : int { ENTITY_PED = 1, ENTITY_VEHICLE = 2 };

// ---- Ped enumeration ---------------------------------------------------------------------

// Lists up to cap peds into buf and keeps, in list order, those that pass the standard
// filter: not the player, exists, and not dead unless withDead (the blasts hit the dead
// too). Returns how many were kept; buf[0..n) holds them.
int FindPeds(int playerPed, int* buf, int cap, bool withDead = false);

// The nearest living ped other than self within maxRange (and not nearer than 0.2 m) whose
// direction from `from` has a dot product of 0.25 or more with dir (unit: about 75 degrees).
// Of two at the same distance the earlier in the host's list wins. 0 for none.
int FindMeleeTarget(int self, V3 from, V3 dir, float maxRange);

// ---- Fixed actions -----------------------------------------------------------------------

// Pushes an entity by a force (fx, fy, fz) at its centre, with the fixed flags every power
// uses. A force that is not finite pushes nothing.
void PushEntity(int entity, V3 force);
// The same push acting at an offset from the entity's centre (its own frame), which also
// sets it turning.
void PushEntityAt(int entity, V3 force, V3 offset);

// Ragdolls a ped for ms milliseconds (minimum and maximum both ms).
void RagdollPed(int ped, int ms);

// Damages a ped by amount. attacker: the player ped for the close-combat powers and the
// breath, 0 for the heat beam, which names no attacker.
void DamagePed(int ped, int amount, int attacker);

// An explosion at p of the host's explosion type. The beam uses (scale, 1, 0, 0.0), the
// slams and the clap (0.0, 1, 1, 0.9). Nothing when a position or number is not finite.
void Explosion(V3 p, int type, float scale, int audible, int invisible, float shake);

// Sets an entity's velocity; nothing when a part is not a finite number.
void SetVelocity(int entity, V3 v);

// ---- Input -------------------------------------------------------------------------------

// The host's attack input is held: the disabled-input query, failing that the plain one.
bool AttackHeld();
