// The game's physics, simply: gravity, integration and the ground, run after each frame. The
// natives that move, turn and steer an entity are in n_entity.cpp.

#include <cmath>

#include "sim/natives.h"

namespace sim {

// ---- Gravity and integration -----------------------------------------------------------------

constexpr float kGravity = 9.81f;                   // m/s^2
constexpr float kFriction = 10.0f;                  // horizontal speed lost on the ground, per second
constexpr float kOnGround = 0.01f;                  // m
constexpr float kDrag = kGravity / (55.0f * 55.0f); // air drag of a body, 1/m: 55 m/s at most in a fall
constexpr float kLostBelow = 50.0f; // m under the ground: the game removes a body that fell out

// A velocity set by a native in this frame replaces the game's own for the frame: no
// gravity, drag or friction on top of it. The ground stops everything that reaches it, except
// a body whose collision is off.
static void Integrate(World& w, float dt) {
    for (Entity& e : w.entities) {
        if (!e.exists || e.attachedTo != 0 || e.pinned) continue;
        float ground = w.GroundAt(e.pos.x, e.pos.y, e.pos.z);
        bool resting = e.collision && e.pos.z <= ground + kOnGround && e.vel.z <= 0.0f;
        if (!e.velSetThisFrame) {
            if (resting) {
                e.vel.z = 0.0f;
                float k = std::fmax(0.0f, 1.0f - kFriction * dt);
                e.vel.x *= k;
                e.vel.y *= k;
                e.spin *= k;
            } else {
                e.vel.z -= kGravity * dt;
                if (e.handle != w.playerHandle) {
                    float v = std::sqrt(e.vel.x * e.vel.x + e.vel.y * e.vel.y + e.vel.z * e.vel.z);
                    float k = std::fmax(0.0f, 1.0f - kDrag * v * dt);
                    e.vel.x *= k;
                    e.vel.y *= k;
                    e.vel.z *= k;
                }
            }
        }
        float fromZ = e.pos.z;
        e.pos.x += e.vel.x * dt;
        e.pos.y += e.vel.y * dt;
        e.pos.z += e.vel.z * dt;
        if (e.spin != 0.0f) e.rot.z = Heading(e.rot.z + e.spin * dt);
        // Seen from the higher of the two heights, so a fall cannot pass through a box top.
        ground = w.GroundAt(e.pos.x, e.pos.y, std::fmax(fromZ, e.pos.z));
        if (!e.collision) {
            if (e.pos.z < ground - kLostBelow && e.handle != w.playerHandle) e.exists = false;
        } else if (e.pos.z < ground) {
            e.pos.z = ground;
            if (e.vel.z < 0.0f) e.vel.z = 0.0f;
        }
    }
}

static StepReg s1{10, Integrate};

// ---- The player on foot ------------------------------------------------------------------------

constexpr float kTurnRate = 720.0f; // degrees per second

// On his feet the player turns to where the camera looks, as the game's character does in a
// fight, unless a native set his rotation in this frame (flight does, every frame).
static void FaceCamera(World& w, float dt) {
    Entity& p = w.Player();
    if (!p.exists || p.rotSetThisFrame || p.attachedTo != 0) return;
    if (!(p.pos.z <= w.GroundAt(p.pos.x, p.pos.y, p.pos.z) + 0.3f)) return;
    float d = Heading(w.camHeading - p.rot.z);
    float step = kTurnRate * dt;
    p.rot.x = 0;
    p.rot.y = 0;
    p.rot.z = Heading(p.rot.z + (d > step ? step : (d < -step ? -step : d)));
}

static StepReg s2{12, FaceCamera};

} // namespace sim
