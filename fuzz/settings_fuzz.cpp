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

// The bytes in pieces of a size taken from the input, as the plugin reads the file while the
// game runs.
struct Pieces {
    const uint8_t* data;
    size_t size, next, piece;
};

static bool NextPiece(IniBytes* b) {
    Pieces& p = *(Pieces*)b->ctx;
    if (p.next >= p.size) return false;
    b->data = (const char*)p.data + p.next;
    b->size = p.size - p.next < p.piece ? p.size - p.next : p.piece;
    p.next += b->size;
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static unsigned char fromFile[kSettingBytes], fromPieces[kSettingBytes];
    ResetSettings();
    FILE* f = fmemopen((void*)data, size, "r");
    if (!f) return 0;
    LoadSettings(f);
    IniTail fileTail = ReadIniTail(f);
    fclose(f);
    SaveSettings(fromFile);

    // The same settings and tail from the buffer, whatever the size of its pieces.
    ResetSettings();
    Pieces p{data, size, 0, size ? (size_t)data[0] % 7 + 1 : 1};
    IniBytes b;
    b.more = NextPiece;
    b.ctx = &p;
    LoadSettings(b);
    IniTail bytesTail = ReadIniTail(b);
    SaveSettings(fromPieces);
    if (memcmp(fromFile, fromPieces, sizeof fromFile) != 0) abort();
    if (fileTail.ctrlZ != bytesTail.ctrlZ || fileTail.settings != bytesTail.settings) abort();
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
