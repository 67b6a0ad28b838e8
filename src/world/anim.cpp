/*
 * Starts ped clips once their dictionary is loaded, requesting it on each call until then, and
 * turns an attacker clip name into the victim's.
 */
#include "world/anim.h"

#include <cstring>

#include "host/hook.h"
#include "host/natives.h"
#include "host/text.h"

int gClapAnimUntil = 0;

void PlayAnimDur(int ped, const char* dict, const char* clip, int durationMs, int flags) {
    if (!dict[0] || !clip[0]) return;
    invokeV(N_REQUEST_ANIM_DICT, dict);
    if (!invoke<int>(N_ANIM_DICT_LOADED, dict)) return;
    invokeV(N_PLAY_ANIM, ped, dict, clip, 8.0f, -8.0f, durationMs, flags, 0.0f, 0, 0, 0, nullptr, 0);
}

void PlayAnimOn(int ped, const char* dict, const char* clip, int flags) {
    PlayAnimDur(ped, dict, clip, -1, flags);
}

void VicAnimName(const char* att, char* out, size_t size) {
    size_t len = strlen(att);
    // len >= 5 leaves at least one character before the suffix, so a bare "_att" is copied
    // unchanged.
    if (len >= 5 && strcmp(att + len - 4, "_att") == 0)
        FmtText(out, size, "%.*s_vic", (int)(len - 4), att);
    else
        FmtText(out, size, "%s", att);
}
