// The keys of an action as the texts on the screen name them (the banner, the HUD).
#pragma once

#include <cstddef>

// The keys that do the action of a key setting, for the texts that name them: the key's name
// ("F5", "G"; "RMB" for the right mouse button) and, while PadEnabled is on (and an XInput
// library is there) and a pad binding doubles the action, the modifier and its button without "PAD_" ("F5 /
// LB+START"). Written into out, cut at its size; returns out.
char* ActionKeysText(char* out, size_t size, int key);
template <size_t N> char* ActionKeysText(char (&out)[N], int key) {
    return ActionKeysText(out, N, key);
}
