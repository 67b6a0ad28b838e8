// Super strength: the strength switch and the melee combo, and the close-combat operations
// that grabbing, the slams and the thunderclap share with it.
#pragma once

#include <cstddef>

#include "host/v3.h"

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

// The nearest living ped other than self within maxRange (and not nearer than 0.2 m) whose
// direction from `from` has a dot product of 0.25 or more with dir (unit: about 75 degrees).
// Of two at the same distance the earlier in the host's list wins. 0 for none.
int FindMeleeTarget(int self, V3 from, V3 dir, float maxRange);

// Starts clip of dict on ped with the given flags once the dictionary is loaded; until then
// it is requested and nothing plays. An empty dict or clip plays nothing.
// Flags in use: 0 one-shot, 1 held ped's loop, 48 grab start, 49 attacker's hold loop.
void PlayAnimOn(int ped, const char* dict, const char* clip, int flags);

// The victim's clip for an attacker's clip: a final "_att" becomes "_vic" (only in names of
// five characters or more); any other name is copied as it is. Cut to fit size bytes.
void VicAnimName(const char* att, char* out, size_t size);
