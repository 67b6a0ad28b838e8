#include "main/diag.h"

#include <cstdio>
#include <cstring>

#include "config/settings.h"
#include "host/frame.h"
#include "host/hook.h"
#include "host/natives.h"
#include "host/platform.h"
#include "host/text.h"
#include "main/reload.h"

// The game controller as the last frame found it (the line is there while PadEnabled is on).
static const char* ControllerText() {
    static char text[120];
    switch (gPadState) {
    case PadState::Connected:
        FmtText(text, sizeof text, "pad 0 connected (%s)", gXInputLibrary ? gXInputLibrary : "?");
        return text;
    case PadState::NotConnected:
        FmtText(text, sizeof text, "no pad connected (%s; asked again every second)",
                gXInputLibrary ? gXInputLibrary : "?");
        return text;
    case PadState::NoLibrary:
        return "no XInput library (neither xinput1_4.dll nor xinput9_1_0.dll): keyboard only";
    case PadState::Off:
        break;
    }
    return "not read yet";
}

int WriteDiag() {
    char cwd[600];
    memset(cwd, 0, sizeof cwd);
    GetCurrentDirectoryA(sizeof cwd, cwd);
    cwd[sizeof cwd - 1] = 0;
    char asi[600];
    memset(asi, 0, sizeof asi);
    if (gThisModule) GetModuleFileNameA(gThisModule, asi, sizeof asi);
    asi[sizeof asi - 1] = 0;
    FindGameFolder();

    char path[260];
    FmtText(path, sizeof path, "%s\\VantorexRDR_diag.txt", gModDir);
    FILE* f = OpenPath(path, "w");
    if (!f) f = fopen("VantorexRDR_diag.txt", "w");
    if (!f) return 0;

    fprintf(f, "=== VANTOREX RDR v1.36 DIAGNOSTIC ===\n\n");
    fprintf(f, "GAME WORKING DIR : %s\n", cwd);
    fprintf(f, "ASI PATH         : %s\n", asi);
    fprintf(f, "GAME FOLDER      : %s\n", gModDir);
    fprintf(f, "INI LOADED       : %s\n", gIniLoaded ? "YES" : "NO  <-- running on built-in defaults!");
    fprintf(f, "INI PATH         : %s\n", gIniPath[0] ? gIniPath : "(none tried)");
    fprintf(f, "RELOAD ON SAVE   : %s\n", ReloadOnSave ? "ON  (looked at once a second)" : "OFF");
    if (gIniReread)
        fprintf(f, "INI LAST READ    : game time %d ms\n", gIniReadAt);
    else
        fprintf(f, "INI LAST READ    : %s\n", gIniLoaded ? "at start-up" : "never");
    fprintf(f, "\n--- BEAM SETTINGS IN EFFECT ---\n");
    fprintf(f, "BeamTwinMode     : %d  (1=true parallel, 0=converge)\n", BeamTwinMode);
    fprintf(f, "EyeSide/Fwd/Up   : %.3f / %.3f / %.3f\n", EyeSide, EyeFwd, EyeUp);
    fprintf(f, "BeamMaxLen       : %.1f   BeamMinLen: %.1f   BeamFixedLen: %.1f\n", BeamMaxLen, BeamMinLen,
            BeamFixedLen);
    fprintf(f, "HeatRange        : %.1f\n", HeatRange);
    fprintf(f, "BeamLights       : %d   EyeFrontOnly: %d   EyeBoneSpace: %d\n", BeamLights ? 1 : 0,
            EyeFrontOnly, EyeBoneSpace);
    fprintf(f, "SCRIPT RUNNING   : %s\n", "YES (tick loop alive)");
    int ped = invoke<int>(N_PLAYER_PED_ID);
    int timer = invoke<int>(N_GAME_TIMER);
    Vector3 pos = invoke<Vector3>(N_ENTITY_COORDS, ped, 1, 1);
    fprintf(f, "PLAYER_PED_ID    : %d  (0 = native problem)\n", ped);
    fprintf(f, "GAME_TIMER       : %d  (should grow between runs)\n", timer);
    fprintf(f, "PLAYER COORDS    : %.1f %.1f %.1f  (0,0,0 = native problem)\n", pos.x, pos.y, pos.z);
    fprintf(f, "VANTOREX         : %s\n", gSuper ? "ON" : "OFF");
    if (PadEnabled) fprintf(f, "CONTROLLER       : %s\n", ControllerText());
    fprintf(f, "\nIf SCRIPT RUNNING = NO -> registration issue.\n");
    fprintf(f, "If coords/ped are zero -> native invoker/hash issue.\n");
    return fclose(f);
}
