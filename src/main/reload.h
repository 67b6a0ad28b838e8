// The settings file read again while the game runs, once it has been saved: a section of the
// driver, before every other one in the frame.
#pragma once

#include "config/inifile.h"

struct Frame;

extern bool gIniReread; // the settings file has been read again while the game runs
extern int gIniReadAt;  // game time of the last such reading, ms

// Start-up: the file to watch (the one read, or, when none was found, the first place looked)
// and what the start-up reading found there.
void WatchSettingsFile(const char* path, const IniFileRead& atStart);

// With ReloadOnSave on, at most once a second of game time: looks at the watched file's
// last-write time; a time that differs from the version read and is the same at the next look
// (an editor may write in steps) has the file read again into the settings, with a message.
// A file that was read and then goes missing, or cannot be read, keeps every value, and the
// message line says so once.
void ReloadSettings(const Frame& f);
