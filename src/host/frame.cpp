// The frame context's globals, the key tests and the message line's writer.

#include "host/frame.h"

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

bool KeyHeld(int key) {
    return (GetAsyncKeyState(key) & 0x8000) != 0;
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

void KeySeen(int key) {
    gKeyWas[key & 0xFF] = KeyHeld(key) ? 1 : 0;
}

void ShowMsg(const char* text, int now, int ms) {
    gCmbMsg = text;
    gCmbUntil = AddMs(now, ms);
}
