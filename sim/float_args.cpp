// The float arguments of every native the simulated host answers, as the plugin pushes them
// (see the comments in src/host/natives.inc). Every native of the plugin has a row, one
// without float arguments too (no slots), so that a new native cannot slip past the check.

#include "sim/float_args.h"

#include <initializer_list>

#include "host/natives.h"
#include "sim/natives.h"

namespace sim {

namespace {

constexpr uint64_t Slots(std::initializer_list<int> args) {
    uint64_t m = 0;
    for (int a : args)
        m |= uint64_t(1) << a;
    return m;
}

struct FloatRow {
    uint64_t hash;
    uint64_t mask;
};

const FloatRow kFloatRows[] = {
    // Player, time, frame.
    {N_PLAYER_PED_ID, 0},
    {N_GAME_TIMER, 0},
    {N_FRAME_TIME, 0},
    {N_DISABLE_ACTION, 0},
    {N_SCREEN_RESOLUTION, 0},
    // Camera.
    {N_CAM_ROT, 0},
    {N_CAM_POS, 0},
    {N_INPUT_HELD, 0},
    {N_DISABLED_INPUT_HELD, 0},
    {N_SHAKE_CAM, Slots({1})},             // (name, amplitude)
    {N_WORLD_TO_SCREEN, Slots({0, 1, 2})}, // (x, y, z, float* sx, float* sy)
    // Entities.
    {N_ENTITY_EXISTS, 0},
    {N_ENTITY_COORDS, 0},
    {N_ENTITY_VELOCITY, 0},
    {N_HEIGHT_ABOVE_GROUND, 0},
    {N_PED_IN_VEHICLE, 0},
    {N_PED_ON_MOUNT, 0},
    {N_GET_HEALTH, 0},
    {N_SET_HEALTH, 0},
    {N_SET_MAX_HEALTH, 0},
    {N_SET_INVINCIBLE, 0},
    {N_SET_CAN_RAGDOLL, 0},
    {N_SET_VELOCITY, Slots({1, 2, 3})}, // (entity, x, y, z)
    {N_SET_COORDS, Slots({1, 2, 3})},   // (entity, x, y, z, 0, 0, 0)
    {N_SET_ROTATION, Slots({1, 2, 3})}, // (entity, pitch, roll, heading, 2, 1)
    {N_MOVE_RATE, Slots({1})},          // (ped, rate)
    {N_ENTITY_DEAD, 0},
    {N_ENTITY_KIND, 0},
    {N_PED_FORWARD, 0},
    {N_IS_RAGDOLL, 0},
    {N_RAGDOLL, 0},                      // (ped, min ms, max ms, 0, 1, 1, 0)
    {N_PUSH, Slots({2, 3, 4, 5, 6, 7})}, // (entity, 1, force xyz, offset xyz, flags)
    {N_DAMAGE_PED, 0},                   // (ped, amount, 1, 0, 0)
    {N_PIN, 0},
    {N_SET_COLLISION, 0},
    {N_ATTACH, Slots({3, 4, 5, 6, 7, 8})}, // (held, player, bone, offset xyz, rotation xyz, ...)
    {N_DETACH, 0},
    {N_IS_ATTACHED, 0},
    {N_PED_RELATED, 0},
    {N_RELEASE_HANDLE, 0},
    {N_HIDE_REQUEST, 0},
    {N_HIDE_COMPANION, 0},
    // Bones.
    {N_BONE_INDEX, 0},
    {N_BONE_POS, 0},
    {N_BONE_OFFSET_POS, Slots({2, 3, 4})}, // (ped, bone id, offset xyz)
    // Tasks and animation.
    {N_CLEAR_TASKS, 0},
    {N_CLEAR_TASKS_NOW, 0},
    {N_REQUEST_ANIM_DICT, 0},
    {N_ANIM_DICT_LOADED, 0},
    {N_PLAYING_ANIM, 0},
    {N_PLAY_ANIM, Slots({3, 4, 7})}, // (ped, dict, clip, in, out, -1, flags, phase, ...)
    {N_ANIM_PHASE, 0},
    {N_ANIM_SPEED, Slots({3})}, // (entity, dict, clip, speed)
    // Ray probe.
    {N_START_PROBE, Slots({0, 1, 2, 3, 4, 5})}, // (from xyz, to xyz, -1, ignore, 4)
    {N_PROBE_RESULT, 0},
    // Effects.
    {N_HASH_NAME, 0},
    {N_REQUEST_PTFX, 0},
    {N_PTFX_LOADED, 0},
    {N_USE_PTFX_ASSET, 0},
    {N_PTFX_AT, Slots({1, 2, 3, 4, 5, 6, 7})}, // (name, xyz, rotation xyz, scale, 0, 0, 0)
    {N_DRAW_MARKER, Slots({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})}, // (type, xyz, dir, rot, size, ...)
    {N_DRAW_LIGHT, Slots({0, 1, 2, 6, 7})},                          // (xyz, r, g, b, reach, strength)
    {N_EXPLOSION, Slots({0, 1, 2, 4, 7})}, // (xyz, type, scale, 1, 0 or 1, 0 or strength)
    {N_PLAY_SOUND_FE, 0},
    // Screen.
    {N_TEXT_SCALE, Slots({0, 1})}, // (scale, scale)
    {N_TEXT_COLOUR, 0},
    {N_DRAW_TEXT, Slots({1, 2})},            // (text, x, y)
    {N_DRAW_RECT, Slots({0, 1, 2, 3})},      // (x, y, w, h, r, g, b, a, 0, 0)
    {N_DRAW_SPRITE, Slots({2, 3, 4, 5, 6})}, // (dict, name, x, y, w, h, rotation, r, g, b, a, 0)
    {N_REQUEST_TXD, 0},
    {N_TXD_LOADED, 0},
};

} // namespace

uint64_t FloatArgMask(uint64_t hash, bool* known) {
    for (const FloatRow& r : kFloatRows)
        if (r.hash == hash) {
            if (known) *known = true;
            return r.mask;
        }
    if (known) *known = false;
    return 0;
}

std::vector<uint64_t> NativesWithoutFloatRow() {
    std::vector<uint64_t> out;
    for (const NativeRow& n : kNativeRows) {
        bool known = false;
        FloatArgMask(n.hash, &known);
        if (!known) out.push_back(n.hash);
    }
    for (uint64_t h : RegisteredNatives()) {
        bool known = false;
        FloatArgMask(h, &known);
        if (!known) out.push_back(h);
    }
    return out;
}

std::vector<uint64_t> FloatRowsBeyondArgc() {
    std::vector<uint64_t> out;
    for (const NativeRow& n : kNativeRows)
        if ((FloatArgMask(n.hash) >> n.argc) != 0) out.push_back(n.hash);
    return out;
}

} // namespace sim
