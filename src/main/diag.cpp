#include "main/diag.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "config/settings.h"
#include "host/frame.h"
#include "host/version.h"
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

// The report's text, put together in a fixed buffer and written in one go with the system's
// calls: a frame that writes it allocates nothing. Lines end as the system's text files do.
#if defined(_WIN32)
#define NL "\r\n"
#else
#define NL "\n"
#endif

namespace {
struct Report {
    char text[4096];
    size_t used = 0;
    void Line(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};

void Report::Line(const char* fmt, ...) {
    if (used + 1 >= sizeof text) return;
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(text + used, sizeof text - used, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    used = (size_t)n < sizeof text - used ? used + (size_t)n : sizeof text - 1; // a longer one is cut
}

Report gReport; // static: the report is larger than a frame's stack should carry
} // namespace

bool WriteDiag() {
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
    Report& r = gReport;
    r.used = 0;
    r.text[0] = 0;

    r.Line("=== VANTOREX RDR v" VX_VERSION " DIAGNOSTIC ===" NL NL);
    r.Line("GAME WORKING DIR : %s" NL, cwd);
    r.Line("ASI PATH         : %s" NL, asi);
    r.Line("GAME FOLDER      : %s" NL, gModDir);
    r.Line("INI LOADED       : %s" NL,
           gIniLoaded                           ? "YES"
           : gIniRefused == IniRefusal::TooBig  ? "NO  <-- over 1 MB, not read: built-in defaults!"
           : gIniRefused == IniRefusal::NotText ? "NO  <-- UTF-32, not read: built-in defaults!"
                                                : "NO  <-- running on built-in defaults!");
    r.Line("INI PATH         : %s" NL, gIniPath[0] ? gIniPath : "(none tried)");
    r.Line("RELOAD ON SAVE   : %s" NL, ReloadOnSave ? "ON  (looked at once a second)" : "OFF");
    if (gIniReread)
        r.Line("INI LAST READ    : game time %d ms" NL, gIniReadAt);
    else
        r.Line("INI LAST READ    : %s" NL, gIniLoaded ? "at start-up" : "never");
    r.Line(NL "--- BEAM SETTINGS IN EFFECT ---" NL);
    r.Line("BeamTwinMode     : %d  (1=true parallel, 0=converge)" NL, BeamTwinMode);
    r.Line("EyeSide/Fwd/Up   : %.3f / %.3f / %.3f" NL, EyeSide, EyeFwd, EyeUp);
    r.Line("BeamMaxLen       : %.1f   BeamMinLen: %.1f   BeamFixedLen: %.1f" NL, BeamMaxLen, BeamMinLen,
           BeamFixedLen);
    r.Line("HeatRange        : %.1f" NL, HeatRange);
    r.Line("BeamLights       : %d   EyeFrontOnly: %d   EyeBoneSpace: %d" NL, BeamLights ? 1 : 0, EyeFrontOnly,
           EyeBoneSpace);
    r.Line("SCRIPT RUNNING   : %s" NL, "YES (tick loop alive)");
    int ped = invoke<int>(N_PLAYER_PED_ID);
    int timer = invoke<int>(N_GAME_TIMER);
    Vector3 pos = invoke<Vector3>(N_ENTITY_COORDS, ped, 1, 1);
    r.Line("PLAYER_PED_ID    : %d  (0 = native problem)" NL, ped);
    r.Line("GAME_TIMER       : %d  (should grow between runs)" NL, timer);
    r.Line("PLAYER COORDS    : %.1f %.1f %.1f  (0,0,0 = native problem)" NL, pos.x, pos.y, pos.z);
    r.Line("VANTOREX         : %s" NL, gSuper ? "ON" : "OFF");
    if (PadEnabled) r.Line("CONTROLLER       : %s" NL, ControllerText());
    r.Line(NL "If SCRIPT RUNNING = NO -> registration issue." NL);
    r.Line("If coords/ped are zero -> native invoker/hash issue." NL);
    // Beside the game; where the game folder cannot be written, in the working folder.
    return WriteWholeFile(path, r.text, r.used) || WriteWholeFile("VantorexRDR_diag.txt", r.text, r.used);
}
