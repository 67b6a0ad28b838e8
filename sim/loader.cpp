// Loading the plugin on Linux: a fresh copy of the shared library per run, the library entry
// called as the game's loader would, and ScriptMain run on a script thread that hands
// control back at every scriptWait.

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "flight/flight.h"
#include "host/frame.h"
#include "host/hook.h"
#include "host/version.h"
#include "sim/natives.h"
#include "sim/player.h"
#include "sim/plugin.h"
#include "sim/simhost.h"

#ifndef VX_PLUGIN_PATH
// With this empty default the library path comes only from the VX_PLUGIN environment variable;
// with neither set, CopyPlugin cannot open the source and Load fails.
#define VX_PLUGIN_PATH ""
#endif

namespace sim {

// Folders of the current run, replaced whole by each Load. Unload deletes the root folder but
// leaves these strings as they are, so Dirs still names the last run's folders afterwards.
static Paths gPaths;
// The dlopen handle of this run's copy. Null when nothing is loaded, and also nulled after an
// abandoned unload even though that library stays mapped.
static void* gLib = nullptr;
// Load number, raised by every Load and every Unload. A script thread tagged with an older value
// finds CallerAbandoned true. It is atomic because scriptWait reads it before taking gMu.
static std::atomic<int> gLoadSerial{0};
// Set only by scriptRegister. Non-null is what Registered, Frame and Load's registration wait test
// for.
static void (*gEntry)() = nullptr;
// Counts scriptRegister calls in this load; a repeated call also overwrites gEntry and gModule.
static int gRegisterCount = 0;
static HMODULE gModule = nullptr;
// Hook from OnRegister. Load does not clear it, so it stays in force across loads. It is called
// before gMu is taken.
static void (*gOnRegister)() = nullptr;

const Paths& Dirs() {
    return gPaths;
}
bool Registered() {
    return gEntry != nullptr;
}
int RegisterCount() {
    return gRegisterCount;
}
bool Loaded() {
    return gLib != nullptr;
}
HMODULE PluginModule() {
    return gModule;
}
void* PluginHandle() {
    return gLib;
}

} // namespace sim

// ---- Script registration and the script thread -------------------------------------------------

using namespace sim;

// gMu guards the turn and the flags below, and gCv carries every hand-over, so the host and the
// script thread never run plugin code at the same time.
static std::mutex gMu;
static std::condition_variable gCv;
enum Turn { kHost, kScript };
// Frame sets kScript to let the script run a frame; scriptWait, or ScriptThread when entry
// returns, sets kHost to give control back.
static Turn gTurn = kHost;
// Set by Unload; a script thread waiting for its turn then ends instead of running.
static bool gStopping = false;
// The script thread is created lazily by the first Frame, not by Load, so a Load with no Frame has
// no thread for Unload to stop.
static bool gScriptStarted = false;
static bool gScriptExited = false; // the script thread of this run has ended
static pthread_t gScriptThread;
static int gFrameTimeoutMs = 10000;
static const int kUnloadWaitMs = 2000;
// The load a script thread belongs to. A thread left behind by an earlier run (its script
// never gave control back) has an older one: it may not touch this run.
static thread_local int tRunSerial = 0;

// The plugin calls this, from DllMain or from a thread it started, during Load. The notify wakes
// Load's wait for gEntry.
void scriptRegister(HMODULE module, void (*entry)()) {
    if (gOnRegister) gOnRegister();
    std::lock_guard<std::mutex> lk(gMu);
    gModule = module;
    gEntry = entry;
    ++gRegisterCount;
    gCv.notify_all();
}

// The wait time is ignored: each call ends exactly one frame. A thread of an older load exits at
// once without touching gMu or the turn.
void scriptWait(DWORD) {
    if (CallerAbandoned()) pthread_exit(nullptr);
    std::unique_lock<std::mutex> lk(gMu);
    gTurn = kHost;
    gCv.notify_all();
    gCv.wait(lk, [] { return gTurn == kScript || gStopping; });
    // Exited is set under the lock so Unload's wait sees it. The lock is released before
    // pthread_exit so the mutex is not left held by a dead thread.
    if (gStopping) {
        gScriptExited = true;
        gCv.notify_all();
        lk.unlock();
        pthread_exit(nullptr);
    }
}

namespace sim {

// ---- Script thread ---------------------------------------------------------------------------

bool CallerAbandoned() {
    // A serial of 0 means a thread that ScriptThread never tagged, such as the host thread or a
    // plugin's own thread; such a thread is never treated as abandoned.
    return tRunSerial != 0 && tRunSerial != gLoadSerial;
}

static void* ScriptThread(void* serial) {
    // The load number travels by value inside the void* argument; see Frame's pthread_create.
    tRunSerial = (int)(intptr_t)serial;
    void (*entry)() = nullptr;
    {
        std::unique_lock<std::mutex> lk(gMu);
        // The first Frame has already set the turn to kScript. The wait still covers an Unload
        // that raised gStopping first.
        gCv.wait(lk, [] { return gTurn == kScript || gStopping; });
        if (gStopping) {
            gScriptExited = true;
            gCv.notify_all();
            return nullptr;
        }
        // Copied under the lock because Load and Unload reset gEntry.
        entry = gEntry;
    }
    entry(); // does not return: scriptWait ends the thread at unload
    std::lock_guard<std::mutex> lk(gMu);
    // A thread whose load is gone must not flag a failure or move the turn of a newer run.
    if (!CallerAbandoned()) {
        Fail("ScriptMain returned; it must loop for ever");
        gScriptExited = true;
        // Giving the turn back ends Frame's wait, and Frame then returns false because of the
        // failure just recorded.
        gTurn = kHost;
        gCv.notify_all();
    }
    return nullptr;
}

void SetFrameTimeout(int ms) {
    // Zero or a negative value restores the 10000 ms default.
    gFrameTimeoutMs = ms > 0 ? ms : 10000;
}

// ---- Load, frame, unload -----------------------------------------------------------------------

static std::string WinPath(const std::string& p) {
    // Makes the Windows-style paths the plugin is shown; HostPath reverses it. For example,
    // /tmp/vxsim-ab/game becomes \tmp\vxsim-ab\game.
    std::string s = p;
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

std::string HostPath(const std::string& winPath) {
    std::string s = winPath;
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

std::string ReadFile(const std::string& path) {
    std::string bytes;
    ReadBytes(path, &bytes);
    return bytes;
}

static void WriteText(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

static std::string PluginPath() {
    const char* env = getenv("VX_PLUGIN");
    return env && *env ? env : VX_PLUGIN_PATH;
}

// The name carries the pid and the load number, so each load maps a new file. dlopen of a path
// that is already loaded would hand back the mapped library, globals included, such as an
// abandoned run's.
static std::string CopyPlugin(const std::string& dir) {
    std::string dst =
        dir + "/vantorex-" + std::to_string(getpid()) + "-" + std::to_string(gLoadSerial.load()) + ".so";
    std::ifstream in(PluginPath(), std::ios::binary);
    if (!in) return std::string();
    std::ofstream out(dst, std::ios::binary);
    out << in.rdbuf();
    // Empty when the copy could not be written, which Load reports as a failure.
    return out ? dst : std::string();
}

bool Load(const Options& opt) {
    // A new load first stops the previous one; Unload raises the serial, and the next line raises
    // it again.
    if (gLib) Unload();
    ++gLoadSerial;
    ResetRun();
    gEntry = nullptr;
    gModule = nullptr;
    gRegisterCount = 0;
    gTurn = kHost;
    gStopping = false;
    gScriptStarted = false;
    gScriptExited = false;
    ResetWin32();

    // mkdtemp fills in the XXXXXX in place, so tmpl then holds the created folder's path.
    char tmpl[] = "/tmp/vxsim-XXXXXX";
    if (!mkdtemp(tmpl)) {
        Fail("cannot make a temporary folder");
        return false;
    }
    gPaths = Paths();
    gPaths.root = tmpl;
    gPaths.game = gPaths.root + "/game";
    gPaths.work = gPaths.root + "/work";
    mkdir(gPaths.game.c_str(), 0755);
    mkdir(gPaths.work.c_str(), 0755);
    if (!opt.soundFolderMissing) {
        mkdir((gPaths.game + "/VantorexSFX").c_str(), 0755);
        for (const std::string& w : opt.waves)
            WriteText(gPaths.game + "/VantorexSFX/" + w + ".wav", "RIFF");
    }
    if (opt.iniInGame) WriteText(gPaths.game + "/VantorexRDR.ini", opt.iniGame);
    if (opt.iniInWork) WriteText(gPaths.work + "/VantorexRDR.ini", opt.iniWork);
    // A folder under the settings file's name, so the plugin finds the name but cannot read it as
    // a file.
    if (opt.iniFolderInGame) mkdir((gPaths.game + "/VantorexRDR.ini").c_str(), 0755);
    // With gameFolderUnwritable the plugin is told a game folder that does not exist;
    // WatchLoadedRun detects this by comparing HostPath(gameWin) with gPaths.game.
    std::string gameSeen = opt.gameFolderUnwritable ? gPaths.root + "/missing/game" : gPaths.game;
    gPaths.gameWin = WinPath(gameSeen);
    gPaths.workWin = WinPath(gPaths.work);
    gPaths.exeWin = opt.exeWithoutFolder ? "VantorexHost.exe" : gPaths.gameWin + "\\VantorexHost.exe";
    // From here on, relative paths of the process, the plugin's and the caller's alike, resolve
    // inside the work folder.
    if (chdir(gPaths.work.c_str()) != 0) {
        Fail("cannot enter the working directory");
        return false;
    }
    SetWin32Paths(gPaths.exeWin, gPaths.gameWin + "\\VantorexRDR_v" VX_VERSION ".asi", gPaths.workWin);

    std::string so = CopyPlugin(gPaths.root);
    if (so.empty()) {
        Fail("cannot copy the plugin library from " + PluginPath());
        return false;
    }
    // RTLD_NOW resolves every import here, so a missing one fails at load rather than mid-run.
    // RTLD_LOCAL keeps one copy's symbols from serving another copy's lookups.
    gLib = dlopen(so.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!gLib) {
        Fail(std::string("cannot load the plugin: ") + dlerror());
        return false;
    }
    typedef BOOL (*DllMainFn)(HINSTANCE, DWORD, LPVOID);
    DllMainFn dllMain = (DllMainFn)dlsym(gLib, "DllMain");
    if (!dllMain) {
        Fail("the plugin has no DllMain");
        return false;
    }
    // The library handle stands in the HINSTANCE slot; DllMain's return value is not checked.
    dllMain((HINSTANCE)gLib, DLL_PROCESS_ATTACH, nullptr);
    {
        std::unique_lock<std::mutex> lk(gMu);
        // Waits up to 5 s for scriptRegister. The lock is released before JoinBootThreads on both
        // paths, because a thread being joined may itself be blocked on gMu inside scriptRegister.
        if (!gCv.wait_for(lk, std::chrono::seconds(5), [] { return gEntry != nullptr; })) {
            lk.unlock();
            JoinBootThreads();
            Fail("the plugin did not call scriptRegister within 5 s");
            return false;
        }
    }
    JoinBootThreads();
    return true;
}

// The plugin's power state after a frame, from its globals (absent ones stay unknown).
static void SamplePlugin(WorldSample* s) {
    // VX_GLOBAL yields null for a global the plugin lacks, and that field of the sample keeps its
    // default.
    if (bool* p = VX_GLOBAL(gSuper)) s->super = *p ? 1 : 0;
    if (bool* p = VX_GLOBAL(gFlying)) s->flying = *p ? 1 : 0;
    // strnlen caps the copied mode name at 32 characters.
    if (const char** p = VX_GLOBAL(gMode))
        if (const char* m = *p) s->mode.assign(m, strnlen(m, 32));
    if (float* p = VX_GLOBAL(gStack)) s->stack = *p;
}

bool Frame() {
    if (!gLib || !gEntry) {
        Fail("no plugin is loaded");
        return false;
    }
    // Once any failure is recorded, no further frame runs.
    if (!Failure().empty()) return false;
    FrameRec& fr = BeginFrame();
    auto t0 = std::chrono::steady_clock::now();
    {
        std::unique_lock<std::mutex> lk(gMu);
        if (!gScriptStarted) {
            gScriptStarted = true;
            // The thread is tagged with the load number current at its creation.
            pthread_create(&gScriptThread, nullptr, ScriptThread, (void*)(intptr_t)gLoadSerial.load());
        }
        SetInPluginFrame(true);
        gTurn = kScript;
        gCv.notify_all();
        bool yielded =
            gCv.wait_for(lk, std::chrono::milliseconds(gFrameTimeoutMs), [] { return gTurn == kHost; });
        SetInPluginFrame(false);
        if (!yielded) {
            Fail("the script did not yield within " + std::to_string(gFrameTimeoutMs) + " ms (frame " +
                 std::to_string(fr.index) + ")");
            return false;
        }
    }
    // Wall time from handing over the turn to getting it back, so it includes the thread switches.
    fr.pluginMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    EndFrame();
    SamplePlugin(&fr.world);
    return Failure().empty();
}

bool Frames(int n) {
    for (int i = 0; i < n; ++i)
        if (!Frame()) return false;
    return true;
}

// A script that never calls scriptWait again cannot be stopped from outside: its thread is
// left to itself (it may no longer touch the host, see CallerAbandoned) and its copy of the
// library stays mapped, since unmapping code that still runs would crash the host.
void Unload() {
    bool abandoned = false;
    if (gScriptStarted) {
        std::unique_lock<std::mutex> lk(gMu);
        gStopping = true;
        gCv.notify_all();
        // Up to 2000 ms for the script thread to wake in scriptWait, see gStopping and set
        // gScriptExited.
        bool ended = gCv.wait_for(lk, std::chrono::milliseconds(kUnloadWaitMs), [] { return gScriptExited; });
        lk.unlock();
        if (ended) {
            pthread_join(gScriptThread, nullptr);
        } else {
            abandoned = true;
            // Detached, because nothing will join a thread that may never end.
            pthread_detach(gScriptThread);
            Fail("unloading: the script did not give control back within " + std::to_string(kUnloadWaitMs) +
                 " ms (it never called scriptWait again); its thread is left running and its library loaded");
        }
        gScriptStarted = false;
    }
    // The next scriptWait of a detached thread sees an older serial and exits.
    ++gLoadSerial; // threads of this run are now strangers to the host
    if (gLib) {
        if (!abandoned) dlclose(gLib);
        gLib = nullptr;
    }
    gEntry = nullptr;
    if (!gPaths.root.empty()) {
        std::error_code ec; // a leftover temporary folder is harmless
        // The error_code overload reports through ec instead of throwing.
        std::filesystem::remove_all(gPaths.root, ec);
    }
}

void WatchLoadedRun(PlayHost* host) {
    // Tells the play host which folders the plugin sees and which two diagnostics files to watch;
    // it needs the gPaths of the current load.
    host->folders = {gPaths.gameWin, gPaths.workWin};
    host->watched = {{HostPath(gPaths.gameWin) + "/VantorexRDR_diag.txt", "game"},
                     {gPaths.work + "/VantorexRDR_diag.txt", "work"}};
    // The file the plugin reads: the working directory's when it cannot find the game folder.
    bool gameSeen = HostPath(gPaths.gameWin) == gPaths.game;
    host->settingsFile = (gameSeen ? gPaths.game : gPaths.work) + "/VantorexRDR.ini";
}

void OnRegister(void (*fn)()) {
    gOnRegister = fn;
}

void* PluginSymbol(const char* name) {
    return gLib ? dlsym(gLib, name) : nullptr;
}

std::string Demangle(const char* mangled) {
    int status = 0;
    // __cxa_demangle returns a malloc'd string, or null with a nonzero status for names that are
    // not C++, such as DllMain; the raw name is then kept. free(nullptr) does nothing.
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : mangled;
    free(d);
    return out;
}

// The defined functions of the loaded plugin, demangled name to mangled, read from the
// dynamic symbol table of the library's file.
static std::map<std::string, std::string> PluginFunctions() {
    std::map<std::string, std::string> out;
    link_map* lm = nullptr;
    // l_name is the path of this load's copy; the symbols are read from that file on disk.
    if (!gLib || dlinfo(gLib, RTLD_DI_LINKMAP, &lm) != 0 || !lm) return out;
    std::string elf = ReadFile(lm->l_name);
    if (elf.size() < sizeof(Elf64_Ehdr)) return out;
    const char* base = elf.data();
    const Elf64_Ehdr* eh = (const Elf64_Ehdr*)base;
    if (memcmp(eh->e_ident, ELFMAG, SELFMAG) != 0 || eh->e_ident[EI_CLASS] != ELFCLASS64) return out;
    // The whole section header table must lie inside the file before any entry is read.
    if (eh->e_shoff + (uint64_t)eh->e_shnum * sizeof(Elf64_Shdr) > elf.size()) return out;
    const Elf64_Shdr* sh = (const Elf64_Shdr*)(base + eh->e_shoff);
    for (int i = 0; i < eh->e_shnum; ++i) {
        // Only dynamic symbol tables are read; sh_link indexes the section that holds their names.
        if (sh[i].sh_type != SHT_DYNSYM || sh[i].sh_link >= eh->e_shnum) continue;
        const Elf64_Shdr& strs = sh[sh[i].sh_link];
        // The first symbol or string section out of bounds ends the scan, keeping what was found
        // so far.
        if (sh[i].sh_offset + sh[i].sh_size > elf.size() || strs.sh_offset + strs.sh_size > elf.size()) break;
        const Elf64_Sym* sym = (const Elf64_Sym*)(base + sh[i].sh_offset);
        size_t n = sh[i].sh_size / sizeof(Elf64_Sym);
        for (size_t k = 0; k < n; ++k) {
            // Only defined functions count; imports have SHN_UNDEF.
            if (sym[k].st_shndx == SHN_UNDEF || ELF64_ST_TYPE(sym[k].st_info) != STT_FUNC) continue;
            if (sym[k].st_name >= strs.sh_size) continue;
            const char* name = base + strs.sh_offset + sym[k].st_name;
            // A name whose terminating NUL does not lie inside the string table is skipped.
            if (strnlen(name, strs.sh_size - sym[k].st_name) == strs.sh_size - sym[k].st_name) continue;
            // If two symbols demangle to the same text, the later one wins.
            out[Demangle(name)] = name;
        }
    }
    return out;
}

void* PluginFunction(const std::string& signature) {
    // The names are read again whenever the load number has changed. Unload raises it too, so
    // every new load gets a fresh table.
    static int table = -1; // the load the names below were read from
    static std::map<std::string, std::string> names;
    if (!gLib) return nullptr;
    if (table != gLoadSerial.load()) {
        names = PluginFunctions();
        table = gLoadSerial.load();
    }
    auto it = names.find(signature);
    // The map gives the mangled name, and dlsym resolves that in the current library.
    return it == names.end() ? nullptr : dlsym(gLib, it->second.c_str());
}

} // namespace sim
