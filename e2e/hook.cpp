// The stand-in ScriptHookRDR2.dll: the simulated world, native registry and recorder of sim/,
// built for Windows, behind the hook's own six exports. scriptRegister is called by the
// plugin's start-up thread; the script then runs on a Windows fibre that the host resumes once
// per frame, and scriptWait switches back to the host's fibre, as a real hook does.
//
// Index
//   Registration and the script fibre
//   Plain exports: registration
//   Plain exports: world set-up
//   Plain exports: frames and the recording

#include <cstring>

#include "e2e/e2e.h"
#include "host/hook.h"
#include "sim/natives.h"
#include "sim/simhost.h"

using namespace sim;

extern "C" {
#define VX_DECLARE(ret, name, params) ret name params;
VX_E2E_EXPORTS(VX_DECLARE)
#undef VX_DECLARE
}

// ---- Registration and the script fibre ------------------------------------------------------

static HANDLE gRegisteredEvent = nullptr;
static volatile LONG gRegisterCount = 0;
static HMODULE gScriptModule = nullptr;
static void (*gEntry)() = nullptr;
static DWORD gRegisterThread = 0;

static LPVOID gHostFiber = nullptr;
static LPVOID gScriptFiber = nullptr;
static DWORD gHostThread = 0;  // the thread that runs the frames
static bool gInScript = false; // the script fibre has control

// Called on the plugin's start-up thread. The first registration is the script that runs; a
// second one is counted (the host fails the run on it) but not run.
void scriptRegister(HMODULE module, void (*entry)()) {
    if (InterlockedIncrement(&gRegisterCount) == 1) {
        gScriptModule = module;
        gEntry = entry;
        gRegisterThread = GetCurrentThreadId();
    }
    SetEvent(gRegisteredEvent);
}

// The script's end of the frame: back to the host, which resumes the script next frame.
void scriptWait(DWORD) {
    if (!gInScript || GetCurrentThreadId() != gHostThread) {
        Fail("scriptWait was called outside the script fibre");
        return;
    }
    SwitchToFiber(gHostFiber);
}

static void WINAPI ScriptFiber(LPVOID) {
    gEntry();
    // A fibre procedure must not return (that would end the host's thread).
    Fail("ScriptMain returned; it must loop for ever");
    for (;;)
        SwitchToFiber(gHostFiber);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        // Every handler file has registered its natives by now (static construction runs
        // before DllMain): take the full registry, a fresh world and an empty recording.
        ResetRun();
        gRegisteredEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
    return TRUE;
}

// ---- Plain exports: registration ------------------------------------------------------------

int VxE2eWaitRegistered(unsigned ms) {
    return WaitForSingleObject(gRegisteredEvent, ms) == WAIT_OBJECT_0 ? 1 : 0;
}

int VxE2eRegisterCount(void) {
    return (int)gRegisterCount;
}

void* VxE2eRegisteredModule(void) {
    return gScriptModule;
}

unsigned VxE2eRegisterThread(void) {
    return gRegisterThread;
}

// ---- Plain exports: world set-up ------------------------------------------------------------

void VxE2eSetPlayer(float x, float y, float z) {
    W().Player().pos = {x, y, z};
}

int VxE2eAddEntity(int wagon, float x, float y, float z, int health) {
    return wagon ? W().AddWagon({x, y, z}) : W().AddPed({x, y, z}, health);
}

void VxE2eAddBox(float x0, float y0, float z0, float x1, float y1, float z1) {
    W().boxes.push_back(Box{{x0, y0, z0}, {x1, y1, z1}});
}

void VxE2eSetCamera(float pitch, float heading) {
    W().camPitch = pitch;
    W().camHeading = heading;
}

void VxE2eSetFrameTime(float seconds) {
    W().frameTime = seconds;
}

void VxE2eSetSeat(int inVehicle, int onMount) {
    W().inVehicle = inVehicle != 0;
    W().onMount = onMount != 0;
}

void VxE2eSetTextureLoad(int requests) {
    W().txdLoadRequests = requests;
}

// ---- Plain exports: frames and the recording ------------------------------------------------

int VxE2eFrame(void) {
    if (!gEntry) {
        Fail("no script is registered");
        return 0;
    }
    if (!Failure().empty()) return 0;
    if (!gHostFiber) {
        gHostFiber = ConvertThreadToFiber(nullptr);
        gHostThread = GetCurrentThreadId();
    }
    if (!gScriptFiber) gScriptFiber = CreateFiber(1 << 20, ScriptFiber, nullptr);
    if (!gHostFiber || !gScriptFiber) {
        Fail("cannot make the script fibre");
        return 0;
    }
    if (GetCurrentThreadId() != gHostThread) {
        Fail("frames must all run on the thread that ran the first one");
        return 0;
    }
    BeginFrame();
    SetInPluginFrame(true);
    gInScript = true;
    SwitchToFiber(gScriptFiber);
    gInScript = false;
    SetInPluginFrame(false);
    EndFrame();
    return Failure().empty() ? 1 : 0;
}

const char* VxE2eFailure(void) {
    return Failure().c_str();
}

int VxE2eNow(void) {
    return W().now;
}

int VxE2ePlayerHandle(void) {
    return W().playerHandle;
}

void VxE2ePlayerState(float* pos3, float* vel3, int* health, int* maxHealth) {
    const Entity& p = W().Player();
    if (pos3) pos3[0] = p.pos.x, pos3[1] = p.pos.y, pos3[2] = p.pos.z;
    if (vel3) vel3[0] = p.vel.x, vel3[1] = p.vel.y, vel3[2] = p.vel.z;
    if (health) *health = p.health;
    if (maxHealth) *maxHealth = p.maxHealth;
}

static const FrameRec* LastFrame() {
    return Rec().frames.empty() ? nullptr : &Rec().frames.back();
}

int VxE2eCallCount(void) {
    const FrameRec* f = LastFrame();
    return f ? (int)f->calls.size() : 0;
}

int VxE2eCall(int i, unsigned long long* hash, unsigned long long* args, int cap) {
    const FrameRec* f = LastFrame();
    if (!f || i < 0 || i >= (int)f->calls.size()) return -1;
    const NativeCall& c = f->calls[i];
    if (hash) *hash = c.hash;
    int n = (int)c.args.size();
    for (int k = 0; k < n && k < cap; ++k)
        args[k] = c.args[k];
    return n;
}

const char* VxE2eNativeName(unsigned long long hash) {
    return NativeName(hash);
}

int VxE2eTextCount(void) {
    const FrameRec* f = LastFrame();
    return f ? (int)f->texts.size() : 0;
}

int VxE2eText(int i, char* buf, int cap, float* xy, int* rgba) {
    const FrameRec* f = LastFrame();
    if (!f || i < 0 || i >= (int)f->texts.size() || !buf || cap <= 0) return 0;
    const TextItem& t = f->texts[i];
    size_t n = t.text.size() < (size_t)cap - 1 ? t.text.size() : (size_t)cap - 1;
    memcpy(buf, t.text.data(), n);
    buf[n] = 0;
    if (xy) xy[0] = t.x, xy[1] = t.y;
    if (rgba) rgba[0] = t.c.r, rgba[1] = t.c.g, rgba[2] = t.c.b, rgba[3] = t.c.a;
    return 1;
}
