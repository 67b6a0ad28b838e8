#include "heat/heatvision.h"

bool gChargePower = false;
int gBeamActiveUntil = 0;
