// The checker's problem files: each a settings file with a line the plugin reads differently
// from what it seems to mean, and exactly the findings vantorex-ini check gives for it. The
// checker's tests assert on them; the fuzzers start from them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "initool.h"
#include "utf16.h"

namespace ini_cases {

// Repeats c n times, for lines that pass the length limits the findings name. "HeatRange=" plus
// Rep(' ', 260) puts the value at character 271, beyond the 255 the plugin reads. Rep('H', 260)
// places '=' at character 261. Rep('f', 70) gives a text beyond the 63 characters kept for
// FlipDict.
inline std::string Rep(char c, int n) {
    return std::string((size_t)n, c);
}

// One finding a case expects. It matches on the line it is reported for, its severity and a piece
// of its text, so a long message can be pinned by the words that matter without copying it whole.
struct Want {
    int line;
    Severity severity;
    // A piece is kept short where the message runs long. The pad-button case stops after the first
    // buttons its message lists, and the network-path-with-slashes case keeps only the subfolder
    // part.
    std::string text; // part of the finding's text
};

// One problem file with its expected findings. Rows are aggregates written straight into the
// table, with what first so that PrintTo below and the test names can show it.
struct CheckCase {
    // Points at a string literal, which lives for the whole program, so a copied case stays valid.
    const char* what;
    // The raw bytes of the file, not a C string, because NUL bytes must survive. The NUL cases
    // build it with std::string(literal, length). In the first, 42 counts every byte of the three
    // lines: 13 for ThrustSpeed=1, then the NUL, x and a newline, then 12 for MaxHealth=5 and its
    // newline, then 14 for HeatRange=far and its newline. Converted without the length, the
    // literal would stop at the NUL.
    std::string ini;
    // An empty list asserts that the file draws no finding at all, as for the swapped keys or the
    // byte-order mark before a comment.
    std::vector<Want> want; // exactly these findings
};

// Short names that keep each row's findings readable. As namespace-scope const objects they have
// internal linkage, so every file that includes this header gets its own copy and no duplicate
// symbol.
const Severity E = Severity::Error, W = Severity::Warning;

// Returns a fresh vector on each call, so a test or fuzzer can change its copy without touching
// another's. Several rows pair lines that look alike but differ for the plugin. A byte-order mark
// before a setting is an error, while before a comment it gives nothing. A pad button in a key
// setting is fine with PadEnabled=1 but a warning with the pad off.
inline std::vector<CheckCase> CheckCases() {
    return {
        // Keys.
        {"case mismatch", "heatrange=60\n", {{1, E, "keys are case-sensitive: write HeatRange"}}},
        {"misspelt key", "HeatRnage=60\n", {{1, E, "did you mean HeatRange?"}}},
        {"extra characters", "HeatRangeX=60\n", {{1, E, "did you mean HeatRange?"}}},
        {"name inside the plugin", "FlightDict=x\n", {{1, E, "the file key is FlightAnimDict"}}},
        {"key with a space", "Heat Range=60\n", {{1, E, "a key has no spaces: write HeatRange"}}},
        {"unknown key", "Frobnicate=1\n", {{1, E, "unknown key \"Frobnicate\": the line is ignored"}}},
        {"byte-order mark", "\xEF\xBB\xBFThrustSpeed=40\n", {{1, E, "byte-order mark"}}},
        {"byte-order mark before a comment", "\xEF\xBB\xBF; settings\nThrustSpeed=40\n", {}},
        // UTF-16 ("Unicode" in Notepad) is read as text; UTF-32 is refused.
        {"UTF-16 little-endian", Utf16(u"; mine\r\nHeatRange=60\r\nKeyGrab=H\r\n", true), {}},
        {"UTF-16 big-endian", Utf16(u"HeatRange=60\r\nClapAnim=caf\u00e9\r\n", false), {}},
        {"UTF-16 character without an 8-bit form",
         Utf16(u"ClapAnim=\u0416ump\r\n", true),
         {{1, W,
           "ClapAnim: the file is UTF-16, and 1 character of this line has no 8-bit form: the plugin "
           "reads it as '?'"}}},
        {"UTF-16 mistakes are found as in any file",
         Utf16(u"HeatRange=far\r\n", true),
         {{1, E, "HeatRange: \"far\" is not a number and reads as 0"}}},
        {"UTF-32", std::string("\xFF\xFE\0\0H\0\0\0", 8), {{0, E, "the file is saved as UTF-32"}}},
        // Numbers and switches.
        {"word for a switch",
         "Invincible=true\n",
         {{1, E, "\"true\" is not a number and reads as 0, which turns it OFF"}}},
        {"off word for a switch", "Invincible=off\n", {{1, W, "off as meant, but only by luck"}}},
        {"word for a number",
         "HeatRange=far\n",
         {{1, E, "HeatRange: \"far\" is not a number and reads as 0"}}},
        {"word for a whole number", "RegenPerSec=lots\n", {{1, E, "not a whole number and reads as 0"}}},
        {"health of 0 or less",
         "MaxHealth=0\nMaxHealth=-3\n",
         {{1, E,
           "MaxHealth: \"0\" reads as 0, 0 or less, which would kill the player at every power-on: the "
           "plugin ignores the line and MaxHealth stays 2000 (its default)"},
          {2, E, "MaxHealth: \"-3\" reads as -3"}}},
        {"on word for a whole-number switch", "FlightAnimOn=yes\n", {{1, E, "write 1 for on"}}},
        {"quoted number", "HeatRange=\"60\"\n", {{1, E, "without quotes"}}},
        {"trailing text after a number",
         "HeatRange=45m\n",
         {{1, W, "\"45m\" reads as 45; the rest \"m\" is ignored"}}},
        {"fraction in a whole number", "MaxHealth=1.9\n", {{1, W, "\"1.9\" reads as 1; the rest \".9\""}}},
        // A decimal that is not a finite float: the plugin keeps the value it had.
        {"float beyond range",
         "HeatRange=1e39\n",
         {{1, E,
           "HeatRange: \"1e39\" is beyond the largest number a setting can hold (about 3.4e38): the plugin "
           "ignores the line and HeatRange stays 45 (its default)"}}},
        {"NaN",
         "MaxLean=nan\n",
         {{1, E, "MaxLean: \"nan\" is not a number (NaN): the plugin ignores the line"}}},
        {"infinity after a good line",
         "LeanSign=2\nLeanSign=-inf\n",
         {{2, E,
           "LeanSign: \"-inf\" is infinite: the plugin ignores the line and LeanSign stays 2 (set on line "
           "1)"}}},
        {"hexadecimal number",
         "ThrustSpeed=0x10\n",
         {{1, W,
           "ThrustSpeed: \"0x10\" is read as a hexadecimal number, 16; write 16 if that is what you mean"}}},
        {"whole number beyond range", "MaxHealth=99999999999\n", {{1, W, "reads as 2147483647"}}},
        // Values and texts.
        {"value cut at a space", "ClapAnim=two words\n", {{1, W, "it reads \"two\" and ignores \"words\""}}},
        {"comments after values", "HeatRange=60 ; closer\nMaxHealth=900 # more\nBeamR=1 // red\n", {}},
        {"text cut at its limit",
         "FlipDict=" + Rep('f', 70) + "\n",
         {{1, W, "70 characters and keeps only its first 63"}}},
        {"quoted text", "FlipDict=\"vx\"\n", {{1, E, "write it without them: FlipDict=vx"}}},
        {"double quote in the sound folder", "SfxDir=a\"b\n", {{1, E, "plays no sound"}}},
        {"network path for the sound folder",
         "SfxDir=\\\\srv\\share\n",
         {{1, E,
           "SfxDir: \"\\\\srv\\share\" is a network (UNC) path, but the plugin takes a folder as written "
           "only "
           "when it starts with a drive letter (C:...): it joins this one to the game folder and looks in "
           "the "
           "game folder's subfolder \"srv\\share\""}}},
        {"network path with slashes", "SfxDir=//srv/share\n", {{1, E, "subfolder \"srv\\share\""}}},
        {"sound folder on a drive", "SfxDir=D:\\Sounds\n", {}},
        {"empty value",
         "HeatRange=\n",
         {{1, W, "HeatRange has no value: the plugin skips the line and HeatRange stays 45"}}},
        {"empty value for an empty text", "CombatAnimName=\n", {}},
        {"no '='", "HeatRange 60\n", {{1, W, "no '='"}}},
        {"nothing before '='", "=60\n", {{1, W, "nothing before '='"}}},
        {"comments, headers, blank and indented comments",
         "[Heat]\n; x=1\n# y=2\n  ; HeatRange=5\n\n   \n",
         {}},
        // Key settings.
        {"unknown key name",
         "KeySuit=SHIFT\n",
         {{1, E, "so KeySuit stays F5 (its default); write LSHIFT or RSHIFT"}}},
        {"unknown key name after a good one",
         "KeySuit=F6\nKeySuit=ESC\n",
         {{2, E, "KeySuit stays F6 (set on line 1)"}}},
        {"number as a key name", "KeyFly=32\n", {{1, E, "numbers are not key names"}}},
        {"misspelt key name", "KeyFly=SPCAE\n", {{1, E, "did you mean SPACE?"}}},
        {"punctuation names another key",
         "KeyXray=.\n",
         {{1, W, "key code 46, which is Delete, not the '.' key"}}},
        {"punctuation no key sends", "KeyXray=:\n", {{1, E, "which no key sends"}}},
        {"lower-case letter", "KeyXray=j\n", {}},
        {"control character as a key",
         "KeySuit=\x01\n",
         {{1, E,
           "KeySuit: the value is the invisible control character 1, which the plugin takes as key code 1, "
           "the "
           "left mouse button; write a key name"}}},
        {"control character no key sends", "KeyXray=\x07\n", {{1, E, "key code 7, which no key sends"}}},
        {"delete character as a key", "KeyXray=\x7F\n", {{1, E, "key code 127, F16"}}},
        // Repeats, long lines and shared keys.
        {"key given twice",
         "MaxHealth=500\nMaxHealth=900\n",
         {{1, W, "MaxHealth is set again on line 2, which wins"}}},
        {"long line, value cut",
         "ClapAnimDict=" + Rep('d', 300) + "\n",
         {{1, E, "longer than 255 characters and the value is cut"}, {1, W, "keeps only its first 95"}}},
        {"two errors on one line",
         "ClapAnimDict=\"" + Rep('d', 300) + "\n",
         {{1, E, "the value is cut there"},
          {1, E, "the quote marks become part of the text"},
          {1, W, "keeps only its first 95"}}},
        {"long line, tail after the value",
         "MaxHealth=321 ;" + Rep('x', 300) + "\n",
         {{1, W, "longer than 255 characters: the plugin ignores the rest"}}},
        {"long line, value beyond the limit",
         "HeatRange=" + Rep(' ', 260) + "60\n",
         {{1, E, "value lies beyond them"}}},
        {"long line, '=' beyond the limit", Rep('H', 260) + "=60\n", {{1, E, "no '=' within them"}}},
        {"long comment line", ";" + Rep('x', 400) + "\nMaxHealth=654\n", {}},
        {"two powers on one key", "KeyGrab=E\n", {{1, E, "KeyHeatVision and KeyGrab are both on E"}}},
        {"two powers moved onto one key",
         "KeyLeap=J\nKeyXray=j\n",
         {{2, E, "KeyLeap and KeyXray are both on J"}}},
        {"power on a flight key", "KeySlam=w\n", {{1, E, "KeySlam is on W, which is fixed to: fly forward"}}},
        {"power on a debug key",
         "KeyCombat=F7\n",
         {{1, E, "KeyCombat is on F7, which is fixed to: write the report"}}},
        {"keys swapped", "KeyHeatVision=Q\nKeyFreezeBreath=E\n", {}},
        // The game controller.
        {"a keyboard key in a pad setting",
         "PadEnabled=1\nPadGrab=G\n",
         {{2, E,
           "PadGrab: \"G\" is not on the pad, so PadGrab stays PAD_X (its default); a pad setting takes a "
           "pad "
           "button: PAD_A, PAD_B,"}}},
        {"a misspelt pad button", "PadEnabled=1\nPadGrab=PAD_XX\n", {{2, E, "did you mean PAD_X?"}}},
        {"a pad button in a key setting", "PadEnabled=1\nKeyXray=PAD_BACK\nPadXray=PAD_BACK\n", {}},
        {"a pad button in a key setting with the pad off",
         "KeyGrab=PAD_X\n",
         {{1, W,
           "KeyGrab is on PAD_X, a button of the game controller, but PadEnabled is 0: the plugin does not "
           "read the controller, so the action cannot be used; write PadEnabled=1 or a keyboard key"}}},
        {"two pad bindings on one button",
         "PadEnabled=1\nPadGrab=PAD_Y\n",
         {{2, E, "PadThunderclap and PadGrab are both on PAD_Y"}}},
        {"a pad binding on the modifier",
         "PadEnabled=1\nPadGrab=PAD_LB\n",
         {{2, E,
           "PadGrab is on PAD_LB, the pad modifier (PadModifier): it counts whenever the modifier is held"}}},
        {"the modifier on a binding's button",
         "PadEnabled=1\nPadModifier=PAD_RB\n",
         {{2, E, "PadBoost is on PAD_RB, the pad modifier (PadModifier)"}}},
        {"a key setting on the modifier",
         "PadEnabled=1\nKeyXray=PAD_LB\n",
         {{2, E, "KeyXray is on PAD_LB, the pad modifier (PadModifier): every pad binding presses it too"}}},
        {"a key setting on another action's pad button",
         "PadEnabled=1\nKeyXray=PAD_X\n",
         {{2, E, "KeyXray and PadGrab are both on PAD_X"}}},
        {"pad bindings swapped", "PadEnabled=1\nPadXray=PAD_Y\nPadThunderclap=PAD_BACK\n", {}},
        {"pad bindings set with the pad off",
         "PadXray=PAD_Y\nPadThunderclap=PAD_BACK\n",
         {{1, W,
           "PadXray is set, but PadEnabled is 0: the plugin does not read the controller; write "
           "PadEnabled=1"}}},
        {"pad bindings at their defaults with the pad off", "PadGrab=PAD_X\nPadModifier=PAD_LB\n", {}},
        // Bytes that end a line or the file for the plugin.
        {"NUL byte: the next line still counts",
         std::string("ThrustSpeed=1\0x\nMaxHealth=5\nHeatRange=far\n", 42),
         {{1, W,
           "the line holds a NUL byte (code 0) after 13 characters: the plugin reads the line only up to it, "
           "and ignores \"x\""},
          {3, E, "HeatRange: \"far\" is not a number"}}},
        {"NUL byte hides a setting",
         std::string("\0MaxHealth=5\n", 13),
         {{1, E,
           "NUL byte (code 0) after 0 characters: the plugin reads the line only up to it, and ignores "
           "\"MaxHealth=5\""}}},
        {"Ctrl-Z before settings",
         "MaxHealth=5\n\x1A\nMaxHealth=9\n;x\nHeatRange=1\n",
         {{2, E,
           "the game stops reading at line 2 (Ctrl-Z): it ignores the rest of the file, with 2 settings "
           "(MaxHealth, HeatRange)"}}},
        {"Ctrl-Z within a line",
         "HeatRange=6\x1A"
         "0\n",
         {{1, W, "the game stops reading at line 1 (Ctrl-Z): it ignores the rest of the file"}}},
        {"Ctrl-Z at the end, as old editors write it", "MaxHealth=5\n\x1A", {}},
        {"Ctrl-Z on a line with an error",
         "HeatRange=far\x1A"
         "MaxHealth=3\n",
         {{1, E, "HeatRange: \"far\" is not a number"},
          {1, E,
           "the game stops reading at line 1 (Ctrl-Z): it ignores the rest of the file, with 1 setting"}}},
        {"CR line ends",
         "MaxHealth=5\rHeatRange=7\rKeySuit=F6\r",
         {{1, E,
           "the line ends here are carriage returns alone (CR, as old Mac editors write them), which the "
           "game "
           "does not take as line ends: it reads these 3 lines as one and ignores every setting in them but "
           "the "
           "first, MaxHealth; save the file with Windows line ends (CR LF)"}}},
        {"CR line ends after a comment",
         "; mine\rHeatRange=7\r" + Rep('x', 300) + "\r",
         {{1, E,
           "it reads these 3 lines as one, keeps only its first 255 characters and ignores every setting in "
           "them;"}}},
        {"one CR line end among CR LF ones",
         "HeatRange=7\r\nMaxHealth=5\rInvincible=0\r\n",
         {{2, E,
           "it reads these 2 lines as one and ignores every setting in them but the first, MaxHealth;"}}},
    };
}

// The case's name in test messages.
inline void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.what;
}

} // namespace ini_cases
