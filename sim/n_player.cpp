// Natives of the player, the game clock, the frame and the screen.

#include "sim/natives.h"
#include "sim/simhost.h"

namespace sim {

// Answers the plugin's queries for the player ped, the game clock, the frame time and the screen
// size straight from the world state. N_DISABLE_ACTION is accepted here and does nothing. The
// screen size is written only through the out-pointers the call passes.
static void PlayerPedId(const Call& c) {
    c.RetInt(W().playerHandle);
}
static void GameTimer(const Call& c) {
    c.RetInt(W().now);
}
static void FrameTime(const Call& c) {
    c.RetFloat(W().frameTime);
}
static void DisableAction(const Call&) {}
static void ScreenResolution(const Call& c) {
    int* w = c.P<int>(0);
    int* h = c.P<int>(1);
    // Each dimension is checked on its own: a null pointer is skipped, and in chaos mode Chance(4)
    // can replace the value with Extreme().
    if (w) *w = W().chaos && Chance(4) ? (int)Extreme() : W().screenW;
    if (h) *h = W().chaos && Chance(4) ? (int)Extreme() : W().screenH;
}

static NativeReg r1{N_PLAYER_PED_ID, "player ped", PlayerPedId};
static NativeReg r2{N_GAME_TIMER, "game timer", GameTimer};
static NativeReg r3{N_FRAME_TIME, "frame time", FrameTime};
static NativeReg r4{N_DISABLE_ACTION, "disable input action", DisableAction};
static NativeReg r5{N_SCREEN_RESOLUTION, "screen resolution", ScreenResolution};

} // namespace sim
