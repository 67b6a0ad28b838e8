// The flying body's attitude and animation: it faces where the camera looks, tips forward
// with speed, rolls into turns and plays a flight or a hover pose.

#include <algorithm>
#include <cmath>

#include "config/settings.h"
#include "flight/internal.h"
#include "host/angle.h"
#include "host/frame.h"
#include "host/hook.h"
#include "host/natives.h"
#include "host/safe.h"
#include "world/anim.h"

// Power-off, and the first frame on foot after a flight animation.
void ReleaseFlightAnim(const Frame& f) {
    if (!gAnimOn) return;
    int peds[2];
    for (int i = 0, n = ReleasedPeds(f, peds); i < n; ++i)
        invokeV(N_CLEAR_TASKS, peds[i], 1, 1);
    gAnimOn = false;
}

// Starts the pose the speed asks for once its dictionaries are loaded. s: flight speed, m/s.
static void FlightAnimation(const Frame& f, bool thrusting, float s) {
    invokeV(N_REQUEST_ANIM_DICT, (const char*)FlightDict);
    if (HoverDict[0]) invokeV(N_REQUEST_ANIM_DICT, (const char*)HoverDict);
    bool flightLoaded = invoke<int>(N_ANIM_DICT_LOADED, (const char*)FlightDict) != 0;
    bool ready = HoverDict[0] ? invoke<int>(N_ANIM_DICT_LOADED, (const char*)HoverDict) != 0 : flightLoaded;
    if (!flightLoaded) return;

    // Between the two speed thresholds the current pose stays; with none started yet the
    // hover pose is taken, as that is the clip that plays.
    int p;
    if (!thrusting)
        p = 2;
    else if (s > FlightPoseSpeed)
        p = 1;
    else if (s < 0.6f * FlightPoseSpeed)
        p = 2;
    else
        p = gPose != 0 ? gPose : 2;

    const char* dict = FlightDict;
    const char* clip = FlightAnim;
    if (p == 1) {
        ready = true;
    } else {
        if (HoverDict[0]) dict = HoverDict;
        if (HoverAnim[0]) clip = HoverAnim;
    }
    bool playing = invoke<int>(N_PLAYING_ANIM, f.playerPed, dict, clip, 3) != 0;
    if (ready && !(playing && p == gPose) && f.now >= gClapAnimUntil) {
        // A pose that was interrupted is started again without clearing the tasks.
        if (p != gPose) invokeV(N_CLEAR_TASKS, f.playerPed, 1, 1);
        invokeV(N_PLAY_ANIM, f.playerPed, dict, clip, 4.0f, -4.0f, -1, 3, 0.0f, 0, 0, 0, nullptr, 0);
        gPose = p;
    }
    gAnimOn = true;
}

void FlightAttitude(const Frame& f, bool thrusting) {
    float s = Len(gVel);
    // Heading: the flying body is turned by FlightYawOffset from the camera, and the poses
    // by PoseYawOffset again (with the defaults the two make a full turn).
    float h = WrapDeg(f.camYaw + FlightYawOffset + (gPose != 0 ? PoseYawOffset : 0.0f));

    // Lean: full at 14 m/s; the flight pose carries its own.
    float lean = 0;
    if (thrusting && BodyLean && gPose != 1) lean = LeanSign * MaxLean * (s < 14.0f ? s / 14.0f : 1.0f);
    gPitchCur += std::clamp(6.0f * gDt, 0.0f, 1.0f) * (lean - gPitchCur);
    // Settings at the ends of the float range (LeanSign times MaxLean) can overflow: the body
    // then stays level rather than send an infinite pitch.
    if (!std::isfinite(gPitchCur)) gPitchCur = 0.0f;

    // Bank: 4.5 degrees of roll per degree of camera turn in this frame.
    float roll = 0;
    if (thrusting && BodyLean && !(FlightAnimOn != 0 && gPose == 1)) {
        float d = WrapDeg(f.camYaw - gPrevYaw);
        roll = ClampSetting(d * BankSign * 4.5f, -MaxBank, MaxBank);
    }
    invokeV(N_SET_ROTATION, f.playerPed, gPitchCur, roll, h, 2, 1);

    if (FlightAnimOn != 0 && FlightDict[0])
        FlightAnimation(f, thrusting, s);
    else if (gAnimOn)
        ReleaseFlightAnim(f); // the settings file has turned the poses off since one started
}
