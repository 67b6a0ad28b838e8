// X-ray vision.
//
// Index
//   Switch
//   Overlay
//   The x-ray section

#include "senses/xray.h"

#include <algorithm>
#include <cmath>

#include "config/settings.h"
#include "host/frame.h"
#include "host/hook.h"
#include "host/natives.h"
#include "host/safe.h"
#include "ui/draw.h"
#include "ui/sound.h"
#include "world/aim.h"
#include "world/world.h"

bool gXray = false;

// ---- Switch ------------------------------------------------------------------------------------

static void Switch(int now) {
    if (!KeyJP(KEY_XRAY)) return;
    gXray = !gXray;
    ShowMsg(gXray ? "X-RAY VISION: ON" : "X-RAY VISION: OFF", now, 1500);
    if (gXray) SfxPlay(SFX_XRAY_ON);
}

// ---- Overlay -----------------------------------------------------------------------------------

// One ped's outline: head square, torso and leg boxes when the feet are below the head on
// screen, and the heartbeat at the body's centre.
static void Outline(int ped, V3 p, float clock) {
    V3 head = EyePos(ped);
    float dc = Len(Sub(p, gCamPos));
    if (!std::isfinite(dc)) return; // a camera or ped the game cannot place
    float hx, hy;
    if (!ProjOK(head, &hx, &hy)) return;
    // Size on screen: shrinks with distance, kept between a visible square and a large one.
    float dist = std::max(dc, 1.0f); // m, no less than 1
    float b = std::clamp(0.55f / dist, 0.0035f, 0.05f);
    float fx, fy;
    if (!ProjOK(Sub(p, {0, 0, 0.95f}), &fx, &fy)) {
        fx = hx;
        fy = hy + 6.0f * b;
    }
    if (fy > hy + 0.005f) {
        float yb = hy + 0.55f * (fy - hy); // hips
        float m = 0.5f * hx + 0.5f * fx;
        DrawRect(m, 0.5f * hy + 0.5f * yb, 0.9f * b, yb - hy, 170, 220, 255, 105); // torso
        DrawRect(m, 0.5f * yb + 0.5f * fy, 0.6f * b, fy - yb, 170, 220, 255, 85);  // legs
    }
    RectPx(hx, hy, 1.7f * b, 220, 240, 255, 140); // head
    // Heartbeat: peds at different distances beat out of step.
    float k = 0.5f + 0.5f * sinf(clock + dist);
    float sx, sy;
    if (ProjOK(p, &sx, &sy)) RectPx(sx, sy, b * (1.0f + 0.8f * k), 255, 80, 80, ToInt(110.0f + 100.0f * k));
}

static void Overlay(const Frame& f) {
    const float clock = (float)f.now * 0.01f; // heartbeat clock
    int peds[512];
    int n = FindPeds(f.playerPed, peds, 512);
    for (int i = 0; i < n; ++i) {
        V3 p = EntityPos(peds[i]);
        float d = Len(Sub(p, gPlayerPos));
        if (!(d >= 0.5f && d <= XRayRange)) continue;
        Outline(peds[i], p, clock);
    }
    // The faint blue over the whole screen, also with nobody in range.
    DrawRect(0.5f, 0.5f, 1.0f, 1.0f, 120, 170, 255, 10);
}

// ---- The x-ray section ---------------------------------------------------------------------------

void XRay(const Frame& f) {
    Switch(f.now);
    if (gXray) Overlay(f);
}

void ReleaseXray(const Frame&) {
    gXray = false;
}
