// Super strength switch and melee combo.
#pragma once

extern bool gCombat; // super strength is on
