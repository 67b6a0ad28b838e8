/*
 * Platform helpers: finding the game folder from the executable's path, opening files (on
 * non-Windows hosts turning backslashes into slashes and refusing folders), telling whether the
 * game's window has the focus, loading an XInput library, and reading file stamps and sizes or
 * writing a whole file through Win32 calls. FindGameFolder fills gModDir only once; LoadXInput
 * records in gXInputLibrary which library answered.
 */
#include "host/platform.h"

#include <cstring>

#include "host/text.h"

#if !defined(_WIN32)
#include <cerrno>
#include <sys/stat.h>
#endif

HMODULE gThisModule = nullptr;
char gModDir[260];
char gIniPath[260];
bool gIniLoaded = false;

void ExeFolder(char (&out)[260]) {
    memset(out, 0, sizeof out);
    // GetModuleFileNameA may leave a truncated path unterminated, so the last byte is forced to 0;
    // with no backslash the whole path stays.
    GetModuleFileNameA(nullptr, out, sizeof out);
    out[sizeof out - 1] = 0;
    char* slash = strrchr(out, '\\');
    if (slash) *slash = 0;
}

void FindGameFolder() {
    // Returns once gModDir is set, so the folder is looked up only on the first call.
    if (gModDir[0]) return;
    char exe[260];
    ExeFolder(exe);
    FmtText(gModDir, sizeof gModDir, "%s", exe);
}

FILE* OpenPath(const char* path, const char* mode) {
#if defined(_WIN32)
    return fopen(path, mode);
#else
    char p[600];
    CopyText(p, sizeof p, path);
    for (char* c = p; *c; ++c)
        if (*c == '\\') *c = '/';
    // Windows opens no folder as a file; here fopen would, and a folder named like the
    // settings file would count as one.
    struct stat st;
    if (stat(p, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EACCES;
        return nullptr;
    }
    return fopen(p, mode);
#endif
}

// ---- The keyboard's focus ----------------------------------------------------------------------

bool GameHasFocus() {
    HWND w = GetForegroundWindow();
    // No foreground window counts as having the focus.
    if (!w) return true;
    DWORD process = 0;
    // A window gone between the two calls belongs to no other program.
    if (!GetWindowThreadProcessId(w, &process)) return true;
    return process == GetCurrentProcessId();
}

// ---- The game controller ----------------------------------------------------------------------

const char* const kXInputLibraries[2] = {"xinput1_4.dll", "xinput9_1_0.dll"};
const char* gXInputLibrary = nullptr;

XInputGetStateFn LoadXInput() {
    // Tries xinput1_4 first, then xinput9_1_0; a library that loads without XInputGetState is
    // skipped for the next.
    for (const char* name : kXInputLibraries) {
        HMODULE h = LoadLibraryA(name);
        if (!h) continue;
        // The library is kept for the life of the process, as the plugin is.
        XInputGetStateFn fn = (XInputGetStateFn)(void*)GetProcAddress(h, "XInputGetState");
        if (!fn) continue;
        gXInputLibrary = name;
        return fn;
    }
    return nullptr;
}

// ---- Files read while the game runs ---------------------------------------------------------

static uint64_t Stamp(const FILETIME& t) {
    // High word above low, e.g. high 1 and low 2 give 0x100000002.
    return ((uint64_t)t.dwHighDateTime << 32) | t.dwLowDateTime;
}

static FileState StateOfError(DWORD error) {
    // Only file-not-found and path-not-found mean Missing; any other error, such as access denied,
    // is Unreadable.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileState::Missing
                                                                          : FileState::Unreadable;
}

FileState FileWriteTime(const char* path, uint64_t* stamp) {
    WIN32_FILE_ATTRIBUTE_DATA a;
    memset(&a, 0, sizeof a);
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &a)) return StateOfError(GetLastError());
    // A folder at the path reads as Missing, and stamp is left untouched.
    if (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return FileState::Missing;
    *stamp = Stamp(a.ftLastWriteTime);
    return FileState::Present;
}

HANDLE OpenToRead(const char* path, uint64_t* stamp, FileState* state) {
    // The sharing flags let other programs write, rename or delete the file while it is open here.
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *state = StateOfError(GetLastError());
        return h;
    }
    FILETIME written;
    memset(&written, 0, sizeof written);
    if (!GetFileTime(h, nullptr, nullptr, &written)) {
        CloseHandle(h);
        *state = FileState::Unreadable;
        return INVALID_HANDLE_VALUE;
    }
    *stamp = Stamp(written);
    *state = FileState::Present;
    return h;
}

bool OpenFileSize(HANDLE file, uint64_t* size) {
    DWORD high = 0;
    DWORD low = GetFileSize(file, &high);
    // INVALID_FILE_SIZE is also a valid low word of a large file, so it means failure only when
    // GetLastError reports an error.
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
    *size = ((uint64_t)high << 32) | low;
    return true;
}

bool WriteWholeFile(const char* path, const char* bytes, size_t size) {
    // WriteFile takes a DWORD count, so sizes above 0xFFFFFFFF are refused.
    if (size > 0xFFFFFFFFu) return false;
    HANDLE h = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(h, bytes, (DWORD)size, &written, nullptr) && written == (DWORD)size;
    // CloseHandle runs even after a short write; success needs both every byte written and the
    // close.
    return CloseHandle(h) && ok;
}
