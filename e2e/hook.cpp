// The stand-in ScriptHookRDR2.dll: the simulated world, native registry, recorder and scenario
// player of sim/, built for Windows, behind the hook's own six exports. scriptRegister is
// called by the plugin's start-up thread; the script then runs on a Windows fibre that the
// player resumes once per frame, and scriptWait switches back to the player's fibre, as a
// real hook does.
//
// Index
//   Registration and the script fibre
//   Frames
//   Plain exports: registration
//   Plain exports: playing a scenario
//   Plain exports: media commands
//   Plain exports: the pad

#include <cstdio>
#include <cstring>
#include <string>

#include "e2e/e2e.h"
#include "host/hook.h"
#include "sim/natives.h"
#include "sim/player.h"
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

namespace sim {

// The script runs on a fibre of the frames' thread: no thread is ever left behind.
bool CallerAbandoned() {
    return false;
}

// ---- Frames ---------------------------------------------------------------------------------

// One game frame: ScriptMain runs on its fibre until scriptWait; then the world moves on.
bool Frame() {
    if (!gEntry) {
        Fail("no script is registered");
        return false;
    }
    if (!Failure().empty()) return false;
    if (!gHostFiber) {
        gHostFiber = ConvertThreadToFiber(nullptr);
        gHostThread = GetCurrentThreadId();
    }
    if (!gScriptFiber) gScriptFiber = CreateFiber(1 << 20, ScriptFiber, nullptr);
    if (!gHostFiber || !gScriptFiber) {
        Fail("cannot make the script fibre");
        return false;
    }
    if (GetCurrentThreadId() != gHostThread) {
        Fail("frames must all run on the thread that ran the first one");
        return false;
    }
    BeginFrame();
    SetInPluginFrame(true);
    gInScript = true;
    SwitchToFiber(gScriptFiber);
    gInScript = false;
    SetInPluginFrame(false);
    EndFrame();
    return Failure().empty();
}

} // namespace sim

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

// ---- Plain exports: playing a scenario ------------------------------------------------------

static uint64_t gRecordingHash = 0;

static std::string Folder(DWORD (*get)(char*, DWORD)) {
    char p[MAX_PATH] = "";
    get(p, sizeof p);
    return p;
}

static DWORD ExeFolder(char* buf, DWORD size) {
    DWORD n = GetModuleFileNameA(nullptr, buf, size);
    char* s = strrchr(buf, '\\');
    if (s) *s = 0;
    return n;
}

static DWORD WorkFolder(char* buf, DWORD size) {
    return GetCurrentDirectoryA(size, buf);
}

static bool OnKey(void* ctx, const ScenarioEvent& e, int frame, double) {
    const VxE2eCallbacks* cb = (const VxE2eCallbacks*)ctx;
    return cb->key(cb->ctx, e.key, e.kind == ScenarioEvent::Press, e.text.c_str(), frame) != 0;
}

static bool OnFocus(void* ctx, const ScenarioEvent& e, int frame, double) {
    const VxE2eCallbacks* cb = (const VxE2eCallbacks*)ctx;
    return cb->focus(cb->ctx, e.a != 0, frame) != 0;
}

static void OnPad(void* ctx, const ScenarioEvent& e, int frame, double) {
    const VxE2eCallbacks* cb = (const VxE2eCallbacks*)ctx;
    char line[200];
    snprintf(line, sizeof line, "  frame %5d  pad %s", frame, e.text.c_str());
    cb->say(cb->ctx, line);
}

static bool OnFrame(void* ctx, const FrameRec& f, double, const std::vector<const ScenarioEvent*>& after) {
    const VxE2eCallbacks* cb = (const VxE2eCallbacks*)ctx;
    for (const ScenarioEvent* e : after) {
        char line[700];
        if (e->kind == ScenarioEvent::Note) {
            snprintf(line, sizeof line, "  frame %5d  note: %s", f.index, e->text.c_str());
            cb->say(cb->ctx, line);
        } else if (e->kind == ScenarioEvent::SettingsFile) {
            snprintf(line, sizeof line, "  frame %5d  %s", f.index, SettingsFileLine(*e).c_str());
            cb->say(cb->ctx, line);
        } else if (e->kind == ScenarioEvent::Hud) {
            for (const TextItem& t : f.texts) {
                snprintf(line, sizeof line, "  frame %5d  text \"%s\" at (%.3f, %.3f)", f.index,
                         t.text.c_str(), t.x, t.y);
                cb->say(cb->ctx, line);
            }
        } // snapshots are pictures for people: the Linux player's
    }
    return cb->frameDone(cb->ctx, f.index, W().now) != 0;
}

int VxE2ePlay(const char* scenario, const char* recording, const VxE2eCallbacks* callbacks) {
    Scenario sc;
    std::string err;
    if (!ParseScenario(scenario, &sc, &err)) {
        Fail(err);
        return 0;
    }
    FILE* rec = fopen(recording, "wb");
    if (!rec) {
        Fail(std::string("cannot write the recording ") + recording);
        return 0;
    }
    SetUpWorld(sc);
    std::string game = Folder(ExeFolder), work = Folder(WorkFolder);
    PlayHost host;
    host.ctx = (void*)callbacks;
    host.key = OnKey;
    host.pad = OnPad;
    host.focus = OnFocus;
    host.frameDone = OnFrame;
    host.folders = {game, work};
    host.watched = {{game + "\\VantorexRDR_diag.txt", "game"}, {work + "\\VantorexRDR_diag.txt", "work"}};
    host.settingsFile = game + "\\VantorexRDR.ini";
    host.record = rec;
    PlayResult r = PlayScenario(sc, host);
    gRecordingHash = r.hash;
    bool written = fclose(rec) == 0;
    if (!r.ok) {
        Fail(r.failure);
        return 0;
    }
    if (!written) {
        Fail(std::string("cannot write the recording ") + recording);
        return 0;
    }
    return 1;
}

const char* VxE2eFailure(void) {
    return Failure().c_str();
}

unsigned long long VxE2eRecordingHash(void) {
    return gRecordingHash;
}

// ---- Plain exports: media commands ----------------------------------------------------------

MCIERROR VxE2eMciSendStringA(LPCSTR command, LPSTR answer, UINT answerSize, HWND callback) {
    MCIERROR r = mciSendStringA(command, answer, answerSize, callback);
    if (Rec().frames.empty()) Rec().frames.emplace_back();
    Rec().Cur().media.push_back(command ? command : "");
    Rec().Cur().mediaResults.push_back((int)r);
    return r;
}

// ---- Plain exports: the pad -------------------------------------------------------------------

DWORD VxE2ePadState(DWORD user, XInputState* state) {
    return AnswerXInput(user, state);
}
