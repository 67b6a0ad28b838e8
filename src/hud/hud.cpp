// DrawHud: the status panel.
//
// Rows are 0.03 of the screen height apart from y = 0.56 down, at x = 0.02, alpha 235. The
// first eight rows always show; the speed stack, the beam diagnostics, the grip line and the
// combo line follow at a moving cursor when they apply.

#include "hud/hud.h"

#include <cmath>
#include <cstring>

#include "config/actionkeys.h"
#include "config/settings.h"
#include "host/version.h"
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

    // The row's text, written into buf (the beam diagnostics format theirs with FmtText).
    TextPieces Text() { return TextPieces(buf); }

    // Draws the formatted buffer at the cursor and moves one row down.
    void Line(int r, int g, int b) { Line(buf, r, g, b); }
    // Draws a fixed text at the cursor and moves one row down.
    void Line(const char* text, int r, int g, int b) {
        DrawTxt(text, kX, y, r, g, b, kAlpha);
        y += kRow;
    }
};

// A row that shows a number between a fixed label and a fixed tail, made again only when the
// number differs from the one it shows.
struct NumberRow {
    const char* label;
    const char* tail;
    char text[80];
    int64_t shown;
    bool made;

    const char* Text(int64_t v) {
        if (!made || v != shown) {
            TextPieces(text).Str(label).Int(v).Str(tail);
            shown = v;
            made = true;
        }
        return text;
    }
};

NumberRow gVitalsRow = {"VITALS: ", "%", {}, 0, false};
NumberRow gSpeedRow = {"SPEED: ", "", {}, 0, false};
NumberRow gTargetRow = {"TARGET: LOCKED  ", "m", {}, 0, false};
NumberRow gHostilesRow = {"HOSTILES: ", "", {}, 0, false};
NumberRow gFrozenRow = {"FROZEN: ", "", {}, 0, false};
NumberRow gStackRow = {"SPEED STACK: +", "%", {}, 0, false};

// The grip line with the keys as bound: "GRIPPED  //  G = HURL  //  V = SLAM  //  punch = hurl"
// with the defaults; when long key names would not fit the row, a compact form, without the
// punch when even that is too long.
void GripLine(char* out, size_t size, bool wagon) {
    char hurl[40], slam[40], wide[160];
    ActionKeysText(hurl, KEY_GRAB);
    ActionKeysText(slam, KEY_SLAM);
    if (wagon)
        TextPieces(wide).Str("GRIPPED: WAGON  //  ").Str(hurl).Str(" = HURL");
    else
        TextPieces(wide)
            .Str("GRIPPED  //  ")
            .Str(hurl)
            .Str(" = HURL  //  ")
            .Str(slam)
            .Str(" = SLAM  //  punch = hurl");
    if (strlen(wide) < size) {
        CopyText(out, size, wide);
    } else if (wagon) {
        TextPieces(out, size).Str("GRIPPED: WAGON // ").Str(hurl).Str("=HURL");
    } else {
        TextPieces(wide).Str("GRIPPED // ").Str(hurl).Str("=HURL // ").Str(slam).Str("=SLAM // punch=hurl");
        if (strlen(wide) >= size)
            TextPieces(wide).Str("GRIPPED // ").Str(hurl).Str("=HURL // ").Str(slam).Str("=SLAM");
        CopyText(out, size, wide);
    }
}

// The mode row, made again when gMode names another label (the labels are string constants).
char gModeRow[80];
const char* gModeShown = nullptr;

const char* ModeRow() {
    if (gMode != gModeShown || !gModeRow[0]) {
        TextPieces(gModeRow).Str("MODE: ").Str(gMode);
        gModeShown = gMode;
    }
    return gModeRow;
}

int FrozenCount() {
    int n = 0;
#pragma GCC unroll 32
    for (const Frozen& rec : gFroz)
        n += rec.active != 0;
    return n;
}

} // namespace

void DrawHud(int playerPed) {
    V3 vel = ToV3(invoke<Vector3>(N_ENTITY_VELOCITY, playerPed, 0));
    int speed = ToInt(Len(vel));
    int now = invoke<int>(N_GAME_TIMER);
    int health = invoke<int>(N_GET_HEALTH, playerPed);

    Cursor c;
    c.Line("VANTOREX v" VX_VERSION "  //  STALWYRN", 235, 50, 40);
    c.Line(ModeRow(), 255, 210, 60);

    int v = (Invincible || health >= 100) ? 100 : health;
    if (v < 41)
        c.Line(gVitalsRow.Text(v), 255, 80, 80);
    else
        c.Line(gVitalsRow.Text(v), 90, 220, 120);

    c.Line(gSpeedRow.Text(speed), 255, 210, 60);

    if (gHasTarget) {
        V3 me = ToV3(invoke<Vector3>(N_ENTITY_COORDS, playerPed, 1, 1));
        V3 tp = ToV3(invoke<Vector3>(N_ENTITY_COORDS, gTarget, 1, 1));
        c.Line(gTargetRow.Text(ToInt(Len(Sub(tp, me)))), 255, 60, 60);
    } else {
        if (gLockEngaged) {
            c.Line("TARGET: SEEKING", 180, 160, 40);
        } else {
            char keys[40];
            c.Text().Str("TARGET: FREE-AIM (").Str(ActionKeysText(keys, VK_MOUSE_RIGHT)).Str(")");
            c.Line(180, 160, 40);
        }
    }

    c.Line(gHostilesRow.Text(gCandN), 255, 210, 60);
    c.Line(gFrozenRow.Text(FrozenCount()), 170, 220, 255);

    // Remaining times in seconds as real numbers: 1350 ms shows as 1.4s or 1.3s.
    int64_t firing = DiffMs(gBeamActiveUntil, now);
    int64_t recharge = DiffMs(gBeamReadyAt, now);
    const char* heat = c.buf;
    if (firing > 0)
        c.Text().Str("HEAT VISION: FIRING ").Seconds(firing).Str("s");
    else if (recharge > 0)
        c.Text().Str("HEAT VISION: RECHARGE ").Seconds(recharge).Str("s");
    else
        heat = "HEAT VISION: READY";
    if (recharge > 0)
        c.Line(heat, 255, 170, 40);
    else
        c.Line(heat, 90, 220, 120);

    if (gStack > 0.05f) {
        c.Line(gStackRow.Text(ToInt(gStack * 100.0f)), 120, 220, 255);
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
        GripLine(c.buf, sizeof c.buf, gGrabType == 2);
        c.Line(255, 120, 60);
    }

    if (gCombo >= 2 && DiffMs(now, gComboLastHit) < ComboWindowMs) {
        bool finisher = ComboFinisherEvery >= 1 && ((int64_t)gCombo + 1) % ComboFinisherEvery == 0;
        c.Text().Str("COMBO x").Int(gCombo).Str(finisher ? "  //  FINISHER READY" : "");
        if (finisher)
            c.Line(255, 60, 60);
        else
            c.Line(255, 200, 60);
    }
}
