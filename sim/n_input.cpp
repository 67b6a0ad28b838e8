// The game's input actions as the plugin queries them. The attack action follows the left
// mouse button (read through GetAsyncKeyState, so the scripted keyboard of the simulated
// host and the real key state under Wine both drive it); other actions are never held. An
// action disabled for the frame reads as not held through the plain query, and as it is
// through the disabled-input query.

#include <algorithm>

#include "host/natives.h"
#include "host/platform.h"
#include "sim/natives.h"

namespace sim {

constexpr uint32_t kInputAttack = 0x07CE1E61; // the game's attack action
constexpr int kVkLeftButton = 1;

static bool RawHeld(uint32_t input) {
    return input == kInputAttack && (GetAsyncKeyState(kVkLeftButton) & 0x8000) != 0;
}

static bool Disabled(uint32_t input) {
    const std::vector<uint32_t>& d = W().disabledInputs;
    return std::find(d.begin(), d.end(), input) != d.end();
}

// (0, input hash) -> int
static void InputHeld(const Call& c) {
    c.RetInt(RawHeld(c.U(1)) && !Disabled(c.U(1)) ? 1 : 0);
}
static void DisabledInputHeld(const Call& c) {
    c.RetInt(RawHeld(c.U(1)) ? 1 : 0);
}
// (0, input hash, 1)
static void DisableAction(const Call& c) {
    if (!Disabled(c.U(1))) W().disabledInputs.push_back(c.U(1));
}

static NativeReg r1{N_INPUT_HELD, "input action held", InputHeld};
static NativeReg r2{N_DISABLED_INPUT_HELD, "input action held, disabled or not", DisabledInputHeld};
static NativeReg r3{N_DISABLE_ACTION, "disable an input action for this frame", DisableAction};

} // namespace sim
