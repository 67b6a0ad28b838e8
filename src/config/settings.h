// Settings: one global per key of "VantorexRDR.ini" (named as the key, or as the table
// says), the table that lists them, and the reader.
#pragma once

#include <cstdio>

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
};

// Longest text setting, bytes with the terminator.
constexpr int kSettingTextMax = 256;

extern const Setting kSettings[];
extern const int kSettingCount;

// The row whose key equals key exactly (case-sensitive), or null.
const Setting* FindSetting(const char* key);

// ---- The reader ----------------------------------------------------------------------------
// Longest line the reader parses, in characters; the rest of a longer line is dropped.
constexpr int kIniLineMax = 255;

// Reads one line into buf (at least 260 bytes): at most kIniLineMax characters are kept,
// the rest of a longer physical line is read and dropped (*cut is set). Returns false at
// end of file or on a read error. When dropped is given, it receives the start of the
// dropped characters (at most droppedSize - 1, carriage returns left out), for tools that
// explain what was lost.
bool ReadIniLine(FILE* f, char* buf, bool* cut, char* dropped = nullptr, size_t droppedSize = 0);

// Splits one line into its key and value words as the reader does. key holds 96 bytes,
// value 256. Returns false for a line the reader skips (comment, header, no '=', no key
// word or no value word). line is not changed.
bool SplitIniLine(const char* line, char* key, char* value);

// The value text converted the reader's two ways.
float IniFloat(const char* value);
int IniInt(const char* value);

// Stores value in the setting as its type says. Returns false when a key setting's name is
// unknown and the setting keeps its value.
bool ApplySetting(const Setting* s, const char* value);

// What the reader made of one physical line; given to the line observer of LoadSettings.
struct IniLine {
    int number;             // 1-based physical line
    const char* text;       // the characters kept (at most kIniLineMax, line end included)
    bool cut;               // characters beyond kIniLineMax were dropped
    const char* dropped;    // the start of those characters (up to 63)
    bool split;             // key and value words found (otherwise the line was skipped)
    const char* key;        // the words as far as they were found: a skipped line may have
    const char* value;      // a key word and no value word; both are empty for a comment
    const Setting* setting; // the row of key, or null
    bool applied;           // the setting took the value (false for an unknown key name)
};
using IniLineObserver = void (*)(const IniLine& line, void* ctx);

// Reads every line of an open file into the settings. Does not close it. When observe is
// given it is called after each line has been dealt with, so that tools can explain a file
// with exactly the plugin's reading of it.
void LoadSettings(FILE* f, IniLineObserver observe = nullptr, void* ctx = nullptr);

// True when the setting holds its default exactly (floats compared bit for bit).
bool SettingIsDefault(const Setting& s);

// Puts every setting back to its default (tools and tests; the plugin starts from them).
void ResetSettings();
