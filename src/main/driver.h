// The frame driver: one game frame as a fixed, ordered list of sections, and the power
// switch with what it releases. Top of the layers: only the boot code includes this.
#pragma once

// One game frame. Called by ScriptMain only.
void update();
