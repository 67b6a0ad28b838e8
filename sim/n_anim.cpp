// Natives of tasks and animation: dictionaries that load a fixed number of frames after their
// first request (World::animLoadFrames, never when negative), the clip a ped plays, and the
// two ways of clearing a ped's tasks.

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
// The clip plays only from a loaded dictionary, as in the game.
static void PlayAnim(const Call& c) {
    Entity* e = W().Find(c.I(0));
    std::string dict = c.S(1), clip = c.S(2);
    if (!e || !W().IsLoaded(AnimKey(dict), W().animLoadFrames)) return;
    e->animDict = dict;
    e->animClip = clip;
    e->animStart = W().now;
    e->animSpeed = 1.0f;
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

} // namespace sim
