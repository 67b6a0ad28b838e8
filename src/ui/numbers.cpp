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

// Each slot's text, "+value", made when the slot first shows its value and kept while it does:
// a number is drawn in some seventy frames.
static char gNumText[kNumCount][16];
static int gNumTextOf[kNumCount];
static bool gNumTextMade[kNumCount];

static const char* NumberText(int i, int value) {
    if (!gNumTextMade[i] || gNumTextOf[i] != value) {
        TextPieces(gNumText[i]).Str("+").Int(value);
        gNumTextOf[i] = value;
        gNumTextMade[i] = true;
    }
    return gNumText[i];
}

static void DrawNumbers(const Frame& f) {
    for (int i = 0; i < kNumCount; ++i) {
        DmgNum& n = gNums[i];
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
        int alpha = ToInt((1.0 - (double)age / kLifeMs) * 255.0); // 255 new, 0 at 1100 ms
        DrawTxt(NumberText(i, n.value), sx, sy, 255, 235, 120, alpha);
    }
}

void DamageNumbers(const Frame& f) {
    if (AnyShown()) DrawNumbers(f);
}
