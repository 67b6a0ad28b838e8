// Damage numbers: "+value" floating up from where a power hurt something, fading out within
// 1.1 s. A fixed ring of 24; a push overwrites the oldest slot.
#pragma once

#include "host/v3.h"

struct Frame;

// One floating number.
struct DmgNum {
    float x, y, z; // world point where it starts
    int value;     // shown after a plus sign
    int born;      // game time of the push, ms
    bool active;
};

constexpr int kNumCount = 24;
extern DmgNum gNums[kNumCount];
extern int gNumIdx; // the slot the next push overwrites

// Starts a number at p showing "+value", born at game time born (ms).
void PushDamageNumber(V3 p, int value, int born);

// Frame section: draws and ages every number; drops those 1101 ms old or older.
void DamageNumbers(const Frame& f);
