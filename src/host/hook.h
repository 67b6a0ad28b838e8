// The hook seam: our declarations of the six functions the script hook exports, and the
// invoke templates that encode a native call's arguments and decode its result.
//
// Every native call is nativeInit(hash), one nativePush64 per argument in order, then
// nativeCall. Arguments travel as 64-bit values: 32-bit ints and handles zero-extended
// (-1 arrives as 0x00000000FFFFFFFF), floats as their 32-bit pattern zero-extended, texts
// and outputs as addresses. Results: an int is the low 32 bits of slot 0, a float the low
// four bytes of slot 0, a Vector3 three 8-byte slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "host/natives.h"
#include "host/platform.h"
#include "host/v3.h"

// On Windows the hook's exports carry MSVC-decorated names that the assembler cannot
// spell; the import library (src/host/ScriptHookRDR2.def) maps these link names to them.
#if defined(_WIN32)
#define VX_HOOK_IMPORT(name) __asm__(name)
#else
#define VX_HOOK_IMPORT(name)
#endif

void scriptRegister(HMODULE module, void (*entry)()) VX_HOOK_IMPORT("VxHookScriptRegister");
void scriptWait(DWORD ms) VX_HOOK_IMPORT("VxHookScriptWait");
void nativeInit(uint64_t hash) VX_HOOK_IMPORT("VxHookNativeInit");
void nativePush64(uint64_t value) VX_HOOK_IMPORT("VxHookNativePush64");
uint64_t* nativeCall() VX_HOOK_IMPORT("VxHookNativeCall");
int worldGetAllPeds(int* buffer, int capacity) VX_HOOK_IMPORT("VxHookWorldGetAllPeds");

// A vector as natives return it: each float in the low four bytes of its own 8-byte slot.
struct Vector3 {
    float x;
    uint32_t padX;
    float y;
    uint32_t padY;
    float z;
    uint32_t padZ;
};
static_assert(sizeof(Vector3) == 24, "Vector3 is three 8-byte slots");

inline V3 ToV3(const Vector3& v) {
    return {v.x, v.y, v.z};
}

// ---- Slots -------------------------------------------------------------------------------

// A float in a 64-bit argument or result slot: its 32-bit pattern in the low four bytes, the
// rest zero. The one encoder and decoder of float slots, for the plugin and the hosts.
inline uint64_t FloatSlot(float v) {
    uint32_t u;
    memcpy(&u, &v, 4);
    return u;
}
inline float SlotFloat(uint64_t slot) {
    uint32_t u = (uint32_t)slot;
    float f;
    memcpy(&f, &u, 4);
    return f;
}

// ---- Argument kinds ----------------------------------------------------------------------

// What each kind of host/natives.inc takes, by the C++ type of the argument as invoke receives
// it (an array arrives as a pointer to its first element). Ints take ints, handles, host hash
// constants (uint32_t) and flags; a float slot takes a float only, so that a 0 that should be
// 0.0f, or an int that should be converted, does not compile.
template <class T>
constexpr bool kIntArg = std::is_same_v<T, int> || std::is_same_v<T, unsigned> || std::is_same_v<T, bool>;
template <class T> constexpr bool kFloatArg = std::is_same_v<T, float>;
template <class T>
constexpr bool kTextArg =
    std::is_same_v<T, const char*> || std::is_same_v<T, char*> || std::is_same_v<T, decltype(nullptr)>;
template <class T>
constexpr bool kAddressArg = std::is_same_v<T, decltype(nullptr)> ||
                             (std::is_pointer_v<T> && std::is_object_v<std::remove_pointer_t<T>> &&
                              !std::is_const_v<std::remove_pointer_t<T>> &&
                              !std::is_same_v<std::remove_pointer_t<T>, char>);

// Argument Position (from 0) of the native whose row is Args, given as a Given. A wrong kind
// fails here, and the compiler names this instantiation, so the message reads with the native
// and the position: Argument<native_args::N_SET_VELOCITY, 1, int>.
template <class Args, int Position, class Given> struct Argument {
    static constexpr char kind = KindOf(Args::kinds, Position);
    static_assert(kind != 'I' || kIntArg<Given>,
                  "an int argument (I) takes an int, unsigned or bool, not a float, pointer or null");
    static_assert(kind != 'F' || kFloatArg<Given>,
                  "a float argument (F) takes a float: write 0.0f, not 0, and convert an int with (float)");
    static_assert(kind != 'T' || kTextArg<Given>,
                  "a text argument (T) takes a const char*, a char array or null");
    static_assert(kind != 'A' || kAddressArg<Given>,
                  "an address argument (A) takes a pointer to the value the native writes");
    static constexpr bool fits = kind == 'I'   ? kIntArg<Given>
                                 : kind == 'F' ? kFloatArg<Given>
                                 : kind == 'T' ? kTextArg<Given>
                                 : kind == 'A' ? kAddressArg<Given>
                                               : false;
};

// Whether a call of the native whose row is Args with arguments of types A fits its row, in
// number and in every argument's kind. A call that does not fit fails one of the static_asserts
// and invoke compiles nothing more of it, so the compiler reports that failure alone.
template <class Args, class... A, size_t... I> constexpr bool ArgumentsFit(std::index_sequence<I...>) {
    static_assert(sizeof...(A) == Native<Args>::argc, "this native takes another number of arguments");
    if constexpr (sizeof...(A) != Native<Args>::argc)
        return false;
    else
        return (Argument<Args, (int)I, A>::fits && ...);
}

// ---- Argument encoding -------------------------------------------------------------------

// One 64-bit slot per argument, by the C++ types the kinds take.
inline uint64_t NativeArg(int v) {
    return (uint32_t)v;
}
inline uint64_t NativeArg(unsigned v) {
    return v;
}
inline uint64_t NativeArg(bool v) {
    return v ? 1u : 0u;
}
inline uint64_t NativeArg(float v) {
    return FloatSlot(v);
}
inline uint64_t NativeArg(const char* s) {
    return (uint64_t)(uintptr_t)s;
}
inline uint64_t NativeArg(decltype(nullptr)) {
    return 0;
}
template <class T> inline uint64_t NativeArg(T* p) {
    return (uint64_t)(uintptr_t)p;
}

// ---- Result decoding ---------------------------------------------------------------------

// nativeCall's result block, read at once; a hook that answers none reads as zeros. Inline,
// as every native whose answer is used comes through it.
extern const uint64_t kNoResult[4];
inline const uint64_t* NativeCallResult() {
    const uint64_t* r = nativeCall();
    return r ? r : kNoResult;
}

template <class R> inline R DecodeResult(const uint64_t* r);
template <> inline int DecodeResult<int>(const uint64_t* r) {
    return (int)(uint32_t)r[0];
}
template <> inline bool DecodeResult<bool>(const uint64_t* r) {
    return (uint32_t)r[0] != 0;
}
template <> inline float DecodeResult<float>(const uint64_t* r) {
    return SlotFloat(r[0]);
}
template <> inline Vector3 DecodeResult<Vector3>(const uint64_t* r) {
    Vector3 v;
    memcpy(&v, r, sizeof v);
    return v;
}

// Calls with at least this many arguments push them from an array in one loop. Written out,
// a marker's 24 pushes are 24 call sites a few bytes apart, and the beams draw over a hundred
// markers a frame: so many calls packed that close are predicted poorly on some processors,
// where one loop is a single call site. Shorter calls keep their pushes written out, which
// costs less than a loop where prediction is not the limit.
constexpr size_t kPushLoopArgs = 16;

__attribute__((noinline)) inline void NativePushAll(const uint64_t* slots, int n) {
#pragma GCC unroll 1
    for (int i = 0; i < n; ++i)
        nativePush64(slots[i]);
}

template <class... A> inline void NativeBegin(uint64_t hash, A... args) {
    nativeInit(hash);
    if constexpr (sizeof...(A) >= kPushLoopArgs) {
        const uint64_t slots[] = {NativeArg(args)...};
        NativePushAll(slots, (int)sizeof...(A));
    } else {
        (nativePush64(NativeArg(args)), ...);
    }
}

// One native call that returns R (int, bool, float or Vector3). The arguments must match the
// native's row in number and kind (ArgumentsFit), or the call does not compile.
template <class R, class Args, class... A> inline R invoke(Native<Args> n, A... args) {
    if constexpr (ArgumentsFit<Args, A...>(std::index_sequence_for<A...>{})) {
        NativeBegin(n.hash, args...);
        return DecodeResult<R>(NativeCallResult());
    } else {
        return R{}; // never compiled into a program: a static_assert has failed
    }
}

// One native call whose result is not used; its arguments are checked as invoke's.
template <class Args, class... A> inline void invokeV(Native<Args> n, A... args) {
    if constexpr (ArgumentsFit<Args, A...>(std::index_sequence_for<A...>{})) {
        NativeBegin(n.hash, args...);
        nativeCall();
    }
}

// ---- Peds --------------------------------------------------------------------------------

// The most ped handles one list holds.
constexpr int kPedListCap = 1024;

// Fills buf with up to cap (at most kPedListCap) ped handles and returns how many; the hook's
// count is clamped to 0..cap, so a caller never reads past what it owns, and slots the hook
// counted but did not fill hold 0 (no ped). The only caller of worldGetAllPeds.
int ListPeds(int* buf, int cap);
