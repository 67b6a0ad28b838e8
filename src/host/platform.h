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
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x1u
#define FILE_SHARE_WRITE 0x2u
#define FILE_SHARE_DELETE 0x4u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define FILE_ATTRIBUTE_NORMAL 0x80u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_READ_FAULT 30u
#define ERROR_SHARING_VIOLATION 32u
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define NO_ERROR 0u

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
struct WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};
enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard };

SHORT GetAsyncKeyState(int vKey);
HWND GetForegroundWindow();
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);
DWORD GetCurrentProcessId();
MCIERROR mciSendStringA(const char* command, char* returnString, unsigned returnLength, HWND callback);
DWORD GetModuleFileNameA(HMODULE module, char* fileName, DWORD size);
DWORD GetCurrentDirectoryA(DWORD size, char* buffer);
HANDLE CreateThread(void* security, size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD flags,
                    DWORD* threadId);
BOOL DisableThreadLibraryCalls(HMODULE module);
HMODULE LoadLibraryA(const char* fileName);
void* GetProcAddress(HMODULE module, const char* procName);
HANDLE CreateFileA(const char* fileName, DWORD access, DWORD shareMode, void* security, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written, void* overlapped);
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
BOOL GetFileAttributesExA(const char* fileName, GET_FILEEX_INFO_LEVELS level, void* info);
BOOL CloseHandle(HANDLE object);
DWORD GetLastError();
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

// ---- The keyboard's focus --------------------------------------------------------------------

// The window in the foreground belongs to this process, or there is none (a host without a
// window still plays). GetAsyncKeyState reports keys pressed in any window, so the plugin
// reads keys only while this holds.
bool GameHasFocus();

// ---- Files read while the game runs ---------------------------------------------------------
// With the system's own calls, which allocate nothing in the plugin (the C library's fopen
// does), so that a frame may look at a file and read it.

// What a look at a file found.
enum class FileState : unsigned char {
    Present,
    Missing,    // no such file (a folder of that name counts as none)
    Unreadable, // there, but it cannot be looked at or opened (locked, no access)
};

// The last-write time of the file at path, in 100 ns steps since 1601 as Windows keeps it,
// without opening the file (a locked file too).
FileState FileWriteTime(const char* path, uint64_t* stamp);

// Opens the file at path for reading, shared with every writer and with its deletion so that
// an editor can always save, and gives its last-write time. INVALID_HANDLE_VALUE when it cannot
// be opened, with *state saying why. Read it with ReadFile, close it with CloseHandle.
HANDLE OpenToRead(const char* path, uint64_t* stamp, FileState* state);

// The size of an open file in bytes; false when it cannot be told.
bool OpenFileSize(HANDLE file, uint64_t* size);

// Writes bytes as the whole of the file at path (made or emptied first), with the system's own
// calls, so that a frame that writes a file allocates nothing. False when the file cannot be
// made or not every byte is written.
bool WriteWholeFile(const char* path, const char* bytes, size_t size);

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
