// Pinned recordings: a scenario's recording (sim/recording.h) reduced to what a diff can show,
// the hash of the whole recording and two digests per frame, so that a change to what the
// plugin does fails a test until it is approved on purpose (scripts/approve writes the pins,
// tests/check_pin.sh compares, and so does the Wine stage for the real .asi).
//
//   # vantorex pin 1
//   recording 6a1f0c3b9e2d4457 lines 183021 frames 4969
//   0 91c2aa07 0be4c1d2
//   1 5e0d13f4 77a0c3e9
//   ...
//
// The recording's hash is the one the scenario player prints in its summary (FNV-1a of the
// text). A frame's digests cover its lines from its "frame" line up to the next one (the
// header line counts only in the whole hash): the first as they are, the second with every
// float left out and every address or unread slot only null or not. The real .asi computes its
// sines and powers with another maths library than the Linux build, so its floats may differ
// from the pinned ones in the last places (sim/recording.cpp), and its addresses are its own:
// its recording must match the second digests exactly, and come within the tolerance of a
// Linux recording that matches the first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct Pin {
    uint64_t hash = 0;             // of the whole recording
    long lines = 0;                // lines of the recording
    std::vector<int> frames;       // frame numbers, as the recording writes them
    std::vector<uint32_t> digests; // one per frame, in order
    std::vector<uint32_t> shapes;  // the same with the floats and addresses left out
};

// Which digests a check compares.
enum class PinCheck { Exact, Shape };

// Reads a recording file into its pin. False, with *err, when it cannot be read or is no
// recording.
bool PinOfRecording(const std::string& path, Pin* pin, std::string* err);

// A pin as text, and read back. ReadPin is false, with *err, for a file that is not a pin.
std::string PinText(const Pin& pin);
bool ReadPin(const std::string& path, Pin* pin, std::string* err);

// Compares a recording's pin with the approved one. True when they agree; otherwise *report
// says which frames differ, the first of them, and, given the approved recording itself
// (approvedPath not empty, and its pin the approved one), the first line of that frame that
// differs (with Shape, differs in more than its floats and addresses), both ways, and which argument
// of a native call.
bool CheckPin(const Pin& approved, const Pin& now, PinCheck how, const std::string& nowPath,
              const std::string& approvedPath, std::string* report);

} // namespace sim
