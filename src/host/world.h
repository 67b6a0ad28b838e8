// World operations every power shares: entity queries, the ped enumeration with its standard
// filter, and the fixed push, ragdoll, damage and explosion calls.
#pragma once

#include "host/v3.h"

// ---- Entity queries ----------------------------------------------------------------------

bool EntityExists(int entity);
bool EntityDead(int entity);
V3 EntityPos(int entity);   // world position (flags 1, 1)
int EntityKind(int entity); // as the host reports it: 1 ped, 2 vehicle, anything else neither

enum : int { ENTITY_PED = 1, ENTITY_VEHICLE = 2 };

// ---- Ped enumeration ---------------------------------------------------------------------

// Lists up to cap peds into buf and keeps, in list order, those that pass the standard
// filter: not the player, exists, and not dead unless withDead (the blasts hit the dead
// too). Returns how many were kept; buf[0..n) holds them.
int FindPeds(int playerPed, int* buf, int cap, bool withDead = false);

// ---- Fixed actions -----------------------------------------------------------------------

// Pushes an entity by a force (fx, fy, fz) at its centre, with the fixed flags every power
// uses. A force that is not finite pushes nothing.
void PushEntity(int entity, V3 force);

// Ragdolls a ped for ms milliseconds (minimum and maximum both ms).
void RagdollPed(int ped, int ms);

// Damages a ped by amount. attacker: the player ped for the close-combat powers and the
// breath, 0 for the heat beam, which names no attacker.
void DamagePed(int ped, int amount, int attacker);

// An explosion at p of the host's explosion type. The beam uses (scale, 1, 0, 0.0), the
// slams and the clap (0.0, 1, 1, 0.9). Nothing when a position or number is not finite.
void Explosion(V3 p, int type, float scale, int audible, int invisible, float shake);
