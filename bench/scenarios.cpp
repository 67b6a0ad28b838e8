// The scenarios (scenarios.h). The player stands at the origin looking along +y; the game
// runs at 16 ms a frame. Keys are the default settings' keys.
//
// Index
//   Helpers
//   Crowds
//   Scripts
//   Checks
//   The list

#include "bench/scenarios.h"

#include <cmath>
#include <cstring>

#include "bench/backend.h"
#include "flight/flight.h"
#include "heat/heatvision.h"
#include "host/frame.h"
#include "host/natives.h"
#include "senses/lock.h"
#include "senses/xray.h"
#include "strength/combat.h"
#include "strength/grab.h"
#include "world/frozen.h"

// The loaded plugin's global `name`, of its declared type; null when the plugin lacks it.
#define PG(name) ((decltype(&::name))::bench::PluginSymbol(#name))

namespace bench {

// ---- Helpers ---------------------------------------------------------------------------------

namespace {

// Default keys (virtual-key codes).
enum : int {
    kRmb = 2, // target lock
    kSpace = 32,
    kLShift = 160,
    kKeyC = 67, // super strength
    kKeyE = 69, // heat vision
    kKeyF = 70, // thunderclap
    kKeyG = 71, // grab
    kKeyQ = 81, // freeze breath
    kKeyV = 86, // slam
    kKeyW = 87,
    kKeyZ = 90, // x-ray
    kF5 = 116,  // powers
};

// Pressed at frame `at`, released two frames later.
void Tap(bool* keys, int key, int f, int at) {
    if (f == at) keys[key] = true;
    if (f == at + 2) keys[key] = false;
}

// Held from frame `from` until frame `to` (never released when to < 0).
void Hold(bool* keys, int key, int f, int from, int to) {
    if (f == from) keys[key] = true;
    if (f == to) keys[key] = false;
}

void PowerOn(int f, bool* keys) {
    Tap(keys, kF5, f, 1);
}

// A repeatable scatter.
struct Rng {
    uint32_t s;
    float Next() { // 0 to 1
        s = s * 1664525u + 1013904223u;
        return (float)(s >> 8) * (1.0f / 16777216.0f);
    }
};

const int kTough = 1000000; // health of peds that must live through the run

} // namespace

int CountNative(const Tape& tape, int k, uint64_t hash) {
    int n = 0;
    for (uint32_t i = tape.frames[(size_t)k]; i < tape.frames[(size_t)k + 1]; ++i)
        if (tape.events[i].kind == kNative && tape.events[i].id == hash) ++n;
    return n;
}

namespace {

int CountWindow(const Tape& tape, uint64_t hash) {
    int n = 0;
    for (int k = 0; k < tape.Frames(); ++k)
        n += CountNative(tape, k, hash);
    return n;
}

// ---- Crowds ----------------------------------------------------------------------------------

// n peds from r0 to r1 metres around the player, in every direction, evenly over the area.
void Ring(sim::World& w, int n, float r0, float r1, uint32_t seed, int health) {
    Rng rng{seed};
    for (int i = 0; i < n; ++i) {
        float r = sqrtf(r0 * r0 + rng.Next() * (r1 * r1 - r0 * r0));
        float a = rng.Next() * 6.2831853f;
        w.AddPed({r * cosf(a), r * sinf(a), 0.0f}, health);
    }
}

// n peds ahead of the player (+y), r0 to r1 metres away, within deg degrees of the view.
void Ahead(sim::World& w, int n, float r0, float r1, float deg, uint32_t seed, int health) {
    Rng rng{seed};
    for (int i = 0; i < n; ++i) {
        float r = r0 + rng.Next() * (r1 - r0);
        float a = (rng.Next() * 2.0f - 1.0f) * deg * 0.017453292f;
        w.AddPed({r * sinf(a), r * cosf(a), 0.0f}, health);
    }
}

void NoCrowd(sim::World&, int) {}

void CrowdAround(sim::World& w, int n) {
    Ring(w, n, 3.0f, 75.0f, 11u, 200);
}

void CrowdInXrayRange(sim::World& w, int n) {
    Ring(w, n, 2.0f, 58.0f, 12u, 200);
}

// A tough ped 12 m straight ahead, nearer than the crowd: the lock's first choice.
void TargetAndCrowd(sim::World& w, int n) {
    w.AddPed({0.0f, 12.0f, 0.0f}, kTough);
    Ring(w, n - 1, 20.0f, 75.0f, 13u, kTough);
}

// 32 peds in the breath's cone, the rest out of its reach.
void ConeAndCrowd(sim::World& w, int n) {
    Ahead(w, 32, 7.0f, 13.0f, 8.0f, 14u, kTough);
    Ring(w, n - 32, 20.0f, 75.0f, 15u, kTough);
}

// The clap's radius is 15 m: some of the crowd inside it, some beyond.
void CrowdNear(sim::World& w, int n) {
    Ring(w, n, 2.0f, 25.0f, 16u, 200);
}

// A ped 2 m ahead to grab, the crowd from 5 m on.
void GrabAndCrowd(sim::World& w, int n) {
    w.AddPed({0.0f, 2.0f, 0.0f}, 200);
    Ring(w, n - 1, 5.0f, 25.0f, 17u, 200);
}

// The lock's target, peds in the breath's cone, the crowd; the ped to grab comes later.
void EverythingCrowd(sim::World& w, int n) {
    w.AddPed({0.0f, 12.0f, 0.0f}, kTough);
    Ahead(w, 16, 6.0f, 10.0f, 8.0f, 18u, kTough);
    Ring(w, n - 18, 20.0f, 75.0f, 19u, kTough);
}

// ---- Scripts ---------------------------------------------------------------------------------

void Unpowered(int, bool*, sim::World&) {}

void Powered(int f, bool* keys, sim::World&) {
    PowerOn(f, keys);
}

// Up for 45 frames, then no key: the hover spring holds the height.
void Hovering(int f, bool* keys, sim::World&) {
    PowerOn(f, keys);
    Hold(keys, kSpace, f, 5, 50);
}

// Up, then forward with the boost key held.
void Boosting(int f, bool* keys, sim::World&) {
    PowerOn(f, keys);
    Hold(keys, kSpace, f, 5, 40);
    Hold(keys, kKeyW, f, 30, -1);
    Hold(keys, kLShift, f, 35, -1);
}

void Locking(int f, bool* keys, sim::World&) {
    PowerOn(f, keys);
    Tap(keys, kRmb, f, 5);
}

void Xray(int f, bool* keys, sim::World&) {
    PowerOn(f, keys);
    Tap(keys, kKeyZ, f, 5);
}

// Lock, then heat vision: 700 ms of charge from frame 8, then 3 s of firing.
void HeatAtLock(int f, bool* keys, sim::World&) {
    PowerOn(f, keys);
    Tap(keys, kRmb, f, 5);
    Tap(keys, kKeyE, f, 8);
}

void Breathing(int f, bool* keys, sim::World&) {
    PowerOn(f, keys);
    Hold(keys, kKeyQ, f, 5, -1);
}

void Clapping(int f, bool* keys, sim::World&) {
    PowerOn(f, keys);
    Tap(keys, kKeyF, f, 10);
}

void GrabThenSlam(int f, bool* keys, sim::World&) {
    PowerOn(f, keys);
    Tap(keys, kKeyG, f, 5);
    Tap(keys, kKeyV, f, 20);
}

// Strength and x-ray on, a breath that freezes the cone, the lock, a grab, heat vision, and
// up into a hover with the held ped while the beams fire.
void Everything(int f, bool* keys, sim::World& w) {
    PowerOn(f, keys);
    Tap(keys, kKeyC, f, 3);
    Tap(keys, kKeyZ, f, 5);
    Hold(keys, kKeyQ, f, 8, 30);
    Tap(keys, kRmb, f, 32);
    if (f == 33) w.AddPed({0.0f, 2.0f, 0.0f}, kTough);
    Tap(keys, kKeyG, f, 34);
    Tap(keys, kKeyE, f, 36);
    Hold(keys, kSpace, f, 38, 70);
}

// ---- Where the measured stretch starts ---------------------------------------------------------

template <int N> bool From(int f, const Tape&) {
    return f >= N;
}

// The frame of a blast: the first with an explosion.
bool Explodes(int, const Tape& tape) {
    return CountNative(tape, tape.Frames() - 1, N_EXPLOSION) > 0;
}

// ---- Checks ----------------------------------------------------------------------------------

// The game time of the last frame played.
int LastNow() {
    return sim::W().now - 16;
}

std::string Mode(const char* want) {
    const char** m = PG(gMode);
    if (!m || !*m) return "the plugin has no mode label";
    if (strcmp(*m, want) != 0) return std::string("mode ") + *m + ", not " + want;
    return "";
}

bool Firing() {
    const int* until = PG(gBeamActiveUntil);
    return until && LastNow() < *until;
}

int FrozenCount() {
    Frozen(*froz)[kFrozenMax] = PG(gFroz);
    int n = 0;
    if (froz)
        for (const Frozen& r : *froz)
            n += r.active ? 1 : 0;
    return n;
}

template <class T> bool Is(T* p) {
    return p && *p;
}

std::string OffCheck(const Tape& t, int) {
    if (Is(PG(gSuper))) return "the powers are on";
    return CountWindow(t, N_DRAW_TEXT) >= t.Frames() ? "" : "no banner";
}

std::string StandingCheck(const Tape&, int) {
    if (!Is(PG(gSuper))) return "the powers are off";
    return Mode("GROUND");
}

std::string HoverCheck(const Tape&, int) {
    if (!Is(PG(gFlying))) return "not flying";
    return Mode("HOVER");
}

std::string BoostCheck(const Tape&, int) {
    if (!Is(PG(gFlying))) return "not flying";
    return Mode("BOOST");
}

std::string LockCheck(const Tape&, int peds) {
    if (!Is(PG(gHasTarget))) return "no locked target";
    const int* n = PG(gCandN);
    return n && *n == kCandMax ? "" : "fewer candidates than the lock keeps";
}

std::string XrayCheck(const Tape& t, int peds) {
    if (!Is(PG(gXray))) return "x-ray is off";
    // Half the crowd is ahead of the camera; each outline projects two or three points.
    int perFrame = CountWindow(t, N_WORLD_TO_SCREEN) / t.Frames();
    int shown = peds < 512 ? peds : 512;
    return perFrame >= shown / 2 ? "" : "too few outlines";
}

std::string HeatCheck(const Tape& t, int) {
    if (!Firing()) return "the beams do not fire";
    const int* target = PG(gTarget);
    if (!Is(PG(gHasTarget)) || !target || *target != 2) return "the lock is not on the ped ahead";
    if (CountWindow(t, N_EXPLOSION) == 0) return "no damage tick";
    return Mode("HEAT VISION");
}

std::string FreezeCheck(const Tape& t, int) {
    if (FrozenCount() != 32) return "frozen: " + std::to_string(FrozenCount()) + ", not 32";
    if (CountWindow(t, N_DAMAGE_PED) == 0) return "no freeze tick";
    return Mode("FREEZE BREATH");
}

// The blast reaches some of the crowd and not all of it.
std::string BlastCheck(const Tape& t, int peds) {
    int hit = CountNative(t, 0, N_RAGDOLL);
    if (hit == 0) return "the blast reaches nobody";
    if (hit >= peds) return "the blast reaches everybody";
    return "";
}

std::string SlamCheck(const Tape& t, int peds) {
    if (CountNative(t, 0, N_SET_COORDS) != 1) return "no ped slammed into the ground";
    if (Is(PG(gGrabbed))) return "still holding";
    return BlastCheck(t, peds);
}

std::string EverythingCheck(const Tape&, int) {
    if (!Is(PG(gCombat))) return "super strength is off";
    if (!Is(PG(gXray))) return "x-ray is off";
    if (!Is(PG(gHasTarget))) return "no locked target";
    if (!Is(PG(gGrabbed))) return "nothing held";
    if (!Is(PG(gFlying))) return "not flying";
    if (!Firing()) return "the beams do not fire";
    if (FrozenCount() == 0) return "nobody frozen";
    return "";
}

// ---- The list --------------------------------------------------------------------------------

struct Kind {
    const char* family;
    bool crowd; // played at 64, 256 and 1024 peds
    int window;
    int maxFrames;
    void (*setup)(sim::World&, int);
    void (*script)(int, bool*, sim::World&);
    bool (*starts)(int, const Tape&);
    std::string (*check)(const Tape&, int);
};

// clang-format off
// The measured stretch covers what repeats: a damage tick of the beams every 7 frames (110 ms),
// a freeze tick every 16 (250 ms); frames of a crowd are kept few, so that the tape (over
// 300 kB a frame among 1024 peds) does not outgrow the caches and weigh on the floor.
const Kind kKinds[] = {
    // family      crowd  window max  setup             script        starts     check
    {"off",        false, 512,   600, NoCrowd,          Unpowered,    From<8>,   OffCheck},
    {"standing",   false, 64,    120, NoCrowd,          Powered,      From<40>,  StandingCheck},
    {"hover",      false, 64,    300, NoCrowd,          Hovering,     From<200>, HoverCheck},
    {"boost",      false, 64,    400, NoCrowd,          Boosting,     From<330>, BoostCheck},
    {"heat",       true,  7,     150, TargetAndCrowd,   HeatAtLock,   From<70>,  HeatCheck},
    {"lock",       true,  4,     100, CrowdAround,      Locking,      From<20>,  LockCheck},
    {"xray",       true,  4,     100, CrowdInXrayRange, Xray,         From<20>,  XrayCheck},
    {"freeze",     true,  16,    120, ConeAndCrowd,     Breathing,    From<40>,  FreezeCheck},
    {"clap",       true,  1,     150, CrowdNear,        Clapping,     Explodes,  BlastCheck},
    {"slam",       true,  1,     100, GrabAndCrowd,     GrabThenSlam, Explodes,  SlamCheck},
    {"all",        true,  7,     250, EverythingCrowd,  Everything,   From<150>, EverythingCheck},
};
// clang-format on

} // namespace

const std::vector<Scenario>& Scenarios() {
    static std::vector<Scenario> list;
    if (!list.empty()) return list;
    for (const Kind& k : kKinds) {
        if (!k.crowd) {
            list.push_back(
                {k.family, k.family, 0, k.window, k.maxFrames, k.setup, k.script, k.starts, k.check});
            continue;
        }
        for (int peds : {64, 256, 1024})
            list.push_back({std::string(k.family) + "/" + std::to_string(peds), k.family, peds, k.window,
                            k.maxFrames, k.setup, k.script, k.starts, k.check});
    }
    return list;
}

} // namespace bench
