// The game controller as XInput answers the plugin: pad 0 of the world, connected or not.
// Portable: the Linux stand-in of XInputGetState (win32.cpp) and the Wine stage's stand-in
// xinput1_4.dll (through the stand-in hook) both answer here, so both hosts record each call.

#include <cstring>

#include "sim/simhost.h"

namespace sim {

DWORD AnswerXInput(DWORD user, XInputState* state) {
    HostScope hs;
    World& w = W();
    if (Rec().frames.empty()) Rec().frames.emplace_back();
    bool connected = user == 0 && w.pad.connected;
    XInputState s;
    memset(&s, 0, sizeof s);
    if (connected) {
        s.packet = w.pad.packet;
        s.pad.buttons = w.pad.buttons;
        s.pad.leftTrigger = w.pad.leftTrigger;
        s.pad.rightTrigger = w.pad.rightTrigger;
        s.pad.thumbLX = w.pad.thumbLX;
        s.pad.thumbLY = w.pad.thumbLY;
        s.pad.thumbRX = w.pad.thumbRX;
        s.pad.thumbRY = w.pad.thumbRY;
    }
    // A hostile host: any buttons, the ends of every axis, and answers that come and go.
    if (w.chaos && Chance(4)) {
        uint32_t bits = Extreme();
        s.pad.buttons = (WORD)bits;
        s.pad.leftTrigger = (BYTE)(bits >> 16);
        s.pad.rightTrigger = (BYTE)(bits >> 24);
        s.pad.thumbLX = Chance(2) ? -32768 : 32767;
        s.pad.thumbLY = (SHORT)Extreme();
        connected = !connected;
    }
    Rec().Cur().padPolls.push_back({(int)user, connected});
    if (!connected) return kXInputNotConnected;
    if (state) *state = s;
    return kXInputOk;
}

} // namespace sim
