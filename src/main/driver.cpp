// update(): one game frame, as a fixed list of sections; and the power switch.
//
// Index
//   Power switch
//   Driver sections
//   The frame

#include "main/driver.h"

#include <cmath>

#include "config/actionkeys.h"
#include "config/settings.h"
#include "flight/flight.h"
#include "freeze/freeze.h"
#include "heat/heatvision.h"
#include "host/angle.h"
#include "host/frame.h"
#include "host/hook.h"
#include "host/natives.h"
#include "host/safe.h"
#include "host/text.h"
#include "hud/hud.h"
#include "main/diag.h"
#include "main/reload.h"
#include "senses/lock.h"
#include "senses/xray.h"
#include "strength/clap.h"
#include "strength/combat.h"
#include "strength/grab.h"
#include "strength/slam.h"
#include "ui/draw.h"
#include "ui/numbers.h"
#include "ui/sound.h"
#include "world/aim.h"

// ---- Power switch ------------------------------------------------------------------------

static void PowerOn(const Frame& f) {
    SfxPlay(SFX_VANTOREX_ON);
    ArmHealthFill();
}

// What the powers hold is released, in this order.
static void PowerOff(const Frame& f) {
    ReleaseFrozen(f);
    ReleaseGrab(f);
    ReleaseCombo(f);
    ReleaseXray(f);
    ReleaseFlightAnim(f);
    ReleaseFlightFlags(f);
    ReleaseVitals(f);
}

static void PowerSwitch(const Frame& f) {
    gSuper = !gSuper;
    gMsgOn = gSuper;
    gMsgUntil = AddMs(f.now, 2500);
    if (gSuper)
        PowerOn(f);
    else
        PowerOff(f);
}

// ---- Driver sections ---------------------------------------------------------------------

// The diagnostic report of the very first frame, whatever the power state.
static void FirstFrameReport(const Frame& f) {
    if (gBooted) return;
    gBooted = true;
    WriteDiag();
}

// The focus and the game controller, read before the frame's first key test; the left stick
// flies while the player flies. While the pad's modifier is held, the game's own controls of
// the modifier and the bound buttons are off for the frame.
static void ReadController(const Frame& f) {
    ReadFocus();
    ReadPad(f.now, PadEnabled, gFlying);
    DisableChordControls();
}

static void PowerKey(const Frame& f) {
    if (KeyJP(KEY_TOGGLE)) PowerSwitch(f);
}

static void PowerMessage(const Frame& f) {
    if (f.now < gMsgUntil)
        DrawTxt(gMsgOn ? "VANTOREX: ACTIVE" : "VANTOREX: OFF", 0.42f, 0.40f, 235, 50, 40, 235);
}

// Names the power key as it is bound: "F5", or "F5 / LB+START" with the pad.
static void Banner(const Frame& f) {
    static char text[80];
    char keys[40];
    TextPieces(text)
        .Str("VANTOREX RDR by OSKELD  //  ")
        .Str(ActionKeysText(keys, KEY_TOGGLE))
        .Str(" = POWER UP");
    DrawTxt(text, 0.36f, 0.015f, 235, 50, 40, 190);
}

// A frame time of 0 or less, or above 0.1 s, counts as 16 ms.
static void ReadFrameTime(const Frame& f) {
    float dt = invoke<float>(N_FRAME_TIME);
    gDt = (dt > 0.0f && dt <= 0.1f) ? dt : 0.016f;
}

// The game's jump action is off in every powered frame with a player.
static void DisableJump(const Frame& f) {
    invokeV(N_DISABLE_ACTION, 0, H_INPUT_JUMP, 1);
}

static bool PlayerExists(const Frame& f) {
    return invoke<int>(N_ENTITY_EXISTS, f.playerPed) != 0;
}

static bool InVehicleOrOnMount(const Frame& f) {
    return invoke<int>(N_PED_IN_VEHICLE, f.playerPed, 0) || invoke<int>(N_PED_ON_MOUNT, f.playerPed);
}

// A native's answer that is NaN or infinite is no position or angle: the value read in an
// earlier frame stands instead, so that nothing built on it sends a NaN on to a native.
static V3 FiniteOr(V3 v, V3 last) {
    return {FiniteOr(v.x, last.x), FiniteOr(v.y, last.y), FiniteOr(v.z, last.z)};
}

// Player, camera, screen and ground, in this order.
static void ReadContext(Frame& f) {
    static float velZ = 0, pitch = 0, yaw = 0, ground = 0; // the last finite answers
    gPlayerPos = FiniteOr(ToV3(invoke<Vector3>(N_ENTITY_COORDS, f.playerPed, 1, 1)), gPlayerPos);
    f.pedVelZ = velZ = FiniteOr(invoke<Vector3>(N_ENTITY_VELOCITY, f.playerPed, 0).z, velZ);
    Vector3 rot = invoke<Vector3>(N_CAM_ROT, 2);
    f.camPitch = pitch = FiniteOr(rot.x, pitch);
    f.camYaw = yaw = FiniteOr(rot.z, yaw);
    float cp = cosf(f.camPitch * kDegToRad);
    gCamFwd = {-sinf(f.camYaw * kDegToRad) * cp, cosf(f.camYaw * kDegToRad) * cp,
               sinf(f.camPitch * kDegToRad)};
    gCamPos = FiniteOr(ToV3(invoke<Vector3>(N_CAM_POS)), gCamPos);
    int w = 1920, h = 1080;
    invokeV(N_SCREEN_RESOLUTION, &w, &h);
    if (h > 0) gAsp = (float)w / (float)h;
    f.groundHeight = ground = FiniteOr(invoke<float>(N_HEIGHT_ABOVE_GROUND, f.playerPed), ground);
    f.airborne = f.groundHeight > 2.0f;
    f.flying = gFlying;
}

static void MessageLine(const Frame& f) {
    if (f.now < gCmbUntil) DrawTxt(gCmbMsg, 0.42f, 0.46f, 255, 170, 40, 235);
}

// In a vehicle or on a mount the message line is drawn only while it holds a message of the
// settings file's reading, so that none of them is lost there.
static void RideMessageLine(const Frame& f) {
    if (ReloadMessageShowing(f)) MessageLine(f);
}

static void DebugKeys(const Frame& f) {
    static char eb[72];
    static char yb[56];
    if (KeyJP(VK_DEBUG_F7)) {
        WriteDiag();
        ShowMsg("DIAG SAVED -> VantorexRDR_diag.txt", f.now, 2500);
    }
    if (KeyJP(VK_DEBUG_F11)) gBeamDiag = !gBeamDiag;
    if (KeyJP(VK_DEBUG_F10)) {
        int axis = StepEyeAxis();
        FmtText(eb, sizeof eb, "EYE AXIS: %d  (bone id %d) - save EyeAxis in ini", axis, gHeadBoneId);
        ShowMsg(eb, f.now, 3000);
    }
    if (KeyJP(VK_DEBUG_F8)) {
        float offset = StepFlightYawOffset();
        FmtText(yb, sizeof yb, "FLIGHT YAW OFFSET: %d (save in ini)", ToInt(offset));
        ShowMsg(yb, f.now, 3000);
    }
}

// ---- The frame ---------------------------------------------------------------------------

void update() {
    static int poweredPed = 0; // the player ped of the last powered frame
    Frame f = {};
    f.playerPed = invoke<int>(N_PLAYER_PED_ID);
    f.now = invoke<int>(N_GAME_TIMER);
    f.poweredPed = poweredPed;

    ReadController(f);
    FirstFrameReport(f);
    ReloadSettings(f);
    PowerKey(f);
    PowerMessage(f);
    if (!gSuper) {
        Banner(f);
        UpdateFrozen(f.now);
        return;
    }
    if (!PlayerExists(f)) return;
    ReloadMessage(f);
    f.poweredPed = poweredPed = f.playerPed;
    ReadFrameTime(f);
    ChooseHeadBone(f);
    PlayerVitals(f);
    DisableJump(f);
    UpdateFrozen(f.now);
    if (InVehicleOrOnMount(f)) {
        RideMessageLine(f);
        DrawHud(f.playerPed);
        return;
    }
    ReadContext(f);

    // Sections, in this fixed order.
    //  1 super strength switch, then the message line
    StrengthSwitch(f);
    MessageLine(f);
    //  2 melee combo
    MeleeCombo(f);
    //  3 grab, hold, throw, grab slam
    GrabStep(f);
    DelayedSlamBlast(f);
    //  4 x-ray switch and display
    XRay(f);
    //  5 run speed on the ground
    RunSpeed(f);
    //  6 target cycling and lock
    TargetLock(f);
    //  7 debug keys
    DebugKeys(f);
    //  8 heat vision
    HeatVision(f);
    //  9 freeze breath
    FreezeBreath(f);
    // 10 thunderclap
    ThunderclapStep(f);
    // 11 leap, shock-wave drawing, ground slam, hero dive
    LeapKey(f);
    DrawShockWave(f);
    SlamKeys(f);
    // 12 movement modes and flight
    Movement(f);
    // 13 landing rule
    LandingRule(f);
    // 14 HUD panel
    DrawHud(f.playerPed);
    // 15 damage numbers
    DamageNumbers(f);
}
