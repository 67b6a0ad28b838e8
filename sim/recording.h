// The canonical recording: what the plugin did in each frame, as text that two hosts write
// alike, so that the Linux build and the real .asi under Wine can be compared line by line.
//
//   vantorex-recording 1
//   frame 12 now=1192
//   call 0 N_PLAYER_PED_ID
//   call 7 N_DRAW_TEXT s:"VANTOREX RDR" f:0.360000014 f:0.0149999997
//   text "VANTOREX RDR" f:0.360000014 f:0.0149999997 f:0.349999994 rgba 235 50 40 190
//   sound "LeavingColter6_Gust/Sounds"
//   media "open \"<game>\VantorexSFX\takeoff.wav\" type waveaudio alias vx_takeoff_0" ok
//   file VantorexRDR_diag.txt game "=== VANTOREX ...\n..."
//   xinput 0 connected
//
// Each argument is written by how the world's handler read it: i:INT, f:FLOAT (as many digits
// as give the float back exactly), s:"TEXT", p:0 or p:1 (an address: only whether it is null
// means anything), r:0xHEX (32 bits the handler did not read). An xinput line is a call of
// XInputGetState: the pad asked for and whether it answered with a state. The game and working folders
// as the plugin sees them become <game> and <work>; line ends in written files become LF.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/sim.h"

namespace sim {

extern const char* const kRecordingHeader; // the first line of every recording

// Folders as the plugin sees them (backslashes), written as <game> and <work>.
struct RecordingFolders {
    std::string game, work;
};

// The lines of one frame, each ending in '\n'.
std::string RecordFrame(const FrameRec& f, const RecordingFolders& folders);
// The line of a file the plugin wrote (or rewrote) in this frame; where: "game" or "work".
std::string RecordFile(const std::string& name, const std::string& where, const std::string& bytes,
                       const RecordingFolders& folders);

// 64-bit FNV-1a, continued from h: the running hash of a recording's text.
uint64_t HashText(uint64_t h, const std::string& text);
constexpr uint64_t kHashStart = 0xCBF29CE484222325ull;

// ---- Comparison --------------------------------------------------------------------------

// Two floats of the same argument are taken as equal when they differ by at most
// kFloatAbs + kFloatRel * the larger magnitude (see recording.cpp for why).
constexpr double kFloatAbs = 1e-5;
constexpr double kFloatRel = 1e-5;
bool NearFloat(float a, float b);

// Compares two recordings read from a and b (named nameA, nameB in the report). True when
// they agree; otherwise *report names the first frame and line that differ, the argument,
// and both values.
bool CompareRecordings(FILE* a, const std::string& nameA, FILE* b, const std::string& nameB,
                       std::string* report);
bool CompareRecordingTexts(const std::string& a, const std::string& nameA, const std::string& b,
                           const std::string& nameB, std::string* report);

// Splits a recording line into its words; a quoted text (with its prefix, e.g. s:"a b") is
// one word, its escapes kept.
std::vector<std::string> RecordingWords(const std::string& line);

} // namespace sim
