// vantorex-ini: checks a player's VantorexRDR.ini, lists what it sets, and writes the
// commented default file. The same source builds for Linux and for Windows.

#include <cstdio>

#include "initool.h"

#ifdef _WIN32
#include <string>
#include <vector>

#include <windows.h>

// The arguments come in as wide characters (wmain, linked with -municode) and go on as
// UTF-8: the ANSI code page would turn a path such as Мод\VantorexRDR.ini into ???.
int wmain(int argc, wchar_t** wargv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        int n = WideCharToMultiByte(CP_UTF8, 0, wargv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string a(n > 0 ? (size_t)n : 1, '\0');
        if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wargv[i], -1, &a[0], n, nullptr, nullptr);
        a.resize(a.size() - 1);
        args.push_back(a);
    }
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // Messages name the paths in UTF-8; a console shows them as such.
    SetConsoleOutputCP(CP_UTF8);
    int status = RunIniTool(argc, argv.data(), stdout, stderr);
    // Started from Explorer (a double-click, or a file dropped on the program) the console
    // is ours alone and closes when we exit: keep it open until the player has read it.
    DWORD ids[2];
    if (GetConsoleProcessList(ids, 2) == 1) {
        printf("\nPress Enter to close.");
        fflush(stdout);
        getchar();
    }
    return status;
}
#else
int main(int argc, char** argv) {
    return RunIniTool(argc, argv, stdout, stderr);
}
#endif
