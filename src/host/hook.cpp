#include "host/hook.h"

#include <algorithm>

const uint64_t kNoResult[4] = {0, 0, 0, 0};

// The hook fills this list, not the caller's buffer (which may hold anything): a hook that
// answers more peds than it filled leaves those slots as they were, and here they hold 0.
// Only the slots the previous answer covered can hold a handle, so only they are cleared;
// the rest are still 0 from load. The cost follows the peds, not the list's size.
static int gPedList[kPedListCap];
static int gPedListUsed; // slots of gPedList the previous answer covered

int ListPeds(int* buf, int cap) {
    if (!buf || cap <= 0) return 0;
    cap = std::min(cap, kPedListCap);
    std::fill(gPedList, gPedList + gPedListUsed, 0);
    int n = std::clamp(worldGetAllPeds(gPedList, cap), 0, cap);
    gPedListUsed = n;
    std::copy(gPedList, gPedList + n, buf);
    return n;
}
