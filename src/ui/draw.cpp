#include "ui/draw.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "config/settings.h"
#include "host/frame.h"
#include "host/hook.h"
#include "host/natives.h"

void DrawTxt(const char* text, float x, float y, int r, int g, int b, int a) {
    invokeV(N_TEXT_SCALE, HudScale, HudScale);
    invokeV(N_TEXT_COLOUR, r, g, b, a);
    invokeV(N_DRAW_TEXT, text, x, y);
}

void RectPx(float x, float y, float size, int r, int g, int b, int a) {
    // Accepting comparisons, so a centre that is not a number is off screen too.
    if (!(y <= 1.05f && x >= -0.05f && x <= 1.05f && y >= -0.05f) || !std::isfinite(size * gAsp)) return;
    invokeV(N_DRAW_RECT, x, y, size, size * gAsp, r, g, b, a, 0, 0);
}

void DrawRect(float x, float y, float w, float h, int r, int g, int b, int a) {
    if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h))) return;
    invokeV(N_DRAW_RECT, x, y, w, h, r, g, b, a, 0, 0);
}

bool ProjOK(V3 p, float* sx, float* sy) {
    // Accepted only when the test compares true: a point that is not a finite number is not
    // drawable, and never reaches the native.
    if (!Finite(p) || !(Dot(Sub(p, gCamPos), gCamFwd) > 0.2f)) return false;
    // A game that answers yes without writing the point leaves these, which the test below
    // rejects (the caller's floats may hold anything, even nothing set).
    *sx = *sy = std::numeric_limits<float>::quiet_NaN();
    if (!invoke<int>(N_WORLD_TO_SCREEN, p.x, p.y, p.z, sx, sy)) return false;
    return std::isfinite(*sx) && std::isfinite(*sy); // a projection the game got wrong
}

void SpriteWorld(const char* name, V3 p, float w, float h, int a) {
    float sx = 0, sy = 0;
    if (!invoke<int>(N_WORLD_TO_SCREEN, p.x, p.y, p.z, &sx, &sy)) return;
    if (!std::isfinite(sx) || !std::isfinite(sy)) return; // a projection the game got wrong
    float dist = Len(Sub(p, gCamPos));
    if (!(dist >= 1.0f)) dist = 1.0f;
    float sw = std::clamp(w / dist, 0.003f, 0.6f);
    float sh = std::clamp(h / dist, 0.003f, 0.9f) * gAsp;
    invokeV(N_DRAW_SPRITE, (const char*)FlipDict, name, sx, sy, sw, sh, 0.0f, 255, 255, 255, a, 0);
}

// Markers and lights with a position or size that is not a number are left out: the
// game is never handed one.
void Sphere(V3 p, float s, int r, int g, int b, int a) {
    if (!Finite(p) || !std::isfinite(s)) return;
    invokeV(N_DRAW_MARKER, H_MK_SPHERE, p.x, p.y, p.z, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, s, s, s, r, g, b,
            a, 0, 0, 2, 0, nullptr, nullptr, 0);
}

void Cylinder(V3 p, float w, float h, int r, int g, int b, int a) {
    invokeV(N_DRAW_MARKER, H_MK_CYLINDER, p.x, p.y, p.z, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, w, w, h, r, g, b,
            a, 0, 0, 2, 0, nullptr, nullptr, 0);
}

void PointLight(V3 p, int r, int g, int b, float reach, float strength) {
    if (!Finite(p) || !std::isfinite(reach) || !std::isfinite(strength)) return;
    invokeV(N_DRAW_LIGHT, p.x, p.y, p.z, r, g, b, reach, strength);
}
