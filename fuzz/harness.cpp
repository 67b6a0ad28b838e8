// The fuzzers' shared harness around the linked plugin.
//
// Index
//   The plugin's memory
//   The game folder and the start
//   Frames
//   The settings file

#include "fuzz/harness.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "config/settings.h"
#include "host/frame.h"
#include "host/version.h"
#include "host/platform.h"
#include "main/driver.h"
#include "main/entry.h"
#include "sim/sim.h"
#include "sim/simhost.h"

namespace fuzz {

// ---- The plugin's memory -----------------------------------------------------------------------

namespace {

// The plugin library's writable data (.data, .data.rel*, .bss) as it was at load. Copied back
// byte by byte through volatile pointers: the sanitizer's poisoned gaps between globals lie in
// these sections, and a checked copy would report them.
struct Section {
    // Address of the section in the loaded library: the load base plus the section's address from
    // its header.
    volatile char* at;
    std::vector<char> saved;
};
std::vector<Section> gSections;

// Callback for dl_iterate_phdr: returns 1 at the first loaded object whose name contains the
// library's file name, which stops the walk, and copies that object's info out.
int FindPlugin(dl_phdr_info* info, size_t, void* out) {
    if (info->dlpi_name && strstr(info->dlpi_name, "libvx_fuzz_plugin.so")) {
        *(dl_phdr_info*)out = *info;
        return 1;
    }
    return 0;
}

// Any name starting with ".data.rel" passes, .data.rel.ro included; SnapshotPlugin skips that one
// itself.
bool Writable(const char* name) {
    return strcmp(name, ".data") == 0 || strncmp(name, ".data.rel", 9) == 0 || strcmp(name, ".bss") == 0;
}

__attribute__((no_sanitize("address"))) void CopyOut(Section& s) {
    for (size_t k = 0; k < s.saved.size(); ++k)
        s.saved[k] = s.at[k];
}

} // namespace

void SnapshotPlugin() {
    dl_phdr_info info{};
    // dl_iterate_phdr returns the callback's last result, so 0 means no loaded object matched.
    if (!dl_iterate_phdr(FindPlugin, &info)) {
        fprintf(stderr, "fuzz: the plugin library is not loaded\n");
        abort();
    }
    // Section headers are read from the library file on disk; only the section addresses are then
    // applied to the loaded image.
    std::string elf = sim::ReadFile(info.dlpi_name);
    const Elf64_Ehdr* eh = (const Elf64_Ehdr*)elf.data();
    // The section header table must lie wholly within the file before it is read.
    if (elf.size() < sizeof *eh || eh->e_shoff + (uint64_t)eh->e_shnum * sizeof(Elf64_Shdr) > elf.size())
        abort();
    const Elf64_Shdr* sh = (const Elf64_Shdr*)(elf.data() + eh->e_shoff);
    const char* names = elf.data() + sh[eh->e_shstrndx].sh_offset;
    for (int i = 0; i < eh->e_shnum; ++i) {
        const char* name = names + sh[i].sh_name;
        // Only sections that are both allocated and writable, with one of the names above, are
        // kept.
        if (!(sh[i].sh_flags & SHF_WRITE) || !(sh[i].sh_flags & SHF_ALLOC) || !Writable(name)) continue;
        // .data.rel.ro is made read-only after loading: it never changes.
        if (strcmp(name, ".data.rel.ro") == 0) continue;
        Section s;
        s.at = (volatile char*)(info.dlpi_addr + sh[i].sh_addr);
        s.saved.resize(sh[i].sh_size);
        CopyOut(s);
        gSections.push_back(std::move(s));
    }
    // An empty list would make every RestorePlugin do nothing, leaving globals from the previous
    // input.
    if (gSections.empty()) abort();
}

__attribute__((no_sanitize("address"))) void RestorePlugin() {
    for (Section& s : gSections)
        for (size_t k = 0; k < s.saved.size(); ++k)
            s.at[k] = s.saved[k];
}

// ---- The game folder and the start -------------------------------------------------------------

std::string MakeGameFolders(const char* name) {
    // mkdtemp rewrites the six X's in place, hence the writable buffer of the string.
    std::string root = std::string("/tmp/vxfuzz-") + name + "-XXXXXX";
    if (!mkdtemp(&root[0])) abort();
    std::string game = root + "/game", work = root + "/work";
    mkdir(game.c_str(), 0755);
    mkdir(work.c_str(), 0755);
    mkdir((game + "/VantorexSFX").c_str(), 0755);
    // Each wave file is created empty; only its presence is needed.
    for (int i = 0; i < sim::kWaveCount; ++i)
        if (FILE* f = fopen((game + "/VantorexSFX/" + sim::kWaveNames[i] + ".wav").c_str(), "w")) fclose(f);
    auto win = [](std::string p) {
        std::replace(p.begin(), p.end(), '/', '\\');
        return p;
    };
    // The simulated host gets Windows paths, with backslashes, built from the same folders.
    sim::SetWin32Paths(win(game) + "\\VantorexHost.exe", win(game) + "\\VantorexRDR_v" VX_VERSION ".asi",
                       win(work));
    return game + "/VantorexRDR.ini";
}

void ResetHost() {
    sim::ResetWin32();
    sim::ResetHost();
}

void StartPlugin() {
    Boot(nullptr);
    SetHostHashes();
}

// ---- Frames ------------------------------------------------------------------------------------

std::string CheckedFrame(soak::Checker& check) {
    check.Before();
    sim::BeginFrame();
    // Allocations are counted only around update(), so the checker sees the plugin's own
    // allocations in the frame.
    sim::CountPluginAllocs(true);
    sim::SetInPluginFrame(true);
    update();
    sim::SetInPluginFrame(false);
    long allocs = sim::PluginAllocs();
    sim::CountPluginAllocs(false);
    sim::EndFrame();
    std::string bad = check.After(sim::Failure().empty(), sim::Rec().Last(), allocs);
    // The second-to-last frame's record is emptied, keeping only its index, so memory stays flat
    // over long runs while Last() still holds the frame just checked.
    if (sim::Rec().frames.size() > 1) {
        sim::FrameRec& old = sim::Rec().frames[sim::Rec().frames.size() - 2];
        sim::FrameRec empty;
        empty.index = old.index;
        old = std::move(empty);
    }
    return bad;
}

// ---- The settings file -------------------------------------------------------------------------

SettingsFile::SettingsFile(const std::string& path) {
    lock.path = path;
    scenario.path = "fuzz";
}

bool SettingsFile::Do(sim::ScenarioEvent::FileAction action, const std::string& bytes) {
    sim::ScenarioEvent e;
    e.kind = sim::ScenarioEvent::SettingsFile;
    e.file = action;
    e.text = bytes;
    // ChangeSettingsFile returns an empty string when the scenario player accepts the change.
    return sim::ChangeSettingsFile(scenario, e, lock, sim::W().now).empty();
}

bool SettingsFile::there() const {
    struct stat st;
    // Presence is judged by stat on the lock's path, the file's host path.
    return stat(lock.path.c_str(), &st) == 0;
}

void Stop(const char* fuzzer, const std::string& why, long frame) {
    fprintf(stderr, "%s: frame %ld: %s\n", fuzzer, frame, why.c_str());
    abort();
}

} // namespace fuzz
