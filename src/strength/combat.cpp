#include "strength/combat.h"

bool gCombat = false;
