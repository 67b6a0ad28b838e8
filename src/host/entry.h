// Library entry, start-up thread and script entry.
#pragma once

#include <cstdint>

#include "host/platform.h"

extern HMODULE gThisModule; // the plugin's own module, as the loader passed it
extern char gModDir[260];   // folder of the host executable, no trailing backslash
extern char gIniPath[260];  // settings file tried or opened, or "(relative to working dir)"
extern bool gIniLoaded;     // a settings file was opened

// Host hash constants, set once by ScriptMain.
extern uint32_t H_INPUT_JUMP;
extern uint32_t H_INPUT_ATTACK;
extern uint32_t H_MK_SPHERE;
extern uint32_t H_MK_CYLINDER;

// The host executable's path cut at its last backslash (the whole path when it has none).
void ExeFolder(char (&out)[260]);

// Fills gModDir from the host executable's path when it is still empty.
void FindGameFolder();

DWORD WINAPI Boot(LPVOID module);
void ScriptMain();

#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);
#else
extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE module, DWORD reason,
                                                               LPVOID reserved);
#endif
