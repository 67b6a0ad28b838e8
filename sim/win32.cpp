// Stand-ins for the Windows calls of the plugin, with the same names and signatures: a
// scripted keyboard, a game folder and working directory on disk, threads, a recorder of
// media commands whose "open" fails when the wave file is missing, the XInput libraries
// with the world's pad behind them, and files read with the system's own calls, of which the
// host may lock some as another program would.

#include <fcntl.h>
#include <pthread.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "host/platform.h"
#include "sim/sim.h"
#include "sim/simhost.h"

namespace sim {

// Windows-style paths as the plugin sees them, set by SetWin32Paths and answered by
// GetModuleFileNameA and GetCurrentDirectoryA.
static std::string gExeWin, gAsiWin, gWorkWin;
static std::mutex gThreadsMu;
// Every thread CreateThread started, guarded by gThreadsMu, until JoinBootThreads joins and
// empties the list.
static std::vector<pthread_t> gBootThreads;
// Files another program holds open without sharing: (device, inode).
static std::mutex gLockMu;
// A file is named by device and inode, not by path, so any path that stat resolves to the same
// file counts as locked.
static std::vector<std::pair<dev_t, ino_t>> gLocked;

// Threads are joined before the lock list is cleared, so each load starts with no thread of the
// last run and no locked file.
void ResetWin32() {
    JoinBootThreads();
    std::lock_guard<std::mutex> lk(gLockMu);
    gLocked.clear();
}

// Any entry for the file is removed first and one is added only when on, so locking twice leaves a
// single entry and unlocking an unlocked file does nothing. False only when stat fails.
bool LockFileForPlugin(const std::string& hostPath, bool on) {
    struct stat st;
    if (stat(hostPath.c_str(), &st) != 0) return false;
    std::lock_guard<std::mutex> lk(gLockMu);
    std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
    for (size_t i = 0; i < gLocked.size(); ++i)
        if (gLocked[i] == id) gLocked.erase(gLocked.begin() + (long)i--);
    if (on) gLocked.push_back(id);
    return true;
}

// Takes the stat the caller already made, so the check and the later open agree on which file is
// meant.
static bool Locked(const struct stat& st) {
    std::lock_guard<std::mutex> lk(gLockMu);
    for (const auto& id : gLocked)
        if (id.first == st.st_dev && id.second == st.st_ino) return true;
    return false;
}

void SetWin32Paths(const std::string& exeWin, const std::string& asiWin, const std::string& workWin) {
    gExeWin = exeWin;
    gAsiWin = asiWin;
    gWorkWin = workWin;
}

// The list is swapped out under the lock and joined outside it; a joined thread that calls
// CreateThread can then still take gThreadsMu. Threads it starts land in the fresh list and wait
// for the next call.
void JoinBootThreads() {
    std::vector<pthread_t> ts;
    {
        std::lock_guard<std::mutex> lk(gThreadsMu);
        ts.swap(gBootThreads);
    }
    for (pthread_t t : ts)
        pthread_join(t, nullptr);
}

// At most size - 1 characters are copied, then a terminating zero; the count leaves out the zero.
// A 10-character path into a buffer of 6 gives 5 characters and returns 5. A null buffer or size 0
// writes nothing and returns 0.
static DWORD CopyOut(const std::string& s, char* buf, DWORD size) {
    if (!buf || size == 0) return 0;
    DWORD n = (DWORD)std::min<size_t>(s.size(), size - 1);
    memcpy(buf, s.data(), n);
    buf[n] = 0;
    return n;
}

} // namespace sim

using namespace sim;

// A held key answers only the high bit (0x8000); a code outside 0..255 answers 0.
SHORT GetAsyncKeyState(int vKey) {
    if (vKey < 0 || vKey > 255) return 0;
    return W().keys[vKey] ? (SHORT)0x8000 : 0;
}

// The game's window and another program's, each of its own process: the world says which is
// in the foreground, if any.
static char gGameWindow, gOtherWindow;
// GetCurrentProcessId answers kGameProcess, so only the game window's process equals the current
// one.
constexpr DWORD kGameProcess = 4100, kOtherProcess = 5200;

// The addresses of the two statics serve as two distinct window handles; any other foreground
// value gives null.
HWND GetForegroundWindow() {
    int f = W().foreground;
    return f == 1 ? (HWND)&gGameWindow : f == 2 ? (HWND)&gOtherWindow : nullptr;
}

// A null or unknown window gives process 0 and a return of 0.
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) {
    DWORD p = window == (HWND)&gGameWindow ? kGameProcess : window == (HWND)&gOtherWindow ? kOtherProcess : 0;
    if (processId) *processId = p;
    return p ? 1 : 0;
}

DWORD GetCurrentProcessId() {
    return kGameProcess;
}

// Every command and its result go into the current frame, and a frame record is made when none
// exists yet. Only commands starting with open and a quote are checked: no closing quote gives
// 292, a path that is missing or not a regular file gives 275. Any other command answers 0.
MCIERROR mciSendStringA(const char* command, char*, unsigned, HWND) {
    HostScope hs;
    std::string cmd = command ? command : "";
    if (Rec().frames.empty()) Rec().frames.emplace_back();
    MCIERROR r = 0;
    // A prefix test: for open "\g\snd\a.wav" alias a, end is the quote after wav and the path is
    // the text between the two quotes.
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

// Null asks for the executable, the plugin's handle for its own file; any other module gets an
// empty string and 0.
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
// The start record is copied and freed before the routine runs; once pthread_create succeeds the
// new thread owns it, and CreateThread frees it only on failure.
void* Trampoline(void* p) {
    ThreadStart s = *(ThreadStart*)p;
    delete (ThreadStart*)p;
    s.fn(s.param);
    return nullptr;
}
} // namespace

// Stack size and flags are ignored. Every thread answers the same handle and id, 1, so they cannot
// tell threads apart.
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

// The address GetProcAddress hands out; AnswerXInput answers from the world's pad and records the
// poll.
static DWORD WINAPI SimXInputGetState(DWORD user, XInputState* state) {
    return AnswerXInput(user, state);
}

// Every name is recorded, failed loads included; names match case-blind, and each library loads
// only while the world says it is there.
HMODULE LoadLibraryA(const char* fileName) {
    HostScope hs;
    std::string name = fileName ? fileName : "";
    W().libraryLoads.push_back(name);
    if (strcasecmp(name.c_str(), "xinput1_4.dll") == 0 && W().xinput14) return &gXInput14Module;
    if (strcasecmp(name.c_str(), "xinput9_1_0.dll") == 0 && W().xinput910) return &gXInput910Module;
    return nullptr;
}

// Only XInputGetState of the two XInput modules resolves; any other module or name gives null.
void* GetProcAddress(HMODULE module, const char* procName) {
    if (module != &gXInput14Module && module != &gXInput910Module) return nullptr;
    if (!procName || strcmp(procName, "XInputGetState") != 0) return nullptr;
    return (void*)&SimXInputGetState;
}

// ---- Files -------------------------------------------------------------------------------------
// A handle is the file descriptor plus one (0 is no handle). Paths are Windows paths, taken
// relative to the working directory as Windows takes them.

static thread_local DWORD tLastError = 0;

// The error is per thread, as on Windows. Failures set it, and of the successes only GetFileSize
// clears it.
DWORD GetLastError() {
    return tLastError;
}

static DWORD ErrorOf(int e) {
    return e == ENOENT ? ERROR_FILE_NOT_FOUND : e == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
}

// FILETIME counts 100 ns steps from 1601: tv_sec 1 and tv_nsec 500 give the 1970 offset + 10000000
// + 5; the rest below 100 ns is dropped.
static uint64_t FileTimeOf(const struct timespec& t) {
    const uint64_t kUnixEpoch = 116444736000000000ull; // 1970 in 100 ns steps from 1601
    return kUnixEpoch + (uint64_t)t.tv_sec * 10000000ull + (uint64_t)t.tv_nsec / 100u;
}

static FILETIME ToFileTime(uint64_t t) {
    return {(DWORD)(t & 0xFFFFFFFFu), (DWORD)(t >> 32)};
}

// Handles are the descriptor plus one, so descriptor 0 is not the null handle: handle 4 is
// descriptor 3.
static int Fd(HANDLE h) {
    return (int)(intptr_t)h - 1;
}

// Writing refuses a folder or a locked file before anything is opened, and otherwise creates or
// truncates. Reading fails on a missing path, a folder or a locked file, in that order. Any other
// access or disposition is refused as access denied.
HANDLE CreateFileA(const char* fileName, DWORD access, DWORD, void*, DWORD disposition, DWORD, HANDLE) {
    HostScope hs;
    bool reading = access == GENERIC_READ && disposition == OPEN_EXISTING;
    bool writing = access == GENERIC_WRITE && disposition == CREATE_ALWAYS;
    if (!fileName || (!reading && !writing)) {
        tLastError = ERROR_ACCESS_DENIED; // reading an existing file and writing a whole one only
        return INVALID_HANDLE_VALUE;
    }
    std::string path = HostPath(fileName);
    struct stat st;
    if (writing) {
        if (stat(path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || Locked(st))) {
            tLastError = S_ISDIR(st.st_mode) ? ERROR_ACCESS_DENIED : ERROR_SHARING_VIOLATION;
            return INVALID_HANDLE_VALUE;
        }
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            tLastError = ErrorOf(errno);
            return INVALID_HANDLE_VALUE;
        }
        return (HANDLE)(intptr_t)(fd + 1);
    }
    if (stat(path.c_str(), &st) != 0) {
        tLastError = ErrorOf(errno);
        return INVALID_HANDLE_VALUE;
    }
    // Windows opens no folder as a file.
    if (S_ISDIR(st.st_mode)) {
        tLastError = ERROR_ACCESS_DENIED;
        return INVALID_HANDLE_VALUE;
    }
    if (Locked(st)) {
        tLastError = ERROR_SHARING_VIOLATION;
        return INVALID_HANDLE_VALUE;
    }
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        tLastError = ErrorOf(errno);
        return INVALID_HANDLE_VALUE;
    }
    return (HANDLE)(intptr_t)(fd + 1);
}

// The configured fault is checked before reading, against the current offset plus the size asked
// for: with the limit at 100, a 64-byte read at offset 64 fails, whatever the file's length. A
// short read at the end succeeds with fewer bytes, 0 at the end of the file.
BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read, void*) {
    if (read) *read = 0;
    off_t at = lseek(Fd(file), 0, SEEK_CUR);
    long failAfter = W().fileReadFailsAfter;
    if (failAfter >= 0 && at >= 0 && at + (off_t)toRead > failAfter) {
        tLastError = ERROR_READ_FAULT;
        return FALSE;
    }
    ssize_t n = ::read(Fd(file), buffer, toRead);
    if (n < 0) {
        tLastError = ERROR_READ_FAULT;
        return FALSE;
    }
    if (read) *read = (DWORD)n;
    return TRUE;
}

// A short write succeeds with the count actually written; any write error is reported as access
// denied.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written, void*) {
    if (written) *written = 0;
    ssize_t n = ::write(Fd(file), buffer, toWrite);
    if (n < 0) {
        tLastError = ERROR_ACCESS_DENIED;
        return FALSE;
    }
    if (written) *written = (DWORD)n;
    return TRUE;
}

// Linux keeps no creation time here, so the status-change time stands in for it.
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
    struct stat st;
    if (fstat(Fd(file), &st) != 0) {
        tLastError = ERROR_ACCESS_DENIED;
        return FALSE;
    }
    if (creation) *creation = ToFileTime(FileTimeOf(st.st_ctim));
    if (lastAccess) *lastAccess = ToFileTime(FileTimeOf(st.st_atim));
    if (lastWrite) *lastWrite = ToFileTime(FileTimeOf(st.st_mtim));
    return TRUE;
}

// NO_ERROR is set on success so a caller can tell a real low half equal to INVALID_FILE_SIZE from
// a failure.
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) {
    struct stat st;
    if (fstat(Fd(file), &st) != 0) {
        tLastError = ERROR_ACCESS_DENIED;
        return INVALID_FILE_SIZE;
    }
    tLastError = NO_ERROR;
    if (sizeHigh) *sizeHigh = (DWORD)((uint64_t)st.st_size >> 32);
    return (DWORD)((uint64_t)st.st_size & 0xFFFFFFFFu);
}

// Each call counts in fileLooks, failed ones too. Only stat is used, so a locked file can still be
// looked at. Attributes are folder or normal only, and the whole structure is copied to info.
BOOL GetFileAttributesExA(const char* fileName, GET_FILEEX_INFO_LEVELS, void* info) {
    HostScope hs;
    ++W().fileLooks;
    struct stat st;
    if (!fileName || stat(HostPath(fileName).c_str(), &st) != 0) {
        tLastError = fileName ? ErrorOf(errno) : ERROR_PATH_NOT_FOUND;
        return FALSE;
    }
    WIN32_FILE_ATTRIBUTE_DATA a;
    memset(&a, 0, sizeof a);
    a.dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    a.ftCreationTime = ToFileTime(FileTimeOf(st.st_ctim));
    a.ftLastAccessTime = ToFileTime(FileTimeOf(st.st_atim));
    a.ftLastWriteTime = ToFileTime(FileTimeOf(st.st_mtim));
    a.nFileSizeHigh = (DWORD)((uint64_t)st.st_size >> 32);
    a.nFileSizeLow = (DWORD)((uint64_t)st.st_size & 0xFFFFFFFFu);
    memcpy(info, &a, sizeof a);
    return TRUE;
}

BOOL CloseHandle(HANDLE object) {
    return close(Fd(object)) == 0 ? TRUE : FALSE;
}
