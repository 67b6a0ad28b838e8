// The game's physics, simply: gravity, integration and the ground, run after each frame. The
// natives that move, turn and steer an entity are in n_entity.cpp.

#include <cmath>

#include "sim/natives.h"

namespace sim {

// ---- Gravity and integration -----------------------------------------------------------------

constexpr float kGravity = 9.81f;  // m/s^2
constexpr float kFriction = 10.0f; // horizontal speed lost on the ground, per second
constexpr float kOnGround = 0.01f; // m

// A velocity set by a native in this frame replaces the game's own for the frame: no
// gravity and no friction on top of it. The ground stops everything that reaches it.
static void Integrate(World& w, float dt) {
    for (Entity& e : w.entities) {
        if (!e.exists || e.attachedTo != 0 || e.pinned) continue;
        float ground = w.GroundAt(e.pos.x, e.pos.y, e.pos.z);
        bool resting = e.pos.z <= ground + kOnGround && e.vel.z <= 0.0f;
        if (!e.velSetThisFrame) {
            if (resting) {
                e.vel.z = 0.0f;
                float k = std::fmax(0.0f, 1.0f - kFriction * dt);
                e.vel.x *= k;
                e.vel.y *= k;
            } else {
                e.vel.z -= kGravity * dt;
            }
        }
        float fromZ = e.pos.z;
        e.pos.x += e.vel.x * dt;
        e.pos.y += e.vel.y * dt;
        e.pos.z += e.vel.z * dt;
        // Seen from the higher of the two heights, so a fall cannot pass through a box top.
        ground = w.GroundAt(e.pos.x, e.pos.y, std::fmax(fromZ, e.pos.z));
        if (e.pos.z < ground) {
            e.pos.z = ground;
            if (e.vel.z < 0.0f) e.vel.z = 0.0f;
        }
    }
}

static StepReg s1{10, Integrate};

} // namespace sim
