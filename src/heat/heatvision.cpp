// Heat vision: one press charges the eyes for ChargeMs, then two beams fire for
// BeamDurationMs whatever the player does, then the power recharges for BeamCooldownMs.
// While firing, a damage tick every 110 ms explodes both beam ends and hurts what the aim
// struck.
//
// Index
//   State
//   Damage
//   Firing
//   The section

#include "heat/heatvision.h"

#include <cmath>

#include "config/settings.h"
#include "heat/beamfx.h"
#include "host/frame.h"
#include "host/hook.h"
#include "host/natives.h"
#include "host/safe.h"
#include "senses/lock.h"
#include "ui/numbers.h"
#include "ui/sound.h"
#include "world/aim.h"
#include "world/world.h"

// ---- State -------------------------------------------------------------------------------

bool gChargePower = false;
int gChargeUntil = 0;
int gBeamActiveUntil = 0;
int gBeamReadyAt = 0;
int gStreamTick = 0;

static const int kTickMs = 110; // damage tick while firing

// ---- Damage ------------------------------------------------------------------------------

void BeamDamage(V3 pos, int entity, float scale) {
    // Every tick explodes at the beam end, struck or not.
    Explosion(pos, ExplosionType, scale, 1, 0, 0.0f);
    if (entity == 0) return;
    if (EntityKind(entity) == ENTITY_PED) DamagePed(entity, ToInt(300.0f * scale), 0);
    PushDamageNumber(pos, AddSat(ToInt(35.0f * scale), 5), invoke<int>(N_GAME_TIMER));
}

// ---- Firing ------------------------------------------------------------------------------

static float Smaller(float a, float b) {
    return b < a ? b : a;
}

// One firing frame: aim, beam length and segments, drawing, and the damage tick.
static void Fire(const Frame& f) {
    static bool alt = false; // flips every tick; the game sound plays on every second one
    const int now = f.now;
    V3 e = EyePos(f.playerPed);
    V3 a, b, d;
    EyePoints(f.playerPed, gCamFwd, a, b, d);
    V3 side = NormOrZero({d.y, -d.x, 0.0f});
    if (!(Len(side) >= 0.1f)) side = NormOrZero({gCamFwd.y, -gCamFwd.x, 0.0f});

    // Aim: the locked ped (beyond HeatRange too), else what the camera points at.
    V3 aim;
    int struck = 0;
    if (gHasTarget) {
        aim = Add(EntityPos(gTarget), {0.0f, 0.0f, 0.3f});
        struck = gTarget;
    } else {
        aim = CamAimPoint(f.playerPed, gCamFwd, HeatRange, struck);
    }
    float dist = Len(Sub(aim, e));
    V3 u = dist > 0.01f ? NormOrZero(Sub(aim, e)) : d;

    // Length: fixed or to the aim, at least BeamMinLen, at most BeamMaxLen, and never past
    // a struck entity. A world hit does not shorten a fixed or minimum length.
    float len = BeamFixedLen > 0.01f ? BeamFixedLen : dist;
    if (BeamMinLen > 0.01f && BeamMinLen > len) len = BeamMinLen;
    len = Smaller(len, BeamMaxLen);
    if (struck != 0) len = Smaller(len, dist);
    V3 p = Add(e, Scale(u, len));
    if (BeamWander > 0.0f) {
        double t = (double)now * 0.0016;
        p = Add(p, Scale(side, (float)sin(1.7 * t) * BeamWander));
        p.z += (float)sin(2.3 * t + 1.2) * BeamWander * 0.6f;
    }

    V3 s1 = a, e1 = p, s2 = b, e2 = p; // converging: both beams meet at p
    if (BeamTwinMode != 0) {
        // Parallel: both beams run from their eye along the line from the eyes' midpoint.
        V3 w = Sub(p, Scale(Add(a, b), 0.5f));
        float wl = Len(w);
        V3 dir = d;
        float k = Smaller(BeamMaxLen, 1.0f);
        if (!(wl < 0.05f)) {
            dir = NormOrZero(w);
            k = Smaller(BeamMaxLen, wl);
        }
        e1 = Add(a, Scale(dir, k));
        e2 = Add(b, Scale(dir, k));
    }

    DrawBeamBeads(s1, e1, 0.0f, now);
    DrawBeamBeads(s2, e2, 3.14159f, now);
    DrawBeamGlows(a, b, e1, e2, now);

    if (now >= gStreamTick) {
        gStreamTick = AddMs(now, kTickMs);
        float scale = HeatDmgScale * 0.6f;
        BeamDamage(e1, struck, scale);
        BeamDamage(e2, struck, scale);
        bool was = alt;
        alt = !alt;
        if (!was) SoundFE(HeatSound, HeatSoundSet);
    }
    gMode = "HEAT VISION";
}

// ---- The section -------------------------------------------------------------------------

void HeatVision(const Frame& f) {
    const int now = f.now;
    // A press counts only when ready: not charging, not firing, not recharging.
    if (KeyJP(KEY_HEAT) && now >= gBeamReadyAt && now >= gBeamActiveUntil && !gChargePower) {
        gChargePower = true;
        gChargeUntil = AddMs(now, ChargeMs);
        SfxPlay(SFX_HEAT_CHARGE);
    }
    if (gChargePower) {
        V3 a, b, d;
        EyePoints(f.playerPed, gCamFwd, a, b, d);
        DrawChargeFx(now, gChargeUntil, a, BeamR, BeamG, BeamB);
        DrawChargeFx(now, gChargeUntil, b, BeamR, BeamG, BeamB);
        gMode = "CHARGING";
        if (now >= gChargeUntil) {
            gChargePower = false;
            gBeamActiveUntil = AddMs(now, BeamDurationMs);
            gBeamReadyAt = AddMs(gBeamActiveUntil, BeamCooldownMs);
            SfxPlay(SFX_HEAT_VISION); // firing starts in this same frame
        }
    }
    if (now < gBeamActiveUntil) Fire(f);
}
