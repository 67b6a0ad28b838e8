// The radial blast that the thunderclap, the slams and the grab slam's second blow share:
// every ped within a radius of a centre (the dead too, never the player) is ragdolled and
// pushed outwards, harder towards the centre, fading linearly to nothing at the edge.
#pragma once

#include "host/v3.h"

// What sets one blast apart from another; the radius and force come from the settings.
struct BlastRow {
    int maxPeds;   // peds listed at most
    int ragdollMs; // ragdoll time of a ped struck, ms
    bool flat;     // pushed along the horizontal direction from the centre only
    float lift;    // flat: upward force at the centre; else added to the direction's z
    bool damages;  // damage * k + damageAdd, with a damage number of a quarter of it
    int damageAdd; // added to the faded damage
};

// One row per blast, side by side.
// clang-format off
//                                    peds  ragdoll flat   lift    damages add
constexpr BlastRow kClapBlast       = {1024, 3000,  false, 0.45f,  true,   40};
constexpr BlastRow kSlamBlast       = {1024, 2500,  true,  240.0f, false,  0};
constexpr BlastRow kSecondSlamBlast = {256,  2500,  false, 0.4f,   false,  0};
// clang-format on

// Blasts every ped from 0.1 m to R from c but playerPed and spared (0 for none): ragdolled
// for row.ragdollMs and pushed by F * k, k being 1 at the centre and 0 at R; the lift of a
// flat row does not scale with F. A radius that is not a finite number reaches nobody.
void RadialBlast(const BlastRow& row, int playerPed, V3 c, float R, float F, int damage, int spared, int now);
