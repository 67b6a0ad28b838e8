// What the fuzzers that link the plugin's sources in share: the plugin's memory put back to
// its state at load before every input, a game folder on disk, the start-up as the plugin's
// own boot does it, frames checked against the chaos soak's invariants, and the settings file
// changed between frames as the scenario player changes it.
#pragma once

#include <string>

#include "sim/player.h"
#include "sim/scenario.h"
#include "soak/check.h"

namespace fuzz {

// Once, before the first input: copies the plugin library's writable data as it is at load.
void SnapshotPlugin();
// Puts that data back (every global of the plugin, its settings and its sections' state).
void RestorePlugin();

// Once: a fresh game folder (with its sound folder and every wave) and working directory
// under /tmp, given to the simulated host; the host path of the settings file beside the host
// executable, the one the plugin reads first.
std::string MakeGameFolders(const char* name);

// A fresh simulated host with no file locked, for the next input.
void ResetHost();

// The plugin's start-up as its boot thread does it (the game folder, the settings file read
// and watched, the pad bound), then the script's first act.
void StartPlugin();

// One frame of the plugin under the checker: "" or the first broken invariant. Only the last
// frame's native calls are kept.
std::string CheckedFrame(soak::Checker& check);

// The settings file the plugin reads, changed between frames as a scenario's `settings` line
// changes it. The action is refused (false) where the scenario player refuses it: locked,
// or not there to delete, lock or touch.
struct SettingsFile {
    sim::SettingsLock lock;
    sim::Scenario scenario;
    explicit SettingsFile(const std::string& path);
    bool Do(sim::ScenarioEvent::FileAction action, const std::string& bytes = "");
    bool there() const;
};

// Aborts the run with the frame and what went wrong.
[[noreturn]] void Stop(const char* fuzzer, const std::string& why, long frame);

} // namespace fuzz
