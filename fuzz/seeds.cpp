// vx_fuzz_seeds DIR: the fuzzers' starting inputs, generated, so that they follow the
// settings table and the checker's tests.
//   DIR/settings/  the commented default file and every problem file of the checker's tests
//   DIR/session/   some of those followed by the default session (fuzz/session.h); with the
//                  pad read, the pad session; with later versions, the reload session
//   DIR/reload/    versions of the settings file (fuzz/reload.h): the default file and the
//                  problem files in turn, with the default operations
//   DIR/scenario/  a scenario with every kind of line, as the soak writes one
//   DIR/settings.dict  the settings keys and key names, as a libFuzzer dictionary
//   DIR/session.dict, DIR/reload.dict  the same with the lines that part their inputs
// (scripts/fuzz adds fuzz/corpus/ and the scenario files of scenarios/.)

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "config/keys.h"
#include "fuzz/reload.h"
#include "fuzz/session.h"
#include "ini_cases.h"
#include "initool.h"
#include "sim/scenario.h"

namespace {

bool Write(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "vx_fuzz_seeds: cannot write %s\n", path.c_str());
        return false;
    }
    fwrite(bytes.data(), 1, bytes.size(), f);
    return fclose(f) == 0;
}

std::string DefaultFile() {
    ResetSettings();
    FILE* f = tmpfile();
    WriteDefaultIni(f);
    std::string s;
    rewind(f);
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;)
        s.append(buf, n);
    fclose(f);
    return s;
}

// The default file's settings lines alone, without its comments: small enough to leave room
// for a session or later versions within the fuzzers' input length.
std::string Compact(const std::string& file) {
    std::string out;
    for (size_t at = 0; at < file.size();) {
        size_t end = file.find('\n', at);
        end = end == std::string::npos ? file.size() : end + 1;
        if (file[at] != ';' && file[at] != '#' && file[at] != '\n') out += file.substr(at, end - at);
        at = end;
    }
    return out;
}

// A scenario with every setup and timed line.
std::string EveryLine() {
    const char* text = "ini HeatRange=60\n"
                       "frametime 0.016\n"
                       "player 0 0 0\n"
                       "ped 0 5 0 300\n"
                       "wagon 2 6 0\n"
                       "box -2 -2 0 2 2 1\n"
                       "textures never\n"
                       "anims 2\n"
                       "particles never\n"
                       "nowaves\n"
                       "nosoundfolder\n"
                       "gamefolder unwritable\n"
                       "0 press F5\n"
                       "0.016 release F5\n"
                       "0.5 tap G 50\n"
                       "1 camera -10 45\n"
                       "1 frametime 0.033\n"
                       "1.2 player 0 0 20\n"
                       "1.5 vehicle on\n"
                       "1.6 vehicle off\n"
                       "1.7 mount on\n"
                       "1.8 mount off\n"
                       "1.9 textures on\n"
                       "2 ped 1 4 0 50\n"
                       "2 wagon -1 3 0\n"
                       "2.1 vanish 2\n"
                       "2.2 kill 4\n"
                       "2.3 reuse 2 ped 0 3 0 80\n"
                       "2.4 reuse 3 wagon 0 6 0\n"
                       "2.5 noplayer on\n"
                       "2.6 noplayer off\n"
                       "2.7 hostile 12345\n"
                       "2.8 hostile off\n"
                       "2.9 pedcount -5\n"
                       "3 pedcount off\n"
                       "3.1 anims never\n"
                       "3.2 particles 0\n"
                       "3.3 snapshot a.svg\n"
                       "3.4 hud\n"
                       "3.5 note the end\n";
    sim::Scenario sc;
    std::string err;
    if (!sim::ParseScenarioText("seed.scn", text, &sc, &err)) {
        fprintf(stderr, "vx_fuzz_seeds: %s\n", err.c_str());
        return text;
    }
    return sim::ScenarioText(sc);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: vx_fuzz_seeds DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    for (const char* sub : {"", "/settings", "/session", "/reload", "/scenario"})
        mkdir((dir + sub).c_str(), 0755);
    std::vector<std::pair<std::string, std::string>> files = {{"default.ini", DefaultFile()},
                                                              {"empty.ini", ""}};
    int n = 0;
    for (const ini_cases::CheckCase& c : ini_cases::CheckCases())
        files.push_back({"problem-" + std::to_string(++n) + ".ini", c.ini});
    // A session runs for a while: the session fuzzer starts from the default file, an empty
    // one and every eighth problem file.
    bool ok = true;
    for (size_t i = 0; i < files.size(); ++i) {
        const auto& f = files[i];
        ok = Write(dir + "/settings/" + f.first, f.second) && ok;
        if (i < 2 || i % 8 == 0)
            ok = Write(dir + "/session/" + f.first, f.second + kSessionMark + DefaultSession()) && ok;
    }
    // The pad read (the setting last, so that it counts) and the settings file read again,
    // from the default file's settings lines.
    const std::string def = Compact(files[0].second);
    const std::string pad = "\nPadEnabled=1\nReloadOnSave=1\n";
    ok = Write(dir + "/session/default-settings.ini", def + kSessionMark + DefaultSession()) && ok;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& f = i == 0 ? def : files[i].second;
        if (i < 2 || i % 8 == 4)
            ok = Write(dir + "/session/pad-" + files[i].first, f + pad + kSessionMark + PadSession()) && ok;
        if (i % 8 == 2) {
            const std::string& next = files[(i + 1) % files.size()].second;
            ok = Write(dir + "/session/reload-" + files[i].first, def + pad + kVersionMark + f +
                                                                      kVersionMark + next + pad +
                                                                      kSessionMark + ReloadSession()) &&
                 ok;
        }
    }
    // The reload fuzzer: the default file, then each problem file, then the default file cut
    // short; and one with every problem file of the checker as a version.
    for (size_t i = 2; i < files.size(); ++i) {
        std::string in = def + kVersionMark + files[i].second + kVersionMark + def.substr(0, def.size() / 2) +
                         kVersionMark + files[(i + 1) % files.size()].second + kOperationsMark +
                         DefaultOperations();
        ok = Write(dir + "/reload/" + files[i].first, in) && ok;
    }
    std::string all = def;
    for (size_t i = 1; i < files.size(); ++i)
        all += kVersionMark + files[i].second;
    ok = Write(dir + "/reload/every-problem.ini", all) && ok;
    ok = Write(dir + "/scenario/every-line.scn", EveryLine()) && ok;

    std::string dict;
    for (int i = 0; i < kSettingCount; ++i)
        dict += "\"" + std::string(kSettings[i].key) + "=\"\n";
    for (const KeyName& k : kKeyNames)
        dict += "\"" + std::string(k.name) + "\"\n";
    ok = Write(dir + "/settings.dict", dict) && ok;
    auto entry = [](const char* mark) {
        std::string e = "\"";
        for (const char* c = mark; *c; ++c)
            e += *c == '\n' ? std::string("\\x0a") : std::string(1, *c);
        return e + "\"\n";
    };
    ok = Write(dir + "/session.dict", dict + entry(kSessionMark) + entry(kVersionMark)) && ok;
    ok = Write(dir + "/reload.dict", dict + entry(kVersionMark) + entry(kOperationsMark)) && ok;
    return ok ? 0 : 1;
}
