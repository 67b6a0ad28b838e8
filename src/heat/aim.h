// Eye points and aim geometry.
#pragma once

extern int gHeadBoneId; // head bone used for bone-space eye offsets, -1 for none
extern int gHeadDone;   // gHeadBoneId has been chosen (once per run)
