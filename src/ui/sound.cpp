#include "ui/sound.h"

#include <cstring>

#include "config/settings.h"
#include "host/hook.h"
#include "host/natives.h"
#include "host/platform.h"
#include "host/text.h"

// A double quote in the folder would end the quoted path of the open command and let the
// settings file write the rest of the command; such a folder plays nothing.
static bool SfxFolderUsable(const char* dir) {
    return strchr(dir, '"') == nullptr;
}

// The resolved sound folder: empty until the first play, built again when SfxDir has
// changed since (gSfxFrom is the value it was built from).
char gSfxAbs[260];
static char gSfxFrom[sizeof SfxDir];

static void ResolveSfxDir() {
    CopyText(gSfxFrom, SfxDir);
    if (SfxDir[0] && SfxDir[1] == ':') {
        FmtText(gSfxAbs, sizeof gSfxAbs, "%s", SfxDir);
        return;
    }
    char exe[260];
    ExeFolder(exe);
    FmtText(gSfxAbs, sizeof gSfxAbs, "%s\\%s", exe, SfxDir);
}

void SfxPlay(const char* name) {
    static int serial = 0;
    if (SfxEnabled == 0) return;
    if (!gSfxAbs[0] || strcmp(gSfxFrom, SfxDir) != 0) ResolveSfxDir();
    if (!SfxFolderUsable(gSfxAbs)) return;
    serial = (int)((unsigned)serial + 1u);
    int slot = serial & 7;
    char alias[48];
    TextPieces(alias).Str("vx_").Str(name).Str("_").Int(slot);
    char cmd[512];
    TextPieces(cmd).Str("close ").Str(alias);
    mciSendStringA(cmd, nullptr, 0, nullptr);
    TextPieces(cmd)
        .Str("open \"")
        .Str(gSfxAbs)
        .Str("\\")
        .Str(name)
        .Str(".wav\" type waveaudio alias ")
        .Str(alias);
    if (mciSendStringA(cmd, nullptr, 0, nullptr) != 0) return;
    TextPieces(cmd).Str("play ").Str(alias).Str(" from 0");
    mciSendStringA(cmd, nullptr, 0, nullptr);
}

void SoundFE(const char* name, const char* set) {
    if (SoundsEnabled) invokeV(N_PLAY_SOUND_FE, name, set, 1, 0);
}
