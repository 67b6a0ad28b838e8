// The frame context's globals, the key tests with the game controller behind them, and the
// message line's writer.

#include "host/frame.h"

#include <cstring>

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
static bool sFlying = false;
static uint32_t sPadKeys = 0; // bit (code - VK_PAD_A) per pad key held in this frame
static bool sStickW = false, sStickA = false, sStickS = false, sStickD = false;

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
}

static void ReleasePad() {
    sPadKeys = 0;
    sStickW = sStickA = sStickS = sStickD = false;
}

void ReadPad(int now, bool on, bool flying) {
    sOn = on;
    sFlying = flying;
    if (!on) {
        ReleasePad();
        gPadState = PadState::Off;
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
    ReleasePad();
    if (!sConnected) {
        sLastMiss = now;
        gPadState = PadState::NotConnected;
        return;
    }
    gPadState = PadState::Connected;
    for (const PadButton& b : kPadButtons)
        if (st.pad.buttons & b.bit) sPadKeys |= PadBit(b.code);
    if (st.pad.leftTrigger > kPadTriggerHalf) sPadKeys |= PadBit(VK_PAD_LT);
    if (st.pad.rightTrigger > kPadTriggerHalf) sPadKeys |= PadBit(VK_PAD_RT);
    sStickW = st.pad.thumbLY > kPadStickHalf;
    sStickS = st.pad.thumbLY < -kPadStickHalf;
    sStickD = st.pad.thumbLX > kPadStickHalf;
    sStickA = st.pad.thumbLX < -kPadStickHalf;
}

// A pad key as ReadPad found it; any other code is never down on the pad.
static bool PadDown(int code) {
    return IsPadKey(code) && (sPadKeys & PadBit(code)) != 0;
}

// A pad binding of key, or the left stick for W, A, S, D, is held. The modifier and the
// bindings count only as pad keys.
static bool HeldThroughPad(int key) {
    if (!sOn || (sPadKeys == 0 && !sStickW && !sStickA && !sStickS && !sStickD)) return false;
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

// ---- Key tests -----------------------------------------------------------------------------

bool KeyHeld(int key) {
    bool down = IsPadKey(key) ? PadDown(key) : (GetAsyncKeyState(key) & 0x8000) != 0;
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
