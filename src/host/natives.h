// Every native the plugin calls, named once with the kind of each argument
// (host/natives.inc). Call sites use these names only.
#pragma once

#include <cstdint>

// ---- Argument kinds ------------------------------------------------------------------------

// A row's kinds are the letters I (int), F (float), T (text) and A (address), spaces between
// groups; host/natives.inc says what each kind takes.
constexpr bool IsArgKind(char c) {
    return c == 'I' || c == 'F' || c == 'T' || c == 'A';
}

// Whether kinds holds only kind letters and spaces.
constexpr bool KindsWellFormed(const char* kinds) {
    for (; *kinds; ++kinds)
        if (*kinds != ' ' && !IsArgKind(*kinds)) return false;
    return true;
}

// The number of arguments: the number of letters.
constexpr int KindCount(const char* kinds) {
    int n = 0;
    for (; *kinds; ++kinds)
        if (*kinds != ' ') ++n;
    return n;
}

// The kind of argument i (from 0); 0 when there is no such argument.
constexpr char KindOf(const char* kinds, int i) {
    for (; *kinds; ++kinds)
        if (*kinds != ' ' && i-- == 0) return *kinds;
    return 0;
}

// Bit i set: argument i is a float.
constexpr uint64_t FloatMask(const char* kinds) {
    uint64_t m = 0;
    for (int i = 0; i < 64 && KindOf(kinds, i); ++i)
        if (KindOf(kinds, i) == 'F') m |= uint64_t(1) << i;
    return m;
}

// ---- The natives ---------------------------------------------------------------------------

// A native: its hash, and its row's kinds in its type (Args::kinds), so that invoke and invokeV
// (host/hook.h) check each call's arguments against them at compile time. The simulated host
// registers its handlers with the same rows.
template <class Args> struct Native {
    uint64_t hash;
    static constexpr int argc = KindCount(Args::kinds);
    static_assert(KindsWellFormed(Args::kinds), "a native's kinds are the letters I, F, T and A, and spaces");
    static_assert(argc <= 64, "a native takes at most 64 arguments");
    constexpr operator uint64_t() const { return hash; }
};

// Each row's kinds are a type of their own, named as the native, so that a compiler message
// about a call names the native (native_args::N_SET_VELOCITY).
#define NATIVE(name, hash, argKinds)                                                                         \
    namespace native_args {                                                                                  \
    struct name {                                                                                            \
        static constexpr const char* kinds = argKinds;                                                       \
    };                                                                                                       \
    }                                                                                                        \
    constexpr Native<native_args::name> name{hash};
#include "host/natives.inc"
#undef NATIVE

// Host hash constants pushed as arguments (input actions, marker types). Zero until
// ScriptMain sets them, constant afterwards.
extern uint32_t H_INPUT_JUMP;   // input action: jump
extern uint32_t H_INPUT_ATTACK; // input action: attack
extern uint32_t H_MK_SPHERE;    // marker type: sphere
extern uint32_t H_MK_CYLINDER;  // marker type: cylinder

// ---- The rows as data ----------------------------------------------------------------------

// The rows as data, for tools and tests that walk them.
struct NativeRow {
    const char* name;
    uint64_t hash;
    const char* kinds; // as written in the row, spaces included: read it with KindOf
    int argc;
    uint64_t floats; // FloatMask(kinds)
};
#define NATIVE(name, hash, argKinds) {#name, hash, argKinds, KindCount(argKinds), FloatMask(argKinds)},
inline constexpr NativeRow kNativeRows[] = {
#include "host/natives.inc"
};
#undef NATIVE

// The row of hash; null when the list has none.
constexpr const NativeRow* FindNativeRow(uint64_t hash) {
    for (const NativeRow& r : kNativeRows)
        if (r.hash == hash) return &r;
    return nullptr;
}
