// Stand-ins for the Windows calls of the plugin, with the same names and signatures: a
// scripted keyboard, a game folder and working directory on disk, threads, a recorder of
// media commands whose "open" fails when the wave file is missing, and the XInput libraries
// with the world's pad behind them.

#include <pthread.h>
#include <sys/stat.h>

#include <strings.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "host/platform.h"
#include "sim/sim.h"
#include "sim/simhost.h"

namespace sim {

static std::string gExeWin, gAsiWin, gWorkWin;
static std::mutex gThreadsMu;
static std::vector<pthread_t> gBootThreads;

void ResetWin32() {
    JoinBootThreads();
}

void SetWin32Paths(const std::string& exeWin, const std::string& asiWin, const std::string& workWin) {
    gExeWin = exeWin;
    gAsiWin = asiWin;
    gWorkWin = workWin;
}

void JoinBootThreads() {
    std::vector<pthread_t> ts;
    {
        std::lock_guard<std::mutex> lk(gThreadsMu);
        ts.swap(gBootThreads);
    }
    for (pthread_t t : ts)
        pthread_join(t, nullptr);
}

static DWORD CopyOut(const std::string& s, char* buf, DWORD size) {
    if (!buf || size == 0) return 0;
    DWORD n = (DWORD)std::min<size_t>(s.size(), size - 1);
    memcpy(buf, s.data(), n);
    buf[n] = 0;
    return n;
}

} // namespace sim

using namespace sim;

SHORT GetAsyncKeyState(int vKey) {
    if (vKey < 0 || vKey > 255) return 0;
    return W().keys[vKey] ? (SHORT)0x8000 : 0;
}

MCIERROR mciSendStringA(const char* command, char*, unsigned, HWND) {
    HostScope hs;
    std::string cmd = command ? command : "";
    if (Rec().frames.empty()) Rec().frames.emplace_back();
    MCIERROR r = 0;
    if (cmd.rfind("open \"", 0) == 0) {
        size_t end = cmd.find('"', 6);
        struct stat st;
        if (end == std::string::npos)
            r = 292; // parsing error
        else if (stat(HostPath(cmd.substr(6, end - 6)).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            r = 275; // file not found
    }
    Rec().Cur().media.push_back(cmd);
    Rec().Cur().mediaResults.push_back((int)r);
    return r;
}

DWORD GetModuleFileNameA(HMODULE module, char* fileName, DWORD size) {
    if (module == nullptr) return CopyOut(gExeWin, fileName, size);
    if (module == PluginHandle()) return CopyOut(gAsiWin, fileName, size);
    if (fileName && size) fileName[0] = 0;
    return 0;
}

DWORD GetCurrentDirectoryA(DWORD size, char* buffer) {
    return CopyOut(gWorkWin, buffer, size);
}

namespace {
struct ThreadStart {
    LPTHREAD_START_ROUTINE fn;
    LPVOID param;
};
void* Trampoline(void* p) {
    ThreadStart s = *(ThreadStart*)p;
    delete (ThreadStart*)p;
    s.fn(s.param);
    return nullptr;
}
} // namespace

HANDLE CreateThread(void*, size_t, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD, DWORD* threadId) {
    pthread_t t;
    ThreadStart* s = new ThreadStart{start, param};
    if (pthread_create(&t, nullptr, Trampoline, s) != 0) {
        delete s;
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lk(gThreadsMu);
        gBootThreads.push_back(t);
    }
    if (threadId) *threadId = 1;
    return (HANDLE)(uintptr_t)1;
}

BOOL DisableThreadLibraryCalls(HMODULE) {
    return TRUE;
}

// The XInput libraries: a handle of either answers XInputGetState from the world's pad.
static char gXInput14Module, gXInput910Module;

static DWORD WINAPI SimXInputGetState(DWORD user, XInputState* state) {
    return AnswerXInput(user, state);
}

HMODULE LoadLibraryA(const char* fileName) {
    HostScope hs;
    std::string name = fileName ? fileName : "";
    W().libraryLoads.push_back(name);
    if (strcasecmp(name.c_str(), "xinput1_4.dll") == 0 && W().xinput14) return &gXInput14Module;
    if (strcasecmp(name.c_str(), "xinput9_1_0.dll") == 0 && W().xinput910) return &gXInput910Module;
    return nullptr;
}

void* GetProcAddress(HMODULE module, const char* procName) {
    if (module != &gXInput14Module && module != &gXInput910Module) return nullptr;
    if (!procName || strcmp(procName, "XInputGetState") != 0) return nullptr;
    return (void*)&SimXInputGetState;
}
