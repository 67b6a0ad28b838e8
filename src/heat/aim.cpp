#include "heat/aim.h"

#include <cstdint>

#include "config/settings.h"

int gHeadBoneId = -1;
int gHeadDone = 0; // gHeadBoneId has been chosen

void ChooseHeadBone(const Frame& f) {
    if (gHeadDone) return;
    gHeadBoneId = EyeBoneSpace != 0 ? 57278 : -1;
    gHeadDone = 1;
}

int StepEyeAxis() {
    // 64 bits: the step from the largest int does not overflow.
    EyeAxis = (int)(((int64_t)EyeAxis + 1) % 6);
    return EyeAxis;
}
