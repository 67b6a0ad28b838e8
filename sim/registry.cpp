// The world's native registry, the hook's native-call functions and the recorder. Portable:
// the Linux loader and the Windows stand-in hook both build on it.
//
// Index
//   State
//   Native registry
//   Allocation counting
//   Native-call functions of the hook
//   Run and frame bookkeeping
//   Recorder queries

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <map>

#include "host/hook.h"
#include "sim/natives.h"
#include "sim/simhost.h"

namespace sim {

// ---- State -------------------------------------------------------------------------------

struct NativeDef {
    // The argument count the plugin must push; nativeCall fails the run when the pushed count
    // differs, and SetNativeArgc changes it for one run.
    int argc;
    const char* name;
    Handler fn;
    const char* kinds; // the row's kinds; null for a hash the list lacks
};

// A function-local static is built on its first call, so it is ready whichever file's code
// registers a native first.
static std::map<uint64_t, NativeDef>& Registry() {
    static std::map<uint64_t, NativeDef> r;
    return r;
}

static std::vector<std::pair<int, StepFn>>& Steps() {
    static std::vector<std::pair<int, StepFn>> s;
    return s;
}

// Each registration re-sorts the list, so EndFrame runs the steps from the lowest order up.
// std::sort is not stable, so steps sharing an order keep no fixed order among themselves.
StepReg::StepReg(int order, StepFn fn) {
    Steps().push_back({order, fn});
    std::sort(Steps().begin(), Steps().end(), [](auto& a, auto& b) { return a.first < b.first; });
}

// The whole state of one run; ResetRun replaces all three.
static World gWorld;
static Recorder gRec;
// Holds only the first failure of a run, so the report names the cause and not what followed from
// it.
static std::string gFailure;

// Pending native call.
static uint64_t gHash = 0;
// Sixty-four slots; nativePush64 still counts pushes beyond them, so an over-long call is caught
// by the argument-count check in nativeCall.
static uint64_t gArgs[64];
static int gArgc = 0;
static uint64_t gResult[4];

World& W() {
    return gWorld;
}
Recorder& Rec() {
    return gRec;
}
const std::string& Failure() {
    return gFailure;
}

void Fail(const std::string& msg) {
    if (gFailure.empty()) gFailure = msg;
}

// ---- Native registry -----------------------------------------------------------------------

void RegisterNative(uint64_t hash, int argc, const char* name, Handler fn) {
    // The kinds come from the native row list; when the hash has no row, reads are checked against
    // null kinds.
    const NativeRow* row = FindNativeRow(hash);
    Registry()[hash] = NativeDef{argc, name, fn, row ? row->kinds : nullptr};
}

// The registry as the handler files built it; Load() starts from it again.
static std::map<uint64_t, NativeDef>& Pristine() {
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

int RegisteredArgc(uint64_t hash) {
    // After the first ResetRun this reads the snapshot, so ForgetNative or SetNativeArgc made for
    // a run do not show here. Before that, it reads the live registry.
    const std::map<uint64_t, NativeDef>& r = Pristine().empty() ? Registry() : Pristine();
    auto it = r.find(hash);
    return it == r.end() ? -1 : it->second.argc;
}

const char* NativeName(uint64_t hash) {
    auto it = Registry().find(hash);
    return it == Registry().end() ? "?" : it->second.name;
}

int NativeArgc(uint64_t hash) {
    auto it = Registry().find(hash);
    return it == Registry().end() ? -1 : it->second.argc;
}

std::vector<uint64_t> RegisteredNatives() {
    std::vector<uint64_t> out;
    for (const auto& n : Registry())
        out.push_back(n.first);
    return out;
}

// Always 16 uppercase hex digits, e.g. hash 255 gives 0x00000000000000FF.
static std::string Hex(uint64_t h) {
    char b[32];
    snprintf(b, sizeof b, "0x%016llX", (unsigned long long)h);
    return b;
}

// The row's letter for each way a handler reads an argument (Call::I and U, F, S, P).
static char RowKind(char read) {
    // For example, a handler that reads argument 2 with S ('s' gives 'T') while the row says 'A'
    // fails the run with "as a text; its row says an address".
    switch (read) {
    case 'i':
        return 'I';
    case 'f':
        return 'F';
    case 's':
        return 'T';
    case 'p':
        return 'A';
    }
    return '?';
}

static const char* KindName(char kind) {
    switch (kind) {
    case 'I':
        return "an int";
    case 'F':
        return "a float";
    case 'T':
        return "a text";
    case 'A':
        return "an address";
    }
    return "no argument";
}

void CheckReadKind(const Call& c, int i, char read) {
    char want = KindOf(c.kinds, i);
    if (RowKind(read) == want) return;
    Fail("native " + Hex(c.hash) + " (" + NativeName(c.hash) + ") reads argument " + std::to_string(i) +
         " as " + KindName(RowKind(read)) + "; its row says " + KindName(want));
}

std::string Call::S(int i) const {
    // The argument slot is taken as a pointer. Null gives an empty text, and at most 4096 bytes
    // are read.
    const char* p = (const char*)(uintptr_t)args[i];
    std::string s;
    if (p) s.assign(p, strnlen(p, 4096));
    Mark(i, 's');
    if (rec) {
        rec->texts.push_back(s);
        // Grown to one entry per argument, so a text lands at the index of the argument it came
        // from.
        if (rec->argTexts.size() < rec->args.size()) rec->argTexts.resize(rec->args.size());
        if (i >= 0 && i < (int)rec->argTexts.size()) rec->argTexts[(size_t)i] = s;
    }
    return s;
}

std::string Call::SOrNone(int i) const {
    // The mask has 64 bits, so only indexes 0 to 63 can be marked.
    if (rec && i >= 0 && i < 64) rec->noneTexts |= uint64_t(1) << i;
    return S(i);
}

// ---- Allocation counting ---------------------------------------------------------------------

static bool gCountAllocs = false;
static long gAllocs = 0;
static int gHostDepth = 0;          // > 0 while host code runs inside a plugin frame
static bool tInPluginFrame = false; // a plugin frame is running

void CountPluginAllocs(bool on) {
    gCountAllocs = on;
    gAllocs = 0;
}
long PluginAllocs() {
    return gAllocs;
}
// Counted only while counting is on, a plugin frame runs and no HostScope is open, so the host's
// own work inside a native call is left out.
void NoteAlloc() {
    if (gCountAllocs && tInPluginFrame && gHostDepth == 0) ++gAllocs;
}

void SetInPluginFrame(bool on) {
    tInPluginFrame = on;
}

// A counter, not a flag, so nested scopes leave the depth above zero until the outermost one ends.
HostScope::HostScope() {
    ++gHostDepth;
}
HostScope::~HostScope() {
    --gHostDepth;
}

} // namespace sim

// ---- Hostile host ------------------------------------------------------------------------------

namespace sim {

// A xorshift32 step on the world's chaos seed. Zero would stay zero forever, so it becomes 1.
static uint32_t ChaosNext() {
    uint32_t x = gWorld.chaos;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    gWorld.chaos = x ? x : 1;
    return gWorld.chaos;
}

bool Chance(uint32_t oneIn) {
    return ChaosNext() % oneIn == 0;
}

// 32 bits read as an int or as a float by the plugin.
uint32_t Extreme() {
    static const uint32_t kValues[] = {
        0x7FC00000u, // NaN
        0x7F800000u, // +infinity
        0xFF800000u, // -infinity
        0x7F7FFFFFu, // largest float
        0xFF7FFFFFu, // most negative float
        0x00000001u, // smallest subnormal, and int 1
        0x80000000u, // int minimum, float -0
        0x7FFFFFFFu, // int maximum, a NaN
        0xFFFFFFFFu, // -1
        0x00000000u,
    };
    // One time in four it returns a fresh random word; otherwise it returns one of the ten listed
    // values, chosen by r % 10.
    uint32_t r = ChaosNext();
    return r % 4 == 0 ? ChaosNext() : kValues[r % (sizeof kValues / sizeof kValues[0])];
}

// Each slot is replaced with a chance of one in four.
static void Spoil(uint64_t* slots, int n) {
    for (int i = 0; i < n; ++i)
        if (Chance(4)) slots[i] = Extreme();
}

} // namespace sim

// ---- Native-call functions of the hook --------------------------------------------------------

using namespace sim;

void nativeInit(uint64_t hash) {
    if (CallerAbandoned()) return;
    gHash = hash;
    gArgc = 0;
}

void nativePush64(uint64_t value) {
    if (CallerAbandoned()) return;
    // Values past 64 are dropped, but gArgc keeps counting them.
    if (gArgc < 64) gArgs[gArgc] = value;
    ++gArgc;
}

uint64_t* nativeCall() {
    // A separate buffer, zeroed on each abandoned call, so gResult is left as it was.
    static uint64_t abandonedResult[4];
    if (CallerAbandoned()) {
        memset(abandonedResult, 0, sizeof abandonedResult);
        return abandonedResult;
    }
    HostScope hs;
    memset(gResult, 0, sizeof gResult);
    // A call made before any BeginFrame still gets a frame to be recorded in.
    if (gRec.frames.empty()) gRec.frames.emplace_back();
    FrameRec& fr = gRec.Cur();
    fr.calls.emplace_back();
    NativeCall& rec = fr.calls.back();
    rec.hash = gHash;
    rec.args.assign(gArgs, gArgs + std::min(gArgc, 64));
    rec.kinds.assign(rec.args.size(), '.');
    auto it = Registry().find(gHash);
    if (it == Registry().end()) {
        // An unknown or mis-counted call stays in the recording with its arguments, and the plugin
        // gets zeros.
        Fail("unknown native " + Hex(gHash) + " (" + std::to_string(gArgc) + " arguments)");
        return gResult;
    }
    if (it->second.argc != gArgc) {
        Fail("native " + Hex(gHash) + " (" + it->second.name + ") called with " + std::to_string(gArgc) +
             " arguments, expects " + std::to_string(it->second.argc));
        return gResult;
    }
    Call c{gHash, gArgs, gArgc, gResult, &rec, it->second.kinds};
    it->second.fn(c);
    // Only with chaos on: up to three result slots are spoiled after the handler has written them.
    if (gWorld.chaos) Spoil(gResult, 3);
    return gResult;
}

// Fills at most capacity handles of existing peds. It returns the override when one is set, else
// the number written; under chaos, one time in four it returns an extreme value.
int worldGetAllPeds(int* buffer, int capacity) {
    if (CallerAbandoned()) return 0;
    HostScope hs;
    if (gRec.frames.empty()) gRec.frames.emplace_back();
    int n = 0;
    for (const Entity& e : gWorld.entities) {
        if (n >= capacity) break;
        if (e.kind == kPed && e.exists) buffer[n++] = e.handle;
    }
    if (gWorld.chaos && Chance(4)) return (int)Extreme();
    return gWorld.pedCountOverride != World::kNoOverride ? gWorld.pedCountOverride : n;
}

namespace sim {

// ---- Run and frame bookkeeping -----------------------------------------------------------------

void ResetRun() {
    // The first reset takes a snapshot of the registry. Every reset restores it, undoing per-run
    // ForgetNative and SetNativeArgc.
    if (Pristine().empty()) Pristine() = Registry();
    Registry() = Pristine();
    gWorld = World();
    gWorld.Reset();
    gRec = Recorder();
    gFailure.clear();
}

void ResetHost() {
    ResetRun();
}

FrameRec& BeginFrame() {
    size_t before = gRec.frames.empty() ? 0 : gRec.Cur().calls.size();
    gRec.frames.emplace_back();
    FrameRec& fr = gRec.Cur();
    fr.calls.reserve(before); // about as many calls as the frame before, without moving them
    fr.index = (int)gRec.frames.size() - 1;
    fr.now = gWorld.now;
    // Disabled inputs and the velocity and rotation flags hold for one frame only.
    gWorld.frameIndex = fr.index;
    gWorld.disabledInputs.clear();
    for (Entity& e : gWorld.entities) {
        e.velSetThisFrame = false;
        e.rotSetThisFrame = false;
    }
    return fr;
}

void EndFrame() {
    // A frame time outside (0, 1) seconds is replaced by 0.016 for the physics steps.
    float dt = gWorld.frameTime > 0 && gWorld.frameTime < 1.0f ? gWorld.frameTime : 0.016f;
    if (gWorld.physics)
        for (auto& s : Steps())
            s.second(gWorld, dt);
    gRec.Cur().world = TakeSample(gWorld);
    // For example, a frame time of 0.0333 gives 33 ms. A value below 0 or above 1000 ms becomes
    // 16.
    long ms = lroundf(gWorld.frameTime * 1000.0f);
    if (ms < 0 || ms > 1000) ms = 16;
    // The plugin reads the clock as an int: a run that would carry it past the int range
    // fails instead of wrapping.
    if (gWorld.now > INT_MAX - (int)ms) {
        Fail("the game clock would pass " + std::to_string(INT_MAX) + " ms (frame " +
             std::to_string(gWorld.frameIndex) + ")");
        return;
    }
    gWorld.now += (int)ms;
}

// ---- Recorder queries ---------------------------------------------------------------------------

std::vector<const NativeCall*> Recorder::Calls(uint64_t hash, int f) const {
    // A negative f matches every frame.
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

std::vector<const TextItem*> Recorder::Texts(const std::string& text, int f) const {
    std::vector<const TextItem*> out;
    for (const FrameRec& fr : frames) {
        // Unlike Calls, a negative f has no special meaning here: only a frame whose index equals
        // f matches.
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
