// libFuzzer target: `vantorex-ini check` (and now and then `effective` and `keys`) on any bytes
// as the settings file. The tool must exit with 0 or 1 (a file it can read), stay within its buffers, and
// leave in the settings exactly what the plugin's own reading of the same bytes gives: it
// can never disagree with the plugin.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/settings.h"
#include "initool.h"

namespace {

std::string gPath; // the file the tool reads, rewritten for every input
FILE* gNull = nullptr;

// Every setting's bytes (a text up to its end).
std::vector<std::string> Snapshot() {
    std::vector<std::string> v;
    for (int i = 0; i < kSettingCount; ++i) {
        const Setting& s = kSettings[i];
        if (s.type == SettingType::Text)
            v.push_back((const char*)s.ptr);
        else
            v.push_back(std::string((const char*)s.ptr, (size_t)s.bytes));
    }
    return v;
}

int Run(const char* cmd) {
    char prog[] = "vantorex-ini";
    std::vector<char> c(cmd, cmd + strlen(cmd) + 1), p(gPath.begin(), gPath.end());
    p.push_back(0);
    char* argv[] = {prog, c.data(), p.data(), nullptr};
    return RunIniTool(3, argv, gNull, gNull);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char dir[] = "/tmp/vxfuzz-ini-XXXXXX";
    if (!mkdtemp(dir)) abort();
    gPath = std::string(dir) + "/VantorexRDR.ini";
    gNull = fopen("/dev/null", "w");
    return gNull ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = fopen(gPath.c_str(), "wb");
    if (!f) abort();
    fwrite(data, 1, size, f);
    fclose(f);

    int status = Run("check");
    if (status != 0 && status != 1) {
        fprintf(stderr, "ini fuzz: check exited with %d on a readable file\n", status);
        abort();
    }
    std::vector<std::string> tool = Snapshot();

    ResetSettings();
    FILE* m = fmemopen((void*)data, size, "r");
    if (m) {
        LoadSettings(m);
        fclose(m);
    }
    std::vector<std::string> plugin = Snapshot();
    for (int i = 0; i < kSettingCount; ++i)
        if (tool[(size_t)i] != plugin[(size_t)i]) {
            fprintf(stderr, "ini fuzz: the check leaves %s other than the plugin reads it\n",
                    kSettings[i].key);
            abort();
        }
    // The listings cost more than the check; one input in sixteen lists them too.
    if (size > 0 && (data[0] & 15) == 0 && (Run("effective") != 0 || Run("keys") != 0)) {
        fprintf(stderr, "ini fuzz: effective or keys failed on a readable file\n");
        abort();
    }
    return 0;
}
