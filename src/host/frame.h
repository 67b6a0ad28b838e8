// The frame context: what the frame driver reads once per frame and hands to every section,
// the key tests, the message line and the driver state that other folders read. The driver
// itself (update, the power switch, the section order) is main/driver.h.
#pragma once

#include "host/v3.h"

// What update() hands to every section for the frame.
struct Frame {
    int playerPed;      // the player character
    int now;            // game time, ms
    float camPitch;     // degrees
    float camYaw;       // degrees
    float pedVelZ;      // the player's vertical speed at frame start, m/s
    float groundHeight; // height above the ground under the player, m
    bool airborne;      // groundHeight > 2.0
    bool flying;        // gFlying as the sections start; strength reads it here, since flight
                        // includes strength and the folders may not include each other
};

// Context that functions outside update() read.
extern float gDt;     // frame time, s
extern V3 gPlayerPos; // player position
extern V3 gCamPos;    // gameplay camera position
extern V3 gCamFwd;    // unit camera forward vector
extern float gAsp;    // screen width over height

// Driver state. Written by the driver only, except gCmbMsg / gCmbUntil (through ShowMsg) and
// gMode, which the sections set.
extern bool gSuper;         // powers on
extern bool gBooted;        // the first frame's report is written
extern bool gMsgOn;         // state shown by the power message
extern int gMsgUntil;       // the power message shows while now < gMsgUntil
extern const char* gCmbMsg; // text of the message line
extern int gCmbUntil;       // the message line shows while now < gCmbUntil
extern bool gBeamDiag;      // beam diagnostics of the HUD (F11)
extern const char* gMode;   // mode label of the HUD; the last writer of the frame wins

// Fixed virtual-key codes.
enum : int { VK_KEY_A = 65, VK_KEY_D = 68, VK_KEY_S = 83, VK_KEY_W = 87 };
enum : int { VK_DEBUG_F7 = 118, VK_DEBUG_F8 = 119, VK_DEBUG_F10 = 121, VK_DEBUG_F11 = 122 };

// Held: the top bit of GetAsyncKeyState.
bool KeyHeld(int key);
// Just pressed: held now and not at the previous KeyJP call for the same key (low byte).
bool KeyJP(int key);
// Takes the key's state now as KeyJP's previous one: a key that a setting has just been moved
// onto counts as pressed only once it goes down after that, not because it is already held.
void KeySeen(int key);

// Sets the message line for ms milliseconds from now; the last writer wins.
void ShowMsg(const char* text, int now, int ms);
