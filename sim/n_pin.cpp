// Pinning: an entity whose position is pinned stays where it is; gravity, pushes and set
// velocities do not move it until it is unpinned.

#include "host/natives.h"
#include "sim/natives.h"

namespace sim {

static void Pin(const Call& c) {
    Entity* e = W().Find(c.I(0));
    if (!e || !e->exists) return;
    e->pinned = c.I(1) != 0;
    if (e->pinned) e->vel = {};
}

static NativeReg r1{N_PIN, "pin or unpin an entity's position", Pin};

} // namespace sim
