#include "senses/lock.h"

int gCand[kCandMax];
int gCandN = 0;
bool gLockEngaged = false;
int gTarget = 0;
bool gHasTarget = false;

void TargetLock(const Frame&) {}
