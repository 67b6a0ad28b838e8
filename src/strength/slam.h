// Leap, slam and hero dives, the hero and landing slams, the grab slam.
#pragma once

struct Frame;

extern bool gHeroPending; // a hero dive is under way: the next hard landing is a hero slam

// A dive of the slam or hero key earlier in this frame: true once, with its downward speed
// (m/s). The movement section takes it over at its start, before it reads the flight state:
// flight ends and the flight velocity is the dive's.
bool TakeDive(float* speed);

// Section 11: the leap, the shock-wave drawing, the slam key and the hero key.
void SlamKeys(const Frame& f);
// Section 13: a hard landing (from the air, falling faster than 12 m/s) slams.
void LandingRule(const Frame& f);
