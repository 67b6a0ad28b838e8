// The stand-in hook's plain exports: what the end-to-end host uses to check the registration,
// play a scenario and record the .asi's media commands. The scenario is played inside the hook
// by the player that the Linux host uses too (sim/player.h); keys come back to the host through
// a callback, and the host injects them with SendInput, so the plugin reads them through the
// real GetAsyncKeyState.
//
// One list, two uses: ScriptHookRDR2.dll defines these functions (exported by name through
// e2e/ScriptHookRDR2.def), and vantorex-host.exe declares a pointer of the same type for each
// and fills it with GetProcAddress.
#pragma once

#include "host/platform.h"

// What the host does while the hook plays a scenario. A callback that answers 0 stops the run.
struct VxE2eCallbacks {
    void* ctx;
    // A key goes down (down = 1) or up before frame `frame`; name as the scenario writes it.
    int (*key)(void* ctx, int vk, int down, const char* name, int frame);
    // Frame `frame` has run; the game clock now reads `now` ms.
    int (*frameDone)(void* ctx, int frame, int now);
    // A line for the host's output (notes and the texts of a frame for `hud`).
    void (*say)(void* ctx, const char* line);
    // The game's window goes to the background behind another program's (on = 0) or comes to
    // the foreground again (on = 1) before frame `frame`.
    int (*focus)(void* ctx, int on, int frame);
};

// X(result, name, parameters)
#define VX_E2E_EXPORTS(X)                                                                                    \
    /* Registration: waits up to ms for the first scriptRegister; 1 when it came. */                         \
    X(int, VxE2eWaitRegistered, (unsigned ms))                                                               \
    X(int, VxE2eRegisterCount, (void))                                                                       \
    X(void*, VxE2eRegisteredModule, (void))                                                                  \
    X(unsigned, VxE2eRegisterThread, (void))                                                                 \
    /* Plays the scenario file, one frame at a time on the script fibre, and writes the canonical */         \
    /* recording (sim/recording.h) to the file `recording`. 1 when every frame ran; 0 when the run */        \
    /* failed (unknown native, wrong argument count, a callback's stop): see VxE2eFailure. */                \
    X(int, VxE2ePlay, (const char* scenario, const char* recording, const VxE2eCallbacks* callbacks))        \
    X(const char*, VxE2eFailure, (void))                                                                     \
    X(unsigned long long, VxE2eRecordingHash, (void))                                                        \
    /* The .asi's import of mciSendStringA is routed here: the command is passed on to winmm and */          \
    /* recorded with its answer, as the Linux host records its stand-in's. */                                \
    X(MCIERROR, VxE2eMciSendStringA, (LPCSTR command, LPSTR answer, UINT answerSize, HWND callback))

// The pad's state as the world of the scenario being played holds it, recorded as the
// plugin's XInputGetState call: the stand-in xinput1_4.dll (e2e/xinput.cpp) answers through
// this export. Not the host's.
extern "C" DWORD VxE2ePadState(DWORD user, XInputState* state);
