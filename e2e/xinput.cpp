// The stand-in xinput1_4.dll of the end-to-end stage: the .asi loads it by name from the game
// folder (LoadLibraryA, as on a player's machine) and asks it for the pad's state. It answers
// through the stand-in hook, whose world holds the scenario's pad and records each call, as
// the Linux host's stand-in of XInputGetState does.

#include "e2e/e2e.h"

typedef DWORD (*PadStateFn)(DWORD user, XInputState* state);

extern "C" DWORD WINAPI XInputGetState(DWORD user, XInputState* state) {
    static PadStateFn answer = nullptr;
    if (!answer) {
        HMODULE hook = GetModuleHandleA("ScriptHookRDR2.dll");
        answer = hook ? (PadStateFn)(void*)GetProcAddress(hook, "VxE2ePadState") : nullptr;
    }
    return answer ? answer(user, state) : kXInputNotConnected;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
