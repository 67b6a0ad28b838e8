// The lines of a settings file that the reader does not take as they seem to mean: the line
// does nothing, or the opposite of what it says. vantorex-ini reports each of them as an
// error; the plugin counts them when it reads the file again while the game runs. One rule
// for both, so that the two always agree.
#pragma once

#include "config/settings.h"

// Each error a line can have, one bit each.
enum IniError : unsigned {
    kIniLoneCr = 1u << 1,           // carriage returns alone: the lines they seem to end are one
    kIniNulBeforeSetting = 1u << 2, // a NUL byte ends the line's text before a setting in it
    kIniCutBeforeEquals = 1u << 3,  // the line is over-long and its '=' lies beyond the limit
    kIniUnknownKey = 1u << 4,       // no setting has this key
    kIniCutBeforeValue = 1u << 5,   // the line is over-long and its value lies beyond the limit
    kIniCutValue = 1u << 6,         // the line is over-long and the limit cuts the value
    kIniNotANumber = 1u << 7,       // a word where a number or a switch belongs (reads as 0)
    kIniNotFinite = 1u << 8,        // a decimal that no setting can hold (NaN, infinity, 1e39)
    kIniQuotedText = 1u << 9,       // quote marks around a text, which become part of it
    kIniSoundFolder = 1u << 10,     // a sound folder with a double quote, or a network path
    kIniKeyName = 1u << 11,         // no key has this name
    kIniControlKey = 1u << 12,      // an invisible control character as the key
    kIniNoKeySends = 1u << 13,      // a character whose key code no key sends
    kIniRefusedNumber = 1u << 14,   // a whole number the reader refuses (IntRefused)
};

// The errors of one line as LoadSettings hands it to its observer (bits of IniError; 0 for a
// line that the reader takes as meant, warnings aside). A UTF-16 file's lines are judged as the
// 8-bit text the reader makes of them.
unsigned IniLineErrors(const IniLine& line);

// A Ctrl-Z with settings after it: the reader ignores them all (one error, at the Ctrl-Z).
bool IniTailIsError(const IniTail& tail);

// Counts the lines with errors: an IniLineObserver for LoadSettings, then the tail.
struct IniErrorCount {
    int lines = 0;            // lines with at least one error
    int last = 0;             // the last line read
    bool lastCounted = false; // it has an error
    bool lastEnded = true;    // it ended in a line feed
};
void CountIniErrors(const IniLine& line, void* count);
// A tail with settings is an error of the line the Ctrl-Z stands on: the next line when the
// last one ended, else the last one.
void CountIniTailError(const IniTail& tail, IniErrorCount* count);
