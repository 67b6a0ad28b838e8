// The plugin's life: the loader calls DllMain, which starts Boot; Boot finds the game
// folder, reads the settings and registers ScriptMain as its last act; the hook then runs
// ScriptMain on its script fibre, one update() per game frame, for ever.

#include "main/entry.h"

#include "config/inifile.h"
#include "config/settings.h"
#include "host/frame.h"
#include "host/hook.h"
#include "host/natives.h"
#include "host/text.h"
#include "main/driver.h"
#include "main/reload.h"

uint32_t H_INPUT_JUMP = 0;
uint32_t H_INPUT_ATTACK = 0;
uint32_t H_MK_SPHERE = 0;
uint32_t H_MK_CYLINDER = 0;

// Beside the host executable first, then in the working directory. The file read is the one
// watched for changes; when none was found, the first place looked is.
static void LoadSettingsFile() {
    FmtText(gIniPath, sizeof gIniPath, "%s\\VantorexRDR.ini", gModDir);
    IniFileRead r = ReadSettingsFile(gIniPath);
    // A file that is there but refused (too big, not text) is the one found: defaults, and the
    // report and the message line say why.
    if (r.state != FileState::Present && r.refused == IniRefusal::None) {
        IniFileRead here = ReadSettingsFile("VantorexRDR.ini");
        if (here.state == FileState::Present || here.refused != IniRefusal::None) {
            CopyText(gIniPath, "(relative to working dir)");
            WatchSettingsFile("VantorexRDR.ini", here);
            gIniLoaded = here.state == FileState::Present;
            return;
        }
    }
    WatchSettingsFile(gIniPath, r);
    gIniLoaded = r.state == FileState::Present;
}

DWORD WINAPI Boot(LPVOID module) {
    FindGameFolder();
    LoadSettingsFile();
    BindPad(kPadBindings, kPadBindingCount, &KEY_PAD_MOD);
    // Every setting is final before the script can run.
    scriptRegister((HMODULE)module, ScriptMain);
    return 0;
}

void SetHostHashes() {
    H_INPUT_JUMP = 0xD9D0E1C0u;
    H_INPUT_ATTACK = 0x07CE1E61u;
    H_MK_SPHERE = 0x50638AB9u;
    H_MK_CYLINDER = 0x94FDAE17u;
}

void ScriptMain() {
    SetHostHashes();
    for (;;) {
        update();
        scriptWait(0);
    }
}

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        gThisModule = (HMODULE)module;
        DisableThreadLibraryCalls((HMODULE)module);
        CreateThread(nullptr, 0, Boot, (LPVOID)module, 0, nullptr);
    }
    return TRUE;
}
