// The session part of the session fuzzer's input (fuzz/session_fuzz.cpp): byte pairs of an
// operation and its argument, after a line kSessionMark that ends the settings file.
#pragma once

#include <string>

// The line between the settings file and the session.
constexpr const char* kSessionMark = "\n=== session ===\n";

// Frames a session runs at most, beside its start and its final power-off; a frame lasts
// kFrameTime seconds unless the session says otherwise.
constexpr int kMaxFrames = 600;
constexpr float kFrameTime = 0.05f;

// Operations (the operation byte modulo 16). Keys are slots, so that a settings file that
// moves a power to another key moves the session's presses with it: 0 power, 1 fly, 2
// descend, 3 boost, 4 heat vision, 5 freeze breath, 6 thunderclap, 7 slam, 8 leap, 9 hero,
// 10 target cycle, 11 strength, 12 x-ray, 13 grab, 14 W, 15 A, 16 S, 17 D, 18 right mouse
// button (lock), 19 left mouse button (attack), 20 F7, 21 F8, 22 F10, 23 F11.
enum : unsigned char {
    kOpKey = 0,        // 0, 1, 2: the key in slot argument % 24 goes down, or up again
    kOpRun = 3,        // argument % 48 + 1 frames
    kOpPitch = 4,      // camera pitch argument % 181 - 90 degrees
    kOpHeading = 5,    // camera heading argument * 360 / 256 - 180 degrees
    kOpPed = 6,        // a ped appears ahead
    kOpWagon = 7,      // a wagon appears ahead
    kOpStrikeBusy = 8, // what the powers hold, threw, slammed, locked or froze vanishes, dies or
                       // is re-used (argument % 3)
    kOpStrikeAny = 9,  // any entity, likewise
    kOpNoPlayer = 10,  // the player-ped native answers 0, or the player again
    kOpSeat = 11,      // in or out of a vehicle (odd argument) or off or on a mount
    kOpHostile = 12,   // a hostile host from a seed (0: off)
    kOpPedCount = 13,  // the ped list answers a count of its own (255: off)
    kOpFrameTime = 14, // the frame time the game reports
    kOpAssets = 15     // animations, textures or particles stop loading or load again; or the
                       // player is put up in the air
};

enum : unsigned char {
    kSlotPower = 0,
    kSlotFly,
    kSlotDescend,
    kSlotBoost,
    kSlotHeat,
    kSlotFreeze,
    kSlotClap,
    kSlotSlam,
    kSlotLeap,
    kSlotHero,
    kSlotCycle,
    kSlotStrength,
    kSlotXray,
    kSlotGrab,
    kSlotW,
    kSlotA,
    kSlotS,
    kSlotD,
    kSlotLock,
    kSlotAttack,
    kSlotF7,
    kSlotF8,
    kSlotF10,
    kSlotF11
};

// A session through every power, with the powers switched off and on in the middle of a
// hold, a freeze and a flight: what runs when the input has no session of its own.
inline std::string DefaultSession() {
    std::string s;
    auto op = [&](int o, int a) {
        s += (char)o;
        s += (char)a;
    };
    auto run = [&](int frames) {
        for (; frames > 0; frames -= 48)
            op(kOpRun, (frames > 48 ? 48 : frames) - 1);
    };
    auto tap = [&](int slot, int frames) {
        op(kOpKey, slot);
        run(1);
        op(kOpKey, slot);
        run(frames);
    };
    auto hold = [&](int slot, int frames) {
        op(kOpKey, slot);
        run(frames);
        op(kOpKey, slot);
    };
    run(2);
    tap(kSlotLock, 2);  // lock on the nearest ped
    tap(kSlotHeat, 80); // charge, fire at it, the recharge begins
    tap(kSlotLock, 2);
    hold(kSlotFreeze, 15); // freeze the peds ahead
    tap(kSlotGrab, 8);     // take a frozen ped
    tap(kSlotGrab, 4);     // throw it
    tap(kSlotGrab, 4);     // and another
    tap(kSlotSlam, 10);    // grab slam, with its second blast
    tap(kSlotStrength, 2);
    hold(kSlotAttack, 30); // the combo chain
    tap(kSlotClap, 25);
    tap(kSlotGrab, 4);
    tap(kSlotPower, 3); // off while holding
    tap(kSlotPower, 3);
    hold(kSlotFreeze, 10);
    op(kOpStrikeBusy, 1); // a frozen ped dies
    tap(kSlotPower, 3);   // off while freezing
    tap(kSlotPower, 3);
    hold(kSlotFly, 8); // take off
    hold(kSlotW, 25);  // fly
    tap(kSlotBoost, 3);
    tap(kSlotHero, 25); // hero dive and its slam
    hold(kSlotFly, 8);
    tap(kSlotPower, 3); // off in flight
    tap(kSlotPower, 3);
    tap(kSlotSlam, 25); // slam dive
    tap(kSlotLeap, 25);
    tap(kSlotXray, 4);
    tap(kSlotF7, 2);
    tap(kSlotF8, 2);
    tap(kSlotF10, 2);
    tap(kSlotF11, 2);
    op(kOpNoPlayer, 0);
    run(5);
    op(kOpNoPlayer, 0);
    op(kOpSeat, 1);
    run(5);
    op(kOpSeat, 1);
    op(kOpPedCount, 8);
    run(5);
    op(kOpPedCount, 255);
    op(kOpHostile, 7);
    run(30);
    op(kOpHostile, 0);
    run(5);
    return s;
}
