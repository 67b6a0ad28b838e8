// Leap, slam and hero dives, the hero and landing slams, the grab slam.
#pragma once

struct Frame;

extern bool gHeroPending; // a hero dive is under way: the next hard landing is a hero slam

// Section 11: the leap, the shock-wave drawing, the slam key and the hero key.
void SlamKeys(const Frame& f);
// Section 13: a hard landing (from the air, falling faster than 12 m/s) slams.
void LandingRule(const Frame& f);
