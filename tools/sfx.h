// The package's sound effects: one short synthesised wave file per sound that the plugin
// plays by name (SfxPlay). Our own synthesis, no recorded audio; the same bytes every run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// The sounds and their descriptions: kSoundRows, one per row of src/ui/sounds.inc.
#include "ui/sounds.h"

constexpr int kSfxRate = 44100; // samples per second, 16-bit mono

// The samples of one sound; empty for a name without a recipe (every row of kSoundRows has one).
std::vector<int16_t> SynthSfx(const char* name);

// A complete RIFF/WAVE file (PCM, 16-bit, mono) holding the samples.
std::vector<unsigned char> WaveFile(const std::vector<int16_t>& samples, int rate);

// Writes every sound into the folder dir (which must exist) as <name>.wav. Returns the
// number of files written; failures are reported to err.
int WriteSfxFolder(const char* dir, FILE* err);
