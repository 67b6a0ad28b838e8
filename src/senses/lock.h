// Target lock: the candidate list, the lock on the right mouse button, cycling, the reticle.
#pragma once

struct Frame;

constexpr int kCandMax = 16;
extern int gCand[kCandMax]; // this frame's candidates, nearest first
extern int gCandN;          // valid entries of gCand, 0 to 16
extern bool gLockEngaged;   // the player has engaged the lock
extern int gTarget;         // the locked ped, 0 for none
extern bool gHasTarget;     // gTarget is set and the lock is engaged

// Frame section: candidates, lock state, cycling and the reticle.
void TargetLock(const Frame& f);
