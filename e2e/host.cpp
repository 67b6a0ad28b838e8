// vantorex-host.exe: the real VantorexRDR_v1.36.asi, end to end, as a game would run it.
//
//   vantorex-host.exe SCENARIO
//
// The executable's folder is the game folder: ScriptHookRDR2.dll (the stand-in hook of
// e2e/hook.cpp) and the .asi sit beside it, and the settings file and the sound folder are
// written there from the scenario. The host loads the hook, checks that every import of the
// .asi resolves, loads the .asi with LoadLibraryA (its DllMain starts the start-up thread,
// which reads the settings and calls scriptRegister), waits for the registration, then plays
// the scenario one frame at a time: keys go in through SendInput and reach the plugin through
// the real GetAsyncKeyState. After every frame it checks the recording against what the
// scenario implies. Exit code 0 when every check passed, 1 when one failed, 3 on a fault or
// a hang.
//
// Index
//   Checks and failure reports
//   Faults and hangs
//   The game folder
//   Imports of the .asi
//   Keys
//   The hook's exports
//   What the scenario implies
//   Frame checks
//   The diagnostic report
//   Main

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/e2e.h"
#include "host/natives.h"
#include "host/platform.h"
#include "sim/scenario.h"

// Checks of behaviour that arrives with the flight and vitals work. Each is written and ready;
// set it to true when that work is in the build (until then the host reports it as pending).
static const bool kVitalsLanded = true; // invincibility and MaxHealth in every powered frame
static const bool kFlightLanded = true; // take-off natives on the ascend key

static const char* const kBanner = "VANTOREX RDR by OSKELD  //  F5 = POWER UP";
static const char* const kAsiName = "VantorexRDR_v1.36.asi";
static const char* const kHookName = "ScriptHookRDR2.dll";
static const unsigned kRegisterWaitMs = 10000;
static const int kHangSeconds = 30;

// ---- Checks and failure reports ------------------------------------------------------------

enum CheckId { kRegister, kDiag, kBannerCheck, kPowerKey, kVitals, kTakeoff, kCheckCount };

struct Check {
    const char* what;
    bool pending; // behaviour not in the build yet: reported, not run
    int runs;
    int fails;
    std::string first; // the first failure, with its frame
};

static Check gChecks[kCheckCount] = {
    {"registers once, from its own start-up thread, with its module handle", false, 0, 0, ""},
    {"diagnostic report: exact lines, beside the executable, on the first frame", false, 0, 0, ""},
    {"banner drawn in every frame while the powers are off, never while on", false, 0, 0, ""},
    {"power key through SendInput: one switch per press, with its message", false, 0, 0, ""},
    {"vitals: invincible and MaxHealth from the settings file in every powered frame", !kVitalsLanded, 0, 0,
     ""},
    {"take-off on the ascend key: clear tasks, hide request, upward velocity", !kFlightLanded, 0, 0, ""},
};

static std::string Fmt(const char* fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

static void Say(const std::string& line) {
    fputs(line.c_str(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

static void Expect(CheckId id, bool ok, const std::string& failure) {
    Check& c = gChecks[id];
    ++c.runs;
    if (ok) return;
    if (c.fails++ == 0) c.first = failure;
}

// ---- Faults and hangs ----------------------------------------------------------------------

static volatile LONG gBeat = 0;               // advances with every frame and every step of the run
static const char* volatile gPhase = "start"; // what the host is doing, for fault reports
static volatile LONG gFrameIndex = -1;
static void ReleaseKeys();

// Fault and hang reports go straight to the standard output handle: the C runtime's locks
// may be held by the code that faulted.
static void RawSay(const char* text) {
    DWORD n = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, (DWORD)strlen(text), &n, nullptr);
}

[[noreturn]] static void Abort(const char* text, UINT code) {
    RawSay(text);
    ReleaseKeys();
    TerminateProcess(GetCurrentProcess(), code);
    for (;;)
        Sleep(1000);
}

static const char* FaultName(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
        return "access violation";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
        return "illegal instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        return "integer division by zero";
    case EXCEPTION_STACK_OVERFLOW:
        return "stack overflow";
    case EXCEPTION_PRIV_INSTRUCTION:
        return "privileged instruction";
    case 0xC0000409:
        return "stack buffer overrun";
    case 0x80000100:
        return "call of an unimplemented function";
    default:
        return "exception";
    }
}

static LONG WINAPI OnFault(EXCEPTION_POINTERS* ep) {
    const EXCEPTION_RECORD* r = ep->ExceptionRecord;
    char where[300] = "?";
    HMODULE m = nullptr;
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           (LPCSTR)r->ExceptionAddress, &m)) {
        char path[MAX_PATH] = "";
        GetModuleFileNameA(m, path, sizeof path);
        const char* base = strrchr(path, '\\');
        snprintf(where, sizeof where, "%s+0x%llx", base ? base + 1 : path,
                 (unsigned long long)((uintptr_t)r->ExceptionAddress - (uintptr_t)m));
    }
    char extra[300] = "";
    // Wine binds an import that a DLL lacks to a stub raising this code; Windows would have
    // refused to load the module.
    if (r->ExceptionCode == 0x80000100 && r->NumberParameters >= 2)
        snprintf(extra, sizeof extra, ": %s.%s is missing", (const char*)r->ExceptionInformation[0],
                 (const char*)r->ExceptionInformation[1]);
    char msg[900];
    snprintf(msg, sizeof msg, "FAIL: fault 0x%08lX (%s%s) at %s, thread %lu, while %s (frame %ld)\n",
             (unsigned long)r->ExceptionCode, FaultName(r->ExceptionCode), extra, where,
             (unsigned long)GetCurrentThreadId(), gPhase, (long)gFrameIndex);
    Abort(msg, 3);
}

static DWORD WINAPI Watchdog(LPVOID) {
    LONG last = gBeat;
    int still = 0;
    for (;;) {
        Sleep(1000);
        LONG now = gBeat;
        still = now == last ? still + 1 : 0;
        last = now;
        if (still >= kHangSeconds) {
            char msg[300];
            snprintf(msg, sizeof msg,
                     "FAIL: no progress for %d s while %s (frame %ld): the script did not "
                     "give control back with scriptWait\n",
                     kHangSeconds, gPhase, (long)gFrameIndex);
            Abort(msg, 3);
        }
    }
}

[[noreturn]] static void Fatal(const std::string& text) {
    Say("FAIL: " + text);
    ReleaseKeys();
    exit(1);
}

// ---- The game folder -----------------------------------------------------------------------

static std::string gExeDir; // folder of this executable, no trailing backslash
static std::string gWorkDir;

static std::string ExeDir() {
    char p[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, p, sizeof p);
    char* s = strrchr(p, '\\');
    if (s) *s = 0;
    return p;
}

static std::string WorkDir() {
    char p[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof p, p);
    return p;
}

static bool WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

static bool ReadBytes(const std::string& path, std::string* out) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    out->clear();
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out->append(buf, n);
    fclose(f);
    return true;
}

static bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// 10 ms of silence, 16-bit mono at 22050 Hz: a wave file that really opens and plays.
static std::string SilentWave() {
    const uint32_t samples = 220, data = samples * 2;
    std::string w = "RIFF....WAVEfmt ";
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            w += (char)((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](uint16_t v) {
        w += (char)(v & 0xFF);
        w += (char)(v >> 8);
    };
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(22050 * 2);
    u16(2);
    u16(16);
    w += "data";
    u32(data);
    w.append(data, '\0');
    uint32_t riff = (uint32_t)w.size() - 8;
    for (int i = 0; i < 4; ++i)
        w[4 + i] = (char)((riff >> (8 * i)) & 0xFF);
    return w;
}

// The settings file and the sound folder as the scenario wants them; no report left over.
static void PrepareGameFolder(const sim::Scenario& sc) {
    std::string ini = gExeDir + "\\VantorexRDR.ini";
    DeleteFileA(ini.c_str());
    if (!sc.ini.empty() && !WriteBytes(ini, sc.IniText())) Fatal("cannot write " + ini);
    DeleteFileA((gExeDir + "\\VantorexRDR_diag.txt").c_str());
    DeleteFileA((gWorkDir + "\\VantorexRDR_diag.txt").c_str());
    std::string sfx = gExeDir + "\\VantorexSFX";
    CreateDirectoryA(sfx.c_str(), nullptr);
    for (int i = 0; i < sim::kWaveCount; ++i) {
        std::string wav = sfx + "\\" + sim::kWaveNames[i] + ".wav";
        DeleteFileA(wav.c_str());
        if (sc.waves && !WriteBytes(wav, SilentWave())) Fatal("cannot write " + wav);
    }
}

// ---- Imports of the .asi -------------------------------------------------------------------

// Windows refuses to load a module whose imports do not all resolve. Wine loads it anyway and
// binds each missing function to a stub that stops the process at its first call, so the host
// checks the import table itself first and names what is missing.
struct PeFile {
    std::string bytes;
    const IMAGE_NT_HEADERS64* nt = nullptr;

    const char* At(DWORD rva, size_t size) const {
        const IMAGE_SECTION_HEADER* s = IMAGE_FIRST_SECTION(nt);
        for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++s) {
            DWORD span = s->Misc.VirtualSize ? s->Misc.VirtualSize : s->SizeOfRawData;
            if (rva < s->VirtualAddress || rva - s->VirtualAddress >= span) continue;
            size_t off = (size_t)s->PointerToRawData + (rva - s->VirtualAddress);
            if (off + size > bytes.size()) return nullptr;
            return bytes.data() + off;
        }
        return nullptr;
    }
    const char* Str(DWORD rva) const {
        const char* p = At(rva, 1);
        if (!p) return nullptr;
        size_t left = bytes.size() - (size_t)(p - bytes.data());
        return memchr(p, 0, left) ? p : nullptr;
    }
};

static std::vector<std::string> ImportProblems(const std::string& asiPath, HMODULE hook) {
    std::vector<std::string> out;
    PeFile pe;
    if (!ReadBytes(asiPath, &pe.bytes)) return {"cannot read " + asiPath};
    const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)pe.bytes.data();
    if (pe.bytes.size() < sizeof *dos || dos->e_magic != IMAGE_DOS_SIGNATURE ||
        (size_t)dos->e_lfanew + sizeof(IMAGE_NT_HEADERS64) > pe.bytes.size())
        return {asiPath + " is not a Windows module"};
    pe.nt = (const IMAGE_NT_HEADERS64*)(pe.bytes.data() + dos->e_lfanew);
    if (pe.nt->Signature != IMAGE_NT_SIGNATURE ||
        pe.nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        return {asiPath + " is not a 64-bit Windows module"};
    const IMAGE_DATA_DIRECTORY& dir = pe.nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (DWORD at = dir.VirtualAddress;; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const IMAGE_IMPORT_DESCRIPTOR* d = (const IMAGE_IMPORT_DESCRIPTOR*)pe.At(at, sizeof *d);
        if (!d) return {"the import table of " + asiPath + " is damaged"};
        if (d->Name == 0) break;
        const char* dll = pe.Str(d->Name);
        if (!dll) return {"the import table of " + asiPath + " is damaged"};
        bool isHook = _stricmp(dll, kHookName) == 0;
        HMODULE m = isHook ? hook : LoadLibraryA(dll);
        if (!m) {
            out.push_back(Fmt("imports from %s, which cannot be found", dll));
            continue;
        }
        DWORD thunks = d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk;
        for (DWORD t = thunks;; t += sizeof(IMAGE_THUNK_DATA64)) {
            const IMAGE_THUNK_DATA64* th = (const IMAGE_THUNK_DATA64*)pe.At(t, sizeof *th);
            if (!th) return {"the import table of " + asiPath + " is damaged"};
            if (th->u1.AddressOfData == 0) break;
            if (th->u1.Ordinal & IMAGE_ORDINAL_FLAG64) {
                WORD ord = (WORD)IMAGE_ORDINAL64(th->u1.Ordinal);
                if (!GetProcAddress(m, (LPCSTR)(uintptr_t)ord))
                    out.push_back(Fmt("imports ordinal %u of %s, which %s does not export", ord, dll, dll));
                continue;
            }
            const char* name = pe.Str((DWORD)th->u1.AddressOfData + 2); // after the hint
            if (!name) return {"the import table of " + asiPath + " is damaged"};
            if (!GetProcAddress(m, name))
                out.push_back(
                    Fmt("imports %s from %s, which %s does not export%s", name, dll, dll,
                        isHook ? " (the hook exports the six MSVC-decorated names of its API)" : ""));
        }
    }
    return out;
}

// ---- Keys ----------------------------------------------------------------------------------

static bool gKeyDown[256]; // what the host has injected

static bool ExtendedKey(int vk) {
    switch (vk) {
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
        return true;
    default:
        return false;
    }
}

static bool Inject(int vk, bool down) {
    INPUT in;
    memset(&in, 0, sizeof in);
    if (vk == VK_LBUTTON || vk == VK_RBUTTON) {
        in.type = INPUT_MOUSE;
        if (vk == VK_LBUTTON)
            in.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
        else
            in.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
    } else {
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = (WORD)vk;
        in.ki.wScan = (WORD)MapVirtualKeyA((UINT)vk, MAPVK_VK_TO_VSC);
        in.ki.dwFlags = (down ? 0 : KEYEVENTF_KEYUP) | (ExtendedKey(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
    }
    return SendInput(1, &in, sizeof in) == 1;
}

// Presses or releases a key and makes sure the plugin will see it: the top bit of
// GetAsyncKeyState is what the plugin reads.
static void SendKey(int vk, bool down, const std::string& name) {
    if (!Inject(vk, down)) Fatal(Fmt("SendInput refused %s (error %lu)", name.c_str(), GetLastError()));
    gKeyDown[vk & 0xFF] = down;
    bool seen = (GetAsyncKeyState(vk) & 0x8000) != 0;
    if (seen != down)
        Fatal(Fmt("%s %s through SendInput, but GetAsyncKeyState does not show it: this Wine has no input "
                  "desktop for the key state (try running under xvfb-run)",
                  name.c_str(), down ? "pressed" : "released"));
}

static void ReleaseKeys() {
    for (int vk = 0; vk < 256; ++vk)
        if (gKeyDown[vk]) {
            Inject(vk, false);
            gKeyDown[vk] = false;
        }
}

// ---- The hook's exports --------------------------------------------------------------------

#define VX_POINTER(ret, name, params) static ret(*name) params = nullptr;
VX_E2E_EXPORTS(VX_POINTER)
#undef VX_POINTER

static HMODULE LoadHook() {
    std::string path = gExeDir + "\\" + kHookName;
    HMODULE h = LoadLibraryA(path.c_str());
    if (!h) Fatal(Fmt("cannot load %s (error %lu)", path.c_str(), GetLastError()));
#define VX_RESOLVE(ret, name, params)                                                                        \
    name = (ret(*) params)(void*)GetProcAddress(h, #name);                                                   \
    if (!name) Fatal(Fmt("%s does not export %s", path.c_str(), #name));
    VX_E2E_EXPORTS(VX_RESOLVE)
#undef VX_RESOLVE
    return h;
}

// ---- What the scenario implies ---------------------------------------------------------------

// The settings the checks depend on, read from the scenario's settings-file lines the way the
// plugin reads them: the first word on each side of the first '=', the later line winning.
struct Expected {
    int toggleKey = VK_F5; // KeySuit
    int flyKey = VK_SPACE; // KeyFly
    int maxHealth = 2000;  // MaxHealth
    int invincible = 1;    // Invincible
};

static bool IniValue(const sim::Scenario& sc, const char* key, std::string* value) {
    bool found = false;
    for (const std::string& line : sc.ini) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        char k[256] = "", v[256] = "";
        if (sscanf(line.substr(0, eq).c_str(), "%255s", k) != 1 || strcmp(k, key) != 0) continue;
        if (sscanf(line.substr(eq + 1).c_str(), "%255s", v) != 1) continue;
        *value = v;
        found = true;
    }
    return found;
}

static Expected ReadExpected(const sim::Scenario& sc) {
    Expected e;
    std::string v;
    if (IniValue(sc, "KeySuit", &v) && !(e.toggleKey = sim::ScenarioKey(v)))
        Fatal("the host cannot tell which key KeySuit=" + v + " means");
    if (IniValue(sc, "KeyFly", &v) && !(e.flyKey = sim::ScenarioKey(v)))
        Fatal("the host cannot tell which key KeyFly=" + v + " means");
    if (IniValue(sc, "MaxHealth", &v)) e.maxHealth = atoi(v.c_str());
    if (IniValue(sc, "Invincible", &v)) e.invincible = atoi(v.c_str());
    // The report check expects the beam settings at their defaults.
    static const char* const beam[] = {"BeamTwinMode", "EyeSide",      "EyeFwd",       "EyeUp",
                                       "BeamMaxLen",   "BeamMinLen",   "BeamFixedLen", "HeatRange",
                                       "BeamLights",   "EyeFrontOnly", "EyeBoneSpace"};
    for (const char* k : beam)
        if (IniValue(sc, k, &v))
            Fatal(Fmt("%s sets %s: end-to-end scenarios keep the beam settings at their "
                      "defaults, which the report check expects",
                      sc.path.c_str(), k));
    return e;
}

// ---- Frame checks ----------------------------------------------------------------------------

struct CallRec {
    uint64_t hash;
    std::vector<uint64_t> args;
};
struct TextRec {
    std::string text;
    float x, y;
    int rgba[4];
};

static std::vector<CallRec> FrameCalls() {
    std::vector<CallRec> out;
    int n = VxE2eCallCount();
    for (int i = 0; i < n; ++i) {
        CallRec c;
        unsigned long long h = 0, a[32];
        int argc = VxE2eCall(i, &h, a, 32);
        c.hash = h;
        c.args.assign(a, a + (argc < 32 ? argc : 32));
        out.push_back(c);
    }
    return out;
}

static std::vector<TextRec> FrameTexts() {
    std::vector<TextRec> out;
    int n = VxE2eTextCount();
    for (int i = 0; i < n; ++i) {
        TextRec t;
        char buf[512];
        float xy[2];
        VxE2eText(i, buf, sizeof buf, xy, t.rgba);
        t.text = buf;
        t.x = xy[0];
        t.y = xy[1];
        out.push_back(t);
    }
    return out;
}

static float ArgFloat(uint64_t a) {
    uint32_t u = (uint32_t)a;
    float f;
    memcpy(&f, &u, 4);
    return f;
}

static bool Near(float a, float b) {
    return a - b < 1e-4f && b - a < 1e-4f;
}

static int CountText(const std::vector<TextRec>& texts, const char* text, float x, float y, int r, int g,
                     int b, int a) {
    int n = 0;
    for (const TextRec& t : texts)
        if (t.text == text && Near(t.x, x) && Near(t.y, y) && t.rgba[0] == r && t.rgba[1] == g &&
            t.rgba[2] == b && t.rgba[3] == a)
            ++n;
    return n;
}

static bool Drew(const std::vector<TextRec>& texts, const char* text) {
    for (const TextRec& t : texts)
        if (t.text == text) return true;
    return false;
}

// Calls of hash whose first arguments are exactly want (ints, as pushed).
static int CountCalls(const std::vector<CallRec>& calls, uint64_t hash, std::vector<uint64_t> want) {
    int n = 0;
    for (const CallRec& c : calls)
        if (c.hash == hash && c.args.size() >= want.size() &&
            std::equal(want.begin(), want.end(), c.args.begin()))
            ++n;
    return n;
}

static int CountHash(const std::vector<CallRec>& calls, uint64_t hash) {
    int n = 0;
    for (const CallRec& c : calls)
        n += c.hash == hash;
    return n;
}

struct Model {
    bool on = false;            // the powers, as the presses imply
    bool toggleWasDown = false; // the power key at the last frame
    bool flyWasDown = false;
    bool tookOff = false;
    int presses = 0;
};

static void CheckFrame(int f, const Expected& ex, Model& m, bool seated) {
    std::vector<TextRec> texts = FrameTexts();
    std::vector<CallRec> calls = FrameCalls();
    const uint64_t player = (uint32_t)VxE2ePlayerHandle();

    // The plugin tests the power key once per frame, before anything else that reads keys.
    bool toggleDown = gKeyDown[ex.toggleKey & 0xFF];
    bool switched = toggleDown && !m.toggleWasDown;
    m.toggleWasDown = toggleDown;
    if (switched) {
        m.on = !m.on;
        ++m.presses;
        const char* msg = m.on ? "VANTOREX: ACTIVE" : "VANTOREX: OFF";
        int drawn = CountText(texts, msg, 0.42f, 0.40f, 235, 50, 40, 235);
        Expect(kPowerKey, drawn == 1,
               Fmt("frame %d: the power key went down, but \"%s\" was drawn %d times at (0.42, 0.40) in "
                   "(235, 50, "
                   "40, 235), not once",
                   f, msg, drawn));
        Say(Fmt("  frame %5d  powers %s", f, m.on ? "ON" : "OFF"));
    } else {
        // The message lasts 2500 ms after a switch; it never shows the other state.
        const char* wrong = m.on ? "VANTOREX: OFF" : "VANTOREX: ACTIVE";
        Expect(kPowerKey, !Drew(texts, wrong) && (m.presses > 0 || !Drew(texts, "VANTOREX: OFF")),
               Fmt("frame %d: powers %s after %d presses, yet \"%s\" was drawn", f, m.on ? "on" : "off",
                   m.presses, Drew(texts, wrong) ? wrong : "VANTOREX: OFF"));
    }

    int banners = CountText(texts, kBanner, 0.36f, 0.015f, 235, 50, 40, 190);
    int anyBanner = 0;
    for (const TextRec& t : texts)
        anyBanner += t.text == kBanner;
    if (!m.on)
        Expect(
            kBannerCheck, banners == 1 && anyBanner == 1,
            Fmt("frame %d: powers off, banner drawn %d times, %d of them at (0.36, 0.015) in (235, 50, 40, "
                "190); expected once there",
                f, anyBanner, banners));
    else
        Expect(kBannerCheck, anyBanner == 0, Fmt("frame %d: powers on, yet the banner was drawn", f));

    if (!gChecks[kVitals].pending) {
        if (m.on) {
            int maxH = CountCalls(calls, N_SET_MAX_HEALTH, {player, (uint32_t)ex.maxHealth});
            int inv = CountCalls(calls, N_SET_INVINCIBLE, {player, (uint32_t)ex.invincible});
            Expect(kVitals, maxH == 1 && CountHash(calls, N_SET_MAX_HEALTH) == 1 && inv == 1,
                   Fmt("frame %d: powers on; expected max health (player, %d) and invincibility (player, %d) "
                       "once each; got %d of %d max-health calls and %d invincibility calls",
                       f, ex.maxHealth, ex.invincible, maxH, CountHash(calls, N_SET_MAX_HEALTH), inv));
        } else {
            Expect(kVitals, CountHash(calls, N_SET_MAX_HEALTH) == 0,
                   Fmt("frame %d: powers off, yet the max-health native was called", f));
        }
    }

    bool flyDown = gKeyDown[ex.flyKey & 0xFF];
    bool flyPressed = flyDown && !m.flyWasDown;
    m.flyWasDown = flyDown;
    if (!gChecks[kTakeoff].pending && m.on && flyPressed && !m.tookOff && !seated) {
        m.tookOff = true;
        // The hide request may come twice: at take-off and from the first refresh.
        int clear = CountCalls(calls, N_CLEAR_TASKS_NOW, {player, 0, 1});
        int hide = CountCalls(calls, N_HIDE_REQUEST, {player, 2, 1});
        float vz = 0;
        int vel = 0;
        for (const CallRec& c : calls)
            if (c.hash == N_SET_VELOCITY && c.args.size() == 4 && c.args[0] == player) {
                ++vel;
                vz = ArgFloat(c.args[3]);
            }
        Expect(
            kTakeoff, clear >= 1 && hide >= 1 && vel >= 1 && vz > 0.0f,
            Fmt("frame %d: ascend key pressed on the ground with the powers on; expected clear tasks "
                "(player, "
                "0, 1), hide request (player, 2, 1) and an upward velocity; got %d, %d and %d velocity calls "
                "(last z %.2f)",
                f, clear, hide, vel, vz));
        Say(Fmt("  frame %5d  take-off: velocity z %.2f m/s", f, vz));
    }
}

// ---- The diagnostic report -------------------------------------------------------------------

static std::string ExpectedReport(const sim::Scenario& sc, const std::string& asiPath, int gameTimer) {
    std::string r;
    r += "=== VANTOREX RDR v1.36 DIAGNOSTIC ===\n\n";
    r += "GAME WORKING DIR : " + gWorkDir + "\n";
    r += "ASI PATH         : " + asiPath + "\n";
    r += "GAME FOLDER      : " + gExeDir + "\n";
    r += std::string("INI LOADED       : ") +
         (sc.ini.empty() ? "NO  <-- running on built-in defaults!" : "YES") + "\n";
    r += "INI PATH         : " + gExeDir + "\\VantorexRDR.ini\n";
    r += "\n--- BEAM SETTINGS IN EFFECT ---\n";
    r += "BeamTwinMode     : 1  (1=true parallel, 0=converge)\n";
    r += "EyeSide/Fwd/Up   : 0.035 / 0.130 / -0.030\n";
    r += "BeamMaxLen       : 45.0   BeamMinLen: 0.0   BeamFixedLen: 0.0\n";
    r += "HeatRange        : 45.0\n";
    r += "BeamLights       : 0   EyeFrontOnly: 0   EyeBoneSpace: 0\n";
    r += "SCRIPT RUNNING   : YES (tick loop alive)\n";
    r += Fmt("PLAYER_PED_ID    : %d  (0 = native problem)\n", VxE2ePlayerHandle());
    r += Fmt("GAME_TIMER       : %d  (should grow between runs)\n", gameTimer);
    r += Fmt("PLAYER COORDS    : %.1f %.1f %.1f  (0,0,0 = native problem)\n", sc.player.x, sc.player.y,
             sc.player.z);
    r += "VANTOREX         : OFF\n";
    r += "\nIf SCRIPT RUNNING = NO -> registration issue.\n";
    r += "If coords/ped are zero -> native invoker/hash issue.\n";
    // Written in text mode on Windows: every line ends in CR LF.
    std::string crlf;
    for (char c : r) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return crlf;
}

static std::string Visible(const std::string& s) {
    std::string o;
    for (char c : s)
        o += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return o;
}

// The first line where got differs from want, both shown with their line ends.
static std::string FirstDifference(const std::string& want, const std::string& got) {
    size_t i = 0, line = 1, start = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i]) {
        if (want[i] == '\n') ++line, start = i + 1;
        ++i;
    }
    size_t we = want.find('\n', start), ge = got.find('\n', start);
    return Fmt(
        "line %zu: expected \"%s\", got \"%s\"", line,
        Visible(want.substr(start, we == std::string::npos ? std::string::npos : we + 1 - start)).c_str(),
        Visible(got.substr(start, ge == std::string::npos ? std::string::npos : ge + 1 - start)).c_str());
}

static void CheckReport(const sim::Scenario& sc, const std::string& asiPath, int gameTimer) {
    std::string path = gExeDir + "\\VantorexRDR_diag.txt";
    std::string got;
    if (!ReadBytes(path, &got)) {
        Expect(kDiag, false, "no " + path + " after the first frame");
        return;
    }
    std::string want = ExpectedReport(sc, asiPath, gameTimer);
    Expect(kDiag, got == want, "the report differs at " + FirstDifference(want, got));
    if (_stricmp(gWorkDir.c_str(), gExeDir.c_str()) != 0)
        Expect(kDiag, !Exists(gWorkDir + "\\VantorexRDR_diag.txt"),
               "a report was also written in the working folder");
}

// ---- Main ------------------------------------------------------------------------------------

// What the timed lines of the scenario have set so far.
struct Play {
    float frameTime = 0.016f; // s
    bool vehicle = false, mount = false;
    bool listHud = false; // print the texts of the coming frame
};

static void ApplyEvent(const sim::ScenarioEvent& e, int f, Play& p) {
    switch (e.kind) {
    case sim::ScenarioEvent::Press:
    case sim::ScenarioEvent::Release: {
        bool down = e.kind == sim::ScenarioEvent::Press;
        SendKey(e.key, down, e.text);
        Say(Fmt("  frame %5d  %s %s", f, down ? "press  " : "release", e.text.c_str()));
        break;
    }
    case sim::ScenarioEvent::Camera:
        VxE2eSetCamera(e.a, e.b);
        break;
    case sim::ScenarioEvent::FrameTime:
        p.frameTime = e.a;
        VxE2eSetFrameTime(e.a);
        break;
    case sim::ScenarioEvent::Vehicle:
    case sim::ScenarioEvent::Mount:
        (e.kind == sim::ScenarioEvent::Vehicle ? p.vehicle : p.mount) = e.a != 0;
        VxE2eSetSeat(p.vehicle, p.mount);
        break;
    case sim::ScenarioEvent::Note:
        Say(Fmt("  frame %5d  note: %s", f, e.text.c_str()));
        break;
    case sim::ScenarioEvent::Hud:
        p.listHud = true;
        break;
    case sim::ScenarioEvent::Snapshot:
        break; // pictures are the Linux player's
    }
}

static void ListHud(int f) {
    for (const TextRec& t : FrameTexts())
        Say(Fmt("  frame %5d  text \"%s\" at (%.3f, %.3f)", f, t.text.c_str(), t.x, t.y));
}

static int Report(int frames, double seconds, long calls) {
    int failed = 0;
    Say("");
    for (const Check& c : gChecks) {
        if (c.pending) {
            Say(Fmt("  PENDING %s (not in this build yet)", c.what));
        } else if (c.runs == 0) {
            Say(Fmt("  n/a     %s (not exercised by this scenario)", c.what));
        } else if (c.fails == 0) {
            Say(Fmt("  ok      %s (%d checks)", c.what, c.runs));
        } else {
            ++failed;
            Say(Fmt("  FAIL    %s: %d of %d checks failed; first: %s", c.what, c.fails, c.runs,
                    c.first.c_str()));
        }
    }
    Say(Fmt("\n%d frames in %.2f s (%.3f ms per frame, %.1f natives per frame)", frames, seconds,
            frames ? seconds * 1000.0 / frames : 0.0, frames ? (double)calls / frames : 0.0));
    Say(failed ? "FAILED" : "PASSED");
    return failed ? 1 : 0;
}

int main(int argc, char** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(OnFault);
    if (argc != 2) {
        fprintf(stderr, "usage: vantorex-host.exe SCENARIO\n");
        return 2;
    }
    sim::Scenario sc;
    std::string err;
    if (!sim::ParseScenario(argv[1], &sc, &err)) Fatal(err);
    Expected ex = ReadExpected(sc);
    gExeDir = ExeDir();
    gWorkDir = WorkDir();
    std::string asiPath = gExeDir + "\\" + kAsiName;
    Say(Fmt("vantorex-host: %s in %s (working folder %s)", sc.path.c_str(), gExeDir.c_str(),
            gWorkDir.c_str()));

    gPhase = "preparing the game folder";
    PrepareGameFolder(sc);
    for (const sim::ScenarioEvent& e : sc.events)
        if (e.kind == sim::ScenarioEvent::Press) SendKey(e.key, false, e.text); // a clean key state

    gPhase = "loading the hook";
    HMODULE hook = LoadHook();
    VxE2eSetFrameTime(sc.frameTime);
    VxE2eSetTextureLoad(sc.txdLoadRequests);
    VxE2eSetPlayer(sc.player.x, sc.player.y, sc.player.z);
    for (const sim::ScenarioEntity& e : sc.entities)
        VxE2eAddEntity(e.wagon, e.pos.x, e.pos.y, e.pos.z, e.health);
    for (const sim::ScenarioBox& b : sc.boxes)
        VxE2eAddBox(b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z);

    gPhase = "checking the imports of the .asi";
    std::vector<std::string> problems = ImportProblems(asiPath, hook);
    if (!problems.empty()) {
        for (const std::string& p : problems)
            Say(Fmt("FAIL: %s %s", kAsiName, p.c_str()));
        Fatal(Fmt("%s would not load in a game: %zu import(s) do not resolve", kAsiName, problems.size()));
    }

    CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr);
    gPhase = "loading the .asi";
    HMODULE asi = LoadLibraryA(asiPath.c_str());
    if (!asi) Fatal(Fmt("LoadLibraryA(%s) failed with error %lu", asiPath.c_str(), GetLastError()));
    gPhase = "waiting for scriptRegister";
    if (!VxE2eWaitRegistered(kRegisterWaitMs))
        Fatal(Fmt("the plugin did not call scriptRegister within %u ms of loading", kRegisterWaitMs));
    InterlockedIncrement(&gBeat);
    Expect(kRegister, VxE2eRegisteredModule() == (void*)asi,
           Fmt("scriptRegister was given module %p, the .asi is %p", VxE2eRegisteredModule(), (void*)asi));
    Expect(kRegister, VxE2eRegisterThread() != GetCurrentThreadId(),
           "scriptRegister was called on the loader's thread, not on the start-up thread");
    Expect(kDiag, !Exists(gExeDir + "\\VantorexRDR_diag.txt"),
           "the report was written before the first frame");

    gPhase = "playing frames";
    Model m;
    Play play;
    play.frameTime = sc.frameTime;
    size_t next = 0;
    double t = 0, duration = sc.Duration();
    int frames = 0;
    long calls = 0;
    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&t0);
    for (int f = 0; t < duration - 1e-9; ++f) {
        while (next < sc.events.size() && sc.events[next].t <= t + 1e-9)
            ApplyEvent(sc.events[next++], f, play);
        int gameTimer = VxE2eNow();
        gFrameIndex = f;
        if (!VxE2eFrame()) Fatal(Fmt("frame %d: %s", f, VxE2eFailure()));
        InterlockedIncrement(&gBeat);
        calls += VxE2eCallCount();
        if (f == 0) CheckReport(sc, asiPath, gameTimer);
        CheckFrame(f, ex, m, play.vehicle || play.mount);
        if (play.listHud) ListHud(f);
        play.listHud = false;
        frames = f + 1;
        t += play.frameTime > 0 ? play.frameTime : 0.016;
    }
    QueryPerformanceCounter(&t1);
    Expect(kRegister, VxE2eRegisterCount() == 1,
           Fmt("scriptRegister was called %d times, expected once", VxE2eRegisterCount()));
    ReleaseKeys();
    return Report(frames, (double)(t1.QuadPart - t0.QuadPart) / (double)freq.QuadPart, calls);
}
