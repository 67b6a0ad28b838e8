// Loading the plugin, the script thread, the hook's six functions, the native registry and
// the recorder.
//
// Index
//   State
//   Native registry
//   Hook functions
//   Script thread
//   Load, frame, unload
//   Recorder queries

#include <dlfcn.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "host/hook.h"
#include "sim/natives.h"
#include "sim/simhost.h"

#ifndef VX_PLUGIN_PATH
// Used only when the VX_PLUGIN environment variable is unset or empty. An empty path here makes
// CopyPlugin fail, so Load reports that it cannot copy the plugin library.
#define VX_PLUGIN_PATH ""
#endif

namespace sim {

// ---- State -------------------------------------------------------------------------------

struct NativeDef {
    // The exact number of 64-bit arguments nativeCall demands before it runs fn. name appears in
    // failure messages and in NativeName.
    int argc;
    const char* name;
    Handler fn;
};

// A function-local static is built on first use, so registrations made from static objects in
// other files find the map ready, whatever order the files initialise in.
static std::map<uint64_t, NativeDef>& Registry() {
    static std::map<uint64_t, NativeDef> r;
    return r;
}

static std::vector<std::pair<int, StepFn>>& Steps() {
    static std::vector<std::pair<int, StepFn>> s;
    return s;
}

// Re-sorts after every push, so StepWorld runs steps by ascending order. For example, steps
// registered as 20 then 10 run as 10, then 20. std::sort is not stable, so steps with equal order
// have no fixed sequence.
StepReg::StepReg(int order, StepFn fn) {
    Steps().push_back({order, fn});
    std::sort(Steps().begin(), Steps().end(), [](auto& a, auto& b) { return a.first < b.first; });
}

static World gWorld;
static Recorder gRec;
static Paths gPaths;
static std::string gFailure;
static void* gLib = nullptr;
// Goes into the copied library's file name, so each Load uses a new path.
static int gLoadSerial = 0;
static void (*gEntry)() = nullptr;
static int gRegisterCount = 0;
static HMODULE gModule = nullptr;
// Called at the start of scriptRegister, before the mutex is taken.
static void (*gOnRegister)() = nullptr;

// Pending native call.
static uint64_t gHash = 0;
// Holds at most 64 arguments; nativePush64 keeps counting in gArgc past that.
static uint64_t gArgs[64];
static int gArgc = 0;
// Zeroed at the start of each nativeCall, so a failed or unknown call returns zeros.
static uint64_t gResult[4];

World& W() {
    return gWorld;
}
Recorder& Rec() {
    return gRec;
}
const Paths& Dirs() {
    return gPaths;
}
const std::string& Failure() {
    return gFailure;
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

// Keeps only the first failure; later messages are dropped. A non-empty failure makes Frame refuse
// to run.
void Fail(const std::string& msg) {
    if (gFailure.empty()) gFailure = msg;
}

// ---- Native registry -----------------------------------------------------------------------

void RegisterNative(uint64_t hash, int argc, const char* name, Handler fn) {
    // A second registration of the same hash replaces the first.
    Registry()[hash] = NativeDef{argc, name, fn};
}

// The registry as the handler files built it; Load() starts from it again.
static std::map<uint64_t, NativeDef>& Pristine() {
    // Filled from Registry at the first Load. Every later Load restores Registry from it, so
    // ForgetNative and SetNativeArgc only last until the next Load.
    static std::map<uint64_t, NativeDef> p;
    return p;
}

void ForgetNative(uint64_t hash) {
    Registry().erase(hash);
}
void SetNativeArgc(uint64_t hash, int argc) {
    auto it = Registry().find(hash);
    if (it != Registry().end()) it->second.argc = argc;
}

const char* NativeName(uint64_t hash) {
    auto it = Registry().find(hash);
    return it == Registry().end() ? "?" : it->second.name;
}

// Always 16 zero-padded hex digits, e.g. 255 becomes 0x00000000000000FF.
static std::string Hex(uint64_t h) {
    char b[32];
    snprintf(b, sizeof b, "0x%016llX", (unsigned long long)h);
    return b;
}

std::string Call::S(int i) const {
    // The argument is read as a char pointer: null gives an empty string, and at most 4096 bytes
    // are read. The text is also added to the call's record when there is one.
    const char* p = (const char*)(uintptr_t)args[i];
    std::string s;
    if (p) s.assign(p, strnlen(p, 4096));
    if (rec) rec->texts.push_back(s);
    return s;
}

void Call::RetVec(Vec v) const {
    // Writes each float's four bytes into the start of result slots 0 to 2. The rest of each slot
    // stays as nativeCall's memset left it.
    memcpy(&result[0], &v.x, 4);
    memcpy(&result[1], &v.y, 4);
    memcpy(&result[2], &v.z, 4);
}

// ---- Allocation counting ---------------------------------------------------------------------

static bool gCountAllocs = false;
static long gAllocs = 0;
// Per thread, so host work on the script thread is excluded without affecting the host thread.
static thread_local int tInHost = 0; // > 0 while host code runs on the script thread
static bool tInPluginFrame = false;

void CountPluginAllocs(bool on) {
    gCountAllocs = on;
    // Turning counting on or off also clears the tally.
    gAllocs = 0;
}
long PluginAllocs() {
    return gAllocs;
}
void NoteAlloc() {
    // An allocation counts only while counting is on, inside a plugin's frame, and outside any
    // HostScope. Allocations made by native handlers and worldGetAllPeds are therefore left out.
    if (gCountAllocs && tInPluginFrame && tInHost == 0) ++gAllocs;
}

struct HostScope {
    HostScope() { ++tInHost; }
    ~HostScope() { --tInHost; }
};

} // namespace sim

// ---- Hook functions --------------------------------------------------------------------------

using namespace sim;

static std::mutex gMu;
static std::condition_variable gCv;
// A hand-off between two threads: Frame gives the turn to kScript, and scriptWait hands it back to
// kHost. Plugin code and the host therefore take turns rather than run together.
enum Turn { kHost, kScript };
static Turn gTurn = kHost;
static bool gStopping = false;
static bool gScriptStarted = false;
static pthread_t gScriptThread;

// Publishes the entry point under the lock and wakes Load, which waits for gEntry to become
// non-null.
void scriptRegister(HMODULE module, void (*entry)()) {
    if (gOnRegister) gOnRegister();
    std::lock_guard<std::mutex> lk(gMu);
    gModule = module;
    gEntry = entry;
    ++gRegisterCount;
    gCv.notify_all();
}

// The wait time is ignored; simulated time moves only in Frame. When gStopping is set, the thread
// exits here, so the plugin's entry function never returns.
void scriptWait(DWORD) {
    std::unique_lock<std::mutex> lk(gMu);
    gTurn = kHost;
    gCv.notify_all();
    gCv.wait(lk, [] { return gTurn == kScript || gStopping; });
    if (gStopping) {
        lk.unlock();
        pthread_exit(nullptr);
    }
}

// Starts a new call, discarding the previous call's arguments.
void nativeInit(uint64_t hash) {
    gHash = hash;
    gArgc = 0;
}

void nativePush64(uint64_t value) {
    if (gArgc < 64) gArgs[gArgc] = value;
    ++gArgc;
}

uint64_t* nativeCall() {
    // The call is recorded before it is checked, so unknown calls and calls with the wrong
    // argument count still appear in the recorder. A frame record is created when none exists yet,
    // e.g. for calls made before the first Frame.
    HostScope hs;
    memset(gResult, 0, sizeof gResult);
    if (gRec.frames.empty()) gRec.frames.emplace_back();
    FrameRec& fr = gRec.Cur();
    fr.calls.emplace_back();
    NativeCall& rec = fr.calls.back();
    rec.hash = gHash;
    rec.args.assign(gArgs, gArgs + std::min(gArgc, 64));
    auto it = Registry().find(gHash);
    if (it == Registry().end()) {
        Fail("unknown native " + Hex(gHash) + " (" + std::to_string(gArgc) + " arguments)");
        return gResult;
    }
    // The count must match exactly: a native registered with 3 arguments and called with 4 fails.
    if (it->second.argc != gArgc) {
        Fail("native " + Hex(gHash) + " (" + it->second.name + ") called with " + std::to_string(gArgc) +
             " arguments, expects " + std::to_string(it->second.argc));
        return gResult;
    }
    Call c{gHash, gArgs, gArgc, gResult, &rec};
    it->second.fn(c);
    return gResult;
}

// Writes the handles of existing peds, up to capacity. It returns the override when one is set,
// otherwise the number written. With capacity 2 and three peds, it returns 2.
int worldGetAllPeds(int* buffer, int capacity) {
    HostScope hs;
    if (gRec.frames.empty()) gRec.frames.emplace_back();
    int n = 0;
    for (const Entity& e : gWorld.entities) {
        if (n >= capacity) break;
        if (e.kind == kPed && e.exists) buffer[n++] = e.handle;
    }
    return gWorld.pedCountOverride != World::kNoOverride ? gWorld.pedCountOverride : n;
}

namespace sim {

// ---- Script thread ---------------------------------------------------------------------------

static void* ScriptThread(void*) {
    {
        // Blocks until the first Frame gives the script its turn, or returns at once if Unload
        // stops it first.
        std::unique_lock<std::mutex> lk(gMu);
        gCv.wait(lk, [] { return gTurn == kScript || gStopping; });
        if (gStopping) return nullptr;
    }
    gEntry(); // never returns: scriptWait ends the thread at unload
    return nullptr;
}

// ---- Load, frame, unload -----------------------------------------------------------------------

static std::string WinPath(const std::string& p) {
    std::string s = p;
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

std::string HostPath(const std::string& winPath) {
    std::string s = winPath;
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// A missing file gives an empty string, just like an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::string();
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

static void WriteText(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

static std::string PluginPath() {
    const char* env = getenv("VX_PLUGIN");
    return env && *env ? env : VX_PLUGIN_PATH;
}

static std::string CopyPlugin(const std::string& dir) {
    // The pid and load serial make the path unique, so dlopen loads a separate copy instead of
    // returning one that is already loaded.
    std::string dst =
        dir + "/vantorex-" + std::to_string(getpid()) + "-" + std::to_string(gLoadSerial) + ".so";
    std::ifstream in(PluginPath(), std::ios::binary);
    if (!in) return std::string();
    std::ofstream out(dst, std::ios::binary);
    out << in.rdbuf();
    // Returns empty when the source cannot be opened or the write fails.
    return out ? dst : std::string();
}

static std::string gBootError;

bool Load(const Options& opt) {
    if (gLib) Unload();
    ++gLoadSerial;
    // Snapshot taken once, before any test changes the registry.
    if (Pristine().empty()) Pristine() = Registry();
    Registry() = Pristine();
    gWorld = World();
    gWorld.Reset();
    gRec = Recorder();
    gFailure.clear();
    gEntry = nullptr;
    gModule = nullptr;
    gRegisterCount = 0;
    gTurn = kHost;
    gStopping = false;
    gScriptStarted = false;
    ResetWin32();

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
    mkdir((gPaths.game + "/VantorexSFX").c_str(), 0755);
    for (const std::string& w : opt.waves)
        WriteText(gPaths.game + "/VantorexSFX/" + w + ".wav", "RIFF");
    if (opt.iniInGame) WriteText(gPaths.game + "/VantorexRDR.ini", opt.iniGame);
    if (opt.iniInWork) WriteText(gPaths.work + "/VantorexRDR.ini", opt.iniWork);
    // Points the plugin at a game folder that is never created.
    std::string gameSeen = opt.gameFolderUnwritable ? gPaths.root + "/missing/game" : gPaths.game;
    gPaths.gameWin = WinPath(gameSeen);
    gPaths.workWin = WinPath(gPaths.work);
    gPaths.exeWin = opt.exeWithoutFolder ? "VantorexHost.exe" : gPaths.gameWin + "\\VantorexHost.exe";
    if (chdir(gPaths.work.c_str()) != 0) {
        Fail("cannot enter the working directory");
        return false;
    }
    SetWin32Paths(gPaths.exeWin, gPaths.gameWin + "\\VantorexRDR_v1.36.asi", gPaths.workWin);

    std::string so = CopyPlugin(gPaths.root);
    if (so.empty()) {
        Fail("cannot copy the plugin library from " + PluginPath());
        return false;
    }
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
    dllMain((HINSTANCE)gLib, DLL_PROCESS_ATTACH, nullptr);
    {
        std::unique_lock<std::mutex> lk(gMu);
        // DllMain may call scriptRegister from a thread it starts; the wait gives that up to 5 s.
        // Boot threads are joined on both the failure and the success path.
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

static void StepWorld(float dt) {
    for (auto& s : Steps())
        s.second(gWorld, dt);
}

bool Frame() {
    if (!gLib || !gEntry) {
        Fail("no plugin is loaded");
        return false;
    }
    if (!gFailure.empty()) return false;
    // Each frame gets a new record, whose index is its position in frames.
    gRec.frames.emplace_back();
    FrameRec& fr = gRec.Cur();
    fr.index = (int)gRec.frames.size() - 1;
    fr.now = gWorld.now;
    for (Entity& e : gWorld.entities)
        e.velSetThisFrame = false;
    auto t0 = std::chrono::steady_clock::now();
    {
        std::unique_lock<std::mutex> lk(gMu);
        // The script thread is created at the first Frame, so plugin script code never runs during
        // Load.
        if (!gScriptStarted) {
            gScriptStarted = true;
            pthread_create(&gScriptThread, nullptr, ScriptThread, nullptr);
        }
        tInPluginFrame = true;
        gTurn = kScript;
        gCv.notify_all();
        bool yielded = gCv.wait_for(lk, std::chrono::seconds(10), [] { return gTurn == kHost; });
        tInPluginFrame = false;
        if (!yielded) {
            Fail("the script did not yield within 10 s (frame " + std::to_string(fr.index) + ")");
            return false;
        }
    }
    fr.pluginMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // A frame time outside (0, 1) steps physics by 0.016 s, e.g. a frame time of 0 or 2.
    float dt = gWorld.frameTime > 0 && gWorld.frameTime < 1.0f ? gWorld.frameTime : 0.016f;
    if (gWorld.physics) StepWorld(dt);
    // 0.0333 s rounds to 33 ms. A negative result or one above 1000 becomes 16, while a frame time
    // of 0 leaves the clock where it is.
    long ms = lroundf(gWorld.frameTime * 1000.0f);
    if (ms < 0 || ms > 1000) ms = 16;
    gWorld.now += (int)ms;
    return gFailure.empty();
}

// Stops at the first frame that fails.
bool Frames(int n) {
    for (int i = 0; i < n; ++i)
        if (!Frame()) return false;
    return true;
}

// The script thread is stopped and joined before dlclose, so no thread is left running inside the
// unloaded library's code.
void Unload() {
    if (gScriptStarted) {
        {
            std::lock_guard<std::mutex> lk(gMu);
            gStopping = true;
            gCv.notify_all();
        }
        pthread_join(gScriptThread, nullptr);
        gScriptStarted = false;
    }
    if (gLib) {
        dlclose(gLib);
        gLib = nullptr;
    }
    gEntry = nullptr;
    if (!gPaths.root.empty()) {
        std::string cmd = "rm -rf '" + gPaths.root + "'";
        if (system(cmd.c_str()) != 0) { /* a leftover temporary folder is harmless */
        }
    }
}

void OnRegister(void (*fn)()) {
    gOnRegister = fn;
}

void* PluginSymbol(const char* name) {
    return gLib ? dlsym(gLib, name) : nullptr;
}

// ---- Recorder queries ---------------------------------------------------------------------------

std::vector<const NativeCall*> Recorder::Calls(uint64_t hash, int f) const {
    // A negative f matches calls in every frame.
    std::vector<const NativeCall*> out;
    for (const FrameRec& fr : frames) {
        if (f >= 0 && fr.index != f) continue;
        for (const NativeCall& c : fr.calls)
            if (c.hash == hash) out.push_back(&c);
    }
    return out;
}

int Recorder::Count(uint64_t hash, int f) const {
    return (int)Calls(hash, f).size();
}

// Unlike Calls, a negative f matches no frame, since frame indexes start at 0.
std::vector<const TextItem*> Recorder::Texts(const std::string& text, int f) const {
    std::vector<const TextItem*> out;
    for (const FrameRec& fr : frames) {
        if (fr.index != f) continue;
        for (const TextItem& t : fr.texts)
            if (t.text == text) out.push_back(&t);
    }
    return out;
}

std::vector<std::string> Recorder::AllMedia() const {
    std::vector<std::string> out;
    for (const FrameRec& fr : frames)
        out.insert(out.end(), fr.media.begin(), fr.media.end());
    return out;
}

} // namespace sim
