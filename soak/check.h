// The invariants of a hostile run, checked after every frame: by the chaos soak (the plugin
// loaded by the simulated host), by its replay of a scenario, and by the session fuzzer (the
// plugin's sources linked in).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/sim.h"
#include "world/frozen.h"

namespace soak {

// The pad's button bits by pad key code, VK_PAD_A to VK_PAD_RS (index code - VK_PAD_A); 0 for
// the two triggers, which are not buttons.
extern const uint16_t kPadBits[16];

// Where the plugin keeps what the invariants read. Filled from the loaded library's symbols
// (LoadedPlugin) or from the globals of a program that links the plugin in.
struct PluginView {
    bool* super = nullptr;
    int* grabbed = nullptr;
    Frozen* froz = nullptr;
    int* numIdx = nullptr;
    int* candN = nullptr;
    int* pose = nullptr;
    float* stack = nullptr;
    int* combo = nullptr;
    bool* xray = nullptr;
    int* headBone = nullptr;
};

// The view of the plugin that sim::Load loaded; empty with the missing symbol's name in
// *missing when the library lacks one.
PluginView LoadedPlugin(std::string* missing);

// The view of the plugin linked into this program.
PluginView LinkedPlugin();

// Follows a run frame by frame. Before each frame: Before(); after it: After(), which gives
// the first broken invariant of the frame, or "" when every one holds.
class Checker {
  public:
    explicit Checker(const PluginView& v) : v_(v) {}

    // keysDown: the state of the keyboard for the coming frame (F7 writes the report, whose
    // file the C library allocates for).
    void Before();
    std::string After(bool frameOk, const sim::FrameRec& f, long allocs);

    // How many frames have been checked, and in how many the world state after a power-off
    // could be checked (every native has answered truthfully so far).
    long frames() const { return frames_; }
    long releaseChecks() const { return releaseChecks_; }

  private:
    std::string Always(const sim::FrameRec& f, long allocs);
    std::string PoweredOff();
    std::string WorldReleased();

    PluginView v_;
    long frames_ = 0, releaseChecks_ = 0;
    std::vector<std::string> dicts_; // every dictionary the plugin has started a clip from
    bool truthful_ = true;           // no frame so far had a hostile host
    bool hostileFrame_ = false;
};

// The first argument of a recorded call that is not well formed: a float that is NaN or
// infinite, a text that is a null address (where the native does not take null for no text), or
// a native with no row in the native list.
// "" when every argument is.
std::string CallProblem(const sim::NativeCall& c);

} // namespace soak
