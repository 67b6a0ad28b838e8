// Heat vision: charge, fire, recharge.
#pragma once

struct Frame;

extern bool gChargePower;    // the eyes are charging
extern int gChargeUntil;     // the charge completes at this game time, ms
extern int gBeamActiveUntil; // the beams fire while now < gBeamActiveUntil, ms; 0 none. The
                             // breath sets it to 0 to cut a beam short.
extern int gBeamReadyAt;     // a new charge may start once now reaches this, ms
extern int gStreamTick;      // the next damage tick is due at this game time, ms

#include "host/v3.h"

// One damage tick at a beam end: an explosion there; when an entity was struck, damage if
// it is a ped (300 x scale) and a damage number (35 x scale + 5) for any kind.
void BeamDamage(V3 pos, int entity, float scale);

// Frame section: the heat key, the charge, the firing and the damage ticks.
void HeatVision(const Frame& f);
