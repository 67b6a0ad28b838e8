// Internal glue between the parts of the simulated host.
#pragma once

#include <string>

#include "host/platform.h"
#include "sim/sim.h"

namespace sim {
// Registry, world and recorder (registry.cpp).
void ResetRun();        // full native registry, fresh world and recorder, no failure
FrameRec& BeginFrame(); // opens the record of the next frame
void EndFrame();        // world physics, then the clock advances by the frame time
void SetInPluginFrame(bool on);
void NoteAlloc();
// Hostile host (World::chaos): a one-in-n chance, and an extreme 32-bit value.
bool Chance(uint32_t oneIn);
uint32_t Extreme();
// Marks host code that runs inside a plugin frame: its allocations are not the plugin's.
struct HostScope {
    HostScope();
    ~HostScope();
};
// Perspective projection of the gameplay camera (world.cpp): Project is false when the
// point is off screen; ProjectFront only when it is behind the camera, and gives screen
// coordinates beyond 0..1 for points in front but off screen.
bool Project(V3 p, float* sx, float* sy);
bool ProjectFront(V3 p, float* sx, float* sy);
// The same projection for any camera: the live one, or one recorded in a sample.
struct Camera {
    V3 pos{}, fwd{};
    float aspect = 1.7777f; // screen width / height
};
Camera CameraOf(const World& w, const WorldSample* s); // s null: the live camera of w
bool ProjectFrom(const Camera& cam, V3 p, float* sx, float* sy);
// A texture dictionary has loaded (n_textures.cpp).
bool TxdLoaded(const std::string& name);
// XInputGetState as the world's pad answers it, recorded in the current frame (pad.cpp).
// The Linux stand-in of the function and the Wine stage's stand-in library both come here.
DWORD AnswerXInput(DWORD user, XInputState* state);

// Linux loader (loader.cpp) and Windows stand-ins (win32.cpp).
void ResetWin32();
void SetWin32Paths(const std::string& exeWin, const std::string& asiWin, const std::string& workWin);
void JoinBootThreads();
// True on a script thread that an earlier Unload left behind: it must not touch the host.
bool CallerAbandoned();
HMODULE PluginModule();
void* PluginHandle();
} // namespace sim
