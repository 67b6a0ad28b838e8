// Eye points and aim geometry.
#pragma once

struct Frame;

extern int gHeadBoneId; // head bone used for bone-space eye offsets, -1 for none

// Once per run, at the first powered frame with a player: the head bone that bone-space eye
// offsets use (EyeBoneSpace), or none.
void ChooseHeadBone(const Frame& f);

// Debug key: EyeAxis steps 0, 1, ... 5 and round again (in memory only). Returns the new value.
int StepEyeAxis();
