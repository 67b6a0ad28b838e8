// vantorex-ini: explains a player's "VantorexRDR.ini" with the plugin's own reader and
// settings table, and writes the commented default file.
//
// Everything here reads through LoadSettings (src/config), so the tool can never disagree
// with the plugin about what a line does. It works on the settings globals: each check or
// listing starts from ResetSettings.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "config/settings.h"

// ---- Findings ------------------------------------------------------------------------------

enum class Severity { Error, Warning };

struct Finding {
    int line; // 1-based; 0 for the file as a whole
    Severity severity;
    std::string text;
    std::string shown; // the start of the line as the plugin kept it, without line end
};

// The report stays small whatever the file: a check reads line by line, as the plugin does,
// and keeps only the findings, of which it keeps at most kMaxFindings.
constexpr int kMaxFindings = 200;

struct IniReport {
    std::vector<Finding> findings; // in line order; the first kMaxFindings found
    int unshown = 0;               // findings beyond those
    int lines = 0;                 // physical lines the plugin reads
    std::vector<int> source;       // per kSettings row: the line that set its value, 0 = default
    int errors = 0;                // every error and warning, kept or not
    int warnings = 0;
    // Lines with an error of their reading (the plugin reads them otherwise than they seem to
    // mean, or not at all), counted once each; two actions on one key are no such error. The
    // plugin counts the same lines when it reads the file again (config/inierrors.h).
    int linesNotUnderstood = 0;
};

// Reads f into the settings globals (from their defaults) exactly as the plugin does and
// reports every line that the plugin reads differently from what it seems to mean, and keys
// that two actions share. The globals hold the result afterwards. f is best opened in
// binary mode: the reader stops at Ctrl-Z itself, and so the check can tell what follows.
IniReport CheckIni(FILE* f);

// ---- Texts ---------------------------------------------------------------------------------

// The shortest text that the reader turns back into exactly v (45, 0.045, -0.03, 1e-10).
std::string FloatText(float v);

// A setting's current value (or its default) as it would be written after '=' in the file:
// it reads back to the same value. An empty text gives "".
std::string ValueText(const Setting& s, bool fromDefault = false);

// The commented default file: the reader's rules at the top, then every key in its group
// with its meaning, type and default. Loading it changes no setting.
void WriteDefaultIni(FILE* out);

// Every setting's current value and where it came from, after CheckIni.
void WriteEffective(FILE* out, const IniReport& r);

// The keys in effect and what each does, the fixed keys and the debug keys. file names the
// settings file they come from, or is null for the defaults.
void WriteKeyList(FILE* out, const char* file);

// The keys that no setting can move.
struct FixedKey {
    int code; // Windows virtual-key code
    const char* name;
    const char* action;
    bool debug;
};
extern const FixedKey kFixedKeys[];
extern const int kFixedKeyCount;

// ---- Command line --------------------------------------------------------------------------

// vantorex-ini's commands (argv[0] is the program; paths in UTF-8). Returns the exit status:
// 0 done (check: no errors), 1 check found errors, 2 bad use, a file that cannot be read or
// written, or no memory left. Never throws.
int RunIniTool(int argc, char** argv, FILE* out, FILE* err);
