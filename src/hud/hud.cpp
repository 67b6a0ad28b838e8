// DrawHud: the status panel.
//
// Rows are 0.03 of the screen height apart from y = 0.56 down, at x = 0.02, alpha 235. The
// first eight rows always show; the speed stack, the beam diagnostics, the grip line and the
// combo line follow at a moving cursor when they apply.

#include "hud/hud.h"

#include <cmath>

#include "config/settings.h"
#include "flight/flight.h"
#include "heat/heatvision.h"
#include "host/frame.h"
#include "host/hook.h"
#include "host/natives.h"
#include "host/safe.h"
#include "host/text.h"
#include "senses/lock.h"
#include "strength/combat.h"
#include "strength/grab.h"
#include "ui/draw.h"
#include "world/aim.h"
#include "world/frozen.h"

namespace {

constexpr float kX = 0.02f;
constexpr float kRow = 0.03f;
constexpr int kAlpha = 235;

struct Cursor {
    float y = 0.56f;
    char buf[80];

    // Draws the formatted buffer at the cursor and moves one row down.
    void Line(int r, int g, int b) {
        DrawTxt(buf, kX, y, r, g, b, kAlpha);
        y += kRow;
    }
};

int FrozenCount() {
    int n = 0;
    for (const Frozen& rec : gFroz)
        if (rec.active) n++;
    return n;
}

} // namespace

void DrawHud(int playerPed) {
    V3 vel = ToV3(invoke<Vector3>(N_ENTITY_VELOCITY, playerPed, 0));
    int speed = ToInt(Len(vel));
    int now = invoke<int>(N_GAME_TIMER);
    int health = invoke<int>(N_GET_HEALTH, playerPed);

    Cursor c;
    FmtText(c.buf, sizeof c.buf, "VANTOREX v1.36  //  STALWYRN");
    c.Line(235, 50, 40);
    FmtText(c.buf, sizeof c.buf, "MODE: %s", gMode);
    c.Line(255, 210, 60);

    int v = (Invincible || health >= 100) ? 100 : health;
    FmtText(c.buf, sizeof c.buf, "VITALS: %d%%", v);
    if (v < 41)
        c.Line(255, 80, 80);
    else
        c.Line(90, 220, 120);

    FmtText(c.buf, sizeof c.buf, "SPEED: %d", speed);
    c.Line(255, 210, 60);

    if (gHasTarget) {
        V3 me = ToV3(invoke<Vector3>(N_ENTITY_COORDS, playerPed, 1, 1));
        V3 tp = ToV3(invoke<Vector3>(N_ENTITY_COORDS, gTarget, 1, 1));
        FmtText(c.buf, sizeof c.buf, "TARGET: LOCKED  %dm", ToInt(Len(Sub(tp, me))));
        c.Line(255, 60, 60);
    } else {
        FmtText(c.buf, sizeof c.buf, "%s", gLockEngaged ? "TARGET: SEEKING" : "TARGET: FREE-AIM (RMB)");
        c.Line(180, 160, 40);
    }

    FmtText(c.buf, sizeof c.buf, "HOSTILES: %d", gCandN);
    c.Line(255, 210, 60);
    FmtText(c.buf, sizeof c.buf, "FROZEN: %d", FrozenCount());
    c.Line(170, 220, 255);

    // Remaining times in seconds as real numbers: 1350 ms shows as 1.4s or 1.3s.
    int64_t firing = DiffMs(gBeamActiveUntil, now);
    int64_t recharge = DiffMs(gBeamReadyAt, now);
    if (firing > 0)
        FmtText(c.buf, sizeof c.buf, "HEAT VISION: FIRING %.1fs", (double)firing / 1000.0);
    else if (recharge > 0)
        FmtText(c.buf, sizeof c.buf, "HEAT VISION: RECHARGE %.1fs", (double)recharge / 1000.0);
    else
        FmtText(c.buf, sizeof c.buf, "HEAT VISION: READY");
    if (recharge > 0)
        c.Line(255, 170, 40);
    else
        c.Line(90, 220, 120);

    if (gStack > 0.05f) {
        FmtText(c.buf, sizeof c.buf, "SPEED STACK: +%d%%", ToInt(gStack * 100.0f));
        c.Line(120, 220, 255);
    }

    if (gBeamDiag) {
        c.y += kRow;
        FmtText(c.buf, sizeof c.buf, "HEAD BONE: %s (%d)", gHeadBoneId >= 0 ? "BONE-SPACE" : "FALLBACK",
                gHeadBoneId);
        c.Line(255, 200, 80);
        V3 e1, e2, dir;
        EyePoints(playerPed, gCamFwd, e1, e2, dir);
        float x1, y1, x2, y2;
        double px = -1.0;
        if (ProjOK(e1, &x1, &y1) && ProjOK(e2, &x2, &y2)) {
            double dx = ((double)x2 - x1) * 1920.0, dy = ((double)y2 - y1) * 1080.0;
            px = sqrt(dx * dx + dy * dy);
        }
        FmtText(c.buf, sizeof c.buf, "EYE SEP: %.3fm  /  %.0fpx", (double)Len(Sub(e2, e1)), px);
        c.Line(255, 200, 80);
        FmtText(c.buf, sizeof c.buf, "BEADS: count %d  size %.3f  flow %.1f", BeamBeadCount,
                (double)BeamBeadSize, (double)BeamBeadFlow);
        c.Line(255, 200, 80);
    }

    if (gGrabbed != 0) {
        FmtText(c.buf, sizeof c.buf, "%s",
                gGrabType == 2 ? "GRIPPED: WAGON  //  G = HURL"
                               : "GRIPPED  //  G = HURL  //  V = SLAM  //  punch = hurl");
        c.Line(255, 120, 60);
    }

    if (gCombo >= 2 && DiffMs(now, gComboLastHit) < ComboWindowMs) {
        bool finisher = ComboFinisherEvery >= 1 && ((int64_t)gCombo + 1) % ComboFinisherEvery == 0;
        FmtText(c.buf, sizeof c.buf, "COMBO x%d%s", gCombo, finisher ? "  //  FINISHER READY" : "");
        if (finisher)
            c.Line(255, 60, 60);
        else
            c.Line(255, 200, 60);
    }
}
