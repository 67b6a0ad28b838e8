// Arithmetic that stays defined for any settings value and any native result.
//
// Time stamps are game milliseconds in a signed 32-bit int; a stamp built from `now` and a
// duration read from the settings file must not overflow. Float to int conversions of
// huge or non-finite values are undefined in C++, so they go through ToInt.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// now + ms, saturated to the int range.
inline int AddMs(int now, int64_t ms) {
    // now + ms cannot overflow 64 bits: ms is at most a sum of two ints.
    return (int)std::clamp<int64_t>((int64_t)now + ms, std::numeric_limits<int>::min(),
                                    std::numeric_limits<int>::max());
}

// a - b in 64 bits: never overflows, whatever the two stamps are.
inline int64_t DiffMs(int a, int b) {
    return (int64_t)a - (int64_t)b;
}

// Float to int, truncated towards zero like a cast; NaN gives 0 and values beyond the int
// range give its ends.
inline int ToInt(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int>::min();
    return (int)v;
}

// Double to float. A value half a step or more beyond the largest float becomes an
// infinity of its sign, as IEEE rounding gives, without relying on the out-of-range
// conversion; anything nearer rounds to the nearest float.
inline float ToFloat(double v) {
    const double kHalfStepBeyond = 3.4028235677973366e38; // largest float + half its last step
    if (v >= kHalfStepBeyond) return std::numeric_limits<float>::infinity();
    if (v <= -kHalfStepBeyond) return -std::numeric_limits<float>::infinity();
    return (float)v;
}

// v clamped to [lo, hi] like std::clamp, for bounds that come from the settings file: it
// stays defined when they make lo > hi (below lo gives lo, otherwise above hi gives hi),
// which std::clamp does not. NaN stays NaN.
inline float ClampSetting(float v, float lo, float hi) {
    return v < lo ? lo : (hi < v ? hi : v);
}

// v within [lo, hi] (lo <= hi); NaN gives lo.
inline float ClampNum(float v, float lo, float hi) {
    return v > lo ? (v < hi ? v : hi) : lo;
}

// A fraction (a progress, a fade) brought into [0, 1]; NaN gives 0.
inline float Clamp01(double v) {
    return v > 0.0 ? (v < 1.0 ? (float)v : 1.0f) : 0.0f;
}

// v, or fallback when v is NaN or infinite: for native answers that must not reach the next
// native call.
inline float FiniteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

// Saturating int sum, for health and damage arithmetic.
inline int AddSat(int a, int64_t b) {
    return AddMs(a, b);
}

// Remainder of v by m (m > 0) in 0..m-1, also for a negative v (a game timer read as
// negative), so that it can index a table.
inline int PosMod(int64_t v, int m) {
    int64_t r = v % m;
    return (int)(r < 0 ? r + m : r);
}
