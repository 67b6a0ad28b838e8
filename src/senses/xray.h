// X-ray vision: a switched overlay that outlines every living ped in range through walls.
#pragma once

struct Frame;

extern bool gXray; // the overlay is on

// Section 4: the x-ray key switches the overlay (message line, sound on switching on); while
// on, every living ped in range gets its outline and heartbeat, and the screen a faint tint.
void XRay(const Frame& f);

// Power-off: the overlay goes off.
void ReleaseXray(const Frame& f);
