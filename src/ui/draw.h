// Screen drawing primitives, in normalised screen coordinates (0..1 across and down).
// Everything drawn lasts one frame.
#pragma once

#include "host/v3.h"

// Text at (x, y) in the HUD text scale and the given colour (0-255).
void DrawTxt(const char* text, float x, float y, int r, int g, int b, int a);

// A square centred at (x, y), size a fraction of the screen width; nothing when the centre
// is more than 0.05 off screen.
void RectPx(float x, float y, float size, int r, int g, int b, int a);

// A rectangle centred at (x, y), w wide and h tall as fractions of the screen; nothing unless
// all four are finite numbers.
void DrawRect(float x, float y, float w, float h, int r, int g, int b, int a);

// Projects a world point; false when the point is not a finite number, is 0.2 m or less in
// front of the camera, or the game cannot project it or answers with a coordinate that is
// not a finite number.
bool ProjOK(V3 p, float* sx, float* sy);

// A sprite of the FlipDict dictionary at a world point, shrinking with distance.
void SpriteWorld(const char* name, V3 p, float w, float h, int a);

// A sphere marker at p for this frame, scale s metres on each axis, colour (0-255). Nothing
// when p or s is not a finite number (as for PointLight).
void Sphere(V3 p, float s, int r, int g, int b, int a);

// A cylinder marker at p for this frame, w metres across (x and y) and h tall: a ring lying
// on the ground when h is small.
void Cylinder(V3 p, float w, float h, int r, int g, int b, int a);

// A coloured point light at p for this frame: reach in metres, strength.
void PointLight(V3 p, int r, int g, int b, float reach, float strength);
