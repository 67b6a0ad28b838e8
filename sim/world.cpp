// The world model and the natives that read or draw it: player, clock, camera, screen,
// ground, entity state, texts, rectangles, sprites, markers, lights and game sounds.

#include <cmath>
#include <cstring>

#include "host/natives.h"
#include "sim/natives.h"
#include "sim/simhost.h"

namespace sim {

// ---- World ---------------------------------------------------------------------------------

void World::Reset() {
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

Entity* World::Find(int handle) {
    if (handle == 0) return nullptr;
    for (Entity& e : entities)
        if (e.handle == handle) return &e;
    return nullptr;
}

Entity& World::Player() {
    return entities[0];
}

Vec World::CamFwd() const {
    const float rad = 0.017453292f;
    float cp = cosf(camPitch * rad);
    return {-sinf(camHeading * rad) * cp, cosf(camHeading * rad) * cp, sinf(camPitch * rad)};
}

Vec World::CamPos() const {
    Vec f = CamFwd();
    const Vec& p = entities[0].pos;
    return {p.x - f.x * camDistance, p.y - f.y * camDistance, p.z + 1.0f - f.z * camDistance};
}

float World::GroundAt(float x, float y, float z) const {
    float g = groundZ;
    for (const Box& b : boxes)
        if (x >= b.min.x && x <= b.max.x && y >= b.min.y && y <= b.max.y && b.max.z <= z + 0.01f &&
            b.max.z > g)
            g = b.max.z;
    return g;
}

static int NextHandle(const World& w) {
    int h = 1;
    for (const Entity& e : w.entities)
        h = std::max(h, e.handle);
    return h + 1;
}

int World::AddPed(Vec pos, int health) {
    Entity e;
    e.handle = NextHandle(*this);
    e.kind = kPed;
    e.exists = true;
    e.pos = pos;
    e.health = e.maxHealth = health;
    entities.push_back(e);
    return e.handle;
}

int World::AddWagon(Vec pos) {
    Entity e;
    e.handle = NextHandle(*this);
    e.kind = kVehicle;
    e.exists = true;
    e.pos = pos;
    e.health = e.maxHealth = 1000;
    entities.push_back(e);
    return e.handle;
}

// ---- Player, clock, frame ------------------------------------------------------------------

static void PlayerPedId(const Call& c) {
    c.RetInt(W().playerHandle);
}
static void GameTimer(const Call& c) {
    c.RetInt(W().now);
}
static void FrameTime(const Call& c) {
    c.RetFloat(W().frameTime);
}
static void DisableAction(const Call&) {}
static void ScreenResolution(const Call& c) {
    int* w = c.P<int>(0);
    int* h = c.P<int>(1);
    if (w) *w = W().chaos && Chance(4) ? (int)Extreme() : W().screenW;
    if (h) *h = W().chaos && Chance(4) ? (int)Extreme() : W().screenH;
}

static NativeReg r1{N_PLAYER_PED_ID, "player ped", PlayerPedId};
static NativeReg r2{N_GAME_TIMER, "game timer", GameTimer};
static NativeReg r3{N_FRAME_TIME, "frame time", FrameTime};
static NativeReg r4{N_DISABLE_ACTION, "disable input action", DisableAction};
static NativeReg r5{N_SCREEN_RESOLUTION, "screen resolution", ScreenResolution};

// ---- Camera --------------------------------------------------------------------------------

static void CamRot(const Call& c) {
    c.RetVec({W().camPitch, 0.0f, W().camHeading});
}
static void CamPosN(const Call& c) {
    c.RetVec(W().CamPos());
}

// Perspective projection of the gameplay camera: 50 degrees vertical field of view.
bool ProjectFront(Vec p, float* sx, float* sy) {
    World& w = W();
    Vec f = w.CamFwd(), cam = w.CamPos();
    Vec d{p.x - cam.x, p.y - cam.y, p.z - cam.z};
    float hl = std::sqrt(f.x * f.x + f.y * f.y);
    Vec r = hl > 1e-4f ? Vec{f.y / hl, -f.x / hl, 0} : Vec{1, 0, 0};
    Vec u{r.y * f.z - r.z * f.y, r.z * f.x - r.x * f.z, r.x * f.y - r.y * f.x};
    float z = d.x * f.x + d.y * f.y + d.z * f.z;
    if (!(z > 0.01f)) return false;
    float asp = w.screenH > 0 ? (float)w.screenW / (float)w.screenH : 1.7777f;
    float t = std::tan(25.0f * 0.017453292f);
    float x = 0.5f + 0.5f * (d.x * r.x + d.y * r.y + d.z * r.z) / (z * t * asp);
    float y = 0.5f - 0.5f * (d.x * u.x + d.y * u.y + d.z * u.z) / (z * t);
    *sx = x;
    *sy = y;
    return std::isfinite(x) && std::isfinite(y);
}

bool Project(Vec p, float* sx, float* sy) {
    return ProjectFront(p, sx, sy) && *sx >= 0 && *sx <= 1 && *sy >= 0 && *sy <= 1;
}

static void WorldToScreen(const Call& c) {
    float x = 0, y = 0;
    bool on = Project({c.F(0), c.F(1), c.F(2)}, &x, &y);
    if (W().chaos && Chance(4)) {
        uint32_t a = Extreme(), b = Extreme();
        memcpy(&x, &a, 4);
        memcpy(&y, &b, 4);
        on = true;
    }
    if (on) {
        if (float* px = c.P<float>(3)) *px = x;
        if (float* py = c.P<float>(4)) *py = y;
    }
    c.RetInt(on ? 1 : 0);
}

static NativeReg r10{N_CAM_ROT, "gameplay camera rotation", CamRot};
static NativeReg r11{N_CAM_POS, "gameplay camera position", CamPosN};
static NativeReg r12{N_WORLD_TO_SCREEN, "world to screen", WorldToScreen};

// ---- Entities ------------------------------------------------------------------------------

static void EntityExists(const Call& c) {
    Entity* e = W().Find(c.I(0));
    c.RetInt(e && e->exists ? 1 : 0);
}
static void EntityCoords(const Call& c) {
    Entity* e = W().Find(c.I(0));
    c.RetVec(e ? e->pos : Vec{});
}
static void EntityVelocity(const Call& c) {
    Entity* e = W().Find(c.I(0));
    c.RetVec(e ? e->vel : Vec{});
}
static void HeightAboveGround(const Call& c) {
    Entity* e = W().Find(c.I(0));
    if (!e) return;
    c.RetFloat(e->pos.z - W().GroundAt(e->pos.x, e->pos.y, e->pos.z));
}
static void InVehicle(const Call& c) {
    c.RetInt(c.I(0) == W().playerHandle && W().inVehicle ? 1 : 0);
}
static void OnMount(const Call& c) {
    c.RetInt(c.I(0) == W().playerHandle && W().onMount ? 1 : 0);
}
static void GetHealth(const Call& c) {
    Entity* e = W().Find(c.I(0));
    c.RetInt(e ? e->health : 0);
}
static void SetHealth(const Call& c) {
    if (Entity* e = W().Find(c.I(0))) e->health = c.I(1);
}
static void SetMaxHealth(const Call& c) {
    if (Entity* e = W().Find(c.I(0))) e->maxHealth = c.I(1);
}
static void SetInvincible(const Call& c) {
    if (Entity* e = W().Find(c.I(0))) e->invincible = c.I(1) != 0;
}
static void SetCanRagdoll(const Call& c) {
    if (Entity* e = W().Find(c.I(0))) e->canRagdoll = c.I(1) != 0;
}

static NativeReg r20{N_ENTITY_EXISTS, "entity exists", EntityExists};
static NativeReg r21{N_ENTITY_COORDS, "entity position", EntityCoords};
static NativeReg r22{N_ENTITY_VELOCITY, "entity velocity", EntityVelocity};
static NativeReg r23{N_HEIGHT_ABOVE_GROUND, "height above ground", HeightAboveGround};
static NativeReg r24{N_PED_IN_VEHICLE, "ped in a vehicle", InVehicle};
static NativeReg r25{N_PED_ON_MOUNT, "ped on a mount", OnMount};
static NativeReg r26{N_GET_HEALTH, "read entity health", GetHealth};
static NativeReg r27{N_SET_HEALTH, "write entity health", SetHealth};
static NativeReg r28{N_SET_MAX_HEALTH, "entity maximum health", SetMaxHealth};
static NativeReg r29{N_SET_INVINCIBLE, "entity invincibility", SetInvincible};
static NativeReg r30{N_SET_CAN_RAGDOLL, "ragdoll permission", SetCanRagdoll};

// ---- Screen --------------------------------------------------------------------------------

static float gTextScale = 0;
static Colour gTextColour;

static void TextScale(const Call& c) {
    gTextScale = c.F(0);
}
static void TextColour(const Call& c) {
    gTextColour = {c.I(0), c.I(1), c.I(2), c.I(3)};
}
static void DrawText(const Call& c) {
    TextItem t;
    t.text = c.S(0);
    t.x = c.F(1);
    t.y = c.F(2);
    t.scale = gTextScale;
    t.c = gTextColour;
    Rec().Cur().texts.push_back(t);
}
static void DrawRect(const Call& c) {
    Rec().Cur().rects.push_back({c.F(0), c.F(1), c.F(2), c.F(3), {c.I(4), c.I(5), c.I(6), c.I(7)}});
}
static void DrawSprite(const Call& c) {
    SpriteItem s;
    s.dict = c.S(0);
    s.name = c.S(1);
    s.x = c.F(2);
    s.y = c.F(3);
    s.w = c.F(4);
    s.h = c.F(5);
    s.rot = c.F(6);
    s.c = {c.I(7), c.I(8), c.I(9), c.I(10)};
    s.loaded = TxdLoaded(s.dict);
    Rec().Cur().sprites.push_back(s);
}
static void DrawMarker(const Call& c) {
    MarkerItem m;
    m.type = c.U(0);
    m.pos = {c.F(1), c.F(2), c.F(3)};
    m.size = {c.F(10), c.F(11), c.F(12)};
    m.c = {c.I(13), c.I(14), c.I(15), c.I(16)};
    Rec().Cur().markers.push_back(m);
}
static void DrawLight(const Call& c) {
    LightItem l;
    l.pos = {c.F(0), c.F(1), c.F(2)};
    l.c = {c.I(3), c.I(4), c.I(5), 255};
    l.reach = c.F(6);
    l.strength = c.F(7);
    Rec().Cur().lights.push_back(l);
}
static void PlaySoundFE(const Call& c) {
    std::string name = c.S(0);
    std::string set = c.S(1);
    Rec().Cur().sounds.push_back(name + "/" + set);
}

static NativeReg r40{N_TEXT_SCALE, "text scale", TextScale};
static NativeReg r41{N_TEXT_COLOUR, "text colour", TextColour};
static NativeReg r42{N_DRAW_TEXT, "draw text", DrawText};
static NativeReg r43{N_DRAW_RECT, "draw rectangle", DrawRect};
static NativeReg r44{N_DRAW_SPRITE, "draw sprite", DrawSprite};
static NativeReg r45{N_DRAW_MARKER, "draw marker", DrawMarker};
static NativeReg r46{N_DRAW_LIGHT, "draw light", DrawLight};
static NativeReg r47{N_PLAY_SOUND_FE, "play frontend sound", PlaySoundFE};

} // namespace sim
