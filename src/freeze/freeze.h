// Freeze breath: the frost cone of the freeze key. The peds it freezes are held in the
// frozen-ped list (world/frozen.h).
#pragma once

#include "world/frozen.h"

struct Frame;

extern int gFrzTick; // game time the next freeze tick is due, ms

// Section 9: the breath while the freeze key is held: sound, frost trail, cold light, and
// at each tick the peds in the cone frozen, damaged and numbered. The ped the grab holds is
// passed over: pinned, it would hang in the player's hands.
void FreezeBreath(const Frame& f);
