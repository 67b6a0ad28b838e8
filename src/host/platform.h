// The Windows calls the plugin makes, in one place, and where the plugin runs: its module,
// the game folder and the settings file found at start-up.
//
// On Windows these are the real system functions. Everywhere else the simulated host
// provides functions with the same names and signatures, so the plugin sources compile
// unchanged for both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <mmsystem.h>
#else
typedef void* HMODULE;
typedef void* HINSTANCE;
typedef void* HANDLE;
typedef void* HWND;
typedef void* LPVOID;
typedef int BOOL;
typedef short SHORT;
typedef uint32_t DWORD;
typedef uint32_t MCIERROR;
typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID);
#define WINAPI
#define TRUE 1
#define FALSE 0
#define DLL_PROCESS_ATTACH 1

SHORT GetAsyncKeyState(int vKey);
MCIERROR mciSendStringA(const char* command, char* returnString, unsigned returnLength, HWND callback);
DWORD GetModuleFileNameA(HMODULE module, char* fileName, DWORD size);
DWORD GetCurrentDirectoryA(DWORD size, char* buffer);
HANDLE CreateThread(void* security, size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD flags,
                    DWORD* threadId);
BOOL DisableThreadLibraryCalls(HMODULE module);
#endif

// ---- Where the plugin runs ------------------------------------------------------------------

extern HMODULE gThisModule; // the plugin's own module, as the loader passed it
extern char gModDir[260];   // folder of the host executable, no trailing backslash
extern char gIniPath[260];  // settings file tried or opened, or "(relative to working dir)"
extern bool gIniLoaded;     // a settings file was opened

// The host executable's path cut at its last backslash (the whole path when it has none).
void ExeFolder(char (&out)[260]);

// Fills gModDir from the host executable's path when it is still empty.
void FindGameFolder();

// Opens a file named with Windows path separators ("dir\file"). On Windows this is fopen;
// elsewhere each backslash is taken as a slash first, and a folder fails to open as it does
// on Windows.
FILE* OpenPath(const char* path, const char* mode);
