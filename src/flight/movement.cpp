// Movement modes and flight: on foot or flying, take-off, the double-tap drop, the
// automatic landing, thrust, hover, the booms and the mode label. The game knows nothing of
// flight: every flight frame the plugin sends the player's velocity itself.
//
// Index
//   Run speed
//   Debug key
//   Leaving flight
//   Target velocity
//   The movement section

#include <algorithm>
#include <cmath>

#include "config/settings.h"
#include "flight/internal.h"
#include "heat/heatvision.h"
#include "host/angle.h"
#include "host/frame.h"
#include "host/hook.h"
#include "host/natives.h"
#include "host/safe.h"
#include "strength/combat.h"
#include "strength/slam.h"
#include "ui/fx.h"
#include "ui/sound.h"

// ---- Run speed -------------------------------------------------------------------------------

void RunSpeed(const Frame& f) {
    if (!f.airborne && KeyHeld(KEY_BOOST)) invokeV(N_MOVE_RATE, f.playerPed, RunMult);
}

// ---- Debug key -------------------------------------------------------------------------------

float StepFlightYawOffset() {
    FlightYawOffset += 90.0f;
    if (FlightYawOffset >= 360.0f) FlightYawOffset = 0.0f;
    return FlightYawOffset;
}

// ---- Leaving flight --------------------------------------------------------------------------

// Double-tap drop and landing: flight state off, the game's own control back.
static void EndFlight(int playerPed) {
    gFlying = false;
    gVel = {0, 0, 0};
    gStack = 0;
    gTakeoffUntil = 0;
    gAnimOn = false;
    invokeV(N_HIDE_REQUEST, playerPed, 0, 1);
    invokeV(N_HIDE_COMPANION, playerPed, 0);
    invokeV(N_CLEAR_TASKS_NOW, playerPed, 0, 1);
}

static void GroundBranch(const Frame& f) {
    gVel = {0, 0, 0};
    gFlying = false;
    gStack = 0;
    invokeV(N_HIDE_REQUEST, f.playerPed, 0, 1);
    ReleaseFlightAnim(f);
    // The freeze, strength and heat sections keep their own labels.
    if (!(KeyHeld(KEY_FREEZE) || gCombat || f.now < gBeamActiveUntil || gChargePower)) gMode = "GROUND";
}

static void TakeOff(const Frame& f) {
    gFlying = true;
    invokeV(N_CLEAR_TASKS_NOW, f.playerPed, 0, 1);
    float h = WrapDeg(invoke<Vector3>(N_CAM_ROT, 2).z + FlightYawOffset);
    invokeV(N_SET_ROTATION, f.playerPed, 0.0f, 0.0f, h, 2, 1);
    invokeV(N_HIDE_REQUEST, f.playerPed, 2, 1);
    invokeV(N_HIDE_COMPANION, f.playerPed, 1);
    SfxPlay(SFX_TAKEOFF);
    // Only a take-off from the ground gets the window; one in the air has none.
    if (!f.airborne && gTakeoffUntil < f.now) gTakeoffUntil = AddMs(f.now, 420);
}

// Power-off in flight: the weapons come back while the powers are off. The flight state
// itself carries over; back on in flight, the flight's refresh hides them again.
void ReleaseFlightFlags(const Frame& f) {
    if (!gFlying) return;
    int peds[2];
    for (int i = 0, n = ReleasedPeds(f, peds); i < n; ++i) {
        invokeV(N_HIDE_REQUEST, peds[i], 0, 1);
        invokeV(N_HIDE_COMPANION, peds[i], 0);
    }
}

// ---- Target velocity -------------------------------------------------------------------------

// Forward speed after the thrust ramp, the boost and the stack, m/s.
static float ForwardSpeed(bool boosting) {
    // RampTime 0 gives the full ramp at once, a negative one no ramp.
    float t = RampTime > 0.0f ? gFlyHold / RampTime : (RampTime == 0.0f && gFlyHold > 0.0f ? 1.0f : 0.0f);
    float ramp = 1.0f + (RampPeak - 1.0f) * Clamp01(t);
    return (1.0f + gStack) * (boosting ? BoostMult : 1.0f) * ramp * ThrustSpeed;
}

// What the keys and the camera ask for, before the take-off window and the hover spring.
// The fixed flight keys, read once a frame.
struct FlyKeys {
    bool w, a, s, d;
};

static V3 KeyVelocity(const FlyKeys& k, bool upHeld, bool downHeld, bool boosting) {
    V3 fwd = gCamFwd;
    V3 right = NormOrZero(V3{fwd.y, -fwd.x, 0.0f}); // none with the camera straight up or down
    float side = 0.7f * ThrustSpeed;
    V3 v = {0, 0, 0};
    if (k.w || boosting) v = Add(v, Scale(fwd, ForwardSpeed(boosting))); // looking up climbs
    if (k.s) v = Sub(v, Scale(fwd, side));
    if (k.d) v = Add(v, Scale(right, side));
    if (k.a) v = Sub(v, Scale(right, side));
    if (upHeld) v.z += VertSpeed;
    if (downHeld) v.z -= VertSpeed;
    return v;
}

// ---- The movement section --------------------------------------------------------------------

void Movement(const Frame& f) {
    static int lowSince = 0;       // start of the run of landing-condition frames, ms; 0 none
    static int nextHide = 0;       // next refresh of the flight flags, ms
    static bool boomArmed = false; // the boom sound has played; waits for the speed to drop

    // A slam or hero dive, started earlier in this frame, ends flight straight down.
    // Landing gives the weapons back; so does a dive that ends a flight.
    float dive = 0;
    if (TakeDive(&dive)) {
        if (gFlying) invokeV(N_HIDE_COMPANION, f.playerPed, 0);
        gVel = {0, 0, -dive};
        gFlying = false;
    }

    bool jpUp = KeyJP(KEY_FWD);
    bool upHeld = KeyHeld(KEY_FWD);
    bool downHeld = KeyHeld(KEY_DOWN);
    bool boosting = KeyHeld(KEY_BOOST) && f.airborne;

    // Flight request. Holding the descend key in the air, after a jump or a fall, starts
    // flight too.
    bool flightWanted;
    if (jpUp && gFlying) {
        int64_t d = DiffMs(f.now, gLastSpaceTap);
        gLastSpaceTap = f.now;
        flightWanted = !(d < DoubleTapMs);
        if (!flightWanted) EndFlight(f.playerPed); // double-tap drop: the game's own fall
    } else if (jpUp) {
        gLastSpaceTap = f.now;
        flightWanted = true;
    } else {
        flightWanted = gFlying || (f.airborne && downHeld);
    }

    // Automatic landing after more than 500 ms low, slow (or sinking fast) and outside the
    // take-off window. gVel is still the previous frame's.
    bool low = gFlying && !upHeld && f.groundHeight < 1.5f && (LenXY(gVel) < 8.0f || gVel.z < -4.0f) &&
               f.now >= gTakeoffUntil;
    if (!low) {
        lowSince = 0;
    } else if (lowSince == 0) {
        lowSince = f.now;
    } else if (DiffMs(f.now, lowSince) > 500) {
        lowSince = 0;
        flightWanted = false;
        EndFlight(f.playerPed);
    }

    // Speed stack: boost taps in the air add to it; it drains at 0.3 per second.
    if (f.airborne && KeyJP(KEY_BOOST)) gStack = fminf(gStack + 0.6f, 4.0f);
    if (gStack > 0.0f) {
        gStack -= 0.3f * gDt;
        if (gStack < 0.0f) gStack = 0.0f;
    }

    if (!flightWanted) {
        GroundBranch(f);
        gPrevYaw = f.camYaw;
        return;
    }

    if (!gFlying) TakeOff(f);

    FlyKeys keys = {KeyHeld(VK_KEY_W), KeyHeld(VK_KEY_A), KeyHeld(VK_KEY_S), KeyHeld(VK_KEY_D)};
    bool walkW = keys.w;
    bool thrusting = upHeld || walkW || boosting;
    if (walkW || boosting)
        gFlyHold += gDt;
    else
        gFlyHold = 0.0f;

    V3 v = KeyVelocity(keys, upHeld, downHeld, boosting);

    // Take-off window: the horizontal target grows from 0 to full over 420 ms, and the body
    // rises at 10 m/s at least.
    int64_t left = DiffMs(gTakeoffUntil, f.now);
    if (left > 0) {
        v = Scale(v, Clamp01(1.0f - (float)left / 420.0f));
        v.z = fmaxf(v.z, 10.0f);
    } else if (upHeld && !f.airborne) {
        v.z = fmaxf(v.z, 8.0f);
    }

    // Hover: with no key held in the air a spring holds the height of the last release,
    // with a small bob.
    bool anyKey = downHeld || upHeld || keys.w || keys.a || keys.s || keys.d;
    bool hovering = !anyKey && !boosting && f.airborne;
    if (hovering)
        v.z += (gHoverZ - gPlayerPos.z) * HoverStiffness - 2.0f * HoverDamp * gVel.z +
               0.7f * sinf(2.2f * (float)f.now * 0.001f);
    else
        gHoverZ = gPlayerPos.z;
    float floorZ = gPlayerPos.z - f.groundHeight + 1.5f; // never below 1.5 m above the ground
    if (floorZ > gHoverZ) gHoverZ = floorZ;

    // Easing per frame, not scaled by the frame time. A non-finite value (from a native
    // result or a setting) would stay in gVel for ever; the flight comes to rest instead.
    gVel = Add(gVel, Scale(Sub(v, gVel), AccelRate));
    if (!Finite(gVel)) gVel = {0, 0, 0};

    if (f.now > nextHide) {
        nextHide = AddMs(f.now, 500);
        invokeV(N_HIDE_REQUEST, f.playerPed, 2, 1);
        invokeV(N_HIDE_COMPANION, f.playerPed, 1);
    }

    // Boom sound once above SonicBoomSpeed, again after dropping below three quarters.
    float s = Len(gVel);
    if (SonicBoomSpeed > 0.0f) {
        if (!boomArmed && s > SonicBoomSpeed) {
            SoundFE(BoomSound, BoomSoundSet);
            boomArmed = true;
        } else if (s < 0.75f * SonicBoomSpeed) {
            boomArmed = false;
        }
    }

    // Position drive, except in a fast descent near the ground where only the velocity goes.
    if (FlightVelocityDrive == 0 && !(!upHeld && !hovering && gVel.z < -2.0f && f.groundHeight < 2.5f)) {
        V3 p = Add(gPlayerPos, Scale(gVel, gDt));
        invokeV(N_SET_COORDS, f.playerPed, p.x, p.y, p.z, 0, 0, 0);
    }
    invokeV(N_SET_VELOCITY, f.playerPed, gVel.x, gVel.y, gVel.z);

    FlightAttitude(f, thrusting);

    // Visual boom once above BoomSpeed, again after dropping below four fifths.
    s = Len(gVel);
    if (s > BoomSpeed && !gBoom) {
        gBoom = true;
        Impact(gPlayerPos, 3.0f);
        Shake("MEDIUM_EXPLOSION_SHAKE", 0.5f);
    }
    if (s < 0.8f * BoomSpeed) gBoom = false;

    if (!KeyHeld(KEY_FREEZE)) {
        if (!thrusting)
            gMode = "HOVER";
        else if (boosting || gStack > 0.1f)
            gMode = "BOOST";
        else
            gMode = "FLIGHT";
    }
    gPrevYaw = f.camYaw;
}
