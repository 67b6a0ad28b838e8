// The bench's host: the functions the plugin imports (the hook's and the Windows calls),
// defined by the bench program itself. While a tape is recorded they pass every call on to the
// simulated host and keep its answers; while a tape is served they answer from it, in order,
// and check that each call is the one recorded. The plugin library is loaded once; its
// writable data is copied and put back to start a stretch of frames again from the same
// state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/tape.h"

namespace bench {

// ---- The plugin ----------------------------------------------------------------------------

// Loads the plugin and the floor libraries, with the powers' host hashes set and the first
// frame's report taken as written (it writes a file). False with a message on failure.
bool Load(std::string* err);

// Address of a global or function of the plugin by its symbol name, or null.
void* PluginSymbol(const char* name);

// The plugin's writable data (every global and static), as bytes.
struct Image {
    std::vector<uint8_t> bytes;
};
void Snapshot(Image* img);
void Restore(const Image& img);
// The data as it was after Load.
const Image& Initial();

// ---- Recording -----------------------------------------------------------------------------

// Every call goes on to the simulated host. With a tape, each is also appended to it (the
// frames are marked by the caller); with null, nothing is kept.
void Record(Tape* tape);
// A digest of every native call recorded since Record was last given a tape after none: the
// hashes and arguments (texts by their characters, addresses by whether they are null) of
// every frame played, those before the measured frames too. The same plugin behaviour gives
// the same digest.
uint64_t RunDigest();
// Keys held while recording, by virtual-key code.
bool* Keys();
// One frame in the simulated host: its frame bookkeeping around the plugin's update(). False,
// with the simulated host's message, once a call has failed there or the tape could not
// take one.
bool RecordFrame(std::string* err);

// ---- Serving -------------------------------------------------------------------------------

// Answers from tape. With verify, every call's arguments are compared with the recording;
// without, only the order of calls, their hashes and argument counts (the timed runs).
void Serve(const Tape* tape, bool verify);
// The tape served once to the plugin (from its data as it is) and once to the floor, with every
// argument compared: the tape is a faithful record of the plugin's calls, and the floor makes
// exactly those calls. False with the first difference.
bool VerifyTape(const Tape* tape, std::string* err);
// Frame k of the tape: the plugin's update(). False once the calls have left the tape.
bool ServeFrame(int k);
// Frames [from, to) of the tape replayed by the floor.
bool FloorFrames(int from, int to);
// The first difference found between the calls and the tape, or empty.
const std::string& Divergence();
// The name of a native by its hash ("N_ENTITY_COORDS"), or its hash in hexadecimal.
std::string NativeName(uint64_t hash);

// ---- Heap allocations ------------------------------------------------------------------------

// Allocations made while ServeFrame and FloorFrames ran, since the last reset.
void ResetAllocs();
long PluginAllocs();
long FloorAllocs();

} // namespace bench
