// vantorex-ini: checks a player's VantorexRDR.ini, lists what it sets, and writes the
// commented default file. The same source builds for Linux and for Windows.

#include <cstdio>

#include "initool.h"

#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char** argv) {
    int status = RunIniTool(argc, argv, stdout, stderr);
#ifdef _WIN32
    // Started from Explorer (a double-click, or a file dropped on the program) the console
    // is ours alone and closes when we exit: keep it open until the player has read it.
    DWORD ids[2];
    if (GetConsoleProcessList(ids, 2) == 1) {
        printf("\nPress Enter to close.");
        fflush(stdout);
        getchar();
    }
#endif
    return status;
}
