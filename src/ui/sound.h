// Sound: the plugin's own wave files through the multimedia command strings, and the
// game's frontend sounds by name and set.
#pragma once

// The resolved sound folder; empty until the first play, cleared when SfxDir is read.
extern char gSfxAbs[260];

// Plays "<SfxDir>\<name>.wav" in the background, up to eight overlapping instances per
// sound. Failures (missing file, no device) are silent.
void SfxPlay(const char* name);

// Plays a game sound of the given sound set when SoundsEnabled is on.
void SoundFE(const char* name, const char* set);
