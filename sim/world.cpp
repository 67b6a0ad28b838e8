// The world model: entities, the player, the camera that follows him, the ground, streaming,
// the sample of the world after a frame and the perspective projection of a camera. The
// natives that read and change it are in the n_*.cpp files, one file per family.

#include <algorithm>
#include <cmath>

#include "sim/simhost.h"

namespace sim {

// ---- Entities ------------------------------------------------------------------------------

void World::Reset() {
    // The player is always entities[0] with handle 1; Player, CamPos and TakeSample read index 0,
    // so nothing may be inserted ahead of it.
    entities.clear();
    Entity p;
    p.handle = 1;
    p.kind = kPed;
    p.exists = true;
    p.health = 150;
    p.maxHealth = 150;
    entities.push_back(p);
    playerHandle = 1;
}

// Handle 0 stands for no entity. The scan returns the first match, vanished entries included, so
// callers test exists themselves.
Entity* World::Find(int handle) {
    if (handle == 0) return nullptr;
    for (Entity& e : entities)
        if (e.handle == handle) return &e;
    return nullptr;
}

Entity& World::Player() {
    return entities[0];
}

// One above the largest handle listed, never below 2: handles 1, 4 and 2 give 5. Vanished entries
// stay listed, so their handles are not handed out again.
static int NextHandle(const World& w) {
    int h = 1;
    for (const Entity& e : w.entities)
        h = std::max(h, e.handle);
    return h + 1;
}

int World::AddPed(V3 pos, int health) {
    Entity e;
    e.handle = NextHandle(*this);
    e.kind = kPed;
    e.exists = true;
    e.pos = pos;
    e.health = e.maxHealth = health;
    entities.push_back(e);
    return e.handle;
}

int World::AddWagon(V3 pos) {
    Entity e;
    e.handle = NextHandle(*this);
    e.kind = kVehicle;
    e.exists = true;
    e.pos = pos;
    e.health = e.maxHealth = 1000;
    entities.push_back(e);
    return e.handle;
}

// Whatever is attached to handle falls off it.
static void LetGoOf(World& w, int handle) {
    for (Entity& e : w.entities)
        if (e.attachedTo == handle) e.attachedTo = 0;
}

void World::Vanish(int handle) {
    Entity* e = Find(handle);
    if (!e) return;
    e->exists = false;
    e->attachedTo = 0;
    LetGoOf(*this, handle);
}

void World::Kill(int handle) {
    Entity* e = Find(handle);
    // Missing or vanished entities are skipped; only peds go limp, and the clip is cleared so none
    // plays on.
    if (!e || !e->exists) return;
    e->health = 0;
    e->dead = true;
    e->ragdoll = e->kind == kPed;
    e->animDict.clear();
    e->animClip.clear();
}

void World::Reuse(int handle, int kind, V3 pos) {
    Entity* e = Find(handle);
    if (!e) return;
    // Whatever hung on the old occupant falls off first; then every field returns to its default
    // except handle, kind and position, with health 1000 for a vehicle, else 200.
    LetGoOf(*this, handle);
    Entity fresh;
    fresh.handle = handle;
    fresh.kind = kind;
    fresh.exists = true;
    fresh.pos = pos;
    fresh.health = fresh.maxHealth = kind == kVehicle ? 1000 : 200;
    *e = fresh;
}

// ---- Camera and ground ---------------------------------------------------------------------

V3 World::CamFwd() const {
    // Degrees to radians. Heading 0 and pitch 0 look along +y, heading 90 along -x, pitch 90
    // straight up.
    const float rad = 0.017453292f;
    float cp = cosf(camPitch * rad);
    return {-sinf(camHeading * rad) * cp, cosf(camHeading * rad) * cp, sinf(camPitch * rad)};
}

// Behind the player's head (1 m above his position) by camDistance along the view.
V3 World::CamPos() const {
    V3 f = CamFwd();
    const V3& p = entities[0].pos;
    return {p.x - f.x * camDistance, p.y - f.y * camDistance, p.z + 1.0f - f.z * camDistance};
}

float World::GroundAt(float x, float y, float z) const {
    float g = groundZ;
    // Keeps the highest box top covering (x, y) at most 0.01 m above z: a top of 3 counts at z
    // 3.005, not at 2.5. Tops below groundZ never win.
    for (const Box& b : boxes)
        if (x >= b.min.x && x <= b.max.x && y >= b.min.y && y <= b.max.y && b.max.z <= z + 0.01f &&
            b.max.z > g)
            g = b.max.z;
    return g;
}

float Heading(float deg) {
    // NaN and infinities give 0; fmod keeps the sign, so 190 gives -170, -270 gives 90 and 720
    // gives 0.
    if (!std::isfinite(deg)) return 0.0f;
    deg = std::fmod(deg, 360.0f);
    if (deg > 180.0f) deg -= 360.0f;
    if (deg < -180.0f) deg += 360.0f;
    return deg;
}

// ---- Streaming -----------------------------------------------------------------------------

void World::Request(const std::string& key) {
    // A repeated request keeps its first frame, so asking again never restarts the wait.
    for (const auto& r : requested)
        if (r.first == key) return;
    requested.push_back({key, frameIndex});
}

bool World::IsLoaded(const std::string& key, int frames) const {
    for (const auto& r : requested)
        if (r.first == key) return frames >= 0 && r.second >= 0 && frameIndex - r.second >= frames;
    return false;
}

// ---- Sample --------------------------------------------------------------------------------

WorldSample TakeSample(const World& w) {
    WorldSample s;
    s.taken = true;
    s.camPos = w.CamPos();
    s.camFwd = w.CamFwd();
    const V3& p = w.entities[0].pos;
    s.ground = w.GroundAt(p.x, p.y, p.z);
    s.inVehicle = w.inVehicle;
    s.onMount = w.onMount;
    s.entities.reserve(w.entities.size());
    for (const Entity& e : w.entities) {
        EntitySample m;
        m.handle = e.handle;
        m.kind = e.kind;
        m.exists = e.exists;
        m.dead = e.dead;
        m.pinned = e.pinned;
        m.ragdoll = e.ragdoll;
        m.attachedTo = e.attachedTo;
        m.health = e.health;
        m.maxHealth = e.maxHealth;
        m.pos = e.pos;
        m.vel = e.vel;
        m.heading = e.rot.z;
        s.entities.push_back(m);
    }
    return s;
}

// ---- Projection ----------------------------------------------------------------------------

// Perspective projection of a camera: 50 degrees vertical field of view.
bool ProjectFrom(const Camera& cam, V3 p, float* sx, float* sy) {
    const V3& f = cam.fwd;
    V3 d = Sub(p, cam.pos);
    float hl = LenXY(f);
    // Right vector: the horizontal view direction turned clockwise and normalised; a view straight
    // up or down has none, so +x stands in.
    V3 r = hl > 1e-4f ? V3{f.y / hl, -f.x / hl, 0} : V3{1, 0, 0};
    V3 u{r.y * f.z - r.z * f.y, r.z * f.x - r.x * f.z, r.x * f.y - r.y * f.x};
    float z = Dot(d, f);
    // Points behind the camera or within 0.01 m of its plane do not project; the negated test also
    // rejects a NaN depth.
    if (!(z > 0.01f)) return false;
    float t = std::tan(25.0f * 0.017453292f);
    // tan 25 degrees is half the 50 degree field. A point on the view axis maps to (0.5, 0.5);
    // Dot(d, u) equal to z times t gives y 0, the top edge.
    float x = 0.5f + 0.5f * Dot(d, r) / (z * t * cam.aspect);
    float y = 0.5f - 0.5f * Dot(d, u) / (z * t);
    *sx = x;
    *sy = y;
    return std::isfinite(x) && std::isfinite(y);
}

Camera CameraOf(const World& w, const WorldSample* s) {
    Camera c;
    c.pos = s ? s->camPos : w.CamPos();
    c.fwd = s ? s->camFwd : w.CamFwd();
    // A zero or negative screen height falls back to about 16:9.
    c.aspect = w.screenH > 0 ? (float)w.screenW / (float)w.screenH : 1.7777f;
    return c;
}

// The gameplay camera's projection.
bool ProjectFront(V3 p, float* sx, float* sy) {
    return ProjectFrom(CameraOf(W(), nullptr), p, sx, sy);
}

bool Project(V3 p, float* sx, float* sy) {
    // Edges count as on screen; the coordinates are written even when the result is false.
    return ProjectFront(p, sx, sy) && *sx >= 0 && *sx <= 1 && *sy >= 0 && *sy <= 1;
}

} // namespace sim
