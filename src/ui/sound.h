// Sound: the plugin's own wave files through the multimedia command strings, and the
// game's frontend sounds by name and set.
#pragma once

#include "ui/sounds.h"

// Plays "<SfxDir>\<name>.wav" (name: one of the SFX_ constants of ui/sounds.inc) in the background, up to
// eight overlapping instances per sound. SfxDir is resolved below the game folder (unless it names a drive)
// at the first play and again after it changed. Failures (missing file, no device) are silent.
void SfxPlay(const char* name);

// Plays a game sound of the given sound set when SoundsEnabled is on.
void SoundFE(const char* name, const char* set);
