// X-ray vision.
//
// Index
//   Switch
//   Overlay
//   The x-ray section

#include "senses/xray.h"

#include <cmath>

#include "config/settings.h"
#include "host/frame.h"
#include "host/hook.h"
#include "host/natives.h"
#include "host/safe.h"
#include "ui/draw.h"
#include "ui/sound.h"

bool gXray = false;

// ---- Switch ------------------------------------------------------------------------------------

static void Switch(int now) {
    if (!KeyJP(KEY_XRAY)) return;
    gXray = !gXray;
    ShowMsg(gXray ? "X-RAY VISION: ON" : "X-RAY VISION: OFF", now, 1500);
    if (gXray) SfxPlay("xray_on");
}

// ---- Overlay -----------------------------------------------------------------------------------

static void Overlay(const Frame& f) {
    // TODO(foundation): per-ped outlines.
    // The faint blue over the whole screen, also with nobody in range.
    invokeV(N_DRAW_RECT, 0.5f, 0.5f, 1.0f, 1.0f, 120, 170, 255, 10, 0, 0);
}

// ---- The x-ray section ---------------------------------------------------------------------------

void XRay(const Frame& f) {
    Switch(f.now);
    if (gXray) Overlay(f);
}

void ReleaseXray() {
    gXray = false;
}
