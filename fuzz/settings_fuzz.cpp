// libFuzzer target: any bytes as a settings file. The reader must stay within its buffers,
// terminate every text setting, leave every decimal setting finite and never hit undefined
// behaviour (run under ASan + UBSan).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/keys.h"
#include "config/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetSettings();
    FILE* f = fmemopen((void*)data, size, "r");
    if (!f) return 0;
    LoadSettings(f);
    fclose(f);
    for (int i = 0; i < kSettingCount; ++i) {
        const Setting& s = kSettings[i];
        if (s.type == SettingType::Text && strnlen((const char*)s.ptr, (size_t)s.size) >= (size_t)s.size)
            abort();
        if (s.type == SettingType::Key && *(int*)s.ptr == 0) abort(); // a key setting never becomes "no key"
        if (s.type == SettingType::Float && !std::isfinite(*(float*)s.ptr))
            abort(); // nor a float NaN or infinite
    }
    char name[64];
    size_t n = size < sizeof name - 1 ? size : sizeof name - 1;
    memcpy(name, data, n);
    name[n] = 0;
    int code = ParseKey(name);
    if (code < 0 || code > 255) abort();
    return 0;
}
