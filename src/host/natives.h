// Every native hash the plugin calls, named once. Call sites use these names only.
// Comments give the pushed arguments and the result used.
#pragma once

#include <cstdint>

// ---- Player, time, frame --------------------------------------------------------------
constexpr uint64_t N_PLAYER_PED_ID = 0x096275889B8E0EE0;       // () -> ped
constexpr uint64_t N_GAME_TIMER = 0x4F67E8ECA7D3F667;          // () -> int ms
constexpr uint64_t N_FRAME_TIME = 0x5E72022914CE3C38;          // () -> float s
constexpr uint64_t N_DISABLE_ACTION = 0xFE99B66D079CF6BC;      // (0, input hash, 1)
constexpr uint64_t N_INPUT_HELD = 0xF3A21BCD95725A4A;          // (0, input hash) -> int
constexpr uint64_t N_DISABLED_INPUT_HELD = 0xE2587F8CBBD87B1D; // (0, input hash) -> int
constexpr uint64_t N_SCREEN_RESOLUTION = 0x66773C92835D0909;   // (int* w, int* h)

// ---- Camera ---------------------------------------------------------------------------
constexpr uint64_t N_CAM_ROT = 0x0252D2B5582957A6;         // (2) -> Vector3 degrees (pitch, roll, heading)
constexpr uint64_t N_CAM_POS = 0x595320200B98596E;         // () -> Vector3
constexpr uint64_t N_SHAKE_CAM = 0xD9B31B4650520529;       // (name, amplitude)
constexpr uint64_t N_WORLD_TO_SCREEN = 0xCB50D7AFCC8B0EC6; // (x, y, z, float* sx, float* sy) -> int

// ---- Entities -------------------------------------------------------------------------
constexpr uint64_t N_ENTITY_EXISTS = 0xD42BD6EB2E0F1677;       // (entity) -> int
constexpr uint64_t N_ENTITY_DEAD = 0x7D5B1F88E7504BBA;         // (entity) -> int
constexpr uint64_t N_ENTITY_COORDS = 0xA86D5F069399F44D;       // (entity, 1, 1) -> Vector3
constexpr uint64_t N_ENTITY_VELOCITY = 0x4805D2B1D8CF94A9;     // (entity, 0) -> Vector3
constexpr uint64_t N_HEIGHT_ABOVE_GROUND = 0x0D3B5BAEA08F63E9; // (entity) -> float m
constexpr uint64_t N_ENTITY_KIND = 0x97F696ACA466B4E0;         // (entity) -> int, 1 ped, 2 vehicle
constexpr uint64_t N_SET_VELOCITY = 0x1C99BB7B6E96D16F;        // (entity, x, y, z)
constexpr uint64_t N_SET_COORDS = 0x239A3351AC1DA385;          // (entity, x, y, z, 0, 0, 0)
constexpr uint64_t N_SET_ROTATION = 0x9CC8314DFEDE441E;        // (entity, pitch, roll, heading, 2, 1)
constexpr uint64_t N_PED_FORWARD = 0x2412D9C05BB09B97;         // (ped) -> Vector3
constexpr uint64_t N_GET_HEALTH = 0x82368787EA73C0F7;          // (entity) -> int
constexpr uint64_t N_SET_HEALTH = 0xAC2767ED8BDFAB15;          // (entity, health, 0)
constexpr uint64_t N_SET_MAX_HEALTH = 0x166E7CF68597D8B5;      // (entity, max)
constexpr uint64_t N_SET_INVINCIBLE = 0xA5C38736C426FCB8;      // (entity, 0 or 1)
constexpr uint64_t N_SET_CAN_RAGDOLL = 0xB128377056A54E2A;     // (ped, 0 or 1)
constexpr uint64_t N_IS_RAGDOLL = 0x47E4E977581C5B55;          // (ped) -> int
constexpr uint64_t N_RAGDOLL = 0xAE99FB955581844A;             // (ped, 1500, 1500, 0, 1, 1, 0)
constexpr uint64_t N_PUSH = 0xF15E8F5D333F09C4;           // (entity, 1, fx, fy, fz, 0,0,0, 0, 0, 1, 1, 0, 1)
constexpr uint64_t N_DAMAGE_PED = 0x697157CED63F18D4;     // (ped, amount, 1, 0, 0)
constexpr uint64_t N_PIN = 0x7D9EFB7AD6B19754;            // (entity, 1 pin / 0 unpin)
constexpr uint64_t N_SET_COLLISION = 0xF66F820909453B8C;  // (entity, on, 0)
constexpr uint64_t N_ATTACH = 0x6B9BBD38AB0796DF;         // (held, player, bone, ...)
constexpr uint64_t N_DETACH = 0x64CDE9D6BF8ECAD3;         // (entity, 1, 0)
constexpr uint64_t N_IS_ATTACHED = 0xEE6AD63ABF59C0B7;    // (entity) -> int
constexpr uint64_t N_PED_IN_VEHICLE = 0x997ABD671D25CA0B; // (ped, 0) -> int
constexpr uint64_t N_PED_ON_MOUNT = 0x460BC76A0E10655E;   // (ped) -> int
constexpr uint64_t N_PED_RELATED = 0xE4770DA1B8FF4FD1;    // (ped) -> handle, 0 none
constexpr uint64_t N_RELEASE_HANDLE = 0xB36D3EC70963BE60; // (handle, ped)
constexpr uint64_t N_MOVE_RATE = 0x085BF80FA50A39D1;      // (ped, rate)
constexpr uint64_t N_HIDE_REQUEST = 0xFCCC886EDE3C63EC;   // (ped, 2 or 0, 1)
constexpr uint64_t N_HIDE_COMPANION = 0x6F6981D2253C208F; // (ped, 1 or 0)

// ---- Bones ----------------------------------------------------------------------------
constexpr uint64_t N_BONE_INDEX = 0xBACA8FE9C76C124E;      // (ped, name) -> int index, < 0 none
constexpr uint64_t N_BONE_POS = 0x82CFA50E34681CA5;        // (ped, index) -> Vector3
constexpr uint64_t N_BONE_OFFSET_POS = 0x17C07FC640E86B4E; // (ped, bone id, ox, oy, oz) -> Vector3

// ---- Tasks and animation ----------------------------------------------------------------
constexpr uint64_t N_CLEAR_TASKS = 0xE1EF3C1216AFF2CD;       // (ped, 1, 1)
constexpr uint64_t N_CLEAR_TASKS_NOW = 0xAAA34F8A7CB32098;   // (ped, 0, 1)
constexpr uint64_t N_REQUEST_ANIM_DICT = 0xA862A2AD321F94B4; // (dict)
constexpr uint64_t N_ANIM_DICT_LOADED = 0x27FF6FE8009B40CA;  // (dict) -> int
constexpr uint64_t N_PLAYING_ANIM = 0xDEE49D5CA6C49148;      // (ped, dict, clip, 3) -> int
constexpr uint64_t N_PLAY_ANIM = 0xEA47FE3719165B94;         // (ped, dict, clip, in, out, dur, flags, ...)
constexpr uint64_t N_ANIM_PHASE = 0x627520389E288A73;        // (entity, dict, clip) -> float
constexpr uint64_t N_ANIM_SPEED = 0xEAA885BA3CEA4E4A;        // (entity, dict, clip, speed)

// ---- Ray probe ------------------------------------------------------------------------
constexpr uint64_t N_START_PROBE = 0x377906D8A31E5586; // (from xyz, to xyz, -1, ignore, 4) -> handle
constexpr uint64_t N_PROBE_RESULT =
    0xEDE8AC7C5108FB1D; // (handle, int* hit, Vector3* pos, Vector3* n, int* ent)

// ---- Effects --------------------------------------------------------------------------
constexpr uint64_t N_HASH_NAME = 0xFD340785ADF8CFB7;      // (text) -> int hash
constexpr uint64_t N_REQUEST_PTFX = 0xF2B2353BBC0D4E8F;   // (asset hash)
constexpr uint64_t N_PTFX_LOADED = 0x65BB72F29138F5D6;    // (asset hash) -> int
constexpr uint64_t N_USE_PTFX_ASSET = 0xA10DB07FC234DD12; // (asset text)
constexpr uint64_t N_PTFX_AT = 0x2E80BF72EF7C87AC;        // (name, x, y, z, 0,0,0, scale, 0,0,0)
constexpr uint64_t N_DRAW_MARKER = 0x2A32FAA57B937173;    // (type, xyz, dir, rot, size, rgba, ...)
constexpr uint64_t N_DRAW_LIGHT = 0xD2D9E04C0DF927F4;     // (xyz, r, g, b, reach, strength)
constexpr uint64_t N_EXPLOSION = 0x7D6F58F69DA92530;      // (xyz, type, scale, 1, 0, 0)
constexpr uint64_t N_PLAY_SOUND_FE = 0x67C540AA08E4A6F5;  // (name, set, 1, 0)

// ---- Screen ---------------------------------------------------------------------------
constexpr uint64_t N_TEXT_SCALE = 0xA1253A3C870B6843;  // (scale, scale)
constexpr uint64_t N_TEXT_COLOUR = 0x16FA5CE47F184F1E; // (r, g, b, a)
constexpr uint64_t N_DRAW_TEXT = 0x16794E044C9EFB58;   // (text, x, y)
constexpr uint64_t N_DRAW_RECT = 0x405224591DF02025;   // (x, y, w, h, r, g, b, a, 0, 0)
constexpr uint64_t N_DRAW_SPRITE = 0xC9884ECADE94CB34; // (dict, name, x, y, w, h, rot, r, g, b, a, 0)
constexpr uint64_t N_REQUEST_TXD = 0xC1BA29DF5631B0F8; // (dict, 0)
constexpr uint64_t N_TXD_LOADED = 0x54D6900929CCF162;  // (dict) -> int
