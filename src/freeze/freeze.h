// Freeze breath and the frozen-ped list: the frost cone of the freeze key, and the peds it
// holds pinned until they thaw.
#pragma once

struct Frame;

// One record of the frozen-ped list.
struct Frozen {
    int ped;              // the frozen ped; 0 in a free record
    int until;            // game time after which the ped thaws, ms
    unsigned char active; // the record is in use
};

constexpr int kFrozenMax = 32;
extern Frozen gFroz[kFrozenMax]; // slot order, no packing; in use exactly when active
extern int gFrzTick;             // game time the next freeze tick is due, ms

// Section 9: the breath while the freeze key is held: sound, frost trail, cold light, and
// at each tick the peds in the cone frozen, damaged and numbered.
void FreezeBreath(const Frame& f);

// Every frame with the powers off, and every powered frame with a player ped: the glow of
// each frozen ped, and the thaw of those whose time is up or that are gone.
void UpdateFrozen(int now);

// Thaws one record: an existing ped is unpinned and falls as a ragdoll; the record is freed.
void UnfreezePed(Frozen* rec);

// Power-off: every record in use is thawed, in slot order.
void ReleaseFrozen(const Frame& f);

// A frozen ped taken hold of: unpinned and its record freed, without the thaw's fall.
// Nothing when the ped is not frozen.
void UnpinFrozen(int ped);
