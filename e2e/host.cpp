// vantorex-host.exe: the real .asi, end to end, as a game would run it.
//
//   vantorex-host.exe SCENARIO RECORDING
//
// The executable's folder is the game folder: ScriptHookRDR2.dll (the stand-in hook of
// e2e/hook.cpp) and the .asi sit beside it, and the settings file and the sound folder are
// written there from the scenario. The host loads the hook, checks that every import of the
// .asi resolves, loads the .asi with LoadLibraryA (its DllMain starts the start-up thread,
// which reads the settings and calls scriptRegister), routes the .asi's media commands through
// the hook's recorder, waits for the registration, then has the hook play the scenario with
// the player the Linux host uses: keys come back here and go in through SendInput, so the
// plugin reads them through the real GetAsyncKeyState. The hook writes the canonical
// recording to RECORDING; e2e/run-wine compares it with the Linux build's. Here the host
// checks what only the real binary can show: its imports, its registration, the diagnostic
// report's Windows bytes, the keys, which XInput library it loaded, faults and hangs. Exit
// code 0 when every check passed, 1 when one failed, 3 on a fault or a hang.
//
// The game controller: when the scenario's settings turn the pad on, the stand-in
// xinput1_4.dll (e2e/xinput.cpp, given to e2e/run-wine as --pad) goes into the game folder,
// where the .asi's LoadLibraryA finds it; it answers from the hook's world. With the setup
// line nopadlib, run-wine disables every XInput library, and the plugin must play on by
// keyboard.
//
// Index
//   Checks and failure reports
//   Faults and hangs
//   The game folder
//   Imports of the .asi
//   Keys
//   The hook's exports
//   Media commands through the hook
//   The diagnostic report
//   The game controller
//   The focus
//   Main

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/settings.h"
#include "e2e/e2e.h"
#include "host/platform.h"
#include "host/version.h"
#include "sim/scenario.h"

static const char* const kAsiName = "VantorexRDR_v" VX_VERSION ".asi";
static const char* const kHookName = "ScriptHookRDR2.dll";
static const char* const kReportName = "VantorexRDR_diag.txt";
static const unsigned kRegisterWaitMs = 10000;
static const int kHangSeconds = 30;

// ---- Checks and failure reports ------------------------------------------------------------

enum CheckId { kRegister, kDiag, kPad, kCheckCount };

struct Check {
    const char* what;
    int runs;
    int fails;
    std::string first; // the first failure
};

static Check gChecks[kCheckCount] = {
    {"registers once, from its own start-up thread, with its module handle", 0, 0, ""},
    {"diagnostic report: beside the executable on the first frame, CR LF line ends, the real folders", 0, 0,
     ""},
    {"XInput: no library loaded while the pad is off or none is there; the stand-in read while it is on", 0,
     0, ""},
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
static void EndOtherProgram();

// Fault and hang reports go straight to the standard output handle: the C runtime's locks
// may be held by the code that faulted.
static void RawSay(const char* text) {
    DWORD n = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, (DWORD)strlen(text), &n, nullptr);
}

[[noreturn]] static void Abort(const char* text, UINT code) {
    RawSay(text);
    ReleaseKeys();
    EndOtherProgram();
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
    EndOtherProgram();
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
    if (!sim::ReadBytes(asiPath, &pe.bytes)) return {"cannot read " + asiPath};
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

// ---- Media commands through the hook -------------------------------------------------------

// The .asi calls winmm's mciSendStringA itself. Its import slot is pointed at the hook's
// VxE2eMciSendStringA, which passes each command on and records it with its answer. The
// start-up thread plays no sound, so the slot is changed before any command is sent.
static bool RouteMedia(HMODULE asi) {
    const char* base = (const char*)asi;
    const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)base;
    const IMAGE_NT_HEADERS64* nt = (const IMAGE_NT_HEADERS64*)(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress) return false;
    for (const IMAGE_IMPORT_DESCRIPTOR* d = (const IMAGE_IMPORT_DESCRIPTOR*)(base + dir.VirtualAddress);
         d->Name; ++d) {
        if (_stricmp(base + d->Name, "WINMM.dll") != 0 || !d->OriginalFirstThunk) continue;
        const IMAGE_THUNK_DATA64* names = (const IMAGE_THUNK_DATA64*)(base + d->OriginalFirstThunk);
        IMAGE_THUNK_DATA64* slots = (IMAGE_THUNK_DATA64*)(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (names->u1.Ordinal & IMAGE_ORDINAL_FLAG64) continue;
            const IMAGE_IMPORT_BY_NAME* n = (const IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData);
            if (strcmp((const char*)n->Name, "mciSendStringA") != 0) continue;
            DWORD old = 0;
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old))
                return false;
            slots->u1.Function = (ULONGLONG)(uintptr_t)VxE2eMciSendStringA;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
            return true;
        }
    }
    return false;
}

// ---- The diagnostic report -------------------------------------------------------------------

// What only the Windows build can show about the report: it is written beside the executable
// (not in the working folder) at the first frame, in text mode (every line ends in CR LF), with
// the real folders in its path lines. Its other bytes are compared with the Linux build's
// report through the recordings.
static void CheckReport() {
    std::string path = gExeDir + "\\" + kReportName;
    std::string got;
    if (!sim::ReadBytes(path, &got)) {
        Expect(kDiag, false, "no " + path + " after the first frame");
        return;
    }
    for (size_t i = 0; i < got.size(); ++i) {
        bool lf = got[i] == '\n', cr = got[i] == '\r';
        if ((lf && (i == 0 || got[i - 1] != '\r')) || (cr && (i + 1 >= got.size() || got[i + 1] != '\n'))) {
            Expect(kDiag, false, Fmt("byte %zu of the report is a line end other than CR LF", i));
            break;
        }
    }
    const std::string lines[] = {
        "GAME WORKING DIR : " + gWorkDir + "\r\n",
        "ASI PATH         : " + gExeDir + "\\" + kAsiName + "\r\n",
        "GAME FOLDER      : " + gExeDir + "\r\n",
        "INI PATH         : " + gExeDir + "\\VantorexRDR.ini\r\n",
    };
    for (const std::string& l : lines)
        Expect(kDiag, got.find(l) != std::string::npos,
               "the report lacks the line \"" + l.substr(0, l.size() - 2) + "\" (CR LF)");
    if (_stricmp(gWorkDir.c_str(), gExeDir.c_str()) != 0)
        Expect(kDiag, !Exists(gWorkDir + "\\" + kReportName),
               "a report was also written in the working folder");
}

// ---- The game controller ---------------------------------------------------------------------

static const char* const kPadStandIn = "pad-standin.dll";
static const char* const kXInputName = "xinput1_4.dll";
static bool gPadOn = false; // the scenario's settings turn the pad on, at the start or later

// PadEnabled as the plugin will read it from the settings file just written.
static bool PadEnabledIn(const std::string& ini) {
    ResetSettings();
    FILE* f = fopen(ini.c_str(), "rb"); // as the plugin reads it: bytes, through its own reader
    if (!f) return PadEnabled;
    LoadSettings(f);
    fclose(f);
    return PadEnabled;
}

// PadEnabled as the plugin will read it from a settings file saved later in the run.
static bool PadEnabledInText(const std::string& text) {
    ResetSettings();
    IniBytes b;
    b.data = text.data();
    b.size = text.size();
    LoadSettings(b);
    return PadEnabled;
}

// The stand-in XInput library in the game folder only when the plugin will look for one: the
// settings turn the pad on at the start, or a settings file saved later in the run does.
static void PreparePad(const sim::Scenario& sc) {
    gPadOn = PadEnabledIn(gExeDir + "\\VantorexRDR.ini");
    for (const sim::ScenarioEvent& e : sc.events)
        if (e.kind == sim::ScenarioEvent::SettingsFile && e.file == sim::ScenarioEvent::Write)
            gPadOn = PadEnabledInText(e.text) || gPadOn;
    std::string target = gExeDir + "\\" + kXInputName;
    DeleteFileA(target.c_str());
    if (!gPadOn || !sc.padLibrary) return;
    std::string standIn = gExeDir + "\\" + kPadStandIn;
    if (!Exists(standIn))
        Fatal(
            Fmt("the scenario turns the pad on, but there is no stand-in XInput library %s (run-wine --pad)",
                standIn.c_str()));
    if (!CopyFileA(standIn.c_str(), target.c_str(), FALSE))
        Fatal(Fmt("cannot copy %s to %s (error %lu)", standIn.c_str(), target.c_str(), GetLastError()));
}

// After the run: which XInput library the .asi loaded, if any.
static void CheckPad(const sim::Scenario& sc) {
    HMODULE x14 = GetModuleHandleA(kXInputName);
    HMODULE x910 = GetModuleHandleA("xinput9_1_0.dll");
    if (!gPadOn) {
        Expect(kPad, !x14 && !x910, "an XInput library was loaded, but PadEnabled is never on");
    } else if (!sc.padLibrary) {
        Expect(kPad, !x14 && !x910, "an XInput library was loaded, but the scenario has none (nopadlib)");
    } else {
        char path[MAX_PATH] = "";
        if (x14) GetModuleFileNameA(x14, path, sizeof path);
        std::string want = gExeDir + "\\" + kXInputName;
        Expect(kPad, x14 && _stricmp(path, want.c_str()) == 0,
               Fmt("the .asi did not load the stand-in %s (loaded: %s)", want.c_str(), x14 ? path : "none"));
    }
}

// ---- The focus -------------------------------------------------------------------------------

// As a game does, the host has a window of its own (made on a thread of its own that pumps its
// messages), brought to the foreground before the .asi loads: under Wine's null graphics driver
// another process's window (the desktop's) would be in front otherwise. `focus off` puts another
// program's window in the foreground: the host starts itself again as that program
// (vantorex-host.exe --other-window EVENT), which makes a window, brings it to the foreground
// and signals EVENT. `focus on` brings the host's window to the foreground again and ends the
// other program. Each is checked through GetForegroundWindow and GetWindowThreadProcessId, the
// calls the plugin makes.

static const char* const kWindowClass = "VantorexE2eWindow";
static const UINT kBringToFront = WM_APP + 1;
static HWND gOwnWindow = nullptr;
static DWORD gOwnThread = 0;
static PROCESS_INFORMATION gOther; // the other program, while it runs

static HWND MakeWindow(const char* title) {
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kWindowClass;
    RegisterClassA(&wc); // once per process; a second registration fails harmlessly
    return CreateWindowExA(0, kWindowClass, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 200, nullptr,
                           nullptr, wc.hInstance, nullptr);
}

static void PumpForEver() {
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// The other program: a window in the foreground until it is ended.
static int OtherProgram(const char* event) {
    HWND w = MakeWindow("another program");
    if (!w) return 4;
    SetForegroundWindow(w);
    HANDLE e = OpenEventA(EVENT_MODIFY_STATE, FALSE, event);
    if (!e) return 5;
    SetEvent(e);
    PumpForEver();
    return 0;
}

static DWORD WINAPI OwnWindowThread(LPVOID ready) {
    gOwnWindow = MakeWindow("the game");
    SetEvent((HANDLE)ready);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        if (m.message == kBringToFront) {
            SetForegroundWindow(gOwnWindow);
            SetEvent((HANDLE)m.lParam);
            continue;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return 0;
}

// The process whose window is in the foreground; 0 for none.
static DWORD ForegroundProcess() {
    HWND w = GetForegroundWindow();
    DWORD p = 0;
    if (w) GetWindowThreadProcessId(w, &p);
    return p;
}

static bool WaitForeground(DWORD process) {
    for (int i = 0; i < 500; ++i) {
        if (ForegroundProcess() == process) return true;
        Sleep(10);
    }
    return false;
}

static void EndOtherProgram() {
    if (!gOther.hProcess) return;
    TerminateProcess(gOther.hProcess, 0);
    WaitForSingleObject(gOther.hProcess, 5000);
    CloseHandle(gOther.hProcess);
    CloseHandle(gOther.hThread);
    memset(&gOther, 0, sizeof gOther);
}

static void FocusAway() {
    if (gOther.hProcess) return;
    std::string event = Fmt("VantorexE2eOtherWindow%lu", (unsigned long)GetCurrentProcessId());
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, event.c_str());
    char exe[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string cmd = Fmt("\"%s\" --other-window %s", exe, event.c_str());
    STARTUPINFOA si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    memset(&gOther, 0, sizeof gOther);
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    if (!CreateProcessA(exe, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &gOther))
        Fatal(Fmt("cannot start the other program for `focus off` (error %lu)", GetLastError()));
    if (WaitForSingleObject(ready, 10000) != WAIT_OBJECT_0)
        Fatal("the other program for `focus off` made no window within 10 s");
    CloseHandle(ready);
    if (!WaitForeground(gOther.dwProcessId))
        Fatal(Fmt("`focus off`: the other program's window is not in the foreground (the foreground "
                  "window belongs to process %lu, the other program is %lu)",
                  (unsigned long)ForegroundProcess(), (unsigned long)gOther.dwProcessId));
}

static void FocusBack() {
    if (!gOwnWindow) {
        HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        CreateThread(nullptr, 0, OwnWindowThread, ready, 0, &gOwnThread);
        if (WaitForSingleObject(ready, 10000) != WAIT_OBJECT_0 || !gOwnWindow)
            Fatal("the host could not make its own window");
        CloseHandle(ready);
    }
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!PostThreadMessageA(gOwnThread, kBringToFront, 0, (LPARAM)done) ||
        WaitForSingleObject(done, 10000) != WAIT_OBJECT_0)
        Fatal("the host's window thread did not answer");
    CloseHandle(done);
    EndOtherProgram();
    if (!WaitForeground(GetCurrentProcessId()))
        Fatal(Fmt("the host's window is not in the foreground (process %lu's is)",
                  (unsigned long)ForegroundProcess()));
}

// ---- Main ------------------------------------------------------------------------------------

static int OnKey(void*, int vk, int down, const char* name, int frame) {
    SendKey(vk, down != 0, name);
    Say(Fmt("  frame %5d  %s %s", frame, down ? "press  " : "release", name));
    InterlockedIncrement(&gBeat);
    return 1;
}

static int OnFrame(void*, int frame, int) {
    gFrameIndex = frame;
    InterlockedIncrement(&gBeat);
    if (frame == 0) CheckReport();
    return 1;
}

static int OnFocus(void*, int on, int frame) {
    if (on)
        FocusBack();
    else
        FocusAway();
    Say(Fmt("  frame %5d  focus %s (the foreground window is process %lu's; the host is %lu)", frame,
            on ? "on " : "off", (unsigned long)ForegroundProcess(), (unsigned long)GetCurrentProcessId()));
    InterlockedIncrement(&gBeat);
    return 1;
}

static void OnSay(void*, const char* line) {
    Say(line);
}

static int Report(int frames, double seconds) {
    int failed = 0;
    Say("");
    for (const Check& c : gChecks) {
        if (c.fails == 0) {
            Say(Fmt("  ok      %s (%d checks)", c.what, c.runs));
        } else {
            ++failed;
            Say(Fmt("  FAIL    %s: %d of %d checks failed; first: %s", c.what, c.fails, c.runs,
                    c.first.c_str()));
        }
    }
    Say(Fmt("\n%d frames in %.2f s (%.3f ms per frame); recording hash %016llx", frames, seconds,
            frames ? seconds * 1000.0 / frames : 0.0, VxE2eRecordingHash()));
    Say(failed ? "FAILED" : "PASSED");
    return failed ? 1 : 0;
}

int main(int argc, char** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    if (argc == 3 && strcmp(argv[1], "--other-window") == 0) return OtherProgram(argv[2]);
    SetUnhandledExceptionFilter(OnFault);
    if (argc != 3) {
        fprintf(stderr, "usage: vantorex-host.exe SCENARIO RECORDING\n");
        return 2;
    }
    sim::Scenario sc;
    std::string err;
    if (!sim::ParseScenario(argv[1], &sc, &err)) Fatal(err);
    gExeDir = ExeDir();
    gWorkDir = WorkDir();
    std::string asiPath = gExeDir + "\\" + kAsiName;
    Say(Fmt("vantorex-host: %s in %s (working folder %s)", sc.path.c_str(), gExeDir.c_str(),
            gWorkDir.c_str()));

    gPhase = "preparing the game folder";
    PrepareGameFolder(sc);
    PreparePad(sc);
    for (const sim::ScenarioEvent& e : sc.events)
        if (e.kind == sim::ScenarioEvent::Press) SendKey(e.key, false, e.text); // a clean key state

    gPhase = "bringing the host's window to the foreground";
    FocusBack();

    gPhase = "loading the hook";
    HMODULE hook = LoadHook();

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
    if (!RouteMedia(asi)) Fatal(Fmt("%s does not import mciSendStringA from WINMM.dll", kAsiName));
    gPhase = "waiting for scriptRegister";
    if (!VxE2eWaitRegistered(kRegisterWaitMs))
        Fatal(Fmt("the plugin did not call scriptRegister within %u ms of loading", kRegisterWaitMs));
    InterlockedIncrement(&gBeat);
    Expect(kRegister, VxE2eRegisteredModule() == (void*)asi,
           Fmt("scriptRegister was given module %p, the .asi is %p", VxE2eRegisteredModule(), (void*)asi));
    Expect(kRegister, VxE2eRegisterThread() != GetCurrentThreadId(),
           "scriptRegister was called on the loader's thread, not on the start-up thread");
    Expect(kDiag, !Exists(gExeDir + "\\" + kReportName), "the report was written before the first frame");

    gPhase = "playing frames";
    VxE2eCallbacks cb = {nullptr, OnKey, OnFrame, OnSay, OnFocus};
    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&t0);
    if (!VxE2ePlay(argv[1], argv[2], &cb)) Fatal(Fmt("frame %ld: %s", (long)gFrameIndex + 1, VxE2eFailure()));
    QueryPerformanceCounter(&t1);
    gPhase = "finishing";
    Expect(kRegister, VxE2eRegisterCount() == 1,
           Fmt("scriptRegister was called %d times, expected once", VxE2eRegisterCount()));
    CheckPad(sc);
    ReleaseKeys();
    EndOtherProgram();
    return Report((int)gFrameIndex + 1, (double)(t1.QuadPart - t0.QuadPart) / (double)freq.QuadPart);
}
