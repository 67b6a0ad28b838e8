// The bench's host (backend.h).
//
// Index
//   State
//   Heap allocations
//   The plugin and its data
//   Recording
//   Serving
//   The functions the plugin imports

#include "bench/backend.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/hook.h"
#include "host/natives.h"
#include "host/platform.h"
#include "sim/sim.h"
#include "sim/simhost.h"

#ifndef VX_BENCH_PLUGIN
// The build may supply a plugin path here; Load prefers the VX_PLUGIN environment variable
// whenever it is set and non-empty.
#define VX_BENCH_PLUGIN ""
#endif
#ifndef VX_BENCH_FLOOR
#define VX_BENCH_FLOOR ""
#endif

namespace bench {

// ---- State ---------------------------------------------------------------------------------

namespace {

// Each imported hook function below checks this mode: recording passes the call on to the
// simulated host and appends it to the tape, serving answers it from the tape.
enum class Mode { kRecord, kServe };
Mode gMode = Mode::kRecord;

// The native call being pushed.
uint64_t gHash = 0;
// Holds at most 64 pushed values, but gArgc counts every push. A call with more than 64 arguments
// therefore keeps its true count, which serving compares against the tape's.
uint64_t gArgs[64];
int gArgc = 0;

// Recording: the tape calls are appended to (null: none), the keys held, and the simulated
// host's own hook functions, which the bench's definitions hide from the plugin.
Tape* gTape = nullptr;
// Indexed by virtual-key code 0..255; RecordKey answers "not held" for any code outside that
// range.
bool gKeys[256];
// Set only around gSim.call, so that key reads the simulated host makes for itself are not put on
// the tape.
bool gInSim = false; // the simulated host is answering a call (it reads keys itself)
// FNV-1a over the digests of the recorded native calls; Record restarts it only when a tape
// follows none.
uint64_t gRunDigest = 0;
// Holds only the first unlisted write through an argument; RecordFrame reports it and fails.
std::string gRecordError;
// Filled by Load with RTLD_NEXT lookups: the simulated host's definitions, which this program's
// same-named functions shadow.
struct SimHook {
    void (*init)(uint64_t);
    void (*push)(uint64_t);
    uint64_t* (*call)();
    int (*peds)(int*, int);
} gSim;

// Serving: the tape, the next event and the end of the stretch being served.
const Tape* gServed = nullptr;
// gCur..gEnd is the half-open range of events still expected. Diverge sets gCur to gEnd, so every
// later call in the stretch takes the mismatch path.
const Event* gCur = nullptr;
const Event* gEnd = nullptr;
int gFrame = 0; // the frame being served, for messages
bool gVerify = false;
std::string gDivergence;
// The buffer the floor hands to worldGetAllPeds; Serve sizes it for the largest capacity on the
// tape.
std::vector<int> gPedScratch;

// Where the addresses a native writes through point when the floor pushes them.
alignas(16) uint8_t gScratch[64][32];

// Stands in for the result when the simulated host's call returns null.
const uint64_t kZero[4] = {0, 0, 0, 0};
// Cleared before each mismatch returns it.
uint64_t gZeroResult[4];

// The libraries.
void* gPlugin = nullptr;
void (*gUpdate)() = nullptr;
FloorFn gFloor = nullptr;
// Start of the range that Snapshot copies and Restore overwrites; FindData sets it.
uint8_t* gDataLo = nullptr; // the plugin's writable data, past what is read-only after loading
size_t gDataSize = 0;
// The plugin's data right after Load has set the host hashes and marked it booted.
Image gInitial;

} // namespace

// ---- Heap allocations ------------------------------------------------------------------------

namespace {
// Each allocation call made while this is set adds one to the counter it points at; calls are
// counted, not bytes.
long* gAllocSink = nullptr; // the counter of the code running now; null: not counted
long gPluginAllocs = 0;
long gFloorAllocs = 0;
} // namespace

void ResetAllocs() {
    gPluginAllocs = gFloorAllocs = 0;
}
long PluginAllocs() {
    return gPluginAllocs;
}
long FloorAllocs() {
    return gFloorAllocs;
}

} // namespace bench

// glibc lets a program replace malloc; the plugin's allocations, by malloc or operator new,
// come through here.
extern "C" {
// glibc's own allocators. The replacements below count the call, then forward to them.
void* __libc_malloc(size_t n);
void* __libc_calloc(size_t n, size_t size);
void* __libc_realloc(void* p, size_t n);

void* malloc(size_t n) {
    if (bench::gAllocSink) ++*bench::gAllocSink;
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    if (bench::gAllocSink) ++*bench::gAllocSink;
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    if (bench::gAllocSink) ++*bench::gAllocSink;
    return __libc_realloc(p, n);
}
}

namespace bench {

// ---- The plugin and its data -----------------------------------------------------------------

std::string NativeName(uint64_t hash) {
    // A linear search of kNativeRows.
    for (const NativeRow& r : kNativeRows)
        if (r.hash == hash) return r.name;
    char b[32];
    // For example, hash 0x1234 gives "0x0000000000001234".
    snprintf(b, sizeof b, "0x%016llX", (unsigned long long)hash);
    return b;
}

void* PluginSymbol(const char* name) {
    // Null before Load has opened the plugin, or when the symbol is absent.
    return gPlugin ? dlsym(gPlugin, name) : nullptr;
}

// The plugin's writable segment, less the part that is read-only once it is loaded (the
// global offset table and the like).
static bool FindData(void* lib) {
    link_map* lm = nullptr;
    if (dlinfo(lib, RTLD_DI_LINKMAP, &lm) != 0 || !lm) return false;
    struct Found {
        ElfW(Addr) base;
        uint8_t* lo = nullptr;
        uint8_t* hi = nullptr;
    } found{lm->l_addr};
    // Visits each loaded object and picks the one whose load base matches the plugin's link map.
    // Returning 1 stops the walk at that object.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* p) -> int {
            Found& f = *(Found*)p;
            if (info->dlpi_addr != f.base) return 0;
            // End of PT_GNU_RELRO: memory made read-only after relocation. Restore writes the
            // whole range, so the range must not include it.
            uintptr_t relroEnd = 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& h = info->dlpi_phdr[i];
                if (h.p_type == PT_GNU_RELRO) relroEnd = info->dlpi_addr + h.p_vaddr + h.p_memsz;
            }
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& h = info->dlpi_phdr[i];
                // Only writable PT_LOAD segments count; if there are several, the last one wins.
                if (h.p_type != PT_LOAD || !(h.p_flags & PF_W)) continue;
                uintptr_t lo = info->dlpi_addr + h.p_vaddr, hi = lo + h.p_memsz;
                // Trims the start when RELRO ends inside the segment. For example, lo 0x1000, hi
                // 0x3000 and relroEnd 0x1800 give the range 0x1800..0x3000.
                if (relroEnd > lo && relroEnd <= hi) lo = relroEnd;
                f.lo = (uint8_t*)lo;
                f.hi = (uint8_t*)hi;
            }
            return 1;
        },
        &found);
    // Fails when no writable segment matched or nothing is left after trimming.
    if (!found.lo || found.hi <= found.lo) return false;
    gDataLo = found.lo;
    gDataSize = (size_t)(found.hi - found.lo);
    return true;
}

void Snapshot(Image* img) {
    img->bytes.assign(gDataLo, gDataLo + gDataSize);
}

void Restore(const Image& img) {
    // Copies exactly gDataSize bytes, so img must come from Snapshot of this same load.
    memcpy(gDataLo, img.bytes.data(), gDataSize);
}

const Image& Initial() {
    return gInitial;
}

static const char* Path(const char* env, const char* built) {
    const char* p = getenv(env);
    return p && *p ? p : built;
}

bool Load(std::string* err) {
    // The hooks are looked up by their mangled C++ names.
    gSim.init = (void (*)(uint64_t))dlsym(RTLD_NEXT, "_Z10nativeInitm");
    gSim.push = (void (*)(uint64_t))dlsym(RTLD_NEXT, "_Z12nativePush64m");
    gSim.call = (uint64_t * (*)()) dlsym(RTLD_NEXT, "_Z10nativeCallv");
    gSim.peds = (int (*)(int*, int))dlsym(RTLD_NEXT, "_Z15worldGetAllPedsPii");
    if (!gSim.init || !gSim.push || !gSim.call || !gSim.peds) {
        *err = "the simulated host's hook functions are not found";
        return false;
    }
    // The plugin must reach this program's definitions, not the simulated host's.
    if (dlsym(RTLD_DEFAULT, "_Z10nativeCallv") != (void*)&nativeCall) {
        *err = "the bench program does not export its hook functions";
        return false;
    }
    const char* plugin = Path("VX_PLUGIN", VX_BENCH_PLUGIN);
    // RTLD_NOW resolves every import at load time. RTLD_LOCAL keeps the plugin's symbols out of
    // later global lookups.
    gPlugin = dlopen(plugin, RTLD_NOW | RTLD_LOCAL);
    if (!gPlugin) {
        *err = std::string("cannot load the plugin: ") + dlerror();
        return false;
    }
    // The floor library is loaded the same way and reaches the same hook functions through its
    // imports.
    void* floor = dlopen(Path("VX_BENCH_FLOOR", VX_BENCH_FLOOR), RTLD_NOW | RTLD_LOCAL);
    if (!floor) {
        *err = std::string("cannot load the floor: ") + dlerror();
        return false;
    }
    gFloor = (FloorFn)dlsym(floor, "VxFloorFrames");
    gUpdate = (void (*)())dlsym(gPlugin, "_Z6updatev");
    void (*setHostHashes)() = (void (*)())dlsym(gPlugin, "_Z13SetHostHashesv");
    bool* booted = (bool*)dlsym(gPlugin, "gBooted");
    if (!gFloor || !gUpdate || !setHostHashes || !booted) {
        *err = std::string("the plugin ") + plugin + " lacks update(), SetHostHashes() or gBooted";
        return false;
    }
    if (!FindData(gPlugin)) {
        *err = "the plugin's writable data is not found";
        return false;
    }
    // What ScriptMain does before its first frame; the first frame's report writes a file,
    // which no frame measured here does.
    setHostHashes();
    *booted = true;
    Snapshot(&gInitial);
    return true;
}

// ---- Recording -------------------------------------------------------------------------------

namespace {

// FNV-1a over n bytes, using the standard 64-bit prime; kFnvStart is the matching offset basis.
uint64_t Fnv(uint64_t h, const void* p, size_t n) {
    const uint8_t* b = (const uint8_t*)p;
    for (size_t i = 0; i < n; ++i) {
        h ^= b[i];
        h *= 1099511628211ull;
    }
    return h;
}

const uint64_t kFnvStart = 14695981039346656037ull;

// The digest of a native call: texts by their characters, addresses by whether they are
// null, the rest by their bits.
uint64_t CallDigest(uint64_t hash, const uint64_t* args, int argc, uint64_t texts, uint64_t addrs) {
    // The native's hash and argument count go in first, so calls with the same arguments but a
    // different hash or count still differ.
    uint64_t h = Fnv(kFnvStart, &hash, sizeof hash);
    h = Fnv(h, &argc, sizeof argc);
    for (int i = 0; i < argc; ++i) {
        uint64_t a = args[i];
        // Bit i of texts or addrs describes argument i; callers keep argc at 64 or below.
        uint64_t bit = uint64_t(1) << i;
        if (texts & bit) {
            const char* s = (const char*)(uintptr_t)a;
            uint8_t null = s == nullptr;
            h = Fnv(h, &null, 1);
            // Hashes at most 4096 characters, the same cap RecordNative uses when it stores the
            // text.
            if (s) h = Fnv(h, s, strnlen(s, 4096));
        } else if (addrs & bit) {
            // Addresses are hashed only as null or non-null. The tape replaces them with scratch
            // addresses, so their values differ between recording and serving.
            uint8_t null = a == 0;
            h = Fnv(h, &null, 1);
        } else {
            h = Fnv(h, &a, sizeof a);
        }
    }
    return h;
}

uint64_t TextDigest(uint64_t id, const char* s) {
    uint64_t h = Fnv(kFnvStart, &id, sizeof id);
    // With a null s, only the id is hashed.
    return s ? Fnv(h, s, strnlen(s, 4096)) : h;
}

// The natives that write through address arguments, and how many bytes each address gets.
struct OutRow {
    uint64_t hash;
    int arg;
    int size;
};
// Each row gives a native hash, an argument index and the number of bytes written through that
// argument.
const OutRow kOutputs[] = {
    {N_SCREEN_RESOLUTION, 0, 4}, {N_SCREEN_RESOLUTION, 1, 4}, // int w, h
    {N_WORLD_TO_SCREEN, 3, 4},   {N_WORLD_TO_SCREEN, 4, 4},   // float x, y
    {N_PROBE_RESULT, 1, 4},      {N_PROBE_RESULT, 2, 24},
    {N_PROBE_RESULT, 3, 24}, // hit, Vector3 pos, normal
    {N_PROBE_RESULT, 4, 4},  // int entity
};

int OutputSize(uint64_t hash, int arg) {
    for (const OutRow& r : kOutputs)
        if (r.hash == hash && r.arg == arg) return r.size;
    // -1 means the argument is not a listed output.
    return -1;
}

void Append(const Event& e, const Check& c) {
    // events and checks stay parallel: index i of one belongs to index i of the other, which
    // VerifyNative relies on.
    gTape->events.push_back(e);
    gTape->checks.push_back(c);
    if (e.kind == kNative) gRunDigest = Fnv(gRunDigest, &c.digest, sizeof c.digest);
}

uint64_t* RecordNative() {
    gInSim = true;
    uint64_t* r = gSim.call();
    gInSim = false;
    if (!gTape) return r;
    Tape& t = *gTape;
    // The simulated host's record of the call that just ran; its kinds string says what each
    // argument is. Without it, every argument is treated as '.', a plain value.
    const sim::NativeCall* rec = sim::Rec().frames.empty() || sim::Rec().Cur().calls.empty()
                                     ? nullptr
                                     : &sim::Rec().Cur().calls.back();
    Event e = {};
    e.kind = kNative;
    e.id = gHash;
    e.argc = (uint8_t)std::min(gArgc, 64);
    memcpy(e.result, r ? r : kZero, sizeof e.result);
    // Offsets into the tape's shared arrays where this call's arguments and outputs begin.
    e.args = (uint32_t)t.args.size();
    e.outs = (uint32_t)t.outs.size();
    Check c = {};
    for (int i = 0; i < e.argc; ++i) {
        uint64_t a = gArgs[i];
        char kind = rec && i < (int)rec->kinds.size() ? rec->kinds[(size_t)i] : '.';
        int size = OutputSize(gHash, i);
        // For a listed output, the bytes the simulated host wrote are kept for serving. The tape's
        // argument becomes the scratch slot for index i, so the floor writes there; a null stays
        // null.
        if (size > 0) {
            c.addrs |= uint64_t(1) << i;
            if (a) {
                Output o = {};
                o.arg = (uint8_t)i;
                o.size = (uint8_t)size;
                memcpy(o.bytes, (const void*)(uintptr_t)a, (size_t)size);
                t.outs.push_back(o);
                ++e.nout;
            }
            t.args.push_back(a ? (uint64_t)(uintptr_t)gScratch[i] : 0);
        } else if (kind == 'p') {
            if (gRecordError.empty())
                gRecordError = NativeName(gHash) + " writes through its argument " + std::to_string(i) +
                               ": give its size in the bench's table of outputs";
            t.args.push_back(a);
        } else if (kind == 's') {
            c.texts |= uint64_t(1) << i;
            const char* s = (const char*)(uintptr_t)a;
            // The text is stored on the tape, capped at 4096 characters, and the tape's argument
            // points at that stored copy.
            t.text.push_back(s ? std::string(s, strnlen(s, 4096)) : std::string());
            t.args.push_back(s ? (uint64_t)(uintptr_t)t.text.back().c_str() : 0);
        } else {
            t.args.push_back(a);
        }
    }
    // Digested from the arguments as pushed, not the rewritten tape arguments, so verify mode
    // compares like with like.
    c.digest = CallDigest(gHash, gArgs, e.argc, c.texts, c.addrs);
    Append(e, c);
    return r;
}

int RecordPeds(int* buf, int cap) {
    int n = gSim.peds(buf, cap);
    if (!gTape) return n;
    Event e = {};
    e.kind = kPedList;
    // id is the capacity asked for. result holds the host's count, the offset into peds and how
    // many entries were kept. For example, cap 100 and n 150 keep 100; n -1, or a null buf, keeps
    // 0.
    e.id = (uint32_t)cap;
    int kept = buf ? std::clamp(n, 0, std::max(cap, 0)) : 0;
    e.result[0] = (uint32_t)n;
    e.result[1] = gTape->peds.size();
    e.result[2] = (uint64_t)kept;
    gTape->peds.insert(gTape->peds.end(), buf, buf + kept);
    // The digest covers only the capacity.
    Append(e, Check{TextDigest(e.id, nullptr), 0, 0});
    return n;
}

SHORT RecordKey(int vKey) {
    // Held keys answer 0x8000, the bit GetAsyncKeyState sets for a key that is down.
    SHORT held = vKey >= 0 && vKey < 256 && gKeys[vKey] ? (SHORT)0x8000 : (SHORT)0;
    if (gTape && !gInSim) {
        Event e = {};
        e.kind = kKey;
        e.id = (uint32_t)vKey;
        e.result[0] = (uint16_t)held;
        Append(e, Check{TextDigest(e.id, nullptr), 0, 0});
    }
    return held;
}

MCIERROR RecordMedia(const char* command) {
    if (gTape) {
        Event e = {};
        e.kind = kMedia;
        e.args = (uint32_t)gTape->args.size();
        // A null command is stored as empty text, while the digest still uses the null.
        gTape->text.push_back(command ? command : "");
        gTape->args.push_back((uint64_t)(uintptr_t)gTape->text.back().c_str());
        Append(e, Check{TextDigest(0, command), 0, 0});
    }
    // Always succeeds.
    return 0;
}

} // namespace

uint64_t RunDigest() {
    return gRunDigest;
}

void Record(Tape* tape) {
    // Passing a new tape while one is already set keeps the running digest. Play relies on this
    // when it resets its tape before the stretch starts.
    if (!gTape && tape) gRunDigest = kFnvStart;
    gMode = Mode::kRecord;
    gTape = tape;
    gRecordError.clear();
}

bool* Keys() {
    return gKeys;
}

bool RecordFrame(std::string* err) {
    sim::BeginFrame();
    gUpdate();
    sim::EndFrame();
    // The simulated host keeps every call of every frame; what this one kept is not needed
    // again (the tape has it), and crowds make it large.
    sim::FrameRec& fr = sim::Rec().Cur();
    // Swapping with an empty vector releases the memory, which clear would keep.
    std::vector<sim::NativeCall>().swap(fr.calls);
    fr.world = sim::WorldSample();
    if (!sim::Failure().empty()) {
        *err = "the simulated host: " + sim::Failure();
        return false;
    }
    if (!gRecordError.empty()) {
        *err = gRecordError;
        return false;
    }
    return true;
}

// ---- Serving ---------------------------------------------------------------------------------

namespace {

// What the tape expected at the current event, for a message.
std::string Expected() {
    // When gCur has reached gEnd, the plugin made a call after the tape's frame had ended.
    if (gCur == gEnd) return "the end of the frame";
    switch (gCur->kind) {
    case kNative:
        return NativeName(gCur->id) + " with " + std::to_string(gCur->argc) + " arguments";
    case kPedList:
        return "the ped list (" + std::to_string(gCur->id) + ")";
    case kKey:
        return "key " + std::to_string(gCur->id);
    default:
        return "a media command";
    }
}

// The first difference is kept; the rest of the frame is answered with zeros.
[[gnu::noinline, gnu::cold]] void Diverge(const std::string& got) {
    if (gDivergence.empty()) {
        // The call number counts from the start of frame gFrame. For the floor, which spans frames
        // from gFrame on, it can run past that frame.
        long call =
            gServed ? (long)(gCur - gServed->events.data()) - (long)gServed->frames[(size_t)gFrame] : 0;
        gDivergence = "frame " + std::to_string(gFrame) + ", call " + std::to_string(call) +
                      ": the plugin called " + got + ", the tape has " + Expected();
    }
    // Every later call in the stretch mismatches and gets a zero answer.
    gCur = gEnd;
}

[[gnu::noinline, gnu::cold]] uint64_t* NativeMismatch() {
    Diverge(NativeName(gHash) + " with " + std::to_string(gArgc) + " arguments");
    memset(gZeroResult, 0, sizeof gZeroResult);
    return gZeroResult;
}

[[gnu::noinline, gnu::cold]] int PedListMismatch(int capacity) {
    Diverge("the ped list (" + std::to_string(capacity) + ")");
    return 0;
}

[[gnu::noinline, gnu::cold]] SHORT KeyMismatch(int vKey) {
    Diverge("key " + std::to_string(vKey));
    return 0;
}

[[gnu::noinline, gnu::cold]] MCIERROR MediaMismatch() {
    Diverge("a media command");
    return 0;
}

[[gnu::noinline]] void VerifyNative(const Event& e) {
    const Check& c = gServed->checks[(size_t)(&e - gServed->events.data())];
    if (CallDigest(gHash, gArgs, gArgc, c.texts, c.addrs) != c.digest) {
        // ServeNative has already moved past e; stepping back lets Expected name the recorded
        // call.
        gCur = &e;
        Diverge(NativeName(gHash) + " with other arguments");
    }
}

[[gnu::noinline]] void VerifyText(const Event& e, const char* s) {
    const Check& c = gServed->checks[(size_t)(&e - gServed->events.data())];
    if (TextDigest(e.id, s) != c.digest) {
        gCur = &e;
        Diverge("another media command");
    }
}

void WriteOutputs(const Event& e) {
    // Outputs whose index is at or beyond the pushed count, or whose address is null, are skipped.
    const Output* o = gServed->outs.data() + e.outs;
    for (int i = 0; i < e.nout; ++i, ++o)
        if (o->arg < gArgc)
            if (void* p = (void*)(uintptr_t)gArgs[o->arg]) memcpy(p, o->bytes, o->size);
}

// The serving hook functions' work: the next event must be this call.
inline uint64_t* ServeNative() {
    const Event* e = gCur;
    // Any difference in position, kind, hash or argument count is a divergence. Only verify mode
    // compares the arguments themselves.
    if (__builtin_expect(e == gEnd || e->id != gHash || e->kind != kNative || e->argc != gArgc, 0))
        return NativeMismatch();
    gCur = e + 1;
    if (__builtin_expect(gVerify, 0)) VerifyNative(*e);
    if (e->nout) WriteOutputs(*e);
    // Points into the tape itself, so the tape must outlive the served frames.
    return const_cast<uint64_t*>(e->result);
}

inline int ServePedList(int* buffer, int capacity) {
    const Event* e = gCur;
    if (__builtin_expect(e == gEnd || e->kind != kPedList || e->id != (uint64_t)(uint32_t)capacity, 0))
        return PedListMismatch(capacity);
    gCur = e + 1;
    // Copies at most the caller's capacity. The returned count is the host's original one, which
    // may be larger.
    int n = (int)std::min<uint64_t>(e->result[2], capacity > 0 ? (uint64_t)capacity : 0);
    if (n > 0 && buffer) memcpy(buffer, gServed->peds.data() + e->result[1], (size_t)n * sizeof(int));
    return (int)(uint32_t)e->result[0];
}

inline SHORT ServeKey(int vKey) {
    const Event* e = gCur;
    if (__builtin_expect(e == gEnd || e->kind != kKey || e->id != (uint64_t)(uint32_t)vKey, 0))
        return KeyMismatch(vKey);
    gCur = e + 1;
    return (SHORT)(uint16_t)e->result[0];
}

inline MCIERROR ServeMedia(const char* command) {
    const Event* e = gCur;
    if (__builtin_expect(e == gEnd || e->kind != kMedia, 0)) return MediaMismatch();
    gCur = e + 1;
    if (__builtin_expect(gVerify, 0)) VerifyText(*e, command);
    // Recording stored 0 here, since RecordMedia always succeeds.
    return (MCIERROR)e->result[0];
}

} // namespace

void Serve(const Tape* tape, bool verify) {
    gMode = Mode::kServe;
    // Clearing the tape stops recording from appending while serving.
    gTape = nullptr;
    gServed = tape;
    gVerify = verify;
    gDivergence.clear();
    size_t cap = 0;
    for (const Event& e : tape->events)
        if (e.kind == kPedList) cap = std::max<size_t>(cap, (size_t)std::min<uint64_t>(e.id, 1u << 20));
    gPedScratch.assign(cap + 1, 0);
}

namespace {

inline bool RunPlugin(int k) {
    gFrame = k;
    gCur = gServed->events.data() + gServed->frames[(size_t)k];
    gEnd = gServed->events.data() + gServed->frames[(size_t)k + 1];
    // Only allocations made inside update() are counted as the plugin's.
    gAllocSink = &gPluginAllocs;
    gUpdate();
    gAllocSink = nullptr;
    // Events left over mean the plugin made fewer calls than recorded.
    if (gCur != gEnd) Diverge("nothing more");
    return gDivergence.empty();
}

inline bool RunFloor(int from, int to) {
    gFrame = from;
    const Event* first = gServed->events.data() + gServed->frames[(size_t)from];
    gCur = first;
    gEnd = gServed->events.data() + gServed->frames[(size_t)to];
    gAllocSink = &gFloorAllocs;
    // The floor's calls come back through the hook functions below in serve mode, and are checked
    // just like the plugin's.
    gFloor(first, gEnd, gServed->args.data(), gPedScratch.data());
    gAllocSink = nullptr;
    if (gCur != gEnd) Diverge("nothing more");
    return gDivergence.empty();
}

} // namespace

bool ServeFrame(int k) {
    return RunPlugin(k);
}

bool FloorFrames(int from, int to) {
    return RunFloor(from, to);
}

bool VerifyTape(const Tape* tape, std::string* err) {
    // Runs the plugin from its data as it stands; the caller restores the stretch's start first.
    Serve(tape, true);
    for (int k = 0; k < tape->Frames(); ++k)
        if (!RunPlugin(k)) {
            *err = "the plugin's calls differ from the tape at " + gDivergence;
            return false;
        }
    // The floor replays the whole tape in one call.
    if (!RunFloor(0, tape->Frames())) {
        *err = "the floor's calls differ from the tape at " + gDivergence;
        return false;
    }
    return true;
}

const std::string& Divergence() {
    return gDivergence;
}

} // namespace bench

// ---- The functions the plugin imports ----------------------------------------------------------

using namespace bench;

void nativeInit(uint64_t hash) {
    gHash = hash;
    // Each native starts from zero pushed arguments.
    gArgc = 0;
    if (gMode == Mode::kRecord) gSim.init(hash);
}

void nativePush64(uint64_t value) {
    // Pushes past 64 are counted but not stored.
    if (gArgc < 64) gArgs[gArgc] = value;
    ++gArgc;
    if (gMode == Mode::kRecord) gSim.push(value);
}

uint64_t* nativeCall() {
    // Only serve mode compares the call with the tape.
    return gMode == Mode::kRecord ? RecordNative() : ServeNative();
}

int worldGetAllPeds(int* buffer, int capacity) {
    return gMode == Mode::kRecord ? RecordPeds(buffer, capacity) : ServePedList(buffer, capacity);
}

SHORT GetAsyncKeyState(int vKey) {
    return gMode == Mode::kRecord ? RecordKey(vKey) : ServeKey(vKey);
}

// No window: the game has the focus.
HWND GetForegroundWindow() {
    return nullptr;
}

DWORD GetWindowThreadProcessId(HWND, DWORD* processId) {
    // No thread owns the window; the id written is 0.
    if (processId) *processId = 0;
    return 0;
}

DWORD GetCurrentProcessId() {
    // A fixed process id.
    return 1;
}

// Every wave file is there: each command succeeds.
MCIERROR mciSendStringA(const char* command, char*, unsigned, HWND) {
    // Records or serves the command; the output buffer and window are never used.
    return gMode == Mode::kRecord ? RecordMedia(command) : ServeMedia(command);
}

// The rest answer the same in both modes. The boot code that uses them does not run here.
DWORD GetModuleFileNameA(HMODULE, char* fileName, DWORD size) {
    const char kExe[] = "C:\\Game\\Host.exe";
    if (!fileName || size == 0) return 0;
    // Truncates to fit, counting the terminator. For example, size 8 gives n = 7 and the text
    // "C:\Game".
    DWORD n = std::min<DWORD>(sizeof kExe - 1, size - 1);
    memcpy(fileName, kExe, n);
    fileName[n] = 0;
    return n;
}

DWORD GetCurrentDirectoryA(DWORD size, char* buffer) {
    // Passing at most 8 keeps only the directory part of the module path.
    return GetModuleFileNameA(nullptr, buffer, std::min<DWORD>(size, 8)); // "C:\Game"
}

HANDLE CreateThread(void*, size_t, LPTHREAD_START_ROUTINE, LPVOID, DWORD, DWORD*) {
    // No thread is started.
    return nullptr;
}

BOOL DisableThreadLibraryCalls(HMODULE) {
    return TRUE;
}

// The plugin's frames are driven by RecordFrame and ServeFrame, not by a registered script.
void scriptRegister(HMODULE, void (*)()) {}

// Frames are not paced: waiting returns at once.
void scriptWait(DWORD) {}
