// The scenario player of both hosts. Portable: the Linux scenario player and the stand-in
// hook under Wine run the same code.

#include "sim/player.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <cmath>
#include <cstdio>

#include "host/platform.h"

namespace sim {

// Builds the load-time options from the scenario. Only one of the two settings-file slots is
// filled, game or working folder, and the other keeps the default of Options.
Options ScenarioOptions(const Scenario& sc) {
    Options opt;
    // A game folder that cannot be written cannot be found either: the settings file is then
    // the one in the working directory.
    bool inWork = sc.gameFolderUnwritable;
    (inWork ? opt.iniInWork : opt.iniInGame) = !sc.ini.empty();
    (inWork ? opt.iniWork : opt.iniGame) = sc.IniText();
    opt.gameFolderUnwritable = sc.gameFolderUnwritable;
    opt.soundFolderMissing = !sc.soundFolder;
    // The full list of wave names, or none when the scenario asks for no waves; there is no
    // partial list.
    if (sc.waves) opt.waves.assign(kWaveNames, kWaveNames + kWaveCount);
    return opt;
}

// Writes into the global world W(): the scalar fields are overwritten, but boxes are appended, so
// a second call adds every box again.
void SetUpWorld(const Scenario& sc) {
    World& w = W();
    w.frameTime = sc.frameTime;
    w.txdLoadRequests = sc.txdLoadRequests;
    w.animLoadFrames = sc.animLoadFrames;
    w.ptfxLoadFrames = sc.ptfxLoadFrames;
    // Both XInput library flags take the one scenario value, so a scenario has both libraries or
    // neither.
    w.xinput14 = w.xinput910 = sc.padLibrary;
    w.Player().pos = {sc.player.x, sc.player.y, sc.player.z};
    for (const ScenarioEntity& e : sc.entities) {
        V3 p{e.pos.x, e.pos.y, e.pos.z};
        if (e.wagon)
            w.AddWagon(p);
        else
            w.AddPed(p, e.health);
    }
    for (const ScenarioBox& b : sc.boxes)
        w.boxes.push_back({{b.min.x, b.min.y, b.min.z}, {b.max.x, b.max.y, b.max.z}});
}

namespace {

// Every piece of the recording goes through Put. It folds the text into the running hash before
// writing, and writes only when f is non-null, so PlayResult.hash is the same whether or not a
// recording file was asked for.
struct Writer {
    FILE* f;
    PlayResult& r;
    void Put(const std::string& text) {
        r.hash = HashText(r.hash, text);
        if (f) fwrite(text.data(), 1, text.size(), f);
    }
};

} // namespace

// A stick's axis from -1 to 1 as XInput gives it, -32768 to 32767.
static int16_t Axis(float v) {
    // Positive values scale by 32767 and negative ones by 32768, so 1 gives 32767 and -1 gives
    // -32768. For example, 0.5 gives lroundf(16383.5) = 16384, and -0.5 gives -16384.
    return (int16_t)lroundf(v >= 0 ? v * 32767.0f : v * 32768.0f);
}

void ApplyToWorld(const Scenario& sc, const ScenarioEvent& e) {
    World& w = W();
    V3 at{e.pos.x, e.pos.y, e.pos.z};
    switch (e.kind) {
    case ScenarioEvent::PadButton:
        // key is a bit mask: a nonzero a sets all of its bits and zero clears them, so one line
        // can change several buttons.
        if (e.a != 0)
            w.pad.buttons |= (uint16_t)e.key;
        else
            w.pad.buttons &= (uint16_t)~e.key;
        // Each pad change bumps the packet number, as XInput's packet number changes with every
        // new state; this lets a reader notice the change.
        ++w.pad.packet;
        break;
    case ScenarioEvent::PadStick:
        (e.key == 0 ? w.pad.thumbLX : w.pad.thumbRX) = Axis(e.a);
        (e.key == 0 ? w.pad.thumbLY : w.pad.thumbRY) = Axis(e.b);
        ++w.pad.packet;
        break;
    case ScenarioEvent::PadTrigger:
        (e.key == 0 ? w.pad.leftTrigger : w.pad.rightTrigger) = (uint8_t)lroundf(e.a * 255.0f);
        ++w.pad.packet;
        break;
    case ScenarioEvent::PadConnected:
        w.pad.connected = e.a != 0;
        ++w.pad.packet;
        break;
    case ScenarioEvent::Camera:
        w.camPitch = e.a;
        w.camHeading = e.b;
        break;
    case ScenarioEvent::FrameTime:
        w.frameTime = e.a;
        break;
    case ScenarioEvent::Vehicle:
        w.inVehicle = e.a != 0;
        break;
    case ScenarioEvent::Focus:
        w.foreground = e.a != 0 ? 1 : 2;
        break;
    case ScenarioEvent::Mount:
        w.onMount = e.a != 0;
        break;
    case ScenarioEvent::Place:
        w.Player().pos = {e.pos.x, e.pos.y, e.pos.z};
        // The velocity is cleared so the player does not carry earlier motion into the new place.
        w.Player().vel = {};
        break;
    case ScenarioEvent::Textures:
        // Missing from the game: no texture dictionary loads until they are back as set up.
        w.txdLoadRequests = e.a != 0 ? sc.txdLoadRequests : -1;
        break;
    case ScenarioEvent::Spawn:
        if (e.wagon)
            w.AddWagon(at);
        else
            w.AddPed(at, e.health);
        break;
    case ScenarioEvent::Vanish:
        w.Vanish(e.n);
        break;
    case ScenarioEvent::Kill:
        w.Kill(e.n);
        break;
    case ScenarioEvent::Reuse:
        // For a ped, health and maxHealth are then both set to the line's health, but only if Find
        // gets the reused entity.
        w.Reuse(e.n, e.wagon ? kVehicle : kPed, at);
        if (!e.wagon)
            if (Entity* p = w.Find(e.n)) p->health = p->maxHealth = e.health;
        break;
    case ScenarioEvent::NoPlayer:
        // A nonzero a leaves the world with player handle 0, and zero restores the player's own
        // handle.
        w.playerHandle = e.a != 0 ? 0 : w.Player().handle;
        break;
    case ScenarioEvent::Hostile:
        w.chaos = e.seed;
        break;
    case ScenarioEvent::PedCount:
        // A nonzero a overrides the ped count with n, and zero returns to kNoOverride.
        w.pedCountOverride = e.a != 0 ? e.n : World::kNoOverride;
        break;
    case ScenarioEvent::Anims:
        w.animLoadFrames = e.n;
        break;
    case ScenarioEvent::Particles:
        w.ptfxLoadFrames = e.n;
        break;
    default:
        break;
    }
}

// ---- The settings file -------------------------------------------------------------------------
// Changed between frames as a player's editor would change it. Its last-write time after a
// change is a fixed day plus the game time, so that a run replays the same on both hosts (two
// changes in one game millisecond get the same time, as on a disk that keeps coarse times).

namespace {

const int64_t kFileDay = 1700000000; // s since 1970

// The game time in ms is split into whole seconds past kFileDay plus a remainder. For example,
// 12345 ms gives kFileDay + 12 s and 345 ms, which is the same instant on both hosts.
bool SetWriteTime(const std::string& path, int ms) {
#if defined(_WIN32)
    const uint64_t kUnixEpoch = 116444736000000000ull; // 1970 in 100 ns steps from 1601
    uint64_t t =
        kUnixEpoch + (uint64_t)(kFileDay + ms / 1000) * 10000000ull + (uint64_t)(ms % 1000) * 10000ull;
    FILETIME ft = {(DWORD)(t & 0xFFFFFFFFu), (DWORD)(t >> 32)};
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // Null creation and access times leave those two unchanged; only the last-write time is set.
    bool ok = SetFileTime(h, nullptr, nullptr, &ft) != 0;
    CloseHandle(h);
    return ok;
#else
    struct timespec ts[2];
    ts[0].tv_sec = 0;
    // UTIME_OMIT leaves the access time alone; ts[1] is the modification time.
    ts[0].tv_nsec = UTIME_OMIT;
    ts[1].tv_sec = (time_t)(kFileDay + ms / 1000);
    ts[1].tv_nsec = (long)(ms % 1000) * 1000000L;
    return utimensat(AT_FDCWD, path.c_str(), ts, 0) == 0;
#endif
}

} // namespace

// Another program holding the file open without sharing: the plugin cannot open it, but can
// still look at its last-write time.
bool SettingsLock::Set(bool lock) {
#if defined(_WIN32)
    // On Windows the lock is a handle opened with share mode 0, so other opens of the file fail
    // while it is held. Unlocking with no handle only clears on.
    HANDLE h = (HANDLE)handle;
    if (lock) {
        h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        handle = (void*)h;
    } else if (handle) {
        CloseHandle(h);
        handle = nullptr;
    }
#else
    if (!LockFileForPlugin(path, lock)) return false;
#endif
    // on changes only after the lock or unlock has succeeded; a failed Set leaves it as it was.
    on = lock;
    return true;
}

SettingsLock::~SettingsLock() {
    // Releases a lock still held when the owner ends. In PlayScenario this covers every early
    // return, because the lock there is local.
    if (on) Set(false);
}

namespace {

// Existence is tested by opening the file for reading, so a file that exists but cannot be opened
// reads as missing.
bool Exists(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (f) fclose(f);
    return f != nullptr;
}

} // namespace

std::string ChangeSettingsFile(const Scenario& sc, const ScenarioEvent& e, SettingsLock& lock, int now) {
    const std::string& path = lock.path;
    // Each error message starts with the scenario file and the line of the event.
    std::string at = sc.path + ":" + std::to_string(e.line) + ": ";
    if (path.empty()) return at + "this host has no settings file to change";
    bool there = Exists(path);
    // The lock test must come before the missing-file test. On Windows the lock's own handle
    // shares nothing, so Exists reports false while the file is locked; for the same reason Unlock
    // is exempt from the missing-file test.
    if (lock.on && (e.file == ScenarioEvent::Write || e.file == ScenarioEvent::Delete ||
                    e.file == ScenarioEvent::Touch || e.file == ScenarioEvent::Lock))
        return at + "the settings file is locked: unlock it first";
    if (!there && e.file != ScenarioEvent::Write && e.file != ScenarioEvent::Unlock)
        return at + "there is no settings file to " +
               (e.file == ScenarioEvent::Delete ? "delete"
                : e.file == ScenarioEvent::Lock ? "lock"
                                                : "touch");
    switch (e.file) {
    case ScenarioEvent::Write: {
        const std::string bytes = SettingsFileBytes(e.text, e.encoding);
        FILE* f = fopen(path.c_str(), "wb");
        bool ok = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        // A failed fclose counts as a failed write, since buffered bytes may only reach the file
        // at close.
        if (f && fclose(f) != 0) ok = false;
        // The write time is set after close, so the write itself cannot overwrite the chosen time.
        if (!ok || !SetWriteTime(path, now)) return at + "cannot write " + path;
        return "";
    }
    case ScenarioEvent::Touch:
        return SetWriteTime(path, now) ? "" : at + "cannot set the last-write time of " + path;
    case ScenarioEvent::Delete:
        return remove(path.c_str()) == 0 ? "" : at + "cannot delete " + path;
    case ScenarioEvent::Lock:
        return lock.Set(true) ? "" : at + "cannot lock " + path;
    case ScenarioEvent::Unlock:
        if (!lock.on) return at + "the settings file is not locked";
        return lock.Set(false) ? "" : at + "cannot unlock " + path;
    }
    // Reached only for a file kind that none of the cases handles.
    return "";
}

std::string SettingsFileLine(const ScenarioEvent& e) {
    switch (e.file) {
    case ScenarioEvent::Write:
        // For example, a one-line UTF-16 LE write gives "settings file written, 1 line (UTF-16
        // LE)"; any other count takes "lines".
        return "settings file written, " + std::to_string(e.lines) + (e.lines == 1 ? " line" : " lines") +
               (e.encoding == ScenarioEvent::Utf16Le   ? " (UTF-16 LE)"
                : e.encoding == ScenarioEvent::Utf16Be ? " (UTF-16 BE)"
                                                       : "");
    case ScenarioEvent::Delete:
        return "settings file deleted";
    case ScenarioEvent::Lock:
        return "settings file locked by another program";
    case ScenarioEvent::Unlock:
        return "settings file unlocked";
    case ScenarioEvent::Touch:
        return "settings file saved unchanged (a new last-write time)";
    }
    return "";
}

PlayResult PlayScenario(const Scenario& sc, const PlayHost& host) {
    PlayResult r;
    SettingsLock lock;
    lock.path = host.settingsFile;
    Writer out{host.record, r};
    // The header comes first and is part of the hash.
    out.Put(std::string(kRecordingHeader) + "\n");
    // These hold each watched file's last bytes and whether it was there, so only new or changed
    // files are recorded.
    std::vector<std::string> seen(host.watched.size());
    std::vector<bool> present(host.watched.size(), false);

    World& w = W();
    const int t0 = w.now;
    const double duration = sc.Duration();
    size_t next = 0;
    // The frame at scenario time t runs while t is within the duration; times are read from
    // the game clock, which advances by the frame time rounded to whole milliseconds.
    for (;;) {
        // Scenario time in seconds from game milliseconds since the start; for example, 34 ms
        // after t0 gives t = 0.034.
        double t = (w.now - t0) / 1000.0;
        // The 1e-9 slack lets a frame that lands exactly on the duration still run despite
        // rounding.
        if (t > duration + 1e-9) break;
        std::vector<const ScenarioEvent*> after;
        // next only moves forward, so each event is applied once and in order. Every event due at
        // or before t is applied before this frame runs.
        for (; next < sc.events.size() && sc.events[next].t <= t + 1e-9; ++next) {
            const ScenarioEvent& e = sc.events[next];
            switch (e.kind) {
            case ScenarioEvent::Press:
            case ScenarioEvent::Release:
                if (!host.key) {
                    // The low byte of the key indexes the world's key table.
                    w.keys[e.key & 0xFF] = e.kind == ScenarioEvent::Press;
                } else if (!host.key(host.ctx, e, (int)Rec().frames.size(), t)) {
                    r.failure = "stopped by the host before frame " + std::to_string(Rec().frames.size());
                    return r;
                }
                break;
            case ScenarioEvent::Snapshot:
            case ScenarioEvent::Hud:
            case ScenarioEvent::Note:
                // Deferred: these lines reach the host only through frameDone, after the frame has
                // run.
                after.push_back(&e);
                break;
            case ScenarioEvent::Focus:
                if (!host.focus) {
                    ApplyToWorld(sc, e);
                } else if (!host.focus(host.ctx, e, (int)Rec().frames.size(), t)) {
                    r.failure = "stopped by the host before frame " + std::to_string(Rec().frames.size());
                    return r;
                }
                break;
            case ScenarioEvent::PadButton:
            case ScenarioEvent::PadStick:
            case ScenarioEvent::PadTrigger:
            case ScenarioEvent::PadConnected:
                // The world takes the pad change whether or not a host callback exists; host.pad
                // only observes, and its result is ignored.
                ApplyToWorld(sc, e);
                if (host.pad) host.pad(host.ctx, e, (int)Rec().frames.size(), t);
                break;
            case ScenarioEvent::SettingsFile: {
                // A settings change takes the current game time as its write time; it then also
                // goes to frameDone for the timeline.
                std::string failed = ChangeSettingsFile(sc, e, lock, w.now);
                if (!failed.empty()) {
                    r.failure = failed;
                    return r;
                }
                after.push_back(&e);
                break;
            }
            default:
                ApplyToWorld(sc, e);
            }
        }
        if (host.frameStart && !host.frameStart(host.ctx, (int)Rec().frames.size(), t)) {
            r.failure = "stopped by the host before frame " + std::to_string(Rec().frames.size());
            return r;
        }
        const int before = w.now;
        if (!Frame()) {
            // Uses Failure()'s text when there is any, else a generic message.
            r.failure = Failure().empty() ? std::string("the frame failed") : Failure();
            return r;
        }
        ++r.frames;
        // Last() is the record of the frame Frame() has just run.
        const FrameRec& f = Rec().Last();
        out.Put(RecordFrame(f, host.folders));
        for (size_t i = 0; i < host.watched.size(); ++i) {
            std::string bytes;
            bool there = ReadBytes(host.watched[i].first, &bytes);
            if (there && (!present[i] || bytes != seen[i])) {
                std::string path = host.watched[i].first;
                size_t slash = path.find_last_of("/\\");
                // Only the file name goes into the recording, tagged with its folder; the host's
                // directory is dropped.
                out.Put(RecordFile(slash == std::string::npos ? path : path.substr(slash + 1),
                                   host.watched[i].second, bytes, host.folders));
            }
            // Updated even while the file is missing, so a file that vanishes and comes back with
            // the same bytes is recorded again.
            present[i] = there;
            seen[i] = bytes;
        }
        if (host.frameDone && !host.frameDone(host.ctx, f, t, after)) {
            r.failure = "stopped by the host after frame " + std::to_string(f.index);
            return r;
        }
        // Scenario times are checked to be finite and bounded, and every frame time to round
        // to at least 1 ms; a clock that stands still would play for ever.
        if (w.now <= before) {
            r.failure = "the game clock did not advance in frame " + std::to_string(f.index) +
                        " (frame time " + std::to_string(w.frameTime) + " s)";
            return r;
        }
    }
    // ok is set only when the loop ends by passing the duration; every other exit returns with a
    // failure.
    r.ok = true;
    return r;
}

} // namespace sim
