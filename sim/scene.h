// A recorded frame's screen as drawing primitives in the pixels of a 1280 x 720 picture: the
// sky and the ground grid in perspective, boxes, upright figures for people and wagons (a
// dead ped lying down), projected lights, explosions, markers and particle effects,
// rectangles, sprites of loaded dictionaries and texts, and a small top-down inset of the
// world. The SVG snapshots write it; the replay page draws it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sim/sim.h"

namespace sim {

constexpr float kSceneW = 1280, kSceneH = 720; // px

struct Prim {
    enum Kind { Rect = 0, Circle = 1, Path = 2, Text = 3 };
    Kind kind = Rect;
    // Rect: x y width height corner-radius; Circle: cx cy r; Path: x y pairs of one open
    // polyline; Text: x y. Pixels.
    std::vector<float> v;
    // SVG presentation attributes (fill, stroke, font-size, ...), in order.
    std::vector<std::pair<std::string, std::string>> style;
    std::string text; // Text only
};

// Frame f as seen by the camera of sample s. w gives only what does not move during a run:
// the ground height, the boxes and the screen's shape.
std::vector<Prim> BuildScene(const FrameRec& f, const WorldSample& s, const World& w);

// SVG element of one primitive, with a line end.
std::string SvgOf(const Prim& p);

// A pixel coordinate as drawn: one decimal, and 0 for what is not finite.
std::string Num(float v);
// Escapes a text for XML; control characters become spaces.
std::string XmlText(const std::string& s);

} // namespace sim
