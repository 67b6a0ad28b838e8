// The native floor: a tape's calls replayed with no plugin logic, with the same hashes and
// arguments, through the same hook functions. Built like the plugin, as a library of its own
// that reaches the hook through its imports, so that each call costs what the plugin's does.

#include "bench/tape.h"
#include "host/hook.h"
#include "host/platform.h"

extern "C" void VxFloorFrames(const bench::Event* e, const bench::Event* end, const uint64_t* args,
                              int* peds) {
    for (; e != end; ++e) {
        switch (e->kind) {
        case bench::kNative: {
            nativeInit(e->id);
            const uint64_t* a = args + e->args;
            for (int i = 0; i < e->argc; ++i)
                nativePush64(a[i]);
            nativeCall();
            break;
        }
        case bench::kPedList:
            worldGetAllPeds(peds, (int)e->id);
            break;
        case bench::kKey:
            GetAsyncKeyState((int)e->id);
            break;
        case bench::kMedia:
            mciSendStringA((const char*)(uintptr_t)args[e->args], nullptr, 0, nullptr);
            break;
        }
    }
}
