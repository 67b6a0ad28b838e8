// The stand-in hook's plain exports: what the end-to-end host uses to set up the world, run
// frames and read the recording. Keys are not among them: the host injects those with
// SendInput, so the plugin reads them through the real GetAsyncKeyState.
//
// One list, two uses: ScriptHookRDR2.dll defines these functions (exported by name through
// e2e/ScriptHookRDR2.def), and vantorex-host.exe declares a pointer of the same type for each
// and fills it with GetProcAddress.
#pragma once

// X(result, name, parameters)
#define VX_E2E_EXPORTS(X)                                                                                    \
    /* Registration: waits up to ms for the first scriptRegister; 1 when it came. */                         \
    X(int, VxE2eWaitRegistered, (unsigned ms))                                                               \
    X(int, VxE2eRegisterCount, (void))                                                                       \
    X(void*, VxE2eRegisteredModule, (void))                                                                  \
    X(unsigned, VxE2eRegisterThread, (void))                                                                 \
    /* World set-up; positions in metres, angles in degrees, times in seconds. */                            \
    X(void, VxE2eSetPlayer, (float x, float y, float z))                                                     \
    X(int, VxE2eAddEntity, (int wagon, float x, float y, float z, int health))                               \
    X(void, VxE2eAddBox, (float x0, float y0, float z0, float x1, float y1, float z1))                       \
    X(void, VxE2eSetCamera, (float pitch, float heading))                                                    \
    X(void, VxE2eSetFrameTime, (float seconds))                                                              \
    X(void, VxE2eSetSeat, (int inVehicle, int onMount))                                                      \
    /* A texture dictionary loads at this request; < 0 never. */                                             \
    X(void, VxE2eSetTextureLoad, (int requests))                                                             \
    /* One game frame: ScriptMain runs on its fibre until scriptWait; then the world moves on. */            \
    /* 0 once the run has failed (unknown native, wrong argument count): see VxE2eFailure. */                \
    X(int, VxE2eFrame, (void))                                                                               \
    X(const char*, VxE2eFailure, (void))                                                                     \
    X(int, VxE2eNow, (void))                                                                                 \
    X(int, VxE2ePlayerHandle, (void))                                                                        \
    X(void, VxE2ePlayerState, (float* pos3, float* vel3, int* health, int* maxHealth))                       \
    /* The recording of the last frame: native calls and texts drawn. */                                     \
    X(int, VxE2eCallCount, (void))                                                                           \
    X(int, VxE2eCall, (int i, unsigned long long* hash, unsigned long long* args, int cap))                  \
    X(const char*, VxE2eNativeName, (unsigned long long hash))                                               \
    X(int, VxE2eTextCount, (void))                                                                           \
    X(int, VxE2eText, (int i, char* buf, int cap, float* xy, int* rgba))
