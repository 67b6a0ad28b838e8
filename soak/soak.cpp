// vx_soak: the chaos soak. The plugin runs in the simulated host for a given number of frames,
// in episodes of a few thousand frames, each with a freshly loaded plugin and a settings file
// of random valid and invalid values, while a random but seeded player and world do their
// worst: keys, pad states and camera moves, peds and wagons that appear, vanish, die and have their
// handle given to another in the middle of every action, a missing player ped, vehicle and
// mount frames, a hostile host, ped lists with absurd counts, assets that never load, an
// unwritable game folder, a missing sound folder, a missing XInput library, the settings
// file rewritten, deleted, locked and touched while the plugin reads it again, and the
// powers switched off mid-action.
// After every frame the invariants of soak/check.h are checked.
//
//   vx_soak [--frames N] [--seed S] [--episode E] [--episode-frames M] [--out DIR] [--save]
//   vx_soak --replay FILE.scn
//
// A seed gives the same run every time. A failure prints the seed, the episode and the frame
// and writes the episode up to that frame as a scenario file, which --replay (with the
// checks) and vantorex-sim (with the timeline) play again. --save writes every episode so,
// with the hash of its recording, which --replay prints too.
//
// Index
//   Random numbers
//   The plugin's state
//   Settings files
//   The episode
//   Events
//   Statistics
//   Running

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/settings.h"
#include "flight/flight.h"
#include "heat/heatvision.h"
#include "host/frame.h"
#include "main/reload.h"
#include "senses/lock.h"
#include "sim/player.h"
#include "sim/plugin.h"
#include "sim/scenario.h"
#include "sim/sim.h"
#include "soak/check.h"
#include "strength/grab.h"
#include "strength/internal.h"
#include "strength/slam.h"

// True when the allocation counter counts an allocation made in a plugin frame, and only that.
bool AllocCounterCounts();

namespace {

// ---- Random numbers ------------------------------------------------------------------------

struct Rng {
    uint64_t s;
    uint64_t Next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // lo..hi, both included.
    int Int(int lo, int hi) { return lo + (int)(Next() % (uint64_t)((int64_t)hi - lo + 1)); }
    float Real(float lo, float hi) {
        return lo + (hi - lo) * (float)((Next() >> 11) * (1.0 / 9007199254740992.0));
    }
    // One chance in n.
    bool OneIn(int n) { return n <= 1 || Next() % (uint64_t)n == 0; }
    template <class T, size_t N> const T& Pick(const T (&a)[N]) { return a[Next() % N]; }
};

uint64_t EpisodeSeed(uint64_t seed, int episode) {
    Rng r{seed * 0x100000001B3ull + (uint64_t)episode};
    return r.Next();
}

// ---- The plugin's state --------------------------------------------------------------------

// What the random player looks at to act in the middle of things.
struct Watch {
    soak::PluginView view;
    bool* flying = nullptr;
    int* thrown = nullptr;
    int* slamEnt = nullptr;
    bool* clapPending = nullptr;
    int* target = nullptr;
    bool* hasTarget = nullptr;
    int* beamUntil = nullptr;
    bool* charging = nullptr;
    int* padModifier = nullptr; // the pad modifier's key code (VK_PAD_...), as now read
    int* readAt = nullptr;      // game time of the last reading of the settings file while running
    // The keys the loaded settings gave the powers.
    int toggle, fwd, down, boost, heat, freeze, clap, slam, leap, hero, cycle, combat, xray, grab;
};

template <class T> T* Need(T* p, const char* name, std::string* missing) {
    if (!p && missing->empty()) *missing = name;
    return p;
}

bool WatchLoaded(Watch* w, std::string* missing) {
    w->view = soak::LoadedPlugin(missing);
    if (!missing->empty()) return false;
    w->flying = Need(VX_GLOBAL(gFlying), "gFlying", missing);
    w->thrown = Need(VX_GLOBAL(gThrownEnt), "gThrownEnt", missing);
    w->slamEnt = Need(VX_GLOBAL(gSlamEnt), "gSlamEnt", missing);
    w->clapPending = Need(VX_GLOBAL(gClapPending), "gClapPending", missing);
    w->target = Need(VX_GLOBAL(gTarget), "gTarget", missing);
    w->hasTarget = Need(VX_GLOBAL(gHasTarget), "gHasTarget", missing);
    w->beamUntil = Need(VX_GLOBAL(gBeamActiveUntil), "gBeamActiveUntil", missing);
    w->charging = Need(VX_GLOBAL(gChargePower), "gChargePower", missing);
    w->padModifier = Need(VX_GLOBAL(KEY_PAD_MOD), "KEY_PAD_MOD", missing);
    w->readAt = Need(VX_GLOBAL(gIniReadAt), "gIniReadAt", missing);
    int* keys[] = {VX_GLOBAL(KEY_TOGGLE), VX_GLOBAL(KEY_FWD),    VX_GLOBAL(KEY_DOWN),  VX_GLOBAL(KEY_BOOST),
                   VX_GLOBAL(KEY_HEAT),   VX_GLOBAL(KEY_FREEZE), VX_GLOBAL(KEY_CLAP),  VX_GLOBAL(KEY_SLAM),
                   VX_GLOBAL(KEY_LEAP),   VX_GLOBAL(KEY_HERO),   VX_GLOBAL(KEY_CYCLE), VX_GLOBAL(KEY_COMBAT),
                   VX_GLOBAL(KEY_XRAY),   VX_GLOBAL(KEY_GRAB)};
    int* out[] = {&w->toggle, &w->fwd,  &w->down, &w->boost, &w->heat,   &w->freeze, &w->clap,
                  &w->slam,   &w->leap, &w->hero, &w->cycle, &w->combat, &w->xray,   &w->grab};
    for (size_t i = 0; i < sizeof keys / sizeof keys[0]; ++i) {
        if (!Need(keys[i], "a KEY_ setting", missing)) return false;
        *out[i] = *keys[i];
    }
    return missing->empty();
}

// ---- Settings files ----------------------------------------------------------------------------

// Keys a scenario can press: key settings take these names (and some that no key has).
const char* const kKeyChoices[] = {"F5", "F6", "F9", "SPACE", "LSHIFT", "LCTRL", "RCTRL", "TAB", "ENTER",
                                   "E",  "Q",  "F",  "V",     "R",      "X",     "T",     "C",   "Z",
                                   "G",  "J",  "K",  "1",     "9",      "e",     "w"};
const char* const kBadKeyNames[] = {"SHIFT", "CTRL", "ESC", "32", "0x20", "NUM5X", "F13"};
// Pad settings take pad buttons; some that are not.
const char* const kPadChoices[] = {"PAD_A",  "PAD_B",  "PAD_X",  "PAD_Y",     "PAD_LB",   "PAD_RB",
                                   "PAD_LT", "PAD_RT", "PAD_UP", "PAD_DOWN",  "PAD_LEFT", "PAD_RIGHT",
                                   "PAD_LS", "PAD_RS", "pad_y",  "PAD_START", "PAD_BACK"};
const char* const kBadPadNames[] = {"PAD_", "PAD_Q", "G", "F5", "PAD_A PAD_B", "0xC3"};

const float kFactors[] = {0.0f, -1.0f, 0.5f, 2.0f, 10.0f, 100.0f, 1e6f};
const float kFloats[] = {0.0f, 1e-30f, 1e-10f, 1e10f, 1e30f, 3.4e38f, -3.4e38f, -1e30f};
const int kIntFactors[] = {0, -1, 2, 10, 1000};
const char* const kBools[] = {"0", "1", "true", "2", "-1", ""};
const float kFrameTimes[] = {0.0005f, 0.001f, 0.008f, 0.016f, 0.016f, 0.033f,
                             0.05f,   0.1f,   0.101f, 0.2f,   0.5f};
const int kCounts[] = {-1, -2147483647, 0, 1, 5, 255, 256, 257, 511, 512, 513, 1023, 1024, 1025, 2147483647};
const float kPitches[] = {-90.0f, 90.0f, 89.9f, -89.9f, 0.0f};
const float kHeadings[] = {180.0f, -180.0f, 720.0f, 1e6f, -3.4e38f, 0.0f};

std::string FloatText(float v) {
    char b[40];
    snprintf(b, sizeof b, "%.9g", (double)v);
    return b;
}

std::string FloatValue(Rng& r, float def) {
    static const char* const odd[] = {"nan",  "inf", "-inf",  "1e39", "-1e39", "abc", "12abc",  "0x1p3",
                                      "0x10", "-0",  "1e-45", "",     "+",     "..5", "3.4e38", "-3.4e38"};
    switch (r.Int(0, 6)) {
    case 0:
        return r.Pick(odd);
    case 1:
        return FloatText(def * r.Pick(kFactors));
    case 2:
        return FloatText(r.Pick(kFloats));
    case 3:
        return FloatText(r.Real(-1000.0f, 1000.0f));
    default:
        return FloatText(def * r.Real(0.25f, 4.0f));
    }
}

std::string IntValue(Rng& r, int def) {
    static const char* const odd[] = {
        "2147483647", "-2147483648", "99999999999", "-99999999999", "1.9", "abc", "0x10", "", "-0", "+7"};
    switch (r.Int(0, 5)) {
    case 0:
        return r.Pick(odd);
    case 1:
        return std::to_string((int64_t)def * r.Pick(kIntFactors));
    case 2:
        return std::to_string(r.Int(-10000, 10000));
    default:
        return std::to_string(r.Int(std::min(def / 4, def * 4 + 1), std::max(def / 4, def * 4 + 1)));
    }
}

std::string TextValue(Rng& r, const char* def) {
    static const char* const odd[] = {"",     "x",         "core",  "%s%n%x%d",   "a\"b",   "C:\\sfx",
                                      "_att", "choke_att", "x_vic", "\\\\srv\\s", "Sounds", "two words"};
    switch (r.Int(0, 3)) {
    case 0:
        return r.Pick(odd);
    case 1:
        return std::string((size_t)r.Int(60, 130), (char)('a' + r.Int(0, 25)));
    default:
        return def;
    }
}

// A settings file: some settings with random values of every sort, and lines the reader
// skips or misreads.
std::vector<std::string> RandomSettings(Rng& r) {
    std::vector<std::string> lines;
    if (r.OneIn(6)) return lines; // no settings file: the defaults
    int n = r.Int(3, 45);
    for (int i = 0; i < n; ++i) {
        const Setting& s = kSettings[r.Int(0, kSettingCount - 1)];
        std::string v;
        switch (s.type) {
        case SettingType::Float:
            v = FloatValue(r, s.defFloat);
            break;
        case SettingType::Int:
            v = IntValue(r, s.defInt);
            break;
        case SettingType::Bool:
            v = r.Pick(kBools);
            break;
        case SettingType::Text:
            v = TextValue(r, s.defText);
            break;
        case SettingType::Key:
            if (s.pad)
                v = r.OneIn(5) ? r.Pick(kBadPadNames) : r.Pick(kPadChoices);
            else
                v = r.OneIn(5)    ? r.Pick(kBadKeyNames)
                    : r.OneIn(20) ? r.Pick(kPadChoices)
                                  : r.Pick(kKeyChoices);
            break;
        }
        lines.push_back(std::string(s.key) + "=" + v);
    }
    static const char* const junk[] = {"[Heat]",      "; comment", "=5",  "Unknown=1",
                                       "heatrange=5", "HeatRange", "#x=1"};
    for (int i = r.Int(0, 3); i > 0; --i)
        lines.insert(lines.begin() + r.Int(0, (int)lines.size()), r.Pick(junk));
    // The pad read in three files of five; the reload on in most (it is on by default).
    auto insert = [&](const char* line) { lines.insert(lines.begin() + r.Int(0, (int)lines.size()), line); };
    if (r.Int(0, 4) < 3) lines.push_back("PadEnabled=1"); // last, so that it counts
    if (r.OneIn(6)) insert("ReloadOnSave=0");
    return lines;
}

// A settings file as it is saved again while the game runs: never empty (a scenario's `ini`
// lines are at least one line), with ReloadOnSave on in most.
std::string RewrittenSettings(Rng& r, int* lineCount) {
    std::vector<std::string> lines;
    if (!r.OneIn(8)) lines = RandomSettings(r);
    if (!r.OneIn(6)) lines.insert(lines.begin() + r.Int(0, (int)lines.size()), "ReloadOnSave=1");
    if (lines.empty()) lines.push_back("; nothing set");
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    *lineCount = (int)lines.size();
    return text;
}

// ---- The episode ------------------------------------------------------------------------------

// A tap or hold: the key goes up again at frame `until`.
struct Held {
    int key;
    int until;
};

// A step of a routine, due at a frame: a key down or up, a ped or wagon put d metres ahead,
// the camera levelled.
struct Planned {
    enum What { Down, Up, PedAhead, WagonAhead, Level } what;
    int frame;
    int key;
    float d;
};

struct Situations {
    // Power-offs and entity changes while each thing went on.
    long offHolding = 0, offFrozen = 0, offFlying = 0, offClap = 0, offSlam = 0, offBeam = 0, offLocked = 0,
         offThrown = 0, offNoPlayer = 0, offVehicle = 0;
    long hitHeld = 0, hitFrozen = 0, hitThrown = 0, hitSlammed = 0, hitLocked = 0, hitStruck = 0;
    long poweredFrames = 0, hostileFrames = 0, noPlayerFrames = 0, seatFrames = 0;
    long padEpisodes = 0, padChanges = 0, noPadLibEpisodes = 0, fileChanges = 0, readings = 0,
         readingsPowered = 0, readingsMidAction = 0;
    long holdingFrames = 0, frozenFrames = 0, flyingFrames = 0, clapFrames = 0, slamFrames = 0,
         beamFrames = 0, lockedFrames = 0;
};

struct Episode {
    uint64_t runSeed = 0;
    int index = 0;
    Rng rng{0};
    sim::Scenario sc;
    Watch watch;
    std::vector<Held> held;
    std::vector<Planned> plan;
    int frame = 0;
    int t0 = 0;
    double t = 0;
    bool hostileRun = false; // this episode has spells of hostile answers
    int noPlayerUntil = -1, seatUntil = -1, hostileUntil = -1, countUntil = -1;
    int origAnims = 3, origParticles = 3;
    bool animsNever = false, particlesNever = false, texturesOff = false;
    float pitch = 0, heading = 0;
    sim::SettingsLock file; // the settings file the plugin reads, and whether it is locked
    bool fileThere = false;
    int padUntil = -1;     // a chord (the modifier and a button) is let go at this frame
    uint16_t padChord = 0; // its buttons
    int disconnectedUntil = -1;
    int lastReadAt = 0;
    std::string refused; // why the host refused the last change to the settings file
};

Episode* gCurrent = nullptr; // for the sanitizers' last word
std::string gOutDir = "out";
bool gSave = false; // write every episode as a scenario, with the hash of its recording

// False when the host refuses a settings-file line (a fault of the soak's own bookkeeping).
bool Apply(Episode& ep, sim::ScenarioEvent e) {
    e.t = ep.t;
    e.line = (int)ep.sc.events.size() + 1;
    if (e.kind == sim::ScenarioEvent::Press || e.kind == sim::ScenarioEvent::Release)
        sim::W().keys[e.key & 0xFF] = e.kind == sim::ScenarioEvent::Press;
    else if (e.kind == sim::ScenarioEvent::SettingsFile) {
        ep.refused = sim::ChangeSettingsFile(ep.sc, e, ep.file, sim::W().now);
        if (!ep.refused.empty()) return false;
    } else
        sim::ApplyToWorld(ep.sc, e);
    ep.sc.events.push_back(e);
    return true;
}

void Key(Episode& ep, int code, bool down) {
    std::string name = sim::ScenarioKeyName(code);
    if (name.empty() || sim::W().keys[code & 0xFF] == down) return;
    sim::ScenarioEvent e;
    e.kind = down ? sim::ScenarioEvent::Press : sim::ScenarioEvent::Release;
    e.key = code;
    e.text = name;
    Apply(ep, e);
}

// Holds a key for frames frames (1: a tap of one frame).
void Hold(Episode& ep, int code, int frames) {
    if (sim::W().keys[code & 0xFF]) return;
    Key(ep, code, true);
    ep.held.push_back({code, ep.frame + frames});
}

sim::ScenarioEvent Ev(sim::ScenarioEvent::Kind k) {
    sim::ScenarioEvent e;
    e.kind = k;
    return e;
}

V3 PlayerPos() {
    return sim::W().Player().pos;
}

// A point d metres ahead of the camera from the player, with up to scatter metres to a side,
// on the ground.
sim::ScenarioVec Ahead(Episode& ep, float d, float scatter = 3.0f) {
    const sim::World& w = sim::W();
    V3 p = PlayerPos();
    V3 f = w.CamFwd();
    float side = ep.rng.Real(-scatter, scatter);
    sim::ScenarioVec v;
    v.x = p.x + f.x * d + f.y * side;
    v.y = p.y + f.y * d - f.x * side;
    v.z = w.groundZ;
    // A player flung beyond the float range by absurd settings: the peds appear at the origin
    // (a scenario holds finite numbers only).
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) v.x = v.y = 0;
    return v;
}

void SetUp(Episode& ep) {
    Rng& r = ep.rng;
    sim::Scenario& sc = ep.sc;
    sc = sim::Scenario();
    sc.ini = RandomSettings(r);
    sc.frameTime = r.OneIn(4) ? r.Pick(kFrameTimes) : 0.016f;
    sc.txdLoadRequests = r.OneIn(6) ? -1 : r.Int(1, 5);
    sc.animLoadFrames = r.OneIn(6) ? -1 : r.Int(0, 5);
    sc.ptfxLoadFrames = r.OneIn(6) ? -1 : r.Int(0, 5);
    sc.waves = !r.OneIn(10);
    sc.soundFolder = !r.OneIn(10);
    sc.gameFolderUnwritable = r.OneIn(10);
    for (int i = r.Int(2, 14); i > 0; --i) {
        sim::ScenarioEntity e;
        e.pos = {r.Real(-6.0f, 6.0f), r.Real(1.0f, 16.0f), 0.0f};
        e.health = r.OneIn(5) ? r.Int(1, 50) : r.Int(100, 2000);
        sc.entities.push_back(e);
    }
    for (int i = r.Int(0, 3); i > 0; --i) {
        sim::ScenarioEntity e;
        e.wagon = true;
        e.pos = {r.Real(-8.0f, 8.0f), r.Real(2.0f, 12.0f), 0.0f};
        sc.entities.push_back(e);
    }
    if (r.OneIn(5)) sc.boxes.push_back({{-2, -2, 0}, {2, 2, r.Real(0.5f, 20.0f)}}); // a roof to stand on
    sc.padLibrary = !r.OneIn(6);
    ep.origAnims = sc.animLoadFrames;
    ep.origParticles = sc.ptfxLoadFrames;
    ep.hostileRun = r.OneIn(3);
}

// ---- Events ------------------------------------------------------------------------------------

// The entities the powers are busy with: the held one, the thrown one, the slammed one, the
// locked one and the frozen ones.
std::vector<int> Busy(const Watch& w) {
    std::vector<int> b;
    auto add = [&](int h) {
        if (h > 1 && std::find(b.begin(), b.end(), h) == b.end()) b.push_back(h);
    };
    add(*w.view.grabbed);
    add(*w.thrown);
    add(*w.slamEnt);
    if (*w.hasTarget) add(*w.target);
    for (int i = 0; i < kFrozenMax; ++i)
        if (w.view.froz[i].active) add(w.view.froz[i].ped);
    return b;
}

bool MidAction(const Watch& w, int now) {
    return *w.view.grabbed != 0 || *w.flying || *w.slamEnt != 0 || *w.clapPending || *w.thrown != 0 ||
           *w.hasTarget || *w.charging || now < *w.beamUntil || *w.view.xray || !Busy(w).empty();
}

void CountPowerOff(const Watch& w, int now, Situations& st) {
    st.offHolding += *w.view.grabbed != 0;
    bool frozen = false;
    for (int i = 0; i < kFrozenMax; ++i)
        frozen = frozen || w.view.froz[i].active;
    st.offFrozen += frozen;
    st.offFlying += *w.flying;
    st.offClap += *w.clapPending;
    st.offSlam += *w.slamEnt != 0;
    st.offBeam += now < *w.beamUntil;
    st.offLocked += *w.hasTarget;
    st.offThrown += *w.thrown != 0;
    st.offNoPlayer += sim::W().playerHandle == 0;
    st.offVehicle += sim::W().inVehicle || sim::W().onMount;
}

void CountHit(const Watch& w, int h, Situations& st) {
    st.hitHeld += h == *w.view.grabbed;
    st.hitThrown += h == *w.thrown;
    st.hitSlammed += h == *w.slamEnt;
    st.hitLocked += *w.hasTarget && h == *w.target;
    st.hitStruck += *w.hasTarget && h == *w.target && *w.beamUntil > sim::W().now;
    for (int i = 0; i < kFrozenMax; ++i)
        st.hitFrozen += w.view.froz[i].active && w.view.froz[i].ped == h;
}

// Vanishes, kills or re-uses the handle h.
void Strike(Episode& ep, int h) {
    Rng& r = ep.rng;
    int what = r.Int(0, 2);
    sim::ScenarioEvent e = Ev(what == 0   ? sim::ScenarioEvent::Vanish
                              : what == 1 ? sim::ScenarioEvent::Kill
                                          : sim::ScenarioEvent::Reuse);
    e.n = h;
    if (e.kind == sim::ScenarioEvent::Reuse) {
        e.wagon = r.OneIn(4);
        e.pos = Ahead(ep, r.Real(1.0f, 12.0f));
    }
    Apply(ep, e);
}

void WorldEvents(Episode& ep, Situations& st) {
    Rng& r = ep.rng;
    sim::World& w = sim::W();
    const Watch& wt = ep.watch;

    // The powers busy with someone: that one vanishes, dies or is someone else next frame.
    std::vector<int> busy = Busy(wt);
    if (!busy.empty() && r.OneIn(25)) {
        int h = busy[(size_t)r.Int(0, (int)busy.size() - 1)];
        if (w.Find(h) && w.Find(h)->exists) {
            CountHit(wt, h, st);
            Strike(ep, h);
            // Gone just as the player throws or slams it.
            if (h == *wt.view.grabbed && r.OneIn(3)) {
                int k = r.Int(0, 2);
                Hold(ep, k == 0 ? wt.grab : k == 1 ? wt.slam : 1, 1); // 1: the attack input
            }
        }
    }
    if (r.OneIn(150) && w.entities.size() > 1)
        Strike(ep, w.entities[(size_t)r.Int(1, (int)w.entities.size() - 1)].handle);

    // Peds and wagons around and ahead of the player.
    int near = 0;
    for (const sim::Entity& e : w.entities)
        near += e.exists && e.handle != 1 && Len(Sub(e.pos, PlayerPos())) < 25.0f;
    if (near < 14 && r.OneIn(30)) {
        sim::ScenarioEvent e = Ev(sim::ScenarioEvent::Spawn);
        e.wagon = r.OneIn(8);
        e.pos = Ahead(ep, r.Real(0.5f, 15.0f));
        if (!e.wagon) e.health = r.OneIn(4) ? r.Int(1, 60) : r.Int(100, 3000);
        Apply(ep, e);
    }

    // Spells of a missing player, a seat, a hostile host and absurd ped counts.
    auto spell = [&](int& until, int oneIn, int longest, sim::ScenarioEvent on, sim::ScenarioEvent off) {
        if (until >= 0 && ep.frame >= until) {
            Apply(ep, off);
            until = -1;
        } else if (until < 0 && r.OneIn(oneIn)) {
            Apply(ep, on);
            until = ep.frame + r.Int(1, longest);
        }
    };
    sim::ScenarioEvent on = Ev(sim::ScenarioEvent::NoPlayer), off = on;
    on.a = 1;
    spell(ep.noPlayerUntil, 700, 60, on, off);
    on = off = Ev(r.OneIn(2) ? sim::ScenarioEvent::Vehicle : sim::ScenarioEvent::Mount);
    if (ep.seatUntil >= 0)
        on = off = Ev(w.inVehicle ? sim::ScenarioEvent::Vehicle : sim::ScenarioEvent::Mount);
    on.a = 1;
    spell(ep.seatUntil, 500, 120, on, off);
    if (ep.hostileRun) {
        on = off = Ev(sim::ScenarioEvent::Hostile);
        on.seed = (uint32_t)r.Int(1, INT_MAX);
        spell(ep.hostileUntil, 400, 200, on, off);
    }
    on = off = Ev(sim::ScenarioEvent::PedCount);
    on.a = 1;
    on.n = r.OneIn(3) ? r.Int(-100000, 100000) : r.Pick(kCounts);
    spell(ep.countUntil, 600, 40, on, off);

    // Assets that stop loading, and come back; the frame time; the player put high up.
    if (r.OneIn(1500)) {
        sim::ScenarioEvent e = Ev(sim::ScenarioEvent::Anims);
        ep.animsNever = !ep.animsNever;
        e.n = ep.animsNever ? -1 : ep.origAnims;
        Apply(ep, e);
    }
    if (r.OneIn(1500)) {
        sim::ScenarioEvent e = Ev(sim::ScenarioEvent::Particles);
        ep.particlesNever = !ep.particlesNever;
        e.n = ep.particlesNever ? -1 : ep.origParticles;
        Apply(ep, e);
    }
    if (r.OneIn(1500)) {
        sim::ScenarioEvent e = Ev(sim::ScenarioEvent::Textures);
        ep.texturesOff = !ep.texturesOff;
        e.a = ep.texturesOff ? 0.0f : 1.0f;
        Apply(ep, e);
    }
    if (r.OneIn(1000)) {
        sim::ScenarioEvent e = Ev(sim::ScenarioEvent::FrameTime);
        e.a = r.Pick(kFrameTimes);
        Apply(ep, e);
    }
    if (r.OneIn(1200)) {
        sim::ScenarioEvent e = Ev(sim::ScenarioEvent::Place);
        V3 p = PlayerPos();
        e.pos = {std::isfinite(p.x) ? std::clamp(p.x, -1e4f, 1e4f) : 0.0f,
                 std::isfinite(p.y) ? std::clamp(p.y, -1e4f, 1e4f) : 0.0f, r.Real(3.0f, 60.0f)};
        Apply(ep, e);
    }
}

void CameraEvents(Episode& ep) {
    Rng& r = ep.rng;
    float pitch = ep.pitch, heading = ep.heading;
    if (r.OneIn(600)) {
        pitch = r.Pick(kPitches);
        heading = r.Pick(kHeadings);
    } else if (r.OneIn(300)) {
        pitch = r.Real(-80.0f, 80.0f);
        heading = r.Real(-180.0f, 180.0f);
    } else if (r.OneIn(3)) {
        pitch = std::clamp(pitch + r.Real(-4.0f, 4.0f), -85.0f, 60.0f);
        heading = heading + r.Real(-12.0f, 12.0f);
        if (!(std::fabs(heading) < 1e5f)) heading = 0;
    } else {
        return;
    }
    ep.pitch = pitch;
    ep.heading = heading;
    sim::ScenarioEvent e = Ev(sim::ScenarioEvent::Camera);
    e.a = pitch;
    e.b = heading;
    Apply(ep, e);
}

// Routines: what a player does on purpose, so that every power is used with someone to use
// it on (the random keys around them do the rest).
void PlanRoutine(Episode& ep) {
    Rng& r = ep.rng;
    const Watch& w = ep.watch;
    const int f = ep.frame;
    auto at = [&](int dt, Planned::What what, int key = 0, float d = 0) {
        ep.plan.push_back({what, f + dt, key, d});
    };
    auto tap = [&](int dt, int key) {
        at(dt, Planned::Down, key);
        at(dt + r.Int(1, 3), Planned::Up, key);
    };
    if (*w.flying || sim::W().Player().pos.z - sim::W().GroundAt(0, 0, 0) > 2.0f) {
        switch (r.Int(0, 3)) {
        case 0: // dive
            tap(0, r.OneIn(2) ? w.slam : w.hero);
            break;
        case 1: // land: a double tap drops
            tap(0, w.fwd);
            tap(6, w.fwd);
            break;
        case 2: // breath and beams from the air
            at(0, Planned::PedAhead, 0, r.Real(3.0f, 12.0f));
            tap(0, w.heat);
            at(2, Planned::Down, w.freeze);
            at(2 + r.Int(10, 60), Planned::Up, w.freeze);
            break;
        default: // grab in the air and slam
            at(0, Planned::PedAhead, 0, r.Real(0.5f, 2.0f));
            tap(1, w.grab);
            tap(r.Int(5, 60), w.slam);
            break;
        }
        return;
    }
    switch (r.Int(0, 8)) {
    case 0: // grab a ped, carry it, then throw, slam or keep it
    case 1: {
        at(0, Planned::Level);
        at(0, Planned::PedAhead, 0, r.Real(0.8f, 2.0f));
        tap(2, w.grab);
        int hold = r.Int(5, 150);
        int end = r.Int(0, 3);
        if (end == 0) tap(2 + hold, w.grab);
        if (end == 1) tap(2 + hold, w.slam);
        if (end == 2) tap(2 + hold, 1); // the attack input throws too
        break;
    }
    case 2: // a wagon
        at(0, Planned::Level);
        at(0, Planned::WagonAhead, 0, r.Real(1.5f, 3.0f));
        tap(2, w.grab);
        tap(2 + r.Int(10, 120), r.OneIn(2) ? w.grab : w.slam);
        break;
    case 3: // freeze breath over a few peds
        at(0, Planned::Level);
        for (int i = r.Int(1, 4); i > 0; --i)
            at(0, Planned::PedAhead, 0, r.Real(2.0f, 10.0f));
        at(1, Planned::Down, w.freeze);
        at(1 + r.Int(10, 120), Planned::Up, w.freeze);
        break;
    case 4: // lock on and burn
        at(0, Planned::Level);
        at(0, Planned::PedAhead, 0, r.Real(4.0f, 20.0f));
        tap(1, 2);
        tap(4, w.heat);
        if (r.OneIn(2)) tap(8, w.cycle);
        break;
    case 5: // the thunderclap among peds
        for (int i = r.Int(1, 4); i > 0; --i)
            at(0, Planned::PedAhead, 0, r.Real(0.5f, 6.0f));
        tap(1, w.clap);
        break;
    case 6: // the combo chain
        at(0, Planned::Level);
        at(0, Planned::PedAhead, 0, r.Real(1.0f, 5.0f));
        if (!sim::W().keys[w.combat & 0xFF] && r.OneIn(2)) tap(0, w.combat);
        at(2, Planned::Down, 1);
        at(2 + r.Int(20, 120), Planned::Up, 1);
        break;
    case 7: // up into the air, then a dive
        at(0, Planned::Down, w.fwd);
        at(r.Int(10, 40), Planned::Up, w.fwd);
        at(5, Planned::Down, 87);
        at(5 + r.Int(20, 120), Planned::Up, 87);
        tap(r.Int(40, 140), r.OneIn(2) ? w.slam : w.hero);
        break;
    default: // the leap, or the hero slam on the ground
        at(0, Planned::PedAhead, 0, r.Real(1.0f, 8.0f));
        tap(1, r.OneIn(2) ? w.leap : w.hero);
        break;
    }
}

void RunPlan(Episode& ep) {
    for (size_t i = 0; i < ep.plan.size();) {
        const Planned p = ep.plan[i];
        if (p.frame > ep.frame) {
            ++i;
            continue;
        }
        ep.plan.erase(ep.plan.begin() + (long)i);
        switch (p.what) {
        case Planned::Down:
            Key(ep, p.key, true);
            break;
        case Planned::Up:
            Key(ep, p.key, false);
            break;
        case Planned::PedAhead:
        case Planned::WagonAhead: {
            sim::ScenarioEvent e = Ev(sim::ScenarioEvent::Spawn);
            e.wagon = p.what == Planned::WagonAhead;
            e.pos = Ahead(ep, p.d, 0.4f);
            e.health = ep.rng.Int(100, 3000);
            Apply(ep, e);
            break;
        }
        case Planned::Level: {
            sim::ScenarioEvent e = Ev(sim::ScenarioEvent::Camera);
            e.a = ep.pitch = ep.rng.Real(-8.0f, 4.0f);
            e.b = ep.heading;
            Apply(ep, e);
            break;
        }
        }
    }
}

void KeyEvents(Episode& ep, Situations& st) {
    Rng& r = ep.rng;
    const Watch& w = ep.watch;
    const int now = sim::W().now;
    // Keys whose time is up go up.
    for (size_t i = 0; i < ep.held.size();) {
        if (ep.frame >= ep.held[i].until) {
            Key(ep, ep.held[i].key, false);
            ep.held.erase(ep.held.begin() + (long)i);
        } else {
            ++i;
        }
    }
    bool super = *w.view.super;
    if (super && ep.plan.empty() && ep.rng.OneIn(60)) PlanRoutine(ep);
    RunPlan(ep);
    // The power key: back on soon after a switch-off; off now and then, far more often in
    // the middle of something.
    int odds = !super ? 40 : MidAction(w, now) ? 120 : 900;
    if (r.OneIn(odds) && !sim::W().keys[w.toggle & 0xFF]) {
        if (super) CountPowerOff(w, now, st);
        Hold(ep, w.toggle, r.Int(1, 3));
    }
    struct Rate {
        int key;
        int oneIn;
        int shortest, longest; // frames held
    };
    const Rate rates[] = {
        {w.fwd, 150, 1, 90},     {87, 100, 5, 200},    {65, 300, 3, 60},      {83, 300, 3, 60},
        {68, 300, 3, 60},        {w.down, 300, 3, 60}, {w.boost, 250, 1, 90}, {w.heat, 300, 1, 3},
        {w.freeze, 400, 5, 200}, {w.clap, 300, 1, 3},  {w.slam, 300, 1, 2},   {w.leap, 300, 1, 2},
        {w.hero, 400, 1, 2},     {w.cycle, 300, 1, 2}, {2, 300, 1, 2},        {w.combat, 500, 1, 2},
        {1, 150, 1, 60},         {w.grab, 200, 1, 2},  {w.xray, 500, 1, 2},   {118, 3000, 1, 1},
        {119, 1500, 1, 1},       {121, 1500, 1, 1},    {122, 1500, 1, 1},
    };
    for (const Rate& k : rates)
        if (r.OneIn(k.oneIn)) Hold(ep, k.key, r.Int(k.shortest, k.longest));
}

// A pad button (or trigger, pulled fully or let go) by its key code.
void PadButton(Episode& ep, int code, bool down) {
    sim::ScenarioEvent e;
    int i = code - VK_PAD_A;
    if (i < 0 || i >= 16) return;
    if (soak::kPadBits[i] == 0) {
        e = Ev(sim::ScenarioEvent::PadTrigger);
        e.key = code == VK_PAD_LT ? 0 : 1;
    } else {
        if (((sim::W().pad.buttons & soak::kPadBits[i]) != 0) == down) return;
        e = Ev(sim::ScenarioEvent::PadButton);
        e.key = soak::kPadBits[i];
    }
    e.a = down ? 1.0f : 0.0f;
    Apply(ep, e);
}

// The pad: buttons alone and with the modifier (as the bindings want them), sticks and
// triggers anywhere in their range and at their ends, the pad pulled out and plugged in.
void PadEvents(Episode& ep, Situations& st) {
    Rng& r = ep.rng;
    const Watch& w = ep.watch;
    size_t before = ep.sc.events.size();
    if (ep.padUntil >= 0 && ep.frame >= ep.padUntil) {
        for (int i = 0; i < 16; ++i)
            if (ep.padChord >> i & 1) PadButton(ep, VK_PAD_A + i, false);
        ep.padUntil = -1;
        ep.padChord = 0;
    }
    if (ep.padUntil < 0 && r.OneIn(90)) {
        // The modifier (as now read) with another button, held for a while.
        int mod = *w.padModifier, other = VK_PAD_A + r.Int(0, 15);
        for (int code : {mod, other}) {
            if (code < VK_PAD_A || code > VK_PAD_RS) continue;
            PadButton(ep, code, true);
            ep.padChord |= (uint16_t)(1u << (code - VK_PAD_A));
        }
        ep.padUntil = ep.frame + r.Int(1, r.OneIn(4) ? 150 : 8);
    }
    if (r.OneIn(120)) {
        int code = VK_PAD_A + r.Int(0, 15);
        int i = code - VK_PAD_A;
        bool down = soak::kPadBits[i] ? (sim::W().pad.buttons & soak::kPadBits[i]) == 0 : r.OneIn(2);
        if (!(ep.padChord >> i & 1)) PadButton(ep, code, down);
    }
    if (r.OneIn(60)) {
        static const float ends[] = {-1.0f, 1.0f, 0.0f, 0.0001f, -0.25f, 0.24f};
        sim::ScenarioEvent e = Ev(sim::ScenarioEvent::PadStick);
        e.key = r.Int(0, 1);
        e.a = r.OneIn(3) ? r.Pick(ends) : r.Real(-1.0f, 1.0f);
        e.b = r.OneIn(3) ? r.Pick(ends) : r.Real(-1.0f, 1.0f);
        Apply(ep, e);
    }
    if (r.OneIn(150)) {
        sim::ScenarioEvent e = Ev(sim::ScenarioEvent::PadTrigger);
        e.key = r.Int(0, 1);
        e.a = r.OneIn(2) ? r.Real(0.0f, 1.0f) : (float)r.Int(0, 1);
        Apply(ep, e);
    }
    if (ep.disconnectedUntil >= 0 ? ep.frame >= ep.disconnectedUntil : r.OneIn(1500)) {
        sim::ScenarioEvent e = Ev(sim::ScenarioEvent::PadConnected);
        e.a = ep.disconnectedUntil >= 0 ? 1.0f : 0.0f;
        ep.disconnectedUntil = ep.disconnectedUntil >= 0 ? -1 : ep.frame + r.Int(1, 200);
        Apply(ep, e);
    }
    st.padChanges += (long)(ep.sc.events.size() - before);
}

// The settings file saved again with random valid and invalid values, deleted, locked by
// another program, unlocked and touched, in the middle of whatever goes on; false when the
// host refused a change.
bool FileEvents(Episode& ep, Situations& st) {
    Rng& r = ep.rng;
    if (!r.OneIn(250)) return true;
    sim::ScenarioEvent e = Ev(sim::ScenarioEvent::SettingsFile);
    int pick = r.Int(0, 99);
    if (ep.file.on) {
        if (pick < 60) return true; // still held by the other program
        e.file = sim::ScenarioEvent::Unlock;
    } else if (!ep.fileThere || pick < 55) {
        e.file = sim::ScenarioEvent::Write;
        e.text = RewrittenSettings(r, &e.lines);
    } else {
        e.file = pick < 70   ? sim::ScenarioEvent::Touch
                 : pick < 85 ? sim::ScenarioEvent::Delete
                             : sim::ScenarioEvent::Lock;
    }
    if (!Apply(ep, e)) return false;
    if (e.file == sim::ScenarioEvent::Write) ep.fileThere = true;
    if (e.file == sim::ScenarioEvent::Delete) ep.fileThere = false;
    ++st.fileChanges;
    return true;
}

// ---- Statistics ---------------------------------------------------------------------------------

// What the powers were busy with after a frame.
void Count(Episode& ep, Situations& st) {
    const Watch& w = ep.watch;
    if (*w.readAt != ep.lastReadAt) {
        ep.lastReadAt = *w.readAt;
        ++st.readings;
        st.readingsPowered += *w.view.super;
        st.readingsMidAction += *w.view.super && MidAction(w, sim::W().now);
    }
    if (!*w.view.super) return;
    ++st.poweredFrames;
    st.holdingFrames += *w.view.grabbed != 0;
    bool frozen = false;
    for (int i = 0; i < kFrozenMax; ++i)
        frozen = frozen || w.view.froz[i].active;
    st.frozenFrames += frozen;
    st.flyingFrames += *w.flying;
    st.clapFrames += *w.clapPending;
    st.slamFrames += *w.slamEnt != 0;
    st.beamFrames += sim::W().now < *w.beamUntil;
    st.lockedFrames += *w.hasTarget;
}

struct Totals {
    long frames = 0, episodes = 0, releaseChecks = 0;
    Situations st;
};

void PrintTotals(const Totals& t, uint64_t seed, double secs) {
    const Situations& s = t.st;
    printf("soak: seed %llu: %ld frames in %ld episodes, %.1f s, %.0f frames/s\n", (unsigned long long)seed,
           t.frames, t.episodes, secs, secs > 0 ? (double)t.frames / secs : 0.0);
    printf("soak: %ld powered frames, %ld with a hostile host, %ld without a player ped, %ld in a vehicle or "
           "on a mount; the world checked after a power-off in %ld frames\n",
           s.poweredFrames, s.hostileFrames, s.noPlayerFrames, s.seatFrames, t.releaseChecks);
    printf(
        "soak: powered frames holding %ld, with frozen peds %ld, flying %ld, with a clap pending %ld, a slam "
        "pending %ld, the beam firing %ld, locked %ld\n",
        s.holdingFrames, s.frozenFrames, s.flyingFrames, s.clapFrames, s.slamFrames, s.beamFrames,
        s.lockedFrames);
    printf(
        "soak: %ld episodes with the pad read, %ld without an XInput library; %ld pad changes; %ld changes "
        "to the settings file, %ld readings of it while running (%ld powered, %ld in the middle of an "
        "action)\n",
        s.padEpisodes, s.noPadLibEpisodes, s.padChanges, s.fileChanges, s.readings, s.readingsPowered,
        s.readingsMidAction);
    printf("soak: powers off while holding %ld, freezing %ld, flying %ld, clapping %ld, slamming %ld, firing "
           "%ld, locked %ld, throwing %ld, without a player %ld, seated %ld\n",
           s.offHolding, s.offFrozen, s.offFlying, s.offClap, s.offSlam, s.offBeam, s.offLocked, s.offThrown,
           s.offNoPlayer, s.offVehicle);
    printf(
        "soak: gone, dead or re-used while held %ld, frozen %ld, thrown %ld, slammed %ld, locked %ld, struck "
        "by the beam %ld\n",
        s.hitHeld, s.hitFrozen, s.hitThrown, s.hitSlammed, s.hitLocked, s.hitStruck);
}

// ---- Running -----------------------------------------------------------------------------------

// The episode up to now as a scenario that replays it, headed by what went wrong (or by
// what it was).
std::string WriteEpisode(const Episode& ep, const std::string& what) {
    mkdir(gOutDir.c_str(), 0755);
    std::string path =
        gOutDir + "/soak-" + std::to_string(ep.runSeed) + "-" + std::to_string(ep.index) + ".scn";
    sim::Scenario sc = ep.sc;
    sc.duration = ep.t;
    FILE* f = fopen(path.c_str(), "w");
    if (!f) return "";
    fprintf(f, "# vx_soak --seed %llu --episode %d: frame %d (%.3f s): %s\n", (unsigned long long)ep.runSeed,
            ep.index, ep.frame, ep.t, what.c_str());
    fputs(sim::ScenarioText(sc).c_str(), f);
    fclose(f);
    return path;
}

void Fail(const Episode& ep, const std::string& what) {
    printf("soak: FAILED seed %llu episode %d frame %d (%.3f s into the episode): %s\n",
           (unsigned long long)ep.runSeed, ep.index, ep.frame, ep.t, what.c_str());
    std::string path = WriteEpisode(ep, what);
    if (!path.empty())
        printf("soak: replay with: vx_soak --replay %s   (or vantorex-sim %s)\n", path.c_str(), path.c_str());
    fflush(stdout);
}

// The sanitizers' last word: AddressSanitizer calls its death callback, UndefinedBehavior-
// Sanitizer aborts (see __ubsan_default_options); either way the run's seed, episode and frame
// are printed and its scenario written before the process ends.
void SanitizerDeath() {
    static bool told = false;
    if (!gCurrent || told) return;
    told = true;
    Fail(*gCurrent, "a sanitizer stopped the run (see its report)");
}

void OnAbort(int) {
    SanitizerDeath();
    signal(SIGABRT, SIG_DFL);
    raise(SIGABRT);
}

// Frees the calls and drawings of a frame that has been checked (the frame itself stays, so
// that frame numbers keep counting).
void Forget(sim::FrameRec& f) {
    sim::FrameRec empty;
    empty.index = f.index;
    empty.now = f.now;
    f = std::move(empty);
}

// One episode; false after a failure (reported).
bool RunEpisode(Episode& ep, int frames, Totals& tot) {
    gCurrent = &ep;
    SetUp(ep);
    if (!sim::Load(sim::ScenarioOptions(ep.sc))) {
        Fail(ep, "the plugin did not load: " + sim::Failure());
        return false;
    }
    sim::SetUpWorld(ep.sc);
    std::string missing;
    if (!WatchLoaded(&ep.watch, &missing)) {
        Fail(ep, "the plugin has no " + missing);
        return false;
    }
    soak::Checker check(ep.watch.view);
    sim::World& w = sim::W();
    sim::PlayHost folders;
    sim::WatchLoadedRun(&folders);
    ep.file.path = folders.settingsFile;
    ep.fileThere = !ep.sc.ini.empty();
    ep.lastReadAt = *ep.watch.readAt;
    bool* padEnabled = VX_GLOBAL(PadEnabled);
    tot.st.padEpisodes += padEnabled && *padEnabled;
    tot.st.noPadLibEpisodes += !ep.sc.padLibrary;
    uint64_t hash = sim::kHashStart;
    ep.t0 = w.now;
    for (ep.frame = 0; ep.frame < frames; ++ep.frame) {
        ep.t = (w.now - ep.t0) / 1000.0;
        if (ep.frame > 0) {
            KeyEvents(ep, tot.st);
            PadEvents(ep, tot.st);
            CameraEvents(ep);
            WorldEvents(ep, tot.st);
            if (!FileEvents(ep, tot.st)) {
                Fail(ep, "the host refused a change to the settings file: " + ep.refused);
                return false;
            }
        }
        check.Before();
        tot.st.hostileFrames += w.chaos != 0;
        tot.st.noPlayerFrames += w.playerHandle == 0;
        tot.st.seatFrames += w.inVehicle || w.onMount;
        sim::CountPluginAllocs(true);
        const int before = w.now;
        bool ok = sim::Frame();
        long allocs = sim::PluginAllocs();
        sim::CountPluginAllocs(false);
        std::string bad = check.After(ok, sim::Rec().Last(), allocs);
        if (bad.empty() && w.now <= before) bad = "the game clock did not advance";
        if (!bad.empty()) {
            Fail(ep, bad);
            return false;
        }
        Count(ep, tot.st);
        if (gSave) hash = sim::HashText(hash, sim::RecordFrame(sim::Rec().Last(), folders.folders));
        if (sim::Rec().frames.size() > 1) Forget(sim::Rec().frames[sim::Rec().frames.size() - 2]);
    }
    if (gSave) {
        --ep.frame; // the last frame played
        char h[40];
        snprintf(h, sizeof h, "%016llx", (unsigned long long)hash);
        std::string path = WriteEpisode(ep, std::string("every invariant holds; recording hash ") + h);
        printf("soak: episode %d: %d frames, recording hash %s, written to %s\n", ep.index, frames, h,
               path.c_str());
    }
    tot.frames += frames;
    tot.releaseChecks += check.releaseChecks();
    ++tot.episodes;
    sim::Unload();
    gCurrent = nullptr;
    return true;
}

// --replay: plays a scenario (one the soak wrote) with the checks after every frame.
struct ReplayCtx {
    soak::Checker* check = nullptr;
    sim::RecordingFolders folders;
    std::string bad;
    int frame = 0;
    uint64_t hash = sim::kHashStart;
};

int Replay(const std::string& path) {
    sim::Scenario sc;
    std::string err;
    if (!sim::ParseScenario(path, &sc, &err)) {
        fprintf(stderr, "vx_soak: %s\n", err.c_str());
        return 2;
    }
    if (!sim::Load(sim::ScenarioOptions(sc))) {
        fprintf(stderr, "vx_soak: the plugin did not load: %s\n", sim::Failure().c_str());
        return 2;
    }
    sim::SetUpWorld(sc);
    std::string missing;
    soak::PluginView view = soak::LoadedPlugin(&missing);
    if (!missing.empty()) {
        fprintf(stderr, "vx_soak: the plugin has no %s\n", missing.c_str());
        return 2;
    }
    soak::Checker check(view);
    sim::PlayHost host;
    sim::WatchLoadedRun(&host);
    ReplayCtx ctx;
    ctx.check = &check;
    ctx.folders = host.folders;
    host.ctx = &ctx;
    host.frameStart = [](void* c, int, double) {
        ReplayCtx& x = *(ReplayCtx*)c;
        x.check->Before();
        sim::CountPluginAllocs(true);
        return true;
    };
    host.frameDone = [](void* c, const sim::FrameRec& f, double,
                        const std::vector<const sim::ScenarioEvent*>&) {
        ReplayCtx& x = *(ReplayCtx*)c;
        long allocs = sim::PluginAllocs();
        sim::CountPluginAllocs(false);
        x.bad = x.check->After(true, f, allocs);
        x.frame = f.index;
        x.hash = sim::HashText(x.hash, sim::RecordFrame(f, x.folders));
        return x.bad.empty();
    };
    sim::PlayResult r = sim::PlayScenario(sc, host);
    sim::Unload();
    if (!ctx.bad.empty()) {
        printf("vx_soak: %s: frame %d: %s\n", path.c_str(), ctx.frame, ctx.bad.c_str());
        return 1;
    }
    if (!r.ok) {
        printf("vx_soak: %s: %s\n", path.c_str(), r.failure.c_str());
        return 1;
    }
    printf("vx_soak: %s: %d frames, every invariant holds, recording hash %016llx\n", path.c_str(), r.frames,
           (unsigned long long)ctx.hash);
    return 0;
}

unsigned long long Number(const char* s, const char* what) {
    char* end = nullptr;
    unsigned long long v = strtoull(s, &end, 10);
    if (!*s || *end) {
        fprintf(stderr, "vx_soak: %s takes a number, got '%s'\n", what, s);
        exit(2);
    }
    return v;
}

} // namespace

extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

// UndefinedBehaviorSanitizer ends the run by abort(), so that the soak hears of it.
extern "C" const char* __ubsan_default_options() {
    return "abort_on_error=1:print_stacktrace=1";
}

int main(int argc, char** argv) {
    long frames = 100000;
    uint64_t seed = 1;
    int only = -1;
    int episodeFrames = 5000;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--replay" && v) return Replay(argv[++i]);
        if (a == "--frames" && v)
            frames = (long)Number(argv[++i], "--frames");
        else if (a == "--seed" && v)
            seed = Number(argv[++i], "--seed");
        else if (a == "--episode" && v)
            only = (int)Number(argv[++i], "--episode");
        else if (a == "--episode-frames" && v)
            episodeFrames = std::max(1, (int)Number(argv[++i], "--episode-frames"));
        else if (a == "--out" && v)
            gOutDir = argv[++i];
        else if (a == "--save")
            gSave = true;
        else {
            fprintf(stderr, "usage: vx_soak [--frames N] [--seed S] [--episode E] [--episode-frames M] "
                            "[--out DIR] [--save]\n"
                            "       vx_soak --replay FILE.scn\n");
            return 2;
        }
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(SanitizerDeath);
    signal(SIGABRT, OnAbort);
    sim::SetFrameTimeout(30000);
    Totals tot;
    auto start = std::chrono::steady_clock::now();
    if (!AllocCounterCounts()) {
        fprintf(stderr, "soak: the allocation counter does not see an allocation of a plugin frame\n");
        return 1;
    }
    int episodes = (int)((frames + episodeFrames - 1) / episodeFrames);
    for (int e = 0; e < episodes; ++e) {
        if (only >= 0 && e != only) continue;
        Episode ep;
        ep.runSeed = seed;
        ep.index = e;
        ep.rng = Rng{EpisodeSeed(seed, e)};
        int n = (int)std::min<long>(episodeFrames, frames - (long)e * episodeFrames);
        if (!RunEpisode(ep, n, tot)) {
            sim::Unload();
            return 1;
        }
        if (tot.episodes % 20 == 0) {
            double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            printf("soak: %ld frames, %.0f s, %.0f frames/s\n", tot.frames, s,
                   s > 0 ? (double)tot.frames / s : 0.0);
        }
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PrintTotals(tot, seed, secs);
    return 0;
}
