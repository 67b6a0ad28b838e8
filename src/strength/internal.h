// What the strength files share among themselves; other folders use strength/combat.h,
// strength/grab.h and the other public headers of the folder.
#pragma once

#include "host/v3.h"

// The host's attack input is held: the disabled-input query, failing that the plain one.
bool AttackHeld();

// Sets an entity's velocity; nothing when a part is not a finite number.
void SetVelocity(int entity, V3 v);
