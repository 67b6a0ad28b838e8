// Thunderclap.
#pragma once

struct Frame;

// Section: the clap key, the clip and the blast at the clip's phase (or by the timer).
void ThunderclapStep(const Frame& f);

// Section: the expanding ring of the last clap while it lasts: sprites of FlipDict when
// loaded, markers otherwise.
void DrawShockWave(const Frame& f);
