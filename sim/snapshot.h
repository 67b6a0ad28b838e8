// A recorded frame as an SVG picture of the screen, with a top-down inset of the world.
#pragma once

#include <string>

#include "sim/sim.h"

namespace sim {

// Writes frame f of the recording as an SVG file. Returns false when the file cannot be
// written.
bool WriteSnapshot(const FrameRec& f, const World& w, const std::string& path, const std::string& caption);

} // namespace sim
