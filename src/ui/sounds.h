// The wave sounds the plugin plays by name (ui/sounds.inc): a constant per sound for the

// SfxPlay calls, and the rows as data for the synthesiser, the hosts and the tests.
#pragma once

#define VX_SOUND(constant, name, what) inline constexpr const char* constant = name;
#include "ui/sounds.inc"
#undef VX_SOUND

struct SoundRow {
    const char* name; // the file is <name>.wav
    const char* what; // what it sounds like, for people
};

#define VX_SOUND(constant, name, what) {name, what},
inline constexpr SoundRow kSoundRows[] = {
#include "ui/sounds.inc"
};
#undef VX_SOUND

inline constexpr int kSoundCount = (int)(sizeof kSoundRows / sizeof kSoundRows[0]);
