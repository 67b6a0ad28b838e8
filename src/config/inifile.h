// Reading the settings file from disk into the settings: at start-up, and again while the game
// runs, in a frame. With the system's own calls through a fixed buffer, so it allocates nothing.
#pragma once

#include <cstdint>

#include "host/platform.h"

// Why a file that is there was not read (its state is then Unreadable).
enum class IniRefusal : unsigned char {
    None,
    TooBig,  // more than kIniMaxBytes
    NotText, // UTF-32, which the reader cannot take (IniEncoding::Utf32)
};

// What a reading of the settings file found.
struct IniFileRead {
    FileState state;    // Present: read to its end; otherwise why not
    uint64_t stamp;     // its last-write time as it was opened (see FileWriteTime)
    int notUnderstood;  // lines with errors of their reading (config/inierrors.h)
    IniRefusal refused; // a file that is there but was not read, and why
};

// Reads the file at path from every setting's default with the settings-file reader, so that
// the settings are then exactly those a start with this file gives. A file that cannot be
// opened, or read to its end, or that is refused (too big, not text), changes no setting. Not
// reentrant: one reading at a time.
IniFileRead ReadSettingsFile(const char* path);
