// vantorex-sfx DIR: writes the package's wave files, one per sound the plugin plays by name.

#include <cstdio>

#include "sfx.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: vantorex-sfx DIR   (writes <name>.wav for every sound into DIR)\n");
        return 2;
    }
    int n = WriteSfxFolder(argv[1], stderr);
    if (n != kSoundCount) return 1;
    printf("wrote %d wave files into %s\n", n, argv[1]);
    return 0;
}
