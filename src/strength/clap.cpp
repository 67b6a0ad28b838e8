#include "strength/clap.h"

int gClapAnimUntil = 0;
