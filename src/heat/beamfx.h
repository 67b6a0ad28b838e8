// Internal to heat/: the charge glow, the bead chains and the beam glows.
#pragma once

#include "host/v3.h"

// The glow at one eye while charging: grows with the charge progress towards doneAt, the
// game time at which the charge completes (ms).
void DrawChargeFx(int now, int doneAt, V3 p, int r, int g, int b);

// One beam from a to b as a chain of pulsing beads with start and end glows; nothing for a
// beam shorter than 0.1 m. phase (radians) sets the pulse apart from the other beam.
void DrawBeamBeads(V3 a, V3 b, float phase, int now);

// The pulsing glows at both eyes and both beam ends, drawn after the bead chains.
void DrawBeamGlows(V3 eyeA, V3 eyeB, V3 end1, V3 end2, int now);
