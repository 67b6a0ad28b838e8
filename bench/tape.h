// A tape: every call the plugin made into its host over a stretch of frames, with the host's
// answers. It is recorded once in the simulated host, then served back to the plugin (the
// plugin's frame) or replayed alone (the native floor), through the same hook functions.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace bench {

// What a call was.
enum : uint8_t {
    kNative,  // nativeInit, the pushes and nativeCall
    kPedList, // worldGetAllPeds
    kKey,     // GetAsyncKeyState
    kMedia,   // mciSendStringA
};

// One call. Kept small: the served frame walks these.
struct Event {
    uint64_t id;        // native: its hash; ped list: the capacity asked for; key: the key code
    uint64_t result[4]; // native: the result slots as the host left them; ped list: [0] the count
                        // answered, [1] the first handle in the handle pool, [2] how many there
                        // are; key and media: [0] the answer
    uint32_t args;      // native: its first argument in the argument pool; media: the command
    uint32_t outs;      // native: its first output in the output pool
    uint8_t kind;
    uint8_t argc; // native: arguments pushed
    uint8_t nout; // native: how many outputs
};

// What a native wrote through one of its address arguments (a screen point, a probe's hit).
struct Output {
    uint8_t arg;  // the argument that held the address
    uint8_t size; // bytes written
    uint8_t bytes[24];
};

// How each native's arguments are compared when a replay is checked against its recording.
struct Check {
    uint64_t digest; // of the hash and arguments: texts by their characters, addresses by
                     // whether they are null, everything else by its 64 bits
    uint64_t texts;  // bit i: argument i is a text
    uint64_t addrs;  // bit i: argument i is an address the native writes through
};

struct Tape {
    std::vector<Event> events;
    std::vector<Check> checks;    // one per event
    std::vector<uint32_t> frames; // each frame's first event, then one past the last
    // The arguments as the floor pushes them: texts point at the copies below, the addresses
    // a native writes through at scratch space of the host, everything else as recorded.
    std::vector<uint64_t> args;
    std::vector<Output> outs;
    std::vector<int> peds;        // ped handles answered by the ped lists
    std::deque<std::string> text; // copies of the text arguments (stable addresses)

    int Frames() const { return frames.empty() ? 0 : (int)frames.size() - 1; }
};

// The floor's entry point (bench/floor.cpp, a library of its own): replays the events
// [first, end) with no plugin logic. args is the tape's argument pool; peds has room for
// every handle a ped list asks for.
typedef void (*FloorFn)(const Event* first, const Event* end, const uint64_t* args, int* peds);

} // namespace bench
