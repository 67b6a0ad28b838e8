#include "heat/aim.h"

int gHeadBoneId = -1;
int gHeadDone = 0;
