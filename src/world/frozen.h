// The frozen-ped list: the peds the freeze breath holds pinned until they thaw. Below the
// powers: the breath fills it, the grab frees a frozen ped it takes hold of, the HUD counts it.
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

// Freezes ped until the given time: refreshes its record, or else clears its tasks, pins it
// and takes the first free record. A full list leaves it unfrozen.
void FreezePed(int ped, int until);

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
