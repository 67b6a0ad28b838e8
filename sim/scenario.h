// Scenario files: timed key presses, camera moves, peds and wagons, settings-file lines and
// snapshot times. The format is described in scenarios/README.md. Portable: the Linux player
// and the Windows end-to-end host read the same files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct ScenarioVec {
    float x = 0, y = 0, z = 0;
};

struct ScenarioEvent {
    enum Kind {
        Press,
        Release,
        Camera,
        FrameTime,
        Vehicle,
        Mount,
        Snapshot,
        Hud,
        Note,
        Place,
        Textures,
        // The game's own doings, for hostile runs (the soak writes them).
        Spawn,        // a ped or wagon appears
        Vanish,       // an entity is gone
        Kill,         // a ped dies
        Reuse,        // a handle names a new ped or wagon
        NoPlayer,     // the player-ped native answers 0
        Hostile,      // native results spoiled at random
        PedCount,     // the ped list answers a count of its own
        Anims,        // animation dictionaries load after n frames, or never
        Particles,    // particle assets likewise
        PadButton,    // a pad button goes down (a = 1) or up (a = 0)
        PadStick,     // a stick moves to x = a, y = b (-1 to 1)
        PadTrigger,   // a trigger moves to a (0 to 1)
        PadConnected, // the pad is connected (a = 1) or not (a = 0)
        Focus,        // the game's window is in the foreground (a = 1) or another program's (a = 0)
        SettingsFile
    };
    // What a SettingsFile line does to the settings file beside the host executable.
    enum FileAction { Write, Delete, Lock, Unlock, Touch };
    // How a written file's lines are saved: as they are (`ini`), or as UTF-16 with a byte order
    // mark and CR LF line ends, as Notepad saves "Unicode" (`ini-utf16le`, `ini-utf16be`).
    enum Encoding { Bytes, Utf16Le, Utf16Be };
    double t = 0; // seconds from the start
    Kind kind = Note;
    FileAction file = Write;   // SettingsFile
    Encoding encoding = Bytes; // SettingsFile Write
    int key = 0;               // Press, Release: virtual-key code; PadButton: XInput button bit;
                               // PadStick, PadTrigger: 0 left, 1 right
    float a = 0, b = 0;        // Camera: pitch, heading; FrameTime: seconds; Vehicle/Mount/Textures/NoPlayer/
                               // PedCount: 1 on, 0 off
    ScenarioVec pos;           // Place: where the player is put; Spawn/Reuse: where the entity is
    std::string text;          // Snapshot: file name; Note: caption; Press/Release: the key as written;
                               // the pad's lines: the line after "pad", for the timeline;
                               // SettingsFile Write: the file's new bytes, one line per `ini` line
    int lines = 0;             // SettingsFile Write: how many lines
    int n = 0;                 // Vanish/Kill/Reuse: the handle; PedCount: the count; Anims/Particles: frames
                               // (-1 never)
    uint32_t seed = 0;         // Hostile: the seed, 0 for off
    bool wagon = false;        // Spawn/Reuse: a wagon rather than a ped
    int health = 200;          // Spawn/Reuse: a ped's health
    int line = 0;              // line in the file
};

struct ScenarioEntity {
    bool wagon = false;
    ScenarioVec pos;
    int health = 200;
};

struct ScenarioBox {
    ScenarioVec min, max;
};

struct Scenario {
    std::string path;
    std::vector<std::string> ini;                               // settings-file lines
    ScenarioEvent::Encoding iniEncoding = ScenarioEvent::Bytes; // how they are saved
    float frameTime = 0.016f;
    double duration = -1; // < 0: one second after the last event
    ScenarioVec player;
    std::vector<ScenarioEntity> entities;
    std::vector<ScenarioBox> boxes;
    bool waves = true;                 // the sound folder holds every wave file
    bool soundFolder = true;           // false: there is no sound folder at all
    bool gameFolderUnwritable = false; // the game folder cannot be written (nor found)
    bool padLibrary = true;            // the XInput libraries are there (false: nopadlib)
    int txdLoadRequests = 3;           // a texture dictionary loads at this request; < 0 never
    int animLoadFrames = 3;            // frames until an animation dictionary loads; < 0 never
    int ptfxLoadFrames = 3;            // frames until a particle asset loads; < 0 never
    std::vector<ScenarioEvent> events; // sorted by time, file order kept for equal times

    double Duration() const;
    std::string IniText() const; // the settings file's bytes, saved as iniEncoding says
};

// Limits of a scenario's times: every time, duration and hold ends by kScenarioMaxSeconds, so
// the game clock (an int of milliseconds from 1000) stays far inside the int range; every
// frame time advances the clock by at least a whole millisecond.
constexpr double kScenarioMaxSeconds = 3600;
constexpr float kScenarioMinFrameTime = 0.0005f;
constexpr float kScenarioMaxFrameTime = 0.5f;

// A settings file's bytes: lines, each ending in "\n", saved as encoding says. For UTF-16 the
// lines are read as UTF-8 (a byte that is not is taken as the character of its value) and
// written with a byte order mark and CR LF line ends.
std::string SettingsFileBytes(const std::string& lines, ScenarioEvent::Encoding encoding);

// The command of settings-file lines saved so ("ini", "ini-utf16le", "ini-utf16be").
const char* IniCommand(ScenarioEvent::Encoding encoding);

// A scenario time as written ("2.5"): finite, from 0 to kScenarioMaxSeconds.
bool ScenarioTime(const std::string& word, double* t);
// A snapshot name: a plain file name ending in .svg, no folder part, no control bytes.
bool SnapshotName(const std::string& name);

// Reads a scenario file. On a malformed line returns false with
// "FILE:LINE: expected ..., got '...'" in *err.
// The whole file as bytes into out (emptied first); false when it cannot be opened.
bool ReadBytes(const std::string& path, std::string* out);

bool ParseScenario(const std::string& path, Scenario* out, std::string* err);
bool ParseScenarioText(const std::string& name, const std::string& text, Scenario* out, std::string* err);

// A scenario as text that ParseScenarioText reads back to the same scenario: setup lines,
// then the timed lines in order (a tap as its press and its release). Numbers are written
// with every digit they need.
std::string ScenarioText(const Scenario& sc);

// Virtual-key code of a scenario key name ("F5", "SPACE", "W", "RMB"), 0 when unknown.
int ScenarioKey(const std::string& name);
// The name ScenarioKey reads as code, or "" when the code has none.
std::string ScenarioKeyName(int code);

// XInput button bit of a pad button name ("PAD_A", "PAD_START", ...; the triggers are not
// buttons), 0 when unknown.
int ScenarioPadButton(const std::string& name);
// The name ScenarioPadButton reads as bit, or "" when the bit has none.
std::string ScenarioPadButtonName(int bit);

// The sound names the plugin plays from wave files (the default sound folder holds them all).
extern const char* const kWaveNames[];
extern const int kWaveCount;

} // namespace sim
