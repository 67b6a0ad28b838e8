// Settings: one global per key of "VantorexRDR.ini" (named as the key, or as the table
// says), the table that lists them, and the reader.
#pragma once

#include <cstdio>

#include "host/frame.h"

// ---- The globals ---------------------------------------------------------------------------
#define VX_FLOAT(key, global, def, meaning) extern float global;
#define VX_INT(key, global, def, meaning) extern int global;
#define VX_BOOL(key, global, def, meaning) extern bool global;
#define VX_TEXT(key, global, size, def, meaning) extern char global[size];
#define VX_KEY(key, global, def, meaning) extern int global;
#include "config/settings_table.inc"
#undef VX_FLOAT
#undef VX_INT
#undef VX_BOOL
#undef VX_TEXT
#undef VX_KEY

// The pad bindings of the table (its VX_PAD rows), as the key tests take them (BindPad).
extern const PadBinding kPadBindings[];
extern const int kPadBindingCount;

// ---- The table -----------------------------------------------------------------------------
enum class SettingType : unsigned char { Float, Int, Bool, Text, Key };

struct Setting {
    const char* key;    // as written in the file, case-sensitive
    const char* global; // the global it sets
    SettingType type;
    void* ptr;           // the global
    int size;            // text: buffer bytes (size - 1 characters); otherwise 0
    const char* group;   // the group heading it stands under
    const char* meaning; // one line for people
    float defFloat;      // default of a float
    int defInt;          // default of an int, bool (0/1) or key (virtual-key code)
    const char* defText; // default of a text
    const void* def;     // the default held as the global is (a text zero-padded to size)
    int bytes;           // size of the global
    bool pad;            // a key setting that takes only pad keys (PAD_A, ...): the modifier
                         // and the pad bindings
};

// Longest text setting, bytes with the terminator.
constexpr int kSettingTextMax = 256;

extern const Setting kSettings[];
extern const int kSettingCount;

// The row whose key equals key exactly (case-sensitive), or null.
const Setting* FindSetting(const char* key);

// ---- Keys that cannot work as set ---------------------------------------------------------
// The plugin's message after a reading and vantorex-ini's check judge keys by these rules.

// Two key settings clash when they hold one key for two actions: a press reaches whichever the
// frame asks first. A pad binding and the key setting of the action it doubles share a button
// by design; anything on the pad modifier clashes with it.
bool KeysClash(const Setting& a, const Setting& b);

// A keyboard key setting on a button of the game controller while PadEnabled is 0: the pad is
// never read, so its action cannot be used.
bool PadKeyWithPadOff(const Setting& s);

// ---- The reader ----------------------------------------------------------------------------
// Longest line the reader parses, in characters; the rest of a longer line is dropped.
constexpr int kIniLineMax = 255;

// Ctrl-Z. The Windows C library reads a file opened in text mode, as the plugin opens its
// settings file, only up to this byte; the reader stops there on every platform too, so
// that the simulated host reads what the game reads.
constexpr int kIniEndOfFile = 0x1A;

// What one read of a physical line found.
struct IniRead {
    int length;       // bytes kept in the buffer, line end and NUL bytes included
    bool cut;         // the line went on beyond kIniLineMax bytes; the rest was dropped
    int loneCr;       // carriage returns followed by anything but a line feed (the end of
                      // the file does not count), in the whole physical line
    char dropped[64]; // the start of the dropped characters, carriage returns left out
};

// ---- Text encodings --------------------------------------------------------------------------
// Notepad saves "Unicode" as UTF-16 with a byte order mark (FF FE little-endian, FE FF
// big-endian). The reader takes such a file as text: each character becomes one byte of the
// 8-bit text it parses, U+0000 to U+00FF as the byte of that value (Latin-1) and every other
// character as '?', as Windows writes a character that its 8-bit code page lacks. A last odd
// byte counts as a character of its own. A file that starts with a UTF-32 byte order mark
// (FF FE 00 00 or 00 00 FE FF) is no text the reader can take: it reads nothing from it.
enum class IniEncoding : unsigned char {
    Unknown, // nothing read yet: the first bytes decide
    Bytes,   // 8-bit text (ANSI, UTF-8), as it is
    Utf16Le,
    Utf16Be,
    Utf32, // refused: reads as an empty file, and the caller is told
};

// Where a reading stands in the file's encoding; kept from line to line, and from LoadSettings
// to ReadIniTail of the same source.
struct IniDecoder {
    IniEncoding encoding = IniEncoding::Unknown;
    unsigned char raw[4] = {};   // bytes read ahead while the encoding was decided
    int rawCount = 0, rawAt = 0; // of raw
    int back = -1;               // a character put back (the reader puts back only a Ctrl-Z)
    bool afterHigh = false;      // a UTF-16 high surrogate was the last unit
    int replaced = 0;            // characters read as '?' (no 8-bit form), up to INT_MAX
};

// The largest settings file the plugin reads, bytes: a bigger one would hold up a frame (a
// 4.6 MB file took 170 ms). The plugin refuses it and keeps every value; vantorex-ini warns.
constexpr unsigned kIniMaxBytes = 1u << 20;

// Reads one line into buf (at least 260 bytes, terminated after the kept bytes): at most
// kIniLineMax bytes are kept, and the rest of a longer physical line is read and dropped.
// A line is over-long only when that many bytes came without a line end; a NUL byte is kept
// like any other (and so ends the line's text for the C string functions, nothing more).
// Returns false at end of file, on a read error, or at Ctrl-Z, which is left unread so that
// every later call stops there too. A UTF-16 file is read as its 8-bit text (above); the
// decoder of a FILE is the one of its last LoadSettings, which starts a new one.
bool ReadIniLine(FILE* f, char* buf, IniRead* r);

// The reader's other source: the file's bytes in a buffer that is refilled on demand, so that
// the plugin can read the file in a frame with the platform's own calls into a fixed buffer.
// Every reader function below takes either source and reads both alike.
struct IniBytes {
    const char* data = nullptr; // the bytes at hand
    size_t size = 0;            // how many there are
    size_t at = 0;              // the next one to read
    // Called once every byte at hand has been read: points data and size at the next bytes of
    // the file (at least one; reading goes on from the first) and returns true, or returns
    // false at the end of the file or on a read error (which it notes in ctx for its caller),
    // and again at every later call. Null: data is the whole file.
    bool (*more)(IniBytes* b) = nullptr;
    void* ctx = nullptr; // for more
    IniDecoder text;     // the encoding, decided by the first bytes
};
bool ReadIniLine(IniBytes& b, char* buf, IniRead* r);

// Splits one line into its key and value words as the reader does. key holds 96 bytes,
// value 256. Returns false for a line the reader skips (comment, header, no '=', no key
// word or no value word). line is not changed.
bool SplitIniLine(const char* line, char* key, char* value);

// The value text converted the reader's two ways.
float IniFloat(const char* value);
int IniInt(const char* value);

// Stores value in the setting as its type says. Returns false when the value is refused
// and the setting keeps its value: a key name that is unknown, a key that is not on the pad
// for a pad setting, or a decimal that is not a finite float (nan, inf, or beyond the float
// range), which no using code could meet safely.
bool ApplySetting(const Setting* s, const char* value);

// A whole number the reader refuses for s, as it refuses a decimal that is not finite: the
// setting keeps its value. MaxHealth of 0 or less would kill the player at every power-on.
bool IntRefused(const Setting& s, int v);

// What the reader made of one physical line; given to the line observer of LoadSettings.
struct IniLine {
    int number;             // 1-based physical line
    const char* text;       // the characters kept (at most kIniLineMax, line end included)
    int length;             // bytes kept; more than strlen(text) when the line holds a NUL
    bool cut;               // characters beyond kIniLineMax were dropped
    const char* dropped;    // the start of those characters (up to 63)
    int loneCr;             // carriage returns without a line feed: no line end to the reader
    bool split;             // key and value words found (otherwise the line was skipped)
    const char* key;        // the words as far as they were found: a skipped line may have
    const char* value;      // a key word and no value word; both are empty for a comment
    const Setting* setting; // the row of key, or null
    bool applied;           // the setting took the value (see ApplySetting)
    int replaced;           // characters of a UTF-16 file read as '?' in this line
};
using IniLineObserver = void (*)(const IniLine& line, void* ctx);

// Reads every line of an open file into the settings. Does not close it. When observe is
// given it is called after each line has been dealt with, so that tools can explain a file
// with exactly the plugin's reading of it. At Ctrl-Z the file stays positioned on it.
// LoadSettings of a FILE starts a new decoder for it; ReadIniTail of the same FILE goes on with it.
void LoadSettings(FILE* f, IniLineObserver observe = nullptr, void* ctx = nullptr);
void LoadSettings(IniBytes& b, IniLineObserver observe = nullptr, void* ctx = nullptr);

// The encoding the last LoadSettings of f found (Unknown for a file it has not read).
IniEncoding IniFileEncoding(FILE* f);

// What lies beyond a Ctrl-Z that ended the reading, all of which the reader ignores.
struct IniTail {
    bool ctrlZ;        // the reading ended at a Ctrl-Z (not at the end of the file)
    int settings;      // lines after it that would be settings (key and value words)
    bool other;        // any other text after it
    char names[3][96]; // the keys of the first three of those lines
};
// Reads the rest of a file that LoadSettings has read: from a Ctrl-Z on, every line, the
// reader's way (further Ctrl-Z bytes are passed over). Nothing is read when the next byte is
// no Ctrl-Z (the file had ended).
IniTail ReadIniTail(FILE* f);
IniTail ReadIniTail(IniBytes& b);

// True when the setting holds its default exactly (floats compared bit for bit).
bool SettingIsDefault(const Setting& s);

// Puts every setting back to its default (before the settings file is read again; tools and
// tests; the plugin starts from them).
void ResetSettings();

// Every setting's bytes end to end, in table order: the size of a copy of all settings.
constexpr int kSettingBytes = 0
#define VX_FLOAT(key, global, def, meaning) +(int)sizeof(float)
#define VX_INT(key, global, def, meaning) +(int)sizeof(int)
#define VX_BOOL(key, global, def, meaning) +(int)sizeof(bool)
#define VX_TEXT(key, global, size, def, meaning) +(size)
#define VX_KEY(key, global, def, meaning) +(int)sizeof(int)
#include "config/settings_table.inc"
#undef VX_FLOAT
#undef VX_INT
#undef VX_BOOL
#undef VX_TEXT
#undef VX_KEY
    ;

// A copy of every setting (kSettingBytes bytes), and every setting put back from one.
void SaveSettings(unsigned char* to);
void RestoreSettings(const unsigned char* from);
