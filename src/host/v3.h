// V3: the plugin's own vector of three floats (world metres, z up), passed by value.
#pragma once

#include <cmath>

struct V3 {
    float x, y, z;
};

inline V3 Add(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline V3 Sub(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline V3 Scale(V3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline float Dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline float Len(V3 a) {
    return sqrtf(Dot(a, a));
}
inline float LenXY(V3 a) {
    return sqrtf(a.x * a.x + a.y * a.y);
}
// Unit vector along a, or (0, 0, 0) when a is shorter than eps.
inline V3 NormOrZero(V3 a, float eps = 0.0001f) {
    float l = Len(a);
    return l > eps ? Scale(a, 1.0f / l) : V3{0, 0, 0};
}
// All three parts are finite numbers (no NaN, no infinity).
inline bool Finite(V3 a) {
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}
