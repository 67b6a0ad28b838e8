#include "host/hook.h"

#include <algorithm>

const uint64_t kNoResult[4] = {0, 0, 0, 0};

int ListPeds(int* buf, int cap) {
    if (!buf || cap <= 0) return 0;
    return std::clamp(worldGetAllPeds(buf, cap), 0, cap);
}
