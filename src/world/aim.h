// Eye points and aim: where a ped's head and eyes are, what the camera points at, and the
// ray probe that finds the first thing between two points.
#pragma once

#include "host/v3.h"

struct Frame;

extern int gHeadBoneId; // head bone used for bone-space eye offsets, -1 for none
extern int gHeadDone;   // gHeadBoneId has been chosen

// Chooses the head bone once per run, at the first powered frame with a player ped: the
// host's head bone when EyeBoneSpace is on, none otherwise.
void ChooseHeadBone(const Frame& f);

// The eye settings have been read again: the head bone is chosen again at the next powered
// frame, which also gives bone space that failed its checks another chance.
void RechooseHeadBone();

// Debug key: EyeAxis steps 0, 1, ... 5 and round again (in memory only). Returns the new value.
int StepEyeAxis();

// World position of the ped's hand bone, or the ped's position 0.85 m lower when the host
// cannot place the bone.
V3 BonePos(int ped);

// The ped's head point: the head bone raised 0.055 m, or the ped's position raised 0.62 m.
V3 EyePos(int ped);

// The two eye points and the look direction. In head-bone space (EyeBoneSpace, EyeAxis)
// while its results pass the sanity checks; the first failure turns bone space off for the
// rest of the run. Otherwise from the head point and the ped's facing (hint, flattened,
// when the host gives no facing). first is the left eye, second the right.
void EyePoints(int ped, V3 hint, V3& first, V3& second, V3& dir);

// What the camera aims at along fwd (unit), reach metres from the camera: the first hit
// beyond the player (ignoring ped), else the far end. hitEnt is the struck entity or 0.
V3 CamAimPoint(int ped, V3 fwd, float reach, int& hitEnt);

// Probes the ray from -> to, ignoring one entity. On a hit fills hitPos and hitEnt (0 for
// the world) and returns true; otherwise leaves both untouched. A ray with an end that is
// not a finite point, or a hit without a finite position, counts as no hit.
bool BeamHit(V3 from, V3 to, int ignore, V3& hitPos, int& hitEnt);
