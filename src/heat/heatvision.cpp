#include "heat/heatvision.h"

bool gChargePower = false;
int gChargeUntil = 0;
int gBeamActiveUntil = 0;
int gBeamReadyAt = 0;
int gStreamTick = 0;

void HeatVision(const Frame&) {}
