// The settings file read again while the game runs, once it has been saved: a section of the
// driver, before every other one in the frame.
#pragma once

#include "config/inifile.h"

struct Frame;

extern bool gIniReread;        // the settings file has been read again while the game runs
extern int gIniReadAt;         // game time of the last such reading, ms
extern IniRefusal gIniRefused; // why the watched file was last refused unread (None: it was not)

// Start-up: the file to watch (the one read, or, when none was found, the first place looked)
// and what the start-up reading found there. A file refused at start-up (too big, not text) is
// said on the message line at the first frame that can show it.
void WatchSettingsFile(const char* path, const IniFileRead& atStart);

// With ReloadOnSave on, at most once a second of game time: looks at the watched file's
// last-write time; a time that differs from the version read and is the same at the next look
// (an editor may write in steps) has the file read again into the settings, with a message.
// A file that was read and then goes missing, or cannot be read, keeps every value, and the
// message line says so once; a file that is refused (more than kIniMaxBytes, or UTF-32) keeps
// every value and says why.
void ReloadSettings(const Frame& f);

// The message line is drawn only in powered frames with a player, so what a reading has to say
// waits for one: ReloadMessage, called in each such frame before any section can write the
// message line, puts it there. In a vehicle or on a mount the line is drawn only while it holds
// a message of the reading (ReloadMessageShowing).
void ReloadMessage(const Frame& f);
bool ReloadMessageShowing(const Frame& f);
