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

// Host hash constants pushed as arguments (input actions, marker types). Zero until
// ScriptMain sets them, constant afterwards.
extern uint32_t H_INPUT_JUMP;   // input action: jump
extern uint32_t H_INPUT_ATTACK; // input action: attack
extern uint32_t H_MK_SPHERE;    // marker type: sphere
extern uint32_t H_MK_CYLINDER;  // marker type: cylinder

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
