// Every native the plugin calls, named once with its argument count (host/natives.inc).
// Call sites use these names only.
#pragma once

#include <cstdint>

// A native: its hash and the number of arguments it is pushed. invoke and invokeV take the
// row itself, so a call with another number of arguments does not compile; the simulated
// host registers its handlers with the same rows.
template <int N> struct Native {
    uint64_t hash;
    static constexpr int argc = N;
    constexpr operator uint64_t() const { return hash; }
};

#define NATIVE(name, argc, hash) constexpr Native<argc> name{hash};
#include "host/natives.inc"
#undef NATIVE

// The rows as data, for tools and tests that walk them.
struct NativeRow {
    const char* name;
    uint64_t hash;
    int argc;
};
#define NATIVE(name, argc, hash) {#name, hash, argc},
inline constexpr NativeRow kNativeRows[] = {
#include "host/natives.inc"
};
#undef NATIVE
