// The Windows calls the plugin makes, in one place, and where the plugin runs: its module,
// the game folder and the settings file found at start-up; and the game controller's
// library, loaded only when it is first wanted.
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
typedef uint8_t BYTE;
typedef uint16_t WORD;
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
HMODULE LoadLibraryA(const char* fileName);
void* GetProcAddress(HMODULE module, const char* procName);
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

// ---- The game controller (XInput) -----------------------------------------------------------
// Our own declarations of what the plugin reads from XInput: the state of one controller and
// the one function that gives it.

struct XInputGamepad {
    WORD buttons;      // kXInput... bits, set while held
    BYTE leftTrigger;  // 0 (released) to 255 (fully pulled)
    BYTE rightTrigger; // 0 to 255
    SHORT thumbLX;     // -32768 (left) to 32767 (right), 0 centred
    SHORT thumbLY;     // -32768 (down, towards the player) to 32767 (up, away)
    SHORT thumbRX;
    SHORT thumbRY;
};

struct XInputState {
    DWORD packet; // changes whenever the state changes
    XInputGamepad pad;
};

// Bits of XInputGamepad::buttons.
enum : WORD {
    kXInputDpadUp = 0x0001,
    kXInputDpadDown = 0x0002,
    kXInputDpadLeft = 0x0004,
    kXInputDpadRight = 0x0008,
    kXInputStart = 0x0010,
    kXInputBack = 0x0020,
    kXInputLeftThumb = 0x0040,
    kXInputRightThumb = 0x0080,
    kXInputLeftShoulder = 0x0100,
    kXInputRightShoulder = 0x0200,
    kXInputA = 0x1000,
    kXInputB = 0x2000,
    kXInputX = 0x4000,
    kXInputY = 0x8000,
};

// What XInputGetState answers.
constexpr DWORD kXInputOk = 0;              // ERROR_SUCCESS: the state is filled in
constexpr DWORD kXInputNotConnected = 1167; // ERROR_DEVICE_NOT_CONNECTED

typedef DWORD(WINAPI* XInputGetStateFn)(DWORD user, XInputState* state);

// The libraries tried, in this order, by LoadXInput.
extern const char* const kXInputLibraries[2];

// Loads the first XInput library there is (xinput1_4.dll, else xinput9_1_0.dll) and gives its
// XInputGetState; null when neither library or the function is there. Sets gXInputLibrary.
XInputGetStateFn LoadXInput();

extern const char* gXInputLibrary; // the library LoadXInput loaded, or null
