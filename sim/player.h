// The scenario player both hosts share: it sets up the world from a scenario, applies its
// timed lines frame by frame on the game clock, runs the frames and writes the canonical
// recording. What differs between hosts comes in through PlayHost: how a key reaches the
// plugin (the Linux host sets the world's key state, the Windows host sends it through
// SendInput) and what a host does after each frame (timeline, snapshots, checks).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/recording.h"
#include "sim/scenario.h"
#include "sim/sim.h"

namespace sim {

struct PlayHost {
    void* ctx = nullptr;
    // A press or release, before the frame of index `frame` at scenario time t (s). False
    // stops the run. Without it, the key goes into the world's key state (the simulated
    // host's keyboard).
    bool (*key)(void* ctx, const ScenarioEvent& e, int frame, double t) = nullptr;
    // A focus line (`focus off` / `focus on`), before the frame of index `frame`. False stops
    // the run. Without it, the world's foreground window changes (the simulated host's
    // GetForegroundWindow answers from it).
    bool (*focus)(void* ctx, const ScenarioEvent& e, int frame, double t) = nullptr;
    // Before each frame, once its timed lines have been applied: the index of the frame and
    // its scenario time (s). False stops the run.
    bool (*frameStart)(void* ctx, int frame, double t) = nullptr;
    // A line of the pad (button, stick, trigger, connection), after the world's pad took it:
    // for the host's timeline. Optional.
    void (*pad)(void* ctx, const ScenarioEvent& e, int frame, double t) = nullptr;
    // After each frame: the frame's record, its scenario time (s) and the lines that act on
    // a finished frame (snapshot, hud, note), with the settings-file lines that were applied
    // before it (for the timeline). False stops the run.
    bool (*frameDone)(void* ctx, const FrameRec& f, double t,
                      const std::vector<const ScenarioEvent*>& after) = nullptr;
    // The folders as the plugin sees them (written as <game> and <work> in the recording).
    RecordingFolders folders;
    // Files the plugin may write, watched after every frame: the host's path of each and the
    // folder it is in ("game" or "work"). A new or changed file goes into the recording.
    std::vector<std::pair<std::string, std::string>> watched;
    // The settings file beside the host executable, as the host opens it: what the timed
    // `ini` and `settings` lines write, delete, lock and touch.
    std::string settingsFile;
    FILE* record = nullptr; // the recording, when wanted
};

struct PlayResult {
    bool ok = false;
    int frames = 0;
    uint64_t hash = kHashStart; // of the whole recording
    std::string failure;        // why the run stopped, when it did
};

// What the plugin finds when it loads: the settings file beside the game, and the sound
// folder full or empty. (Whether the XInput libraries are there is the world's: SetUpWorld.)
Options ScenarioOptions(const Scenario& sc);
// Linux loader only (loader.cpp): the loaded run's folders, and its diagnostic reports in the
// game and working folders as the watched files.
void WatchLoadedRun(PlayHost* host);
// The set-up lines: the player's position, peds, wagons, boxes, the first frame time and the
// XInput libraries.
// Call after Load(), before the first frame.
void SetUpWorld(const Scenario& sc);
// The world part of a timed line (camera, frame time, seats, textures, the player's place and
// the game's own doings); keys and the lines that act on a finished frame are the host's.
void ApplyToWorld(const Scenario& sc, const ScenarioEvent& e);
// Plays the timed lines one frame at a time until the scenario's duration (Frame() runs each
// frame: the Linux loader's or the stand-in hook's).
PlayResult PlayScenario(const Scenario& sc, const PlayHost& host);

// A timed `ini` or `settings` line as the timeline tells it ("settings file written, 2 lines").
std::string SettingsFileLine(const ScenarioEvent& e);

// The settings file the timed `ini` and `settings` lines change, and whether another program
// holds it locked (the lock is let go when this ends).
struct SettingsLock {
    std::string path;
    bool on = false;
    void* handle = nullptr; // Windows: the handle that shares nothing
    bool Set(bool lock);
    ~SettingsLock();
};
// Applies a timed `ini` or `settings` line before the frame at game time now (ms), as the
// scenario player does (a host that applies its own timed lines, as the soak, calls it too);
// "" when done, else why it cannot be.
std::string ChangeSettingsFile(const Scenario& sc, const ScenarioEvent& e, SettingsLock& lock, int now);

} // namespace sim
