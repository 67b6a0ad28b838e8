// The frame context: what the frame driver reads once per frame and hands to every section,
// the key tests (keyboard and game controller), the message line and the driver state that
// other folders read. The driver itself (update, the power switch, the section order) is
// main/driver.h.
#pragma once

#include <cstdint>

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
    int poweredPed;     // the player ped of the last powered frame, whose state the powers
                        // changed; 0 before the first
};

// The peds a power-off release addresses: the current player ped and, when it differs, the
// player ped of the last powered frame (the player ped may be missing, or another one, when
// the powers go off). Fills out and returns how many, 1 or 2.
int ReleasedPeds(const Frame& f, int (&out)[2]);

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
enum : int { VK_MOUSE_RIGHT = 2, VK_KEY_A = 65, VK_KEY_D = 68, VK_KEY_S = 83, VK_KEY_W = 87 };
enum : int { VK_DEBUG_F7 = 118, VK_DEBUG_F8 = 119, VK_DEBUG_F10 = 121, VK_DEBUG_F11 = 122 };

// Held: the top bit of GetAsyncKeyState; for a pad key, the pad's button as ReadPad found it;
// and for any key, a pad binding or the left stick that stands in for it (below).
bool KeyHeld(int key);
// Just pressed: held now and not at the previous KeyJP call for the same key (low byte).
bool KeyJP(int key);
// Takes the key's state now as KeyJP's previous one: a key that a setting has just been moved
// onto counts as pressed only once it goes down after that, not because it is already held.
void KeySeen(int key);

// ---- The game controller ------------------------------------------------------------------
// Pad buttons are key codes (the Windows gamepad virtual-key codes), so that every key
// setting takes them and the key tests treat them as keys.
enum : int {
    VK_PAD_A = 0xC3,
    VK_PAD_B = 0xC4,
    VK_PAD_X = 0xC5,
    VK_PAD_Y = 0xC6,
    VK_PAD_RB = 0xC7, // right shoulder button
    VK_PAD_LB = 0xC8, // left shoulder button
    VK_PAD_LT = 0xC9, // left trigger, past half way
    VK_PAD_RT = 0xCA, // right trigger, past half way
    VK_PAD_UP = 0xCB, // d-pad
    VK_PAD_DOWN = 0xCC,
    VK_PAD_LEFT = 0xCD,
    VK_PAD_RIGHT = 0xCE,
    VK_PAD_START = 0xCF, // the menu button
    VK_PAD_BACK = 0xD0,  // the view button
    VK_PAD_LS = 0xD1,    // left stick click
    VK_PAD_RS = 0xD2,    // right stick click
};
inline bool IsPadKey(int code) {
    return code >= VK_PAD_A && code <= VK_PAD_RS;
}

// A trigger counts as pressed above kPadTriggerOn (of 255, about 55 %) and as released below
// kPadTriggerOff (about 45 %); in between it stays as it was, so that a reading that wavers
// around half way does not switch an action on and off every frame. A stick axis likewise
// beyond plus or minus kPadStickOn (of 32767) and back within kPadStickOff.
constexpr int kPadTriggerOn = 140;
constexpr int kPadTriggerOff = 115;
constexpr int kPadStickOn = 18022;
constexpr int kPadStickOff = 14745;

// A second binding of an action: while the modifier is held, the key *pad (a pad key) counts
// as the key *key. The settings are read through the pointers at every key test, so a changed
// setting takes effect at once.
struct PadBinding {
    const int* key;
    const int* pad;
};
void BindPad(const PadBinding* rows, int count, const int* modifier);

// Whether the game's window has the focus, once per frame before ReadPad and any key test.
// Keys and the pad are read only while it has: a player typing in another window fires
// nothing. A key held when the focus comes back counts only from its next press.
void ReadFocus();

// Reads pad 0 for this frame, once per frame before any key test (after ReadFocus). While on
// is false, or the game has not the focus, the pad is never read and every pad key is up. The
// first frame with it on loads the XInput library (LoadXInput); without one the plugin goes
// on by keyboard. A pad that is not connected is asked again 1000 ms of game time later at
// the earliest, and reads as released meanwhile. The left stick past half way counts as W, A,
// S, D while the modifier is held or flying.
//
// A button held as the pad becomes usable (the pad turned on, plugged in again, the focus
// back) or as the modifier or a binding moves counts only once it has been let go and
// pressed again, as KeySeen does for a key setting moved onto a held key.
void ReadPad(int now, bool on, bool flying);

// The game's own controls that a pad button drives (on foot), as the game names them: while
// the modifier is held, DisableChordControls turns off those of the modifier and of every
// button a binding uses, for the frame, so that a chord drives the plugin and not the game
// too (the modifier, PAD_LB by default, would open the weapon wheel).
struct PadControl {
    int code;      // the pad key (VK_PAD_...)
    uint32_t hash; // the control's hash: joaat of its name, in lower case
    const char* name;
};
extern const PadControl kPadControls[];
extern const int kPadControlCount;

// While the pad is read and the modifier is held: the modifier's controls, then those of each
// button a pad binding uses (in the order of the pad key codes), disabled for this frame.
// Nothing otherwise.
void DisableChordControls();

// What the last ReadPad found, for the diagnostic report.
enum class PadState : unsigned char { Off, NoLibrary, NotConnected, Connected };
extern PadState gPadState;

// Sets the message line for ms milliseconds from now; the last writer wins.
void ShowMsg(const char* text, int now, int ms);
