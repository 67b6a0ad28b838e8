#include "host/hook.h"

static const uint64_t gZeroResult[4] = {0, 0, 0, 0};

const uint64_t* NativeCallResult() {
    const uint64_t* r = nativeCall();
    return r ? r : gZeroResult;
}

int ListPeds(int* buf, int cap) {
    if (!buf || cap <= 0) return 0;
    int n = worldGetAllPeds(buf, cap);
    if (n < 0) return 0;
    if (n > cap) return cap;
    return n;
}
