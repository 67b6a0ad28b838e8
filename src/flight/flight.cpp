/*
 * Storage for two flags the flight files share, both starting false.
 */
#include "flight/flight.h"

bool gAnimOn = false;
bool gHealthSet = false;
