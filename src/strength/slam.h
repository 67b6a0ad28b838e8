// Leap, slam and hero dives, the hero and landing slams, the grab slam.
#pragma once

struct Frame;

extern bool gHeroPending; // a hero dive is under way: the next hard landing is a hero slam

// A dive of the slam or hero key earlier in this frame: true once, with its downward speed
// (m/s). The movement section takes it over at its start, before it reads the flight state:
// flight ends and the flight velocity is the dive's.
bool TakeDive(float* speed);

// Section: the leap key, from the ground only.
void LeapKey(const Frame& f);
// Section: the slam key (a grab slam, or a dive in the air) and the hero key (a dive in the
// air, a hero slam on the ground).
void SlamKeys(const Frame& f);
// Section: the slammed ped's second blast once its time has come.
void DelayedSlamBlast(const Frame& f);
// Section: a hard landing (from the air, falling faster than 12 m/s) slams.
void LandingRule(const Frame& f);
