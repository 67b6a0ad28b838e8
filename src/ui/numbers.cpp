#include "ui/numbers.h"

#include <cmath>
#include <cstdint>

#include "host/frame.h"
#include "host/hook.h"
#include "host/natives.h"
#include "host/safe.h"
#include "host/text.h"
#include "ui/draw.h"

DmgNum gNums[kNumCount];
int gNumIdx = 0;

static const int kLifeMs = 1100; // a number is drawn up to this age and dropped after it

void PushDamageNumber(V3 p, int value, int born) {
    int i = gNumIdx;
    if (i < 0 || i >= kNumCount) i = 0;
    gNums[i] = {p.x, p.y, p.z, value, born, true};
    gNumIdx = (i + 1) % kNumCount;
}

// Whether a number is shown: the flags looked at without a branch each, as most frames have
// none.
static bool AnyShown() {
    bool any = false;
#pragma GCC unroll 32
    for (const DmgNum& n : gNums)
        any |= n.active;
    return any;
}

static void DrawNumbers(const Frame& f) {
    for (DmgNum& n : gNums) {
        if (!n.active) continue;
        int64_t age = DiffMs(f.now, n.born);
        if (age > kLifeMs) {
            n.active = false;
            continue;
        }
        // A clock that ran backwards shows the number as new rather than below its point.
        if (age < 0) age = 0;
        float sx = 0.0f, sy = 0.0f;
        V3 p = {n.x, n.y, n.z + (float)age * 0.0016f}; // rises 1.6 m/s
        if (!Finite(p)) continue;
        if (!invoke<int>(N_WORLD_TO_SCREEN, p.x, p.y, p.z, &sx, &sy)) continue;
        if (!std::isfinite(sx) || !std::isfinite(sy)) continue;
        char text[16];
        TextOut(text).Str("+").Int(n.value);
        int alpha = ToInt((1.0 - (double)age / kLifeMs) * 255.0); // 255 new, 0 at 1100 ms
        DrawTxt(text, sx, sy, 255, 235, 120, alpha);
    }
}

void DamageNumbers(const Frame& f) {
    if (AnyShown()) DrawNumbers(f);
}
