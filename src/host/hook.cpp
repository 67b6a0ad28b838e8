#include "host/hook.h"

#include <algorithm>
#include <cstring>

static const uint64_t gZeroResult[4] = {0, 0, 0, 0};

const uint64_t* NativeCallResult() {
    const uint64_t* r = nativeCall();
    return r ? r : gZeroResult;
}

int ListPeds(int* buf, int cap) {
    if (!buf || cap <= 0) return 0;
    // A hook that answers more peds than it filled would leave the rest of the count to
    // whatever the buffer held before; cleared, those slots name no ped.
    memset(buf, 0, sizeof(int) * (size_t)cap);
    return std::clamp(worldGetAllPeds(buf, cap), 0, cap);
}
