// libFuzzer target: the settings file read again while the game runs (ReloadOnSave), with a
// file that changes between the plugin's looks. The plugin's sources are linked in, as for the
// session fuzzer, and the input (fuzz/reload.h) is versions of the settings file and
// operations: save a version, save one cut short, touch, delete, lock, unlock, readings that
// fail part way, the clock put back, the powers on and off, frames.
//
// After every frame: the chaos soak's invariants (soak/check.h: every native call well formed,
// no NaN or infinite float sent, no heap allocation by the plugin, ...), and the settings are
// exactly what a fresh start with the bytes on disk gives when the frame read the file, and
// unchanged when it did not (a reading that fails, the file missing or locked). At the start,
// the settings are those of the file the game found, or the defaults. At the end, a file saved
// anew is read within a few looks while ReloadOnSave is on.
//
// Index
//   Settings
//   The run
//   The input

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/settings.h"
#include "fuzz/harness.h"
#include "fuzz/reload.h"
#include "host/frame.h"
#include "main/reload.h"
#include "sim/sim.h"

namespace {

// ---- Settings ----------------------------------------------------------------------------------

struct Copy {
    unsigned char bytes[kSettingBytes];
};

Copy Current() {
    Copy c;
    SaveSettings(c.bytes);
    return c;
}

// The settings a start with these bytes as the file gives; the current ones are kept.
Copy FreshRead(const std::string& bytes) {
    Copy keep = Current();
    ResetSettings();
    if (!bytes.empty()) {
        FILE* f = fmemopen((void*)bytes.data(), bytes.size(), "r");
        if (!f) abort();
        LoadSettings(f);
        fclose(f);
    }
    Copy fresh = Current();
    RestoreSettings(keep.bytes);
    return fresh;
}

Copy Defaults() {
    return FreshRead("");
}

// "" when equal, else the first setting that differs.
std::string Differ(const Copy& got, const Copy& want) {
    size_t at = 0;
    for (int i = 0; i < kSettingCount; ++i) {
        size_t n = (size_t)kSettings[i].bytes;
        if (memcmp(got.bytes + at, want.bytes + at, n) != 0) return kSettings[i].key;
        at += n;
    }
    return "";
}

// ---- The run -----------------------------------------------------------------------------------

std::string gPath; // the settings file beside the host executable (host path)

struct Run {
    fuzz::SettingsFile* file;
    std::vector<std::string> versions;
    std::string onDisk; // the file's bytes while it is there
    size_t saved = 0;
    soak::Checker* check = nullptr;
    bool started = false;
    int latestStamp = 0; // the latest game time the file was saved or touched at, ms
    int frames = 0;
    long readings = 0;
};

void Fail(Run& r, const std::string& why) {
    fuzz::Stop("reload fuzz", why, r.frames);
}

// Whether a reading of the file can succeed now: not while it is missing or locked; maybe when
// readings fail part way (where depends on how much the reader asks for at a time).
enum class Readable { No, Yes, Maybe };

// A file the plugin refuses and does not read (config/inifile.h): too big, or UTF-32.
bool Refused(const std::string& bytes) {
    return bytes.size() > kIniMaxBytes || bytes.compare(0, 4, std::string("\xFF\xFE\0\0", 4)) == 0 ||
           bytes.compare(0, 4, std::string("\0\0\xFE\xFF", 4)) == 0;
}

Readable CanRead(const Run& r) {
    if (!r.file->there() || r.file->lock.on || Refused(r.onDisk)) return Readable::No;
    return sim::W().fileReadFailsAfter < 0 ? Readable::Yes : Readable::Maybe;
}

void Start(Run& r) {
    Readable can = CanRead(r);
    fuzz::StartPlugin();
    r.started = true;
    Copy now = Current();
    std::string fresh = Differ(now, FreshRead(r.onDisk)), defaults = Differ(now, Defaults());
    if (can == Readable::Yes && !fresh.empty())
        Fail(r, "after the start-up reading, " + fresh + " is not what a start with the file on disk gives");
    if (can == Readable::No && !defaults.empty())
        Fail(r, "without a settings file to read at the start, " + defaults + " is not its default");
    if (can == Readable::Maybe && !fresh.empty() && !defaults.empty())
        Fail(r, "after a start-up reading that may have failed, " + fresh +
                    " is neither what the file on disk gives nor its default");
}

void Frame(Run& r) {
    if (!r.started) Start(r);
    const int now = sim::W().now, readAt = gIniReadAt;
    const Readable can = CanRead(r);
    Copy before = Current();
    std::string bad = fuzz::CheckedFrame(*r.check);
    if (!bad.empty()) Fail(r, bad);
    Copy after = Current();
    // A reading that succeeds sets its time; one at the very time of an earlier reading (the
    // clock went back) is told by what it changed. A reading that fails keeps every value.
    bool read = gIniReadAt != readAt, maybe = !read && gIniReadAt == now;
    std::string unchanged = Differ(after, before);
    if (read && can == Readable::No) Fail(r, "a reading of a settings file that is missing or locked");
    if (read || (maybe && !unchanged.empty())) {
        bad = Differ(after, FreshRead(r.onDisk));
        if (!bad.empty())
            Fail(r, "after a reading, " + bad + " is not what a start with the file on disk gives");
        ++r.readings;
    } else if (!unchanged.empty()) {
        Fail(r, unchanged + " changed in a frame that read no settings file");
    }
    ++r.frames;
}

void Stamped(Run& r) {
    r.latestStamp = std::max(r.latestStamp, sim::W().now);
}

void Save(Run& r, const std::string& bytes) {
    if (!r.file->Do(sim::ScenarioEvent::Write, bytes)) return;
    r.onDisk = bytes;
    Stamped(r);
}

void Operation(Run& r, uint8_t op) {
    using F = sim::ScenarioEvent;
    sim::World& w = sim::W();
    const int n = op >> 3;
    switch (op & 7) {
    case kReloadSave:
        r.saved = (size_t)n % r.versions.size();
        Save(r, r.versions[r.saved]);
        break;
    case kReloadCut: {
        const std::string& v = r.versions[r.saved];
        Save(r, v.substr(0, v.size() * (size_t)n / 31));
        break;
    }
    case kReloadTouch:
        if (r.file->Do(F::Touch)) Stamped(r);
        break;
    case kReloadDelete:
        r.file->Do(F::Delete);
        break;
    case kReloadLock:
        r.file->Do(F::Lock);
        break;
    case kReloadUnlock:
        r.file->Do(F::Unlock);
        break;
    case kReloadRun:
        for (int i = 0; i <= n && r.frames < kReloadMaxFrames; ++i)
            Frame(r);
        break;
    case kReloadOther:
        if (n % 4 == 0 && r.frames < kReloadMaxFrames) {
            // The power key as now set, let go in the next frame.
            int key = KEY_TOGGLE & 0xFF;
            w.keys[key] = true;
            Frame(r);
            w.keys[key] = false;
        }
        if (n % 4 == 1) w.frameTime = kReloadFrameTimes[n / 4 % 4];
        if (n % 4 == 2) w.fileReadFailsAfter = n / 4 == 7 ? -1 : (long)(n / 4) * 64;
        if (n % 4 == 3 && w.now > 10000) w.now -= (n / 4 + 1) * 300;
        break;
    }
}

// A file saved anew is read at the second look that finds it unchanged: within three seconds
// of game time while ReloadOnSave is on. After a clock put back, the game time moves on past
// every save first: a save at the time of one read before is rightly taken for that one.
void ReadAtLast(Run& r) {
    sim::World& w = sim::W();
    w.fileReadFailsAfter = -1;
    if (r.file->lock.on) r.file->Do(sim::ScenarioEvent::Unlock);
    Frame(r);
    if (w.now <= r.latestStamp) w.now = r.latestStamp + 1000;
    Save(r, r.versions[r.saved]);
    w.frameTime = 0.25f;
    long before = r.readings;
    bool on = ReloadOnSave;
    for (int i = 0; i < 16; ++i)
        Frame(r);
    if (on && r.readings == before) Fail(r, "a settings file saved four seconds ago has not been read");
}

} // namespace

// ---- The input ---------------------------------------------------------------------------------

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SnapshotPlugin();
    gPath = fuzz::MakeGameFolders("reload");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string in((const char*)data, size);
    size_t mark = in.find(kOperationsMark);
    std::string files = in.substr(0, mark);
    std::string ops =
        mark == std::string::npos ? DefaultOperations() : in.substr(mark + strlen(kOperationsMark));

    fuzz::RestorePlugin();
    fuzz::ResetHost();
    fuzz::SettingsFile file(gPath);
    Run r;
    r.file = &file;
    for (size_t at = 0;;) {
        size_t next = files.find(kVersionMark, at);
        r.versions.push_back(files.substr(at, next == std::string::npos ? next : next - at));
        if (next == std::string::npos) break;
        at = next + strlen(kVersionMark);
    }
    Save(r, r.versions[0]);
    if (!file.there()) Fail(r, "cannot write " + gPath);

    sim::World& w = sim::W();
    w.frameTime = kReloadFrameTimes[0];
    w.animLoadFrames = 1;
    w.ptfxLoadFrames = 1;
    w.txdLoadRequests = 2;
    w.AddPed({0, 2.5f, 0}, 600);
    w.AddPed({2, 9, 0}, 40);
    soak::Checker check(soak::LinkedPlugin());
    r.check = &check;
    for (char op : ops)
        Operation(r, (uint8_t)op);
    ReadAtLast(r);
    return 0;
}
