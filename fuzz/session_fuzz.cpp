// libFuzzer target: a settings file together with a short scripted session, so that every
// settings value meets every power. The plugin's sources are linked in (a library of their
// own, whose globals are put back to their state at load before every input) and the driver's
// update() runs once per frame against the simulated world; after every frame the invariants
// of the chaos soak (soak/check.h) are checked, and a broken one stops the run.
//
// The input is a settings file, then the line kSessionMark, then the session: byte pairs
// (operation, argument). Without the mark it is all settings file and the session is
// kDefaultSession, which goes through every power. Every session starts with the powers
// switched on among a few peds and a wagon, and ends with them switched off.
//
// Index
//   The plugin's memory
//   The session
//   The input

#include <dlfcn.h>
#include <link.h>
#include <elf.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/settings.h"
#include "fuzz/session.h"
#include "host/frame.h"
#include "host/platform.h"
#include "main/driver.h"
#include "main/entry.h"
#include "senses/lock.h"
#include "sim/scenario.h"
#include "sim/sim.h"
#include "sim/simhost.h"
#include "soak/check.h"
#include "strength/grab.h"
#include "strength/internal.h"

namespace {

// ---- The plugin's memory -----------------------------------------------------------------------

// The plugin library's writable data (.data, .data.rel*, .bss) as it was at load. Copied back
// byte by byte through volatile pointers: the sanitizer's poisoned gaps between globals lie in
// these sections, and a checked copy would report them.
struct Section {
    volatile char* at;
    std::vector<char> saved;
};
std::vector<Section> gSections;

int FindPlugin(dl_phdr_info* info, size_t, void* out) {
    if (info->dlpi_name && strstr(info->dlpi_name, "libvx_fuzz_plugin.so")) {
        *(dl_phdr_info*)out = *info;
        return 1;
    }
    return 0;
}

bool Writable(const char* name) {
    return strcmp(name, ".data") == 0 || strncmp(name, ".data.rel", 9) == 0 || strcmp(name, ".bss") == 0;
}

__attribute__((no_sanitize("address"))) void CopyOut(Section& s) {
    for (size_t k = 0; k < s.saved.size(); ++k)
        s.saved[k] = s.at[k];
}

void SnapshotPlugin() {
    dl_phdr_info info{};
    if (!dl_iterate_phdr(FindPlugin, &info)) {
        fprintf(stderr, "session fuzz: the plugin library is not loaded\n");
        abort();
    }
    std::string elf = sim::ReadFile(info.dlpi_name);
    const Elf64_Ehdr* eh = (const Elf64_Ehdr*)elf.data();
    if (elf.size() < sizeof *eh || eh->e_shoff + (uint64_t)eh->e_shnum * sizeof(Elf64_Shdr) > elf.size())
        abort();
    const Elf64_Shdr* sh = (const Elf64_Shdr*)(elf.data() + eh->e_shoff);
    const char* names = elf.data() + sh[eh->e_shstrndx].sh_offset;
    for (int i = 0; i < eh->e_shnum; ++i) {
        const char* name = names + sh[i].sh_name;
        if (!(sh[i].sh_flags & SHF_WRITE) || !(sh[i].sh_flags & SHF_ALLOC) || !Writable(name)) continue;
        // .data.rel.ro is made read-only after loading: it never changes.
        if (strcmp(name, ".data.rel.ro") == 0) continue;
        Section s;
        s.at = (volatile char*)(info.dlpi_addr + sh[i].sh_addr);
        s.saved.resize(sh[i].sh_size);
        CopyOut(s);
        gSections.push_back(std::move(s));
    }
    if (gSections.empty()) abort();
}

__attribute__((no_sanitize("address"))) void RestorePlugin() {
    for (Section& s : gSections)
        for (size_t k = 0; k < s.saved.size(); ++k)
            s.at[k] = s.saved[k];
}

// ---- The session -------------------------------------------------------------------------------

struct Session {
    soak::Checker* check;
    int keys[24];
    int frames = 0;
};

void Stop(const std::string& why, int frame) {
    fprintf(stderr, "session fuzz: frame %d: %s\n", frame, why.c_str());
    abort();
}

void RunFrame(Session& s) {
    sim::World& w = sim::W();
    s.check->Before(w.keys);
    sim::BeginFrame();
    sim::CountPluginAllocs(true);
    sim::SetInPluginFrame(true);
    update();
    sim::SetInPluginFrame(false);
    long allocs = sim::PluginAllocs();
    sim::CountPluginAllocs(false);
    sim::EndFrame();
    std::string bad = s.check->After(sim::Failure().empty(), sim::Rec().Last(), allocs);
    if (!bad.empty()) Stop(bad, s.frames);
    // Keep only the last frame's calls.
    if (sim::Rec().frames.size() > 1) {
        sim::FrameRec& old = sim::Rec().frames[sim::Rec().frames.size() - 2];
        sim::FrameRec empty;
        empty.index = old.index;
        old = std::move(empty);
    }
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

void Operation(Session& s, uint8_t op, uint8_t arg) {
    static const int kCounts[] = {-1,  -2147483647, 0,   1,    3,    255,  256,
                                  511, 512,         513, 1023, 1024, 1025, 2147483647};
    static const float kFrameTimes[] = {0.0005f, 0.001f, 0.016f, 0.033f, 0.1f, 0.101f, 0.5f, 0.016f};
    sim::World& w = sim::W();
    switch (op % 16) {
    case kOpKey:
    case kOpKey + 1:
    case kOpKey + 2:
        Toggle(s, s.keys[arg % 24]);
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
    SnapshotPlugin();
    char root[] = "/tmp/vxfuzz-session-XXXXXX";
    if (!mkdtemp(root)) abort();
    std::string game = std::string(root) + "/game", work = std::string(root) + "/work";
    mkdir(game.c_str(), 0755);
    mkdir(work.c_str(), 0755);
    mkdir((game + "/VantorexSFX").c_str(), 0755);
    for (int i = 0; i < sim::kWaveCount; ++i)
        if (FILE* f = fopen((game + "/VantorexSFX/" + sim::kWaveNames[i] + ".wav").c_str(), "w")) fclose(f);
    auto win = [](std::string p) {
        std::replace(p.begin(), p.end(), '/', '\\');
        return p;
    };
    sim::SetWin32Paths(win(game) + "\\VantorexHost.exe", win(game) + "\\VantorexRDR_v1.36.asi", win(work));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string in((const char*)data, size);
    size_t mark = in.find(kSessionMark);
    std::string ini = in.substr(0, mark);
    std::string ops = mark == std::string::npos ? DefaultSession() : in.substr(mark + strlen(kSessionMark));

    RestorePlugin();
    sim::ResetHost();
    FindGameFolder();
    FILE* f = fmemopen((void*)ini.data(), ini.size(), "r");
    if (f) {
        gIniLoaded = true;
        LoadSettings(f);
        fclose(f);
    }
    SetHostHashes();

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
    Session s;
    s.check = &check;
    const int keys[24] = {KEY_TOGGLE, KEY_FWD,  KEY_DOWN, KEY_BOOST, KEY_HEAT,  KEY_FREEZE,
                          KEY_CLAP,   KEY_SLAM, KEY_LEAP, KEY_HERO,  KEY_CYCLE, KEY_COMBAT,
                          KEY_XRAY,   KEY_GRAB, 87,       65,        83,        68,
                          2,          1,        118,      119,       121,       122};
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
