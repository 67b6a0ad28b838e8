// Angles: headings sent to the game are degrees in [-180, 180].
#pragma once

#include <cmath>

constexpr float kDegToRad = 0.017453292f; // radians per degree

// deg brought into [-180, 180] by adding or subtracting 360; a value that is not finite
// gives 0.
inline float WrapDeg(float deg) {
    if (!std::isfinite(deg)) return 0.0f;
    // fmodf is exact and keeps a huge value from looping for ever; the loops then bring
    // (-360, 360) into [-180, 180].
    if (deg > 180.0f || deg < -180.0f) deg = fmodf(deg, 360.0f);
    while (deg > 180.0f)
        deg -= 360.0f;
    while (deg < -180.0f)
        deg += 360.0f;
    return deg;
}
