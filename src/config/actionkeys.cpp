// The keys of an action as the texts on the screen name them.

#include "config/actionkeys.h"

#include <cstring>

#include "config/keys.h"
#include "config/settings.h"
#include "host/frame.h"
#include "host/text.h"

// A key's name as the texts show it: pad buttons without "PAD_".
static const char* ShortKeyName(int code) {
    if (code == VK_MOUSE_RIGHT) return "RMB";
    const char* name = KeyNameOf(code);
    if (IsPadKey(code) && strncmp(name, "PAD_", 4) == 0) name += 4;
    return name[0] ? name : "?";
}

char* ActionKeysText(char* out, size_t size, int key) {
    TextPieces t(out, size);
    t.Str(ShortKeyName(key));
    // The pad's half only while it can be played: on, and with an XInput library.
    if (!PadEnabled || gPadState == PadState::NoLibrary || !IsPadKey(KEY_PAD_MOD)) return out;
    for (int i = 0; i < kPadBindingCount; ++i) {
        int pad = *kPadBindings[i].pad;
        if (*kPadBindings[i].key != key || !IsPadKey(pad)) continue;
        t.Str(" / ").Str(ShortKeyName(KEY_PAD_MOD)).Str("+").Str(ShortKeyName(pad));
        break;
    }
    return out;
}
