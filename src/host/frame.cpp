// update(): one game frame.
//
// Index
//   Context and state
//   Key tests
//   Power switch
//   Debug keys
//   The frame

#include "host/frame.h"

#include <cmath>
#include <cstdint>

#include "config/settings.h"
#include "heat/aim.h"
#include "heat/heatvision.h"
#include "senses/lock.h"
#include "host/hook.h"
#include "host/natives.h"
#include "host/safe.h"
#include "host/text.h"
#include "ui/diag.h"
#include "ui/draw.h"
#include "ui/numbers.h"
#include "ui/sound.h"
#include "flight/flight.h"
#include "freeze/freeze.h"
#include "host/entry.h"
#include "senses/xray.h"

// ---- Context and state -------------------------------------------------------------------

float gDt = 0.016f;
V3 gPlayerPos = {0, 0, 0};
V3 gCamPos = {0, 0, 0};
V3 gCamFwd = {0, 1, 0};
float gAsp = 1.7777f;

bool gSuper = false;
bool gBooted = false;
bool gMsgOn = false;
int gMsgUntil = 0;
const char* gCmbMsg = "";
int gCmbUntil = 0;
bool gBeamDiag = false;
const char* gMode = "GROUND";

// ---- Key tests ---------------------------------------------------------------------------

bool KeyHeld(int key) {
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

bool KeyJP(int key) {
    static unsigned char p[256];
    unsigned char d = KeyHeld(key) ? 1 : 0;
    int i = key & 0xFF;
    bool jp = d == 1 && p[i] == 0;
    p[i] = d;
    return jp;
}

void ShowMsg(const char* text, int now, int ms) {
    gCmbMsg = text;
    gCmbUntil = AddMs(now, ms);
}

// ---- Power switch ------------------------------------------------------------------------

static void PowerSwitch(int playerPed, int now) {
    gSuper = !gSuper;
    gMsgOn = gSuper;
    gMsgUntil = AddMs(now, 2500);
    if (gSuper) {
        SfxPlay("vantorex_on");
        gHealthSet = false;
        return;
    }
    // Switched off: release what the powers hold, in this order.
    //   frozen peds (freeze breath), then the held entity (grab), then the flags below.
    ReleaseFrozen();
    ReleaseXray();
    if (gAnimOn) {
        invokeV(N_CLEAR_TASKS, playerPed, 1, 1);
        gAnimOn = false;
    }
    invokeV(N_SET_INVINCIBLE, playerPed, 0);
    invokeV(N_SET_CAN_RAGDOLL, playerPed, 1);
}

// ---- Debug keys --------------------------------------------------------------------------

static void DebugKeys(int now) {
    static char eb[72];
    static char yb[56];
    if (KeyJP(VK_DEBUG_F7)) {
        WriteDiag();
        ShowMsg("DIAG SAVED -> VantorexRDR_diag.txt", now, 2500);
    }
    if (KeyJP(VK_DEBUG_F11)) gBeamDiag = !gBeamDiag;
    if (KeyJP(VK_DEBUG_F10)) {
        EyeAxis = (int)(((int64_t)EyeAxis + 1) % 6);
        FmtText(eb, sizeof eb, "EYE AXIS: %d  (bone id %d) - save EyeAxis in ini", EyeAxis, gHeadBoneId);
        ShowMsg(eb, now, 3000);
    }
    if (KeyJP(VK_DEBUG_F8)) {
        FlightYawOffset += 90.0f;
        if (FlightYawOffset >= 360.0f) FlightYawOffset = 0.0f;
        FmtText(yb, sizeof yb, "FLIGHT YAW OFFSET: %d (save in ini)", ToInt(FlightYawOffset));
        ShowMsg(yb, now, 3000);
    }
}

// ---- The frame ---------------------------------------------------------------------------

// A native's answer that is NaN or infinite is no position or angle: the value read in an
// earlier frame stands instead, so that nothing built on it sends a NaN on to a native.
static V3 FiniteOr(V3 v, V3 last) {
    return {FiniteOr(v.x, last.x), FiniteOr(v.y, last.y), FiniteOr(v.z, last.z)};
}

static void ReadContext(Frame& f) {
    static float velZ = 0, pitch = 0, yaw = 0, ground = 0; // the last finite answers
    gPlayerPos = FiniteOr(ToV3(invoke<Vector3>(N_ENTITY_COORDS, f.playerPed, 1, 1)), gPlayerPos);
    f.pedVelZ = velZ = FiniteOr(invoke<Vector3>(N_ENTITY_VELOCITY, f.playerPed, 0).z, velZ);
    Vector3 rot = invoke<Vector3>(N_CAM_ROT, 2);
    f.camPitch = pitch = FiniteOr(rot.x, pitch);
    f.camYaw = yaw = FiniteOr(rot.z, yaw);
    const float rad = 0.017453292f;
    float cp = cosf(f.camPitch * rad);
    gCamFwd = {-sinf(f.camYaw * rad) * cp, cosf(f.camYaw * rad) * cp, sinf(f.camPitch * rad)};
    gCamPos = FiniteOr(ToV3(invoke<Vector3>(N_CAM_POS)), gCamPos);
    int w = 1920, h = 1080;
    invokeV(N_SCREEN_RESOLUTION, &w, &h);
    if (h > 0) gAsp = (float)w / (float)h;
    f.groundHeight = ground = FiniteOr(invoke<float>(N_HEIGHT_ABOVE_GROUND, f.playerPed), ground);
    f.airborne = f.groundHeight > 2.0f;
}

static void MessageLine(const Frame& f) {
    if (f.now < gCmbUntil) DrawTxt(gCmbMsg, 0.42f, 0.46f, 255, 170, 40, 235);
}

void update() {
    Frame f = {};
    f.playerPed = invoke<int>(N_PLAYER_PED_ID);
    f.now = invoke<int>(N_GAME_TIMER);

    if (!gBooted) {
        gBooted = true;
        WriteDiag();
    }
    if (KeyJP(KEY_TOGGLE)) PowerSwitch(f.playerPed, f.now);
    if (f.now < gMsgUntil)
        DrawTxt(gMsgOn ? "VANTOREX: ACTIVE" : "VANTOREX: OFF", 0.42f, 0.40f, 235, 50, 40, 235);

    if (!gSuper) {
        DrawTxt("VANTOREX RDR by OSKELD  //  F5 = POWER UP", 0.36f, 0.015f, 235, 50, 40, 190);
        UpdateFrozen(f.now);
        return;
    }
    if (!invoke<int>(N_ENTITY_EXISTS, f.playerPed)) return;

    float dt = invoke<float>(N_FRAME_TIME);
    gDt = (dt > 0.0f && dt <= 0.1f) ? dt : 0.016f;

    ChooseHeadBone();

    PlayerVitals(f.playerPed);
    invokeV(N_DISABLE_ACTION, 0, H_INPUT_JUMP, 1);
    UpdateFrozen(f.now);

    if (invoke<int>(N_PED_IN_VEHICLE, f.playerPed, 0) || invoke<int>(N_PED_ON_MOUNT, f.playerPed)) {
        // HUD panel
        return;
    }
    ReadContext(f);

    // Sections, in this fixed order.
    //  1 super strength switch, then the message line
    MessageLine(f);
    //  2 melee combo
    //  3 grab, hold, throw, grab slam
    //  4 x-ray switch and display
    XRay(f);
    //  5 run speed on the ground
    RunSpeed(f);
    //  6 target cycling and lock
    TargetLock(f);
    //  7 debug keys
    DebugKeys(f.now);
    //  8 heat vision
    HeatVision(f);
    //  9 freeze breath
    FreezeBreath(f);
    // 10 thunderclap
    // 11 leap, ground slam, hero dive
    // 12 movement modes and flight
    Movement(f);
    // 13 landing rule
    // 14 HUD panel
    // 15 damage numbers
    DamageNumbers(f);
}
