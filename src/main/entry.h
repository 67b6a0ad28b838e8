// Library entry, start-up thread and script entry: the boot code. Top of the layers with the
// frame driver; nothing outside src/main includes this header.
#pragma once

#include "host/platform.h"

// Sets the host hash constants (host/natives.h); ScriptMain's first act.
void SetHostHashes();

DWORD WINAPI Boot(LPVOID module);
void ScriptMain();

#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);
#else
extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE module, DWORD reason,
                                                               LPVOID reserved);
#endif
