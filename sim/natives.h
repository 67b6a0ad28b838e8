// Native handlers of the simulated host. Each native is registered once with its argument
// count; a call of an unknown hash or with another count fails the run and names the hash.
// A handler reads each argument as its row's kind says (host/natives.inc): reading one as
// another kind fails the run and names the native, the argument and both kinds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/hook.h"
#include "host/natives.h"
#include "sim/sim.h"

namespace sim {

struct Call;
// Fails the run when argument i of c's native is not of the kind the handler reads it as.
void CheckReadKind(const Call& c, int i, char read);

struct Call {
    uint64_t hash;
    const uint64_t* args;
    int argc;
    uint64_t* result;  // 4 slots, zeroed before the handler runs
    NativeCall* rec;   // the recorded call
    const char* kinds; // the native's row (host/natives.inc); null for a hash without one

    int I(int i) const {
        Mark(i, 'i');
        return (int)(uint32_t)args[i];
    }
    uint32_t U(int i) const {
        Mark(i, 'i');
        return (uint32_t)args[i];
    }
    float F(int i) const {
        Mark(i, 'f');
        return SlotFloat(args[i]);
    }
    // Reads argument i as a text (bounded) and records it.
    std::string S(int i) const;
    // Reads argument i as S does, for a native that takes null there for no text: a null reads
    // as "" and is no fault of the call.
    std::string SOrNone(int i) const;
    template <class T> T* P(int i) const {
        Mark(i, 'p');
        return (T*)(uintptr_t)args[i];
    }
    // Notes how argument i was read ('i', 'f', 's' or 'p'), for the recording, and checks it
    // against the row.
    void Mark(int i, char kind) const {
        if (rec && i >= 0 && i < (int)rec->kinds.size()) rec->kinds[(size_t)i] = kind;
        if (kinds) CheckReadKind(*this, i, kind);
    }

    void RetInt(int v) const { result[0] = (uint32_t)v; }
    void RetFloat(float v) const { result[0] = FloatSlot(v); }
    // A Vector3: x, y and z each in its own slot.
    void RetVec(V3 v) const {
        result[0] = FloatSlot(v.x);
        result[1] = FloatSlot(v.y);
        result[2] = FloatSlot(v.z);
    }
};

typedef void (*Handler)(const Call& c);

void RegisterNative(uint64_t hash, int argc, const char* name, Handler fn);
const char* NativeName(uint64_t hash);
int NativeArgc(uint64_t hash); // -1 for an unknown hash
std::vector<uint64_t> RegisteredNatives();

// Registers handlers at load time of the host library: static NativeReg r{N_NAME, text, fn};
// The argument count comes from the plugin's own row in host/natives.h.
struct NativeReg {
    template <class Args> NativeReg(Native<Args> n, const char* name, Handler fn) {
        RegisterNative(n.hash, Native<Args>::argc, name, fn);
    }
};

// Fails the run with a message (first failure wins).
void Fail(const std::string& msg);

// Called by the frame driver of the host after each frame (physics hooks register here).
typedef void (*StepFn)(World& w, float dt);
struct StepReg {
    StepReg(int order, StepFn fn);
};

} // namespace sim
