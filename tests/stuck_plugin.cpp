// A plugin whose script gives control back once, then hangs in its second frame: it sleeps
// VX_STUCK_MS milliseconds (for ever when unset), then calls a native no world knows and
// waits for the next frame. The host must survive unloading it, and a later run must not
// see anything it does after its host gave up on it.

#include <chrono>
#include <cstdlib>
#include <thread>

#include "host/hook.h"

static void StuckMain() {
    scriptWait(0);
    const char* ms = getenv("VX_STUCK_MS");
    if (!ms) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(atoi(ms)));
    nativeInit(0x00000000DEADBEEFull);
    nativeCall();
    for (;;)
        scriptWait(0);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) scriptRegister((HMODULE)module, StuckMain);
    return TRUE;
}
