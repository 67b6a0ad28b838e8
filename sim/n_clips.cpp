// How a playing clip advances: its phase runs from 0 to 1 over World::clipMs at speed 1,
// faster or slower with the clip's playback speed. A looping clip wraps; any other clip ends
// when its phase reaches 1, or earlier when the play call asked for a shorter time.

#include <cmath>
#include <cstdint>

#include "host/natives.h"
#include "sim/natives.h"

namespace sim {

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

// After each frame.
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

static NativeReg r1{N_ANIM_PHASE, "current phase of a clip", AnimPhase};
static NativeReg r2{N_ANIM_SPEED, "playback speed of a clip", AnimSpeed};
static StepReg s1{30, AdvanceClips};

} // namespace sim
