// The frame context's globals, the key tests with the game controller behind them, and the
// message line's writer.

#include "host/frame.h"

#include <cstring>

#include "host/hook.h"
#include "host/natives.h"
#include "host/platform.h"
#include "host/safe.h"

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

// ---- Focus --------------------------------------------------------------------------------

static bool sFocus = true; // the game's window has the focus in this frame
// Keyboard keys held as the focus came back, one bit each: up first, then they count.
static uint32_t sKeyBlocked[8];
static bool sAnyKeyBlocked = false;

static bool KeyBlocked(int vk) {
    return (sKeyBlocked[vk >> 5] >> (vk & 31) & 1u) != 0;
}

void ReadFocus() {
    bool focus = GameHasFocus();
    if (focus && !sFocus) {
        // Back: every keyboard key held now waits for its release.
        for (int vk = 1; vk < 256; ++vk)
            if (!IsPadKey(vk) && (GetAsyncKeyState(vk) & 0x8000) != 0) {
                sKeyBlocked[vk >> 5] |= 1u << (vk & 31);
                sAnyKeyBlocked = true;
            }
    } else if (focus && sAnyKeyBlocked) {
        sAnyKeyBlocked = false;
        for (int vk = 1; vk < 256; ++vk) {
            if (!KeyBlocked(vk)) continue;
            if ((GetAsyncKeyState(vk) & 0x8000) == 0)
                sKeyBlocked[vk >> 5] &= ~(1u << (vk & 31));
            else
                sAnyKeyBlocked = true;
        }
    }
    sFocus = focus;
}

// ---- The game controller ------------------------------------------------------------------

PadState gPadState = PadState::Off;

static const PadBinding* sBindings = nullptr;
static int sBindingCount = 0;
static const int* sModifier = nullptr;

static XInputGetStateFn sGetState = nullptr;
static bool sLoadTried = false; // LoadXInput has run (it runs once)
static bool sPolled = false;    // XInputGetState has been asked at least once
static bool sConnected = false; // the last answer was a state
static int sLastMiss = 0;       // game time of the last "not connected", ms
static bool sOn = false;        // the pad is read in this frame
static bool sUsable = false;    // the last ReadPad read a connected pad
static bool sFlying = false;
static uint32_t sPadKeys = 0;    // bit (code - VK_PAD_A) per pad key held in this frame
static uint32_t sPadBlocked = 0; // held as the pad became usable or the bindings moved: up first
static bool sStickW = false, sStickA = false, sStickS = false, sStickD = false;

// The modifier and the bindings' pad keys as the key tests last saw them.
constexpr int kSeenBindings = 32;
static int sSeenModifier = 0;
static int sSeenPads[kSeenBindings];

struct PadButton {
    int code;
    WORD bit;
};
static const PadButton kPadButtons[] = {
    {VK_PAD_A, kXInputA},
    {VK_PAD_B, kXInputB},
    {VK_PAD_X, kXInputX},
    {VK_PAD_Y, kXInputY},
    {VK_PAD_RB, kXInputRightShoulder},
    {VK_PAD_LB, kXInputLeftShoulder},
    {VK_PAD_UP, kXInputDpadUp},
    {VK_PAD_DOWN, kXInputDpadDown},
    {VK_PAD_LEFT, kXInputDpadLeft},
    {VK_PAD_RIGHT, kXInputDpadRight},
    {VK_PAD_START, kXInputStart},
    {VK_PAD_BACK, kXInputBack},
    {VK_PAD_LS, kXInputLeftThumb},
    {VK_PAD_RS, kXInputRightThumb},
};

static uint32_t PadBit(int code) {
    return 1u << (code - VK_PAD_A);
}

void BindPad(const PadBinding* rows, int count, const int* modifier) {
    sBindings = rows;
    sBindingCount = rows ? count : 0;
    sModifier = modifier;
    sSeenModifier = modifier ? *modifier : 0;
    for (int i = 0; i < sBindingCount && i < kSeenBindings; ++i)
        sSeenPads[i] = *rows[i].pad;
}

// A modifier or binding moved since the last look: whatever is held now counts only from its
// next press, so that a chord does not fire because a setting moved onto a held button.
static void NoteMovedBindings() {
    bool moved = false;
    if (sModifier && *sModifier != sSeenModifier) {
        sSeenModifier = *sModifier;
        moved = true;
    }
    for (int i = 0; i < sBindingCount && i < kSeenBindings; ++i)
        if (*sBindings[i].pad != sSeenPads[i]) {
            sSeenPads[i] = *sBindings[i].pad;
            moved = true;
        }
    if (moved) sPadBlocked |= sPadKeys;
}

static void ReleasePad() {
    sPadKeys = 0;
    sPadBlocked = 0;
    sUsable = false;
    sStickW = sStickA = sStickS = sStickD = false;
}

// Pressed above on, released below off, otherwise as it was.
static bool Hysteresis(int v, bool was, int on, int off) {
    return was ? v >= off : v > on;
}

void ReadPad(int now, bool on, bool flying) {
    sOn = on && sFocus;
    sFlying = flying;
    if (!on) {
        ReleasePad();
        gPadState = PadState::Off;
        return;
    }
    if (!sFocus) {
        // Another program's window has the focus: the pad is not read, and gPadState keeps
        // what the last reading found.
        ReleasePad();
        return;
    }
    if (!sLoadTried) {
        sLoadTried = true;
        sGetState = LoadXInput();
    }
    if (!sGetState) {
        ReleasePad();
        gPadState = PadState::NoLibrary;
        return;
    }
    // A game clock that went back does not hold the next poll off.
    int64_t sinceMiss = DiffMs(now, sLastMiss);
    if (sPolled && !sConnected && sinceMiss >= 0 && sinceMiss < 1000) return;
    XInputState st;
    memset(&st, 0, sizeof st);
    DWORD answer = sGetState(0, &st);
    sPolled = true;
    sConnected = answer == kXInputOk;
    if (!sConnected) {
        ReleasePad();
        sLastMiss = now;
        gPadState = PadState::NotConnected;
        return;
    }
    gPadState = PadState::Connected;
    uint32_t was = sPadKeys;
    uint32_t keys = 0;
    for (const PadButton& b : kPadButtons)
        if (st.pad.buttons & b.bit) keys |= PadBit(b.code);
    if (Hysteresis(st.pad.leftTrigger, (was & PadBit(VK_PAD_LT)) != 0, kPadTriggerOn, kPadTriggerOff))
        keys |= PadBit(VK_PAD_LT);
    if (Hysteresis(st.pad.rightTrigger, (was & PadBit(VK_PAD_RT)) != 0, kPadTriggerOn, kPadTriggerOff))
        keys |= PadBit(VK_PAD_RT);
    int y = st.pad.thumbLY, x = st.pad.thumbLX;
    sStickW = Hysteresis(y, sStickW, kPadStickOn, kPadStickOff);
    sStickS = Hysteresis(-y, sStickS, kPadStickOn, kPadStickOff);
    sStickD = Hysteresis(x, sStickD, kPadStickOn, kPadStickOff);
    sStickA = Hysteresis(-x, sStickA, kPadStickOn, kPadStickOff);
    // Held as the pad became usable: up first. A button let go counts again from its next press.
    sPadBlocked = sUsable ? sPadBlocked & keys : keys;
    sPadKeys = keys;
    sUsable = true;
    NoteMovedBindings();
}

// A pad key as ReadPad found it, unless it waits for its release; any other code is never
// down on the pad.
static bool PadDown(int code) {
    return IsPadKey(code) && ((sPadKeys & ~sPadBlocked) & PadBit(code)) != 0;
}

// A pad binding of key, or the left stick for W, A, S, D, is held. The modifier and the
// bindings count only as pad keys.
static bool HeldThroughPad(int key) {
    if (!sOn || (sPadKeys == 0 && !sStickW && !sStickA && !sStickS && !sStickD)) return false;
    NoteMovedBindings();
    bool modifier = sModifier && PadDown(*sModifier);
    if (modifier || sFlying) {
        if ((key == VK_KEY_W && sStickW) || (key == VK_KEY_A && sStickA) || (key == VK_KEY_S && sStickS) ||
            (key == VK_KEY_D && sStickD))
            return true;
    }
    if (!modifier) return false;
    for (int i = 0; i < sBindingCount; ++i)
        if (*sBindings[i].key == key && PadDown(*sBindings[i].pad)) return true;
    return false;
}

// ---- The game's controls under a chord ------------------------------------------------------

// Each control's hash is joaat of its lower-cased name (as H_INPUT_JUMP is of "input_jump");
// a test computes them from the names.
const PadControl kPadControls[] = {
    {VK_PAD_A, 0x8FFC75D6u, "INPUT_SPRINT"},
    {VK_PAD_A, 0x5181713Du, "INPUT_CONTEXT_A"},
    {VK_PAD_B, 0xE30CD707u, "INPUT_RELOAD"},
    {VK_PAD_B, 0xB2F377E8u, "INPUT_MELEE_ATTACK"},
    {VK_PAD_X, 0xD9D0E1C0u, "INPUT_JUMP"},
    {VK_PAD_X, 0xB5EEEFB7u, "INPUT_MELEE_BLOCK"},
    {VK_PAD_Y, 0xCEFD9220u, "INPUT_ENTER"},
    {VK_PAD_Y, 0x2277FAE9u, "INPUT_MELEE_GRAPPLE"},
    {VK_PAD_Y, 0xD51B784Fu, "INPUT_CONTEXT_Y"},
    {VK_PAD_RB, 0xDE794E3Eu, "INPUT_COVER"},
    {VK_PAD_RB, 0x1ECA87D4u, "INPUT_SPECIAL_ABILITY_ACTION"},
    {VK_PAD_LB, 0xAC4BD4F1u, "INPUT_OPEN_WHEEL_MENU"},
    {VK_PAD_LB, 0xB238FE0Bu, "INPUT_TOGGLE_HOLSTER"},
    {VK_PAD_LT, 0xF84FA74Fu, "INPUT_AIM"},
    {VK_PAD_LT, 0xF8982F00u, "INPUT_INTERACT_LOCKON"},
    {VK_PAD_RT, 0x07CE1E61u, "INPUT_ATTACK"},
    {VK_PAD_UP, 0x24978A28u, "INPUT_WHISTLE"},
    {VK_PAD_DOWN, 0xCF8A4ECAu, "INPUT_REVEAL_HUD"},
    {VK_PAD_DOWN, 0x0F39B3D4u, "INPUT_SELECT_RADAR_MODE"},
    {VK_PAD_LEFT, 0x80F28E95u, "INPUT_PLAYER_MENU"},
    {VK_PAD_LEFT, 0x827E9EE8u, "INPUT_SWITCH_SHOULDER"},
    {VK_PAD_RIGHT, 0x4CC0E2FEu, "INPUT_OPEN_SATCHEL_MENU"},
    {VK_PAD_RIGHT, 0xC1989F95u, "INPUT_QUICK_USE_ITEM"},
    {VK_PAD_START, 0xE31C6A41u, "INPUT_MAP"},
    {VK_PAD_START, 0xD82E0BD2u, "INPUT_FRONTEND_PAUSE"},
    {VK_PAD_BACK, 0x7F8D09B8u, "INPUT_NEXT_CAMERA"},
    {VK_PAD_BACK, 0x620A6C5Eu, "INPUT_CINEMATIC_CAM"},
    {VK_PAD_LS, 0xDB096B85u, "INPUT_DUCK"},
    {VK_PAD_RS, 0x9959A6F0u, "INPUT_LOOK_BEHIND"},
    {VK_PAD_RS, 0xCEE12B50u, "INPUT_SPECIAL_ABILITY"},
};
const int kPadControlCount = (int)(sizeof kPadControls / sizeof kPadControls[0]);

static void DisableControlsOf(int code) {
    for (const PadControl& c : kPadControls)
        if (c.code == code) invokeV(N_DISABLE_ACTION, 0, c.hash, 0);
}

void DisableChordControls() {
    // The modifier as it is physically held: the game sees it so, whether or not it waits for
    // its release here.
    if (!sOn || !sModifier || !IsPadKey(*sModifier) || (sPadKeys & PadBit(*sModifier)) == 0) return;
    int modifier = *sModifier;
    DisableControlsOf(modifier);
    uint32_t bound = 0;
    for (int i = 0; i < sBindingCount; ++i)
        if (IsPadKey(*sBindings[i].pad) && *sBindings[i].pad != modifier) bound |= PadBit(*sBindings[i].pad);
    for (int code = VK_PAD_A; code <= VK_PAD_RS; ++code)
        if (bound & PadBit(code)) DisableControlsOf(code);
}

// ---- Key tests -----------------------------------------------------------------------------

bool KeyHeld(int key) {
    bool down = IsPadKey(key) ? PadDown(key)
                              : sFocus && (GetAsyncKeyState(key) & 0x8000) != 0 && !KeyBlocked(key & 0xFF);
    return down || HeldThroughPad(key);
}

// Each key's state at its last KeyJP call (low byte of the key code).
static unsigned char gKeyWas[256];

bool KeyJP(int key) {
    unsigned char d = KeyHeld(key) ? 1 : 0;
    int i = key & 0xFF;
    bool jp = d == 1 && gKeyWas[i] == 0;
    gKeyWas[i] = d;
    return jp;
}

int ReleasedPeds(const Frame& f, int (&out)[2]) {
    out[0] = f.playerPed;
    if (f.poweredPed == 0 || f.poweredPed == f.playerPed) return 1;
    out[1] = f.poweredPed;
    return 2;
}

void KeySeen(int key) {
    gKeyWas[key & 0xFF] = KeyHeld(key) ? 1 : 0;
}

void ShowMsg(const char* text, int now, int ms) {
    gCmbMsg = text;
    gCmbUntil = AddMs(now, ms);
}
