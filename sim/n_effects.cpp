// Natives of effects: name hashes, particle assets that load a fixed number of frames after
// their first request (World::ptfxLoadFrames, never when negative) and one-shot effects from
// them, and the game's frontend sounds.

#include <cstdio>

#include "sim/natives.h"
#include "sim/simhost.h"

namespace sim {

// ---- Particles ---------------------------------------------------------------------------------

static std::string PtfxKey(uint32_t hash) {
    char b[24];
    snprintf(b, sizeof b, "ptfx:%08X", hash);
    return b;
}

uint32_t NameHash(const std::string& s) {
    uint32_t h = 0;
    for (unsigned char ch : s) {
        if (ch >= 'A' && ch <= 'Z') ch = (unsigned char)(ch - 'A' + 'a');
        h += ch;
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return h;
}

static void HashName(const Call& c) {
    c.RetInt((int)NameHash(c.S(0)));
}
static void RequestPtfx(const Call& c) {
    W().Request(PtfxKey(c.U(0)));
}
static void PtfxLoaded(const Call& c) {
    c.RetInt(W().IsLoaded(PtfxKey(c.U(0)), W().ptfxLoadFrames) ? 1 : 0);
}
static void UsePtfxAsset(const Call& c) {
    W().ptfxAsset = c.S(0);
}
// An effect shows only when the selected asset is loaded; the selection is used up.
static void PtfxAt(const Call& c) {
    std::string asset = W().ptfxAsset, name = c.S(0);
    W().ptfxAsset.clear();
    if (!W().IsLoaded(PtfxKey(NameHash(asset)), W().ptfxLoadFrames)) return;
    Rec().Cur().effects.push_back({asset, name, {c.F(1), c.F(2), c.F(3)}, c.F(7)});
}

static NativeReg r1{N_HASH_NAME, "hash of a name", HashName};
static NativeReg r2{N_REQUEST_PTFX, "request a particle asset", RequestPtfx};
static NativeReg r3{N_PTFX_LOADED, "particle asset loaded", PtfxLoaded};
static NativeReg r4{N_USE_PTFX_ASSET, "use a particle asset for the next effect", UsePtfxAsset};
static NativeReg r5{N_PTFX_AT, "one-shot particle effect at a point", PtfxAt};

// ---- Sounds ------------------------------------------------------------------------------------

static void PlaySoundFE(const Call& c) {
    std::string name = c.S(0);
    std::string set = c.S(1);
    Rec().Cur().sounds.push_back(name + "/" + set);
}

static NativeReg r10{N_PLAY_SOUND_FE, "play frontend sound", PlaySoundFE};

} // namespace sim
