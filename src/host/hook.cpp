#include "host/hook.h"

#include <algorithm>

static const uint64_t gZeroResult[4] = {0, 0, 0, 0};

const uint64_t* NativeCallResult() {
    const uint64_t* r = nativeCall();
    return r ? r : gZeroResult;
}

int ListPeds(int* buf, int cap) {
    if (!buf || cap <= 0) return 0;
    return std::clamp(worldGetAllPeds(buf, cap), 0, cap);
}
