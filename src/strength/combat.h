// Super strength: the strength switch and the melee combo.
#pragma once

struct Frame;

extern bool gCombat;      // super strength is on
extern int gCombo;        // hits landed in the current chain; selects the next chain step
extern int gComboLastHit; // time of the last landed hit, ms
extern int gPunchAt;      // earliest time of the next punch, ms

// Section: the strength key flips gCombat and sets the message line; requests the punch
// clips' dictionary when switched on.
void StrengthSwitch(const Frame& f);

// Section: nothing while gCombat is off. Otherwise the attack input throws what is held or
// punches, then the chain timeout and the mode label.
void MeleeCombo(const Frame& f);

// Power-off: the chain starts again at its first step.
void ReleaseCombo(const Frame& f);
