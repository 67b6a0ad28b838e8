// Heat-vision cycle: charge, fire, recharge.
#pragma once

extern bool gChargePower;    // the eyes are charging
extern int gBeamActiveUntil; // the beams fire while now < gBeamActiveUntil, ms; 0 none
