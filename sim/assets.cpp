// Streamed assets and what plays from them: animation dictionaries and clips, particle
// assets and one-shot effects, and camera shakes. A dictionary or asset loads a fixed number
// of frames after it is first requested (World::animLoadFrames, World::ptfxLoadFrames), or
// never when that number is negative.

#include <cstdio>

#include "host/natives.h"
#include "sim/natives.h"

namespace sim {

// ---- Streaming ---------------------------------------------------------------------------------

static std::pair<std::string, int>* FindRequest(World& w, const std::string& key) {
    for (auto& r : w.requested)
        if (r.first == key) return &r;
    return nullptr;
}

static void Request(World& w, const std::string& key) {
    if (!FindRequest(w, key)) w.requested.push_back({key, w.frameIndex});
}

static bool IsLoaded(World& w, const std::string& key, int frames) {
    auto* r = FindRequest(w, key);
    return r && frames >= 0 && r->second >= 0 && w.frameIndex - r->second >= frames;
}

static std::string AnimKey(const std::string& dict) {
    return "anim:" + dict;
}

static std::string PtfxKey(uint32_t hash) {
    char b[24];
    snprintf(b, sizeof b, "ptfx:%08X", hash);
    return b;
}

// ---- Animation ---------------------------------------------------------------------------------

static void RequestAnimDict(const Call& c) {
    Request(W(), AnimKey(c.S(0)));
}
static void AnimDictLoaded(const Call& c) {
    c.RetInt(IsLoaded(W(), AnimKey(c.S(0)), W().animLoadFrames) ? 1 : 0);
}
static void PlayingAnim(const Call& c) {
    Entity* e = W().Find(c.I(0));
    std::string dict = c.S(1), clip = c.S(2);
    c.RetInt(e && !e->animClip.empty() && e->animDict == dict && e->animClip == clip ? 1 : 0);
}
// The clip plays only from a loaded dictionary, as in the game.
static void PlayAnim(const Call& c) {
    Entity* e = W().Find(c.I(0));
    std::string dict = c.S(1), clip = c.S(2);
    if (!e || !IsLoaded(W(), AnimKey(dict), W().animLoadFrames)) return;
    e->animDict = dict;
    e->animClip = clip;
    e->animStart = W().now;
    e->animSpeed = 1.0f;
    e->animPhase = 0.0f;
    e->animDurMs = c.I(5);
    e->animLoop = (c.I(6) & 1) != 0;
}
// Both ways of clearing a ped's tasks end its clip.
static void ClearTasks(const Call& c) {
    if (Entity* e = W().Find(c.I(0))) {
        e->animDict.clear();
        e->animClip.clear();
    }
}

static NativeReg r1{N_REQUEST_ANIM_DICT, "request an animation dictionary", RequestAnimDict};
static NativeReg r2{N_ANIM_DICT_LOADED, "animation dictionary loaded", AnimDictLoaded};
static NativeReg r3{N_PLAYING_ANIM, "entity playing an animation", PlayingAnim};
static NativeReg r4{N_PLAY_ANIM, "play an animation", PlayAnim};
static NativeReg r5{N_CLEAR_TASKS_NOW, "clear the ped's tasks at once", ClearTasks};
static NativeReg r6{N_CLEAR_TASKS, "clear the ped's tasks", ClearTasks};

// ---- Particles ---------------------------------------------------------------------------------

// The game hashes names case-blind, one byte at a time.
static uint32_t NameHash(const std::string& s) {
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

static std::string gPtfxAsset; // selected for the next effect

static void HashName(const Call& c) {
    c.RetInt((int)NameHash(c.S(0)));
}
static void RequestPtfx(const Call& c) {
    Request(W(), PtfxKey(c.U(0)));
}
static void PtfxLoaded(const Call& c) {
    c.RetInt(IsLoaded(W(), PtfxKey(c.U(0)), W().ptfxLoadFrames) ? 1 : 0);
}
static void UsePtfxAsset(const Call& c) {
    gPtfxAsset = c.S(0);
}
// An effect shows only when the selected asset is loaded.
static void PtfxAt(const Call& c) {
    std::string asset = gPtfxAsset, name = c.S(0);
    gPtfxAsset.clear();
    if (!IsLoaded(W(), PtfxKey(NameHash(asset)), W().ptfxLoadFrames)) return;
    Rec().Cur().effects.push_back({asset, name, {c.F(1), c.F(2), c.F(3)}, c.F(7)});
}

static NativeReg r10{N_HASH_NAME, "hash of a name", HashName};
static NativeReg r11{N_REQUEST_PTFX, "request a particle asset", RequestPtfx};
static NativeReg r12{N_PTFX_LOADED, "particle asset loaded", PtfxLoaded};
static NativeReg r13{N_USE_PTFX_ASSET, "use a particle asset for the next effect", UsePtfxAsset};
static NativeReg r14{N_PTFX_AT, "one-shot particle effect at a point", PtfxAt};

// ---- Camera shake ------------------------------------------------------------------------------

static void ShakeCam(const Call& c) {
    Rec().Cur().shakes.push_back({c.S(0), c.F(1)});
}

static NativeReg r20{N_SHAKE_CAM, "shake the gameplay camera", ShakeCam};

} // namespace sim
