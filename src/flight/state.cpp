// Flight state shared by the movement, attitude and vitals steps.

#include "flight/internal.h"

bool gFlying = false;
V3 gVel = {0, 0, 0};
float gStack = 0;
int gTakeoffUntil = 0;
int gLastSpaceTap = 0;
float gFlyHold = 0;
float gHoverZ = 0;
bool gBoom = false;

int gPose = 0;
float gPitchCur = 0;
float gPrevYaw = 0;
bool gAnimOn = false;

bool gHealthSet = false;
