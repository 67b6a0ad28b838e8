// libFuzzer target: a settings file together with a short scripted session, so that every
// settings value meets every power. The plugin's sources are linked in (a library of their
// own, whose globals are put back to their state at load before every input) and the driver's
// update() runs once per frame against the simulated world; after every frame the invariants
// of the chaos soak (soak/check.h) are checked, and a broken one stops the run.
//
// The input is a settings file, then the line kSessionMark, then the session: byte pairs
// (operation, argument). Without the mark it is all settings file and the session is
// DefaultSession(), which goes through every power. The settings part may hold later versions
// of the file after lines kVersionMark, which the session saves while the plugin reads the file
// again (ReloadOnSave). Keys, the game controller, the world and the settings file all come
// from the session (fuzz/session.h). Every session starts with the powers switched on among a
// few peds and a wagon, and ends with them switched off.
//
// Index
//   The session
//   The input

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/settings.h"
#include "fuzz/harness.h"
#include "fuzz/session.h"
#include "host/frame.h"
#include "host/platform.h"
#include "senses/lock.h"
#include "sim/scenario.h"
#include "sim/sim.h"
#include "sim/simhost.h"
#include "soak/check.h"
#include "strength/grab.h"
#include "strength/internal.h"

namespace {

// ---- The session -------------------------------------------------------------------------------

std::string gSettingsPath; // the settings file beside the host executable (host path)

struct Session {
    soak::Checker* check;
    fuzz::SettingsFile* file;
    std::vector<std::string> versions; // of the settings file; [0] at the start
    size_t saved = 0;                  // the version last saved
    const int* keys[24];               // the key of each slot, as now set
    uint32_t chord = 0;                // pad keys held by a chord (bit code - VK_PAD_A)
    int frames = 0;
};

void RunFrame(Session& s) {
    std::string bad = fuzz::CheckedFrame(*s.check);
    if (!bad.empty()) fuzz::Stop("session fuzz", bad, s.frames);
    ++s.frames;
}

V3 Ahead(float d, float side) {
    const sim::World& w = sim::W();
    V3 p = w.entities[0].pos, f = w.CamFwd();
    return {p.x + f.x * d + f.y * side, p.y + f.y * d - f.x * side, w.groundZ};
}

// A handle the powers are busy with (held, thrown, slammed, locked, frozen), or any entity.
int Busy(uint8_t arg) {
    std::vector<int> b = {gGrabbed, gThrownEnt, gSlamEnt, gHasTarget ? gTarget : 0};
    for (const Frozen& r : gFroz)
        if (r.active) b.push_back(r.ped);
    b.erase(std::remove_if(b.begin(), b.end(), [](int h) { return h < 2; }), b.end());
    if (b.empty()) {
        const sim::World& w = sim::W();
        return w.entities.size() > 1 ? w.entities[1 + arg % (w.entities.size() - 1)].handle : 0;
    }
    return b[arg % b.size()];
}

void Strike(int h, uint8_t arg) {
    sim::World& w = sim::W();
    if (h < 2) return;
    if (arg % 3 == 0)
        w.Vanish(h);
    else if (arg % 3 == 1)
        w.Kill(h);
    else
        w.Reuse(h, arg & 8 ? sim::kVehicle : sim::kPed, Ahead((float)(arg % 7), 0.5f));
}

void Toggle(Session& s, int key) {
    bool& k = sim::W().keys[key & 0xFF];
    k = !k;
}

bool PadKeyDown(int i) {
    const sim::Pad& p = sim::W().pad;
    if (soak::kPadBits[i]) return (p.buttons & soak::kPadBits[i]) != 0;
    return (i == VK_PAD_LT - VK_PAD_A ? p.leftTrigger : p.rightTrigger) > kPadTriggerOn;
}

void SetPadKey(int i, bool down) {
    sim::Pad& p = sim::W().pad;
    if (soak::kPadBits[i])
        p.buttons =
            down ? (uint16_t)(p.buttons | soak::kPadBits[i]) : (uint16_t)(p.buttons & ~soak::kPadBits[i]);
    else
        (i == VK_PAD_LT - VK_PAD_A ? p.leftTrigger : p.rightTrigger) = down ? 255 : 0;
    ++p.packet;
}

// The modifier as now set and a binding's pad key as now set go down; a chord down goes up.
void Chord(Session& s, uint8_t arg) {
    if (s.chord) {
        for (int i = 0; i < 16; ++i)
            if (s.chord >> i & 1) SetPadKey(i, false);
        s.chord = 0;
        return;
    }
    for (int code : {KEY_PAD_MOD, *kPadBindings[arg % kPadBindingCount].pad})
        if (IsPadKey(code)) {
            SetPadKey(code - VK_PAD_A, true);
            s.chord |= 1u << (code - VK_PAD_A);
        }
}

void PadOperation(Session& s, uint8_t op, uint8_t arg) {
    sim::World& w = sim::W();
    switch (op) {
    case kOpPadButton:
        SetPadKey(arg % 16, !PadKeyDown(arg % 16));
        break;
    case kOpPadChord:
        Chord(s, arg);
        break;
    case kOpPadStick: {
        auto axis = [](float v) { return (int16_t)lroundf(v >= 0 ? v * 32767.0f : v * 32768.0f); };
        (arg & 1 ? w.pad.thumbRX : w.pad.thumbLX) = axis(kStickAxis[arg >> 1 & 7]);
        (arg & 1 ? w.pad.thumbRY : w.pad.thumbLY) = axis(kStickAxis[arg >> 4 & 7]);
        ++w.pad.packet;
        break;
    }
    case kOpPadTrigger:
        (arg & 1 ? w.pad.rightTrigger : w.pad.leftTrigger) = (uint8_t)(arg >> 1 << 1 | arg >> 7);
        ++w.pad.packet;
        break;
    case kOpPad:
        if (arg % 4 == 0) w.pad.connected = !w.pad.connected;
        if (arg % 4 == 1) w.xinput14 = w.xinput910 = !w.xinput14;
        if (arg % 4 >= 2) {
            bool connected = w.pad.connected;
            uint32_t packet = w.pad.packet;
            w.pad = sim::Pad();
            w.pad.connected = connected;
            w.pad.packet = packet + 1;
            s.chord = 0;
        }
        break;
    }
}

void FileOperation(Session& s, uint8_t op, uint8_t arg) {
    using F = sim::ScenarioEvent;
    switch (op) {
    case kOpFile:
        if (arg % 5 == 0) {
            s.saved = (size_t)(arg / 5) % s.versions.size();
            s.file->Do(F::Write, s.versions[s.saved]);
        } else {
            static const F::FileAction kActions[] = {F::Touch, F::Delete, F::Lock, F::Unlock};
            s.file->Do(kActions[arg % 5 - 1]);
        }
        break;
    case kOpFileCut: {
        const std::string& v = s.versions[s.saved];
        s.file->Do(F::Write, v.substr(0, v.size() * arg / 255));
        break;
    }
    case kOpFileFault:
        sim::W().fileReadFailsAfter = arg == 255 ? -1 : (long)arg * 16;
        break;
    }
}

void Operation(Session& s, uint8_t op, uint8_t arg) {
    static const int kCounts[] = {-1,  -2147483647, 0,   1,    3,    255,  256,
                                  511, 512,         513, 1023, 1024, 1025, 2147483647};
    static const float kFrameTimes[] = {0.0005f, 0.001f, 0.016f, 0.033f, 0.1f, 0.101f, 0.5f, 0.016f};
    sim::World& w = sim::W();
    op %= kOpCount;
    if (op >= kOpPadButton && op <= kOpPad) return PadOperation(s, op, arg);
    if (op >= kOpFile) return FileOperation(s, op, arg);
    switch (op) {
    case kOpKey:
    case kOpKey + 1:
    case kOpKey + 2:
        Toggle(s, *s.keys[arg % 24]);
        break;
    case kOpRun:
        for (int i = 1 + arg % 48; i > 0 && s.frames < kMaxFrames; --i)
            RunFrame(s);
        break;
    case kOpPitch:
        w.camPitch = (float)(arg % 181) - 90.0f;
        break;
    case kOpHeading:
        w.camHeading = (float)arg * (360.0f / 256.0f) - 180.0f;
        break;
    case kOpPed:
        w.AddPed(Ahead(0.5f + (float)(arg % 20), (float)(arg / 20 % 5) - 2.0f), arg & 1 ? 40 : 600);
        break;
    case kOpWagon:
        w.AddWagon(Ahead(2.0f + (float)(arg % 10), 0.0f));
        break;
    case kOpStrikeBusy:
        Strike(Busy(arg), arg);
        break;
    case kOpStrikeAny:
        if (w.entities.size() > 1) Strike(w.entities[1 + arg % (w.entities.size() - 1)].handle, arg / 3);
        break;
    case kOpNoPlayer:
        w.playerHandle = w.playerHandle ? 0 : 1;
        break;
    case kOpSeat:
        (arg & 1 ? w.inVehicle : w.onMount) = !(arg & 1 ? w.inVehicle : w.onMount);
        break;
    case kOpHostile:
        w.chaos = arg ? 2654435761u * arg : 0;
        break;
    case kOpPedCount:
        w.pedCountOverride =
            arg == 255 ? sim::World::kNoOverride : kCounts[arg % (sizeof kCounts / sizeof kCounts[0])];
        break;
    case kOpFrameTime:
        w.frameTime = kFrameTimes[arg % 8];
        break;
    case kOpAssets:
        if (arg % 4 == 0) w.animLoadFrames = w.animLoadFrames < 0 ? 2 : -1;
        if (arg % 4 == 1) w.txdLoadRequests = w.txdLoadRequests < 0 ? 2 : -1;
        if (arg % 4 == 2) w.ptfxLoadFrames = w.ptfxLoadFrames < 0 ? 2 : -1;
        if (arg % 4 == 3) {
            w.entities[0].pos.z = (float)(arg % 64);
            w.entities[0].vel = {};
        }
        break;
    }
}

// Releases every key, runs a frame, and taps the power key until the powers are off: the
// release at power-off meets whatever the session left.
void PowerOff(Session& s) {
    sim::World& w = sim::W();
    w.chaos = 0;
    w.playerHandle = 1;
    for (bool& k : w.keys)
        k = false;
    w.pad = sim::Pad();
    w.fileReadFailsAfter = -1;
    RunFrame(s);
    for (int i = 0; i < 2 && gSuper; ++i) {
        w.keys[KEY_TOGGLE & 0xFF] = true;
        RunFrame(s);
        w.keys[KEY_TOGGLE & 0xFF] = false;
        RunFrame(s);
    }
    RunFrame(s);
}

} // namespace

// ---- The input ---------------------------------------------------------------------------------

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SnapshotPlugin();
    gSettingsPath = fuzz::MakeGameFolders("session");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string in((const char*)data, size);
    size_t mark = in.find(kSessionMark);
    std::string files = in.substr(0, mark);
    std::string ops = mark == std::string::npos ? DefaultSession() : in.substr(mark + strlen(kSessionMark));
    Session s;
    for (size_t at = 0;;) {
        size_t next = files.find(kVersionMark, at);
        s.versions.push_back(files.substr(at, next == std::string::npos ? next : next - at));
        if (next == std::string::npos) break;
        at = next + strlen(kVersionMark);
    }

    fuzz::RestorePlugin();
    fuzz::ResetHost();
    fuzz::SettingsFile file(gSettingsPath);
    s.file = &file;
    if (!file.Do(sim::ScenarioEvent::Write, s.versions[0]))
        fuzz::Stop("session fuzz", "cannot write " + gSettingsPath, 0);
    fuzz::StartPlugin();

    sim::World& w = sim::W();
    w.frameTime = kFrameTime;
    w.animLoadFrames = 1;
    w.ptfxLoadFrames = 1;
    w.txdLoadRequests = 2;
    w.AddPed({0, 2.5f, 0}, 600);
    w.AddPed({-1, 5, 0}, 600);
    w.AddPed({2, 9, 0}, 40);
    w.AddWagon({1.5f, 4, 0});

    soak::Checker check(soak::LinkedPlugin());
    s.check = &check;
    static const int kFixed[10] = {87, 65, 83, 68, 2, 1, 118, 119, 121, 122};
    const int* keys[24] = {&KEY_TOGGLE, &KEY_FWD,   &KEY_DOWN,  &KEY_BOOST, &KEY_HEAT,  &KEY_FREEZE,
                           &KEY_CLAP,   &KEY_SLAM,  &KEY_LEAP,  &KEY_HERO,  &KEY_CYCLE, &KEY_COMBAT,
                           &KEY_XRAY,   &KEY_GRAB,  &kFixed[0], &kFixed[1], &kFixed[2], &kFixed[3],
                           &kFixed[4],  &kFixed[5], &kFixed[6], &kFixed[7], &kFixed[8], &kFixed[9]};
    memcpy(s.keys, keys, sizeof keys);

    // Powers on.
    RunFrame(s);
    w.keys[KEY_TOGGLE & 0xFF] = true;
    RunFrame(s);
    w.keys[KEY_TOGGLE & 0xFF] = false;
    for (size_t i = 0; i + 1 < ops.size() && s.frames < kMaxFrames; i += 2)
        Operation(s, (uint8_t)ops[i], (uint8_t)ops[i + 1]);
    RunFrame(s);
    PowerOff(s);
    return 0;
}
