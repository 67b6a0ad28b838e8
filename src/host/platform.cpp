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
    GetModuleFileNameA(nullptr, out, sizeof out);
    out[sizeof out - 1] = 0;
    char* slash = strrchr(out, '\\');
    if (slash) *slash = 0;
}

void FindGameFolder() {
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

// ---- The game controller ----------------------------------------------------------------------

const char* const kXInputLibraries[2] = {"xinput1_4.dll", "xinput9_1_0.dll"};
const char* gXInputLibrary = nullptr;

XInputGetStateFn LoadXInput() {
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
