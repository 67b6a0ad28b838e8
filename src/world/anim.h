// Clips: starting a clip of a dictionary on a ped once the dictionary is loaded, the victim's
// clip for an attacker's, and the one clip that no other may interrupt.
#pragma once

#include <cstddef>

extern int gClapAnimUntil; // end of the clap clip, ms; no other clip is started before it

// Starts clip of dict on ped for durationMs (-1: the clip's own length) with the given flags
// once the dictionary is loaded; until then it is requested and nothing plays. An empty dict
// or clip plays nothing.
void PlayAnimDur(int ped, const char* dict, const char* clip, int durationMs, int flags);

// PlayAnimDur for the clip's own length.
// Flags in use: 0 one-shot, 1 held ped's loop, 48 grab start, 49 attacker's hold loop.
void PlayAnimOn(int ped, const char* dict, const char* clip, int flags);

// The victim's clip for an attacker's clip: a final "_att" becomes "_vic" (only in names of
// five characters or more); any other name is copied as it is. Cut to fit size bytes.
void VicAnimName(const char* att, char* out, size_t size);
