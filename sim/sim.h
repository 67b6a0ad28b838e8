// The simulated host: stands in for the game and the script hook. It loads a fresh copy of
// the plugin for every run, calls its library entry as the game's loader would, runs its
// script entry one frame at a time, answers its natives from a small world model and records
// everything it does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/v3.h"
#include "sim/plugin.h"

namespace sim {

// The game's hash of a name, as the world answers it: case-blind, one byte at a time (the
// hash of asset, clip and control names).
uint32_t NameHash(const std::string& s);

// ---- World model -----------------------------------------------------------------------
// Positions and directions are the plugin's own V3 (world metres, z up).

enum EntityKind { kNone = 0, kPed = 1, kVehicle = 2 };

struct Colour {
    int r = 255, g = 255, b = 255, a = 255;
};

struct Entity {
    int handle = 0;
    int kind = kNone;
    bool exists = false;
    bool dead = false;
    V3 pos{}, vel{};
    V3 rot{}; // pitch, roll, heading, degrees
    int health = 200;
    int maxHealth = 200;
    bool invincible = false;
    bool canRagdoll = true;
    bool ragdoll = false;
    int knocks = 0; // times a flying body has knocked this ped down
    bool collision = true;
    bool pinned = false; // position held in place: no physics moves it
    int attachedTo = 0;
    V3 attachOffset{}; // in the parent's frame: side (x), forward (y), up (z), m
    V3 attachRot{};    // pitch, roll, heading relative to the parent, degrees
    int related = 0;   // a handle the game ties to this ped until its release call; 0 none
    float spin = 0;    // heading rate, degrees per second (an off-centre push sets a body turning)
    float moveRate = 1.0f;
    std::string animDict, animClip; // clip being played, empty for none
    int animStart = 0;              // game time the clip started, ms
    float animSpeed = 1.0f;         // playback speed, 1 = the clip's own pace
    float animPhase = 0;            // how far through the clip, 0 to 1
    int animDurMs = -1;             // play time asked for, ms; -1: the clip's own length
    bool animLoop = false;          // looping clip (flag bit 1): the phase wraps
    int hide = 0;                   // last hide request value
    int hideCompanion = 0;
    bool velSetThisFrame = false; // a velocity set by a native replaces the game's own
    bool rotSetThisFrame = false; // so does a rotation
    int ragdollUntil = 0;         // game time a ragdoll ends, ms (a dead ped stays down)
};

// What a ray probe found, kept until the end of the frame that started it.
struct ProbeHit {
    bool hit = false;
    V3 pos{}, normal{};
    int entity = 0; // 0: terrain or a box
};

struct Box {
    V3 min{}, max{};
};

// The game controller, pad 0 as XInput reports it (the plugin reads no other).
struct Pad {
    bool connected = true;
    uint16_t buttons = 0;                      // XInput button bits (kXInputA, ...)
    uint8_t leftTrigger = 0, rightTrigger = 0; // 0 to 255
    int16_t thumbLX = 0, thumbLY = 0, thumbRX = 0, thumbRY = 0;
    uint32_t packet = 0; // advances with every change
};

struct World {
    int now = 1000;           // game time, ms
    float frameTime = 0.016f; // what the frame-time native answers, s
    int screenW = 1920, screenH = 1080;
    int playerHandle = 1; // 0: the player ped native answers 0
    bool inVehicle = false, onMount = false;
    float camPitch = 0, camHeading = 0; // degrees; the camera follows the player
    float camDistance = 4.0f;
    float groundZ = 0;      // flat terrain height
    std::vector<Box> boxes; // obstacles for the ray probe and the ground under the player
    bool keys[256] = {};
    // The window in the foreground: 0 none, 1 the game's, 2 another program's.
    int foreground = 1;
    Pad pad;
    // The XInput libraries there are; LoadLibraryA of any other name fails.
    bool xinput14 = true, xinput910 = true;
    std::vector<std::string> libraryLoads; // every LoadLibraryA name the plugin asked for, in order
    bool physics = true;                   // gravity and integration after each frame
    int animLoadFrames = 3;                // frames until a requested dictionary is loaded; < 0 never
    int ptfxLoadFrames = 3;                // frames until a requested particle asset is loaded; < 0 never
    int clipMs = 1000;                     // length of every clip at speed 1, ms
    std::vector<Entity> entities;          // [0] is the player
    // When set, worldGetAllPeds answers this count whatever it filled (faulty hooks).
    static constexpr int kNoOverride = -2147483647 - 1;
    int pedCountOverride = kNoOverride;
    // A hostile host: when non-zero (the seed), about a quarter of all native results and ped
    // counts are replaced by extreme values (NaN, infinities, the int range's ends, random
    // bits). The plugin must stay defined whatever it is told.
    uint32_t chaos = 0;
    // Asset dictionaries: frame a name was first requested (-1: never).
    std::vector<std::pair<std::string, int>> requested;
    // Texture dictionaries load at their txdLoadRequests-th request (< 0: never).
    int txdLoadRequests = 3;
    std::vector<std::pair<std::string, int>> txdRequests; // name, requests so far
    // The stand-in ReadFile fails once a read would take a file past this many bytes (< 0:
    // never): a disk that fails part way through a file.
    long fileReadFailsAfter = -1;
    int fileLooks = 0; // the plugin's looks at a file's last-write time (GetFileAttributesExA)
    // Ray probes started in the current frame; a probe's handle is its index + 1.
    std::vector<ProbeHit> probes;
    int probeFrame = -1;
    int frameIndex = 0;
    // State that the natives keep between calls.
    float textScale = 0;   // for the next text drawn
    Colour textColour;     // for the next text drawn
    std::string ptfxAsset; // particle asset selected for the next effect

    void Reset();

    Entity* Find(int handle);
    Entity& Player();
    V3 CamPos() const;
    V3 CamFwd() const;
    float GroundAt(float x, float y, float z) const;
    int AddPed(V3 pos, int health = 200);
    int AddWagon(V3 pos);
    // The game's own doings, scripted: an entity that is gone (it exists no more, and what
    // was attached to it is let go), a ped that dies, and a handle that the game gives to a
    // new ped or wagon. Nothing when the handle names no entity.
    void Vanish(int handle);
    void Kill(int handle);
    void Reuse(int handle, int kind, V3 pos);
    // Streaming: key is asked for from this frame on (the first request counts); loaded once
    // it has been asked for at least frames frames ago (never for frames < 0).
    void Request(const std::string& key);
    bool IsLoaded(const std::string& key, int frames) const;
    // Inputs disabled for the current frame (host input hashes); cleared as a frame begins.
    std::vector<uint32_t> disabledInputs;
};

// Mass of an entity for pushes and knocks, kg.
float Mass(const Entity& e);
// A heading brought into [-180, 180] degrees; 0 for a value that is not finite.
float Heading(float deg);

// The world after a frame, as snapshots and replays need it: the camera, every entity ([0] is
// the player) and the plugin's own state where the loaded build has it.
struct EntitySample {
    int handle = 0;
    int kind = kNone;
    bool exists = false, dead = false, pinned = false, ragdoll = false;
    int attachedTo = 0;
    int health = 0, maxHealth = 0;
    V3 pos{}, vel{};   // m, m/s
    float heading = 0; // degrees
};

struct WorldSample {
    bool taken = false;
    V3 camPos{}, camFwd{};
    float ground = 0; // terrain height under the player, m
    bool inVehicle = false, onMount = false;
    std::vector<EntitySample> entities;
    // Read from the plugin's globals after the frame; -1, empty or negative when it has none.
    int super = -1, flying = -1;
    std::string mode;
    float stack = -1; // speed stack, 0 to 4
};

WorldSample TakeSample(const World& w);

// ---- Recorder ----------------------------------------------------------------------------

struct NativeCall {
    uint64_t hash = 0;
    std::vector<uint64_t> args;
    std::vector<std::string> texts; // arguments read as texts, where the handler did so
    // How the handler read each argument: 'i' int, 'f' float, 's' text, 'p' address, '.' not
    // at all. The recording writes each argument by its kind (sim/recording.h).
    std::string kinds;
    std::vector<std::string> argTexts; // by argument index: the text of each 's' argument
    uint64_t noneTexts = 0;            // bit i: argument i is a text the native takes null for
};

struct TextItem {
    std::string text;
    float x = 0, y = 0, scale = 0;
    Colour c;
};

struct RectItem {
    float x = 0, y = 0, w = 0, h = 0;
    Colour c;
};

struct SpriteItem {
    std::string dict, name;
    float x = 0, y = 0, w = 0, h = 0, rot = 0;
    Colour c;
    bool loaded = false; // its texture dictionary was loaded: the game shows it
};

struct MarkerItem {
    uint32_t type = 0;
    V3 pos{}, size{};
    Colour c;
};

struct LightItem {
    V3 pos{};
    Colour c;
    float reach = 0, strength = 0;
};

struct FxItem {
    std::string asset, name; // particle asset selected for the effect, effect name
    V3 pos{};
    float scale = 0;
};

struct ExplosionItem {
    V3 pos{};
    int type = 0;
    float scale = 0;
};

// Damage a ped took this frame, from a damage call or an explosion.
struct DamageItem {
    int entity = 0;
    int amount = 0;
    int healthAfter = 0;
    bool killed = false;    // this damage killed it
    bool explosion = false; // dealt by an explosion rather than a damage call
};

struct ShakeItem {
    std::string name;
    float amplitude = 0;
};

// One XInputGetState call of the plugin.
struct PadPoll {
    int user = 0;           // the pad asked for
    bool connected = false; // the answer was a state (otherwise: not connected)
};

struct FrameRec {
    int index = 0;
    int now = 0;
    std::vector<NativeCall> calls;
    std::vector<TextItem> texts;
    std::vector<RectItem> rects;
    std::vector<SpriteItem> sprites;
    std::vector<MarkerItem> markers;
    std::vector<LightItem> lights;
    std::vector<std::string> sounds; // game sounds: "name/set"
    std::vector<std::string> media;  // media command texts, in order
    std::vector<int> mediaResults;   // what each media command answered (0: success)
    std::vector<FxItem> effects;     // one-shot particle effects
    std::vector<ShakeItem> shakes;   // gameplay camera shakes
    std::vector<ExplosionItem> explosions;
    std::vector<DamageItem> damage;
    std::vector<PadPoll> padPolls; // XInputGetState calls, in order
    double pluginMs = 0;           // time spent in the plugin's frame
    WorldSample world;             // taken after the frame's physics
};

// A line of the scenario player's timeline, for replays.
struct TimelineLine {
    int frame = 0;
    double t = 0; // s from the start of the run
    std::string text;
};

struct Recorder {
    std::vector<FrameRec> frames;
    std::vector<TimelineLine> timeline; // kept by the scenario player, in order
    FrameRec& Cur() { return frames.back(); }
    const FrameRec& Last() const { return frames.back(); }
    // Calls of hash in frame f (or in every frame when f < 0).
    std::vector<const NativeCall*> Calls(uint64_t hash, int f = -1) const;
    int Count(uint64_t hash, int f = -1) const;
    // Texts drawn in frame f that equal text.
    std::vector<const TextItem*> Texts(const std::string& text, int f) const;
    bool Drew(const std::string& text, int f) const { return !Texts(text, f).empty(); }
    std::vector<std::string> AllMedia() const;
};

// ---- Running the plugin --------------------------------------------------------------------

struct Options {
    // Settings file contents; written beside the host executable and/or in the working dir.
    bool iniInGame = false;
    std::string iniGame;
    bool iniInWork = false;
    std::string iniWork;
    // A folder named VantorexRDR.ini stands beside the host executable.
    bool iniFolderInGame = false;
    // The game folder cannot be written (its path leads nowhere): the report falls back.
    bool gameFolderUnwritable = false;
    // The host executable path has no backslash at all.
    bool exeWithoutFolder = false;
    // Wave files present in the sound folder (names without ".wav").
    std::vector<std::string> waves;
    // There is no sound folder at all (no wave file is written then).
    bool soundFolderMissing = false;
};

struct Paths {
    std::string root;    // private folder of this run
    std::string game;    // game folder (host executable's), a real folder on disk
    std::string work;    // working directory
    std::string exeWin;  // the executable path as the plugin sees it (backslashes)
    std::string gameWin; // the game folder as the plugin sees it
    std::string workWin; // the working directory as the plugin sees it
};

// A fresh world, native registry and recording, without loading a plugin: for programs that
// link the plugin's functions in directly and call them.
void ResetHost();

// Loads a fresh copy of the plugin; false (with Failure()) when it does not register.
bool Load(const Options& opt = Options());
// One game frame: runs update() once, then the world's physics; the clock advances by the
// frame time. False once the run has failed (unknown native, wrong argument count, hang).
bool Frame();
bool Frames(int n);
// Ends the script thread and unloads the plugin. A script that does not give control back
// fails the run with a message; Unload returns all the same (within about 2 s).
void Unload();
// How long a frame waits for the script to call scriptWait before the run fails (default
// 10000 ms; tests of a stuck script shorten it).
void SetFrameTimeout(int ms);
bool Loaded();

World& W();
Recorder& Rec();
const Paths& Dirs();
const std::string& Failure();
bool Registered();
int RegisterCount();
// Called on the start-up thread inside scriptRegister, before it returns (tests use it to
// look at the plugin's state at the moment of registration).
void OnRegister(void (*fn)());

// Locks or unlocks a file as another program holding it open without sharing would: the
// stand-in CreateFileA refuses to open it (a sharing violation), while its last-write time can
// still be looked at. The next load unlocks every file. False when there is no such file.
// (Linux host; the Wine host locks a file with the system's own calls.)
bool LockFileForPlugin(const std::string& hostPath, bool on);

// Turns a path as the plugin writes it ("\tmp\x\game\f.txt") into a host path.
std::string HostPath(const std::string& winPath);
std::string ReadFile(const std::string& path);

// The argument count of the world's handler for hash, as the handler files registered it;
// -1 when the world has none.
int RegisteredArgc(uint64_t hash);

// Contract tests: drop a native from the world model, or change the argument count it
// expects. The next Load() restores the full model.
void ForgetNative(uint64_t hash);
void SetNativeArgc(uint64_t hash, int argc);

// Counts heap allocations made by the plugin while a frame runs (not by the host).
void CountPluginAllocs(bool on);
long PluginAllocs();
// Called by the test program's malloc for every allocation; counts those of plugin code.
void NoteAlloc();

} // namespace sim
