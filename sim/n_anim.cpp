// Natives of tasks and animation: dictionaries that load a fixed number of frames after their
// first request (World::animLoadFrames, never when negative), the clip a ped plays, its phase
// and playback speed, and the two ways of clearing a ped's tasks.
//
// A playing clip's phase runs from 0 to 1 over World::clipMs at speed 1, faster or slower with
// the clip's playback speed. A looping clip (flag bit 1) wraps; any other clip ends when its
// phase reaches 1, or earlier when the play call asked for a shorter time.

#include <cmath>
#include <cstdint>

#include "sim/natives.h"
#include "sim/simhost.h"

namespace sim {

static std::string AnimKey(const std::string& dict) {
    return "anim:" + dict;
}

static void RequestAnimDict(const Call& c) {
    W().Request(AnimKey(c.S(0)));
}
static void AnimDictLoaded(const Call& c) {
    c.RetInt(W().IsLoaded(AnimKey(c.S(0)), W().animLoadFrames) ? 1 : 0);
}
static void PlayingAnim(const Call& c) {
    Entity* e = W().Find(c.I(0));
    std::string dict = c.S(1), clip = c.S(2);
    c.RetInt(e && !e->animClip.empty() && e->animDict == dict && e->animClip == clip ? 1 : 0);
}
// The clip plays only from a loaded dictionary, and only on a ped, as in the game.
static void PlayAnim(const Call& c) {
    Entity* e = W().Find(c.I(0));
    std::string dict = c.S(1), clip = c.S(2);
    if (!e || e->kind != kPed || !W().IsLoaded(AnimKey(dict), W().animLoadFrames)) return;
    e->animDict = dict;
    e->animClip = clip;
    e->animStart = W().now;
    e->animSpeed = 1.0f;
    e->animPhase = 0.0f;
    e->animDurMs = c.I(5);
    e->animLoop = (c.I(6) & 1) != 0;
}

static Entity* Playing(const Call& c) {
    Entity* e = W().Find(c.I(0));
    if (!e || !e->exists || e->animClip.empty()) return nullptr;
    std::string dict = c.S(1), clip = c.S(2);
    return e->animDict == dict && e->animClip == clip ? e : nullptr;
}

// (entity, dict, clip) -> phase 0 to 1; 0 when that clip is not playing.
static void AnimPhase(const Call& c) {
    Entity* e = Playing(c);
    c.RetFloat(e ? e->animPhase : 0.0f);
}

// (entity, dict, clip, speed): only the clip that is playing changes pace.
static void AnimSpeed(const Call& c) {
    if (Entity* e = Playing(c)) e->animSpeed = c.F(3);
}

// After each frame: the clips advance, and end.
static void AdvanceClips(World& w, float dt) {
    float len = w.clipMs > 0 ? (float)w.clipMs : 1000.0f;
    for (Entity& e : w.entities) {
        if (e.animClip.empty()) continue;
        float speed = std::isfinite(e.animSpeed) && e.animSpeed > 0.0f ? e.animSpeed : 0.0f;
        e.animPhase += dt * 1000.0f * speed / len;
        bool timeUp =
            e.animDurMs > 0 && (int64_t)w.now + (int64_t)(dt * 1000.0f) - e.animStart >= e.animDurMs;
        if (e.animLoop && !timeUp) {
            e.animPhase -= std::floor(e.animPhase);
        } else if (e.animPhase >= 1.0f || timeUp) {
            e.animDict.clear();
            e.animClip.clear();
            e.animPhase = 0.0f;
        }
    }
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
static NativeReg r7{N_ANIM_PHASE, "current phase of a clip", AnimPhase};
static NativeReg r8{N_ANIM_SPEED, "playback speed of a clip", AnimSpeed};
static StepReg s1{30, AdvanceClips};

} // namespace sim
