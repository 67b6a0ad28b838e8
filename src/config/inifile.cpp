// The settings file read through a fixed buffer with the system's own calls.
//
// While it reads, the settings pass through every state between the old values and the new
// ones; that is safe because nothing else looks at them meanwhile: at start-up the script has
// not yet been registered, and while the game runs the reading happens on the script's own
// fibre, between two frames' sections, which are the settings' only readers. A reading that
// fails part way puts back the copy taken before it.

#include "config/inifile.h"

#include "config/inierrors.h"
#include "config/settings.h"

namespace {

constexpr DWORD kChunk = 4096; // bytes read from the file at a time

char gChunk[kChunk];
unsigned char gBefore[kSettingBytes]; // every setting before the reading

struct FileCtx {
    HANDLE file;
    bool failed;    // ReadFile reported an error
    bool tooBig;    // more than kIniMaxBytes came (a file that grew while it was read)
    uint64_t total; // bytes read
};

bool NextChunk(IniBytes* b) {
    FileCtx& c = *(FileCtx*)b->ctx;
    if (c.failed || c.file == INVALID_HANDLE_VALUE) return false;
    DWORD got = 0;
    if (!ReadFile(c.file, gChunk, kChunk, &got, nullptr)) {
        c.failed = true;
        return false;
    }
    if (got == 0) {
        c.file = INVALID_HANDLE_VALUE; // the end: no more calls
        return false;
    }
    b->data = gChunk;
    b->size = got > kChunk ? kChunk : got;
    c.total += b->size;
    if (c.total > kIniMaxBytes) {
        c.tooBig = c.failed = true;
        return false;
    }
    return true;
}

} // namespace

IniFileRead ReadSettingsFile(const char* path) {
    IniFileRead r = {FileState::Missing, 0, 0, IniRefusal::None};
    HANDLE h = OpenToRead(path, &r.stamp, &r.state);
    if (h == INVALID_HANDLE_VALUE) return r;
    // Refused before a byte is read; the reading counts too, for a size that cannot be told.
    uint64_t size = 0;
    if (OpenFileSize(h, &size) && size > kIniMaxBytes) {
        CloseHandle(h);
        r.state = FileState::Unreadable;
        r.refused = IniRefusal::TooBig;
        return r;
    }
    SaveSettings(gBefore);
    ResetSettings();
    FileCtx ctx = {h, false, false, 0};
    IniBytes bytes;
    bytes.more = NextChunk;
    bytes.ctx = &ctx;
    IniErrorCount count;
    LoadSettings(bytes, CountIniErrors, &count);
    CountIniTailError(ReadIniTail(bytes), &count);
    CloseHandle(h);
    if (ctx.failed || bytes.text.encoding == IniEncoding::Utf32) {
        RestoreSettings(gBefore);
        r.state = FileState::Unreadable;
        r.refused = ctx.tooBig ? IniRefusal::TooBig : ctx.failed ? IniRefusal::None : IniRefusal::NotText;
        return r;
    }
    r.notUnderstood = count.lines;
    return r;
}
