// Replay pages: a whole recorded run as one self-contained HTML file that plays it back: the
// screen of every frame, a top-down map of the run, plots over time and the timeline's
// events. The recording goes into the page compactly: each distinct drawing primitive once,
// each frame as runs of primitive numbers, and the world as plain per-frame columns.
#pragma once

#include <string>
#include <vector>

#include "sim/sim.h"

namespace sim {

// What an entity has come to by a frame. Later fates win: a thrown ped that dies is dead.
enum Fate { kFateStanding = 0, kFateHeld, kFateThrown, kFateFrozen, kFateDead, kFateGone };
const char* FateName(int fate);

struct ReplayEvent {
    int frame = 0;
    std::string kind; // power, mode, lock, message, sound, effect, hit, kill, fate, file, key, note, other
    std::string text;
};

// The per-frame state the page plots, the events it lists and the fates it maps, derived from
// the recording: the world samples, and the timeline lines the scenario player kept.
struct ReplayData {
    std::vector<std::vector<int>> fates; // [entity][frame], entity 0 the player
    std::vector<ReplayEvent> events;     // in frame order
};
ReplayData DeriveReplay(const Recorder& r);

struct ReplayInfo {
    std::string title;   // the scenario's name
    float frameTime = 0; // s, as the scenario set it
};

// The page for the recording, as text. w gives what does not move during a run: the ground,
// the boxes and the screen's shape.
std::string ReplayPage(const Recorder& r, const World& w, const ReplayInfo& info);

// Where --html FILE writes: a plain file name goes into the output folder; a name with a
// folder is taken as given, relative to the current folder, and that folder must exist. The
// name must end in ".html" and must not be a folder. Gives an absolute path, or false with
// the reason in *err.
bool ReplayPath(const std::string& arg, const std::string& outDir, std::string* path, std::string* err);

// Writes the page whole or not at all (a temporary file beside it, then a rename).
bool WriteReplay(const std::string& path, const std::string& page, std::string* err);

} // namespace sim
