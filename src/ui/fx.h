// The flash and camera shake that hard hits share.
#pragma once

#include "host/v3.h"

// Marks a point: a one-shot ImpactFxName effect of the ImpactFxAsset particle asset, or,
// with no asset configured, a sphere marker of scale * 0.5 m on each axis for this frame.
// An asset that is not loaded yet is requested and nothing shows in this call.
void Impact(V3 p, float scale);

// Shakes the gameplay camera by the named host shake with amplitude CamShake * scale;
// nothing when CamShake is 0 or less.
void Shake(const char* name, float scale);
