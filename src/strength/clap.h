// Thunderclap.
#pragma once

struct Frame;

extern int gClapAnimUntil; // end of the clap clip, ms; no other clip is started before it

// Section 10: the clap key, the clip and the blast at the clip's phase (or by the timer).
void ThunderclapStep(const Frame& f);
