// Flight, attitude and animation, player vitals.
#pragma once

extern bool gAnimOn;    // a flight animation may be running
extern bool gHealthSet; // the health has been filled in this power-on
