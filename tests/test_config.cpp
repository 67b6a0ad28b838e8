// The settings reader and the key names, through a freshly loaded plugin.

#include <cmath>

#include "fixture.h"

namespace {

enum Kind { F, I, B, T };

struct ReaderCase {
    const char* what;
    // The whole file content; a std::string, so cases can hold NUL bytes and long repeated runs.
    std::string ini;
    // Name the value is read back under, which can differ from the file's key: KeySuit sets
    // KEY_TOGGLE.
    const char* global;
    Kind kind;
    double num;       // F, I, B
    std::string text; // T
};

// n copies of c, for the over-long lines and cut texts below.
std::string Rep(char c, int n) {
    return std::string((size_t)n, c);
}

// Values seen when a line is ignored: HeatRange 45, MaxHealth 2000, KEY_TOGGLE 116. Decimals take
// the leading number: trailing letters drop, a word reads 0, 0x10 reads 16, and a non-finite
// result keeps the earlier value. Ints take the integer part and saturate; bools are numbers, so
// the word true is false. Texts are cut at 63, 95 or 127 characters. 255 bytes without a line end
// make a line over-long and its rest is dropped; NUL ends only its line's text; Ctrl-Z ends the
// file; a lone CR ends no line.
std::vector<ReaderCase> ReaderCases() {
    return {
        {"plain", "HeatRange=60\n", "HeatRange", F, 60, ""},
        {"spaces around =", "HeatRange = 61\n", "HeatRange", F, 61, ""},
        {"comment after a space", "HeatRange=62 ; closer\n", "HeatRange", F, 62, ""},
        {"indented", "    HeatRange=63\n", "HeatRange", F, 63, ""},
        {"CRLF line ends", "HeatRange=64\r\nMaxHealth=640\r\n", "HeatRange", F, 64, ""},
        {"section header means nothing", "[Heat]\nHeatRange=65\n[Other]\n", "HeatRange", F, 65, ""},
        {"semicolon comment", ";HeatRange=99\n", "HeatRange", F, 45, ""},
        {"hash comment", "#HeatRange=99\n", "HeatRange", F, 45, ""},
        {"keys are case-sensitive", "heatrange=99\n", "HeatRange", F, 45, ""},
        {"exact key match only", "HeatRangeX=99\n", "HeatRange", F, 45, ""},
        {"no '='", "HeatRange 99\n", "HeatRange", F, 45, ""},
        {"no value", "HeatRange=\n", "HeatRange", F, 45, ""},
        {"no key", "=99\n", "HeatRange", F, 45, ""},
        {"float with trailing letters", "HeatRange=47m\n", "HeatRange", F, 47, ""},
        {"float word is 0", "HeatRange=far\n", "HeatRange", F, 0, ""},
        // A decimal that is not a finite float would reach the natives as NaN or infinity:
        // the setting keeps its value.
        {"float beyond the float range keeps the default", "HeatRange=1e39\n", "HeatRange", F, 45, ""},
        {"float below the float range keeps the default", "HeatRange=-1e39\n", "HeatRange", F, 45, ""},
        {"nan keeps the default", "HeatRange=nan\n", "HeatRange", F, 45, ""},
        {"inf keeps the default", "HeatRange=inf\n", "HeatRange", F, 45, ""},
        {"-infinity keeps the default", "HeatRange=-infinity\n", "HeatRange", F, 45, ""},
        {"non-finite keeps the earlier line's value", "HeatRange=60\nHeatRange=nan\n", "HeatRange", F, 60,
         ""},
        {"the largest float is taken", "HeatRange=3.4028234e38\n", "HeatRange", F, 3.4028234e38, ""},
        {"a hexadecimal float reads as its value", "ThrustSpeed=0x10\n", "ThrustSpeed", F, 16, ""},
        {"int takes the integer part", "MaxHealth=1.9\n", "MaxHealth", I, 1, ""},
        {"int word is 0", "MaxHealth=lots\n", "MaxHealth", I, 0, ""},
        {"huge int saturates", "MaxHealth=99999999999\n", "MaxHealth", I, 2147483647, ""},
        {"last line wins", "MaxHealth=500\nMaxHealth=900\n", "MaxHealth", I, 900, ""},
        {"bool word true is false", "Invincible=true\n", "Invincible", B, 0, ""},
        {"bool 2 is true", "BeamLights=2\n", "BeamLights", B, 1, ""},
        {"bool 0", "Invincible=0\n", "Invincible", B, 0, ""},
        {"text takes the first word", "ClapAnim=two words\n", "ClapAnim", T, 0, "two"},
        {"text keeps later '='", "ClapAnim=a=b\n", "ClapAnim", T, 0, "a=b"},
        {"text 63 is cut", "FlipDict=" + Rep('f', 70) + "\n", "FlipDict", T, 0, Rep('f', 63)},
        {"text 95 is cut", "ClapAnimDict=" + Rep('d', 120) + "\n", "ClapAnimDict", T, 0, Rep('d', 95)},
        {"text 127 is cut", "SfxDir=" + Rep('s', 200) + "\n", "SfxDir", T, 0, Rep('s', 127)},
        {"key name", "KeySuit=F6\n", "KEY_TOGGLE", I, 117, ""},
        {"key name in lower case", "KeySuit=num5\n", "KEY_TOGGLE", I, 101, ""},
        {"single character key", "KeyFly=q\n", "KEY_FWD", I, 81, ""},
        {"unknown key name keeps the default", "KeySuit=SHIFT\n", "KEY_TOGGLE", I, 116, ""},
        {"numbers are not key names", "KeySuit=0x20\n", "KEY_TOGGLE", I, 116, ""},
        {"global named apart from its key", "FlightAnimDict=my_dict\n", "FlightDict", T, 0, "my_dict"},
        {"the global name is not a key", "FlightDict=my_dict\n", "FlightDict", T, 0,
         "mech_swim@streamed_core"},
        {"ShockFrames sets ShockN", "ShockFrames=8\n", "ShockN", I, 8, ""},
        // The reader takes 255 characters of a line and drops the rest of a longer one: the
        // tail of a long comment must never become a setting.
        {"tail of a long comment is dropped", ";" + Rep('x', 254) + "MaxHealth=777\n", "MaxHealth", I, 2000,
         ""},
        {"long line keeps its first 255", "MaxHealth=321 ;" + Rep('x', 300) + "\n", "MaxHealth", I, 321, ""},
        {"line after a long line is read", ";" + Rep('x', 400) + "\nMaxHealth=654\n", "MaxHealth", I, 654,
         ""},
        {"no line end at the end of file", "MaxHealth=432", "MaxHealth", I, 432, ""},
        // A NUL byte ends its line's text and nothing more; a line is over-long only when 255
        // bytes came without a line end.
        {"NUL ends only its line", std::string("ThrustSpeed=1\0x\nMaxHealth=5\nHeatRange=7\n", 40),
         "MaxHealth", I, 5, ""},
        {"text before a NUL counts",
         std::string("MaxHealth=12\0"
                     "9\n",
                     15),
         "MaxHealth", I, 12, ""},
        {"a setting after a NUL is not read", std::string("\0MaxHealth=5\n", 13), "MaxHealth", I, 2000, ""},
        {"NULs on a line of 255 characters", std::string(200, '\0') + ";" + Rep('x', 54) + "\nMaxHealth=6\n",
         "MaxHealth", I, 6, ""},
        // Ctrl-Z ends the file, as the Windows C library's text mode reads it.
        {"Ctrl-Z ends the file", "MaxHealth=5\n\x1A\nMaxHealth=9\n", "MaxHealth", I, 5, ""},
        {"Ctrl-Z within a line ends the file there",
         "MaxHealth=5\x1A"
         "9\nMaxHealth=7\n",
         "MaxHealth", I, 5, ""},
        {"Ctrl-Z first: nothing is read", "\x1AMaxHealth=9\n", "MaxHealth", I, 2000, ""},
        {"Ctrl-Z in the dropped tail of a long line", ";" + Rep('x', 300) + "\x1A\nMaxHealth=9\n",
         "MaxHealth", I, 2000, ""},
        // Carriage returns alone end no line: the file is one line, cut at 255 characters.
        {"CR line ends: the first setting counts", "MaxHealth=5\rHeatRange=7\r", "MaxHealth", I, 5, ""},
        {"CR line ends: the later ones do not", "MaxHealth=5\rHeatRange=7\r", "HeatRange", F, 45, ""},
    };
}

// Lets gtest print a failing case by its description.
void PrintTo(const ReaderCase& c, std::ostream* os) {
    *os << c.what;
}

// Parameterised on ReaderCase, on the plugin fixture every test here uses.
class ReaderTest : public PluginTest, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(ReaderTest, LineGivesValue) {
    const ReaderCase& c = GetParam();
    BootWithIni(c.ini);
    switch (c.kind) {
    case F:
        // num is a double, so 3.4028234e38 is written exactly; the cast gives the float the global
        // should hold.
        EXPECT_FLOAT_EQ(G<float>(c.global), (float)c.num);
        break;
    case I:
        EXPECT_EQ(G<int>(c.global), (int)c.num);
        break;
    case B:
        // Any nonzero expected num means true, as bool 2 expects.
        EXPECT_EQ(G<bool>(c.global), c.num != 0);
        break;
    case T:
        EXPECT_EQ(Text(c.global), c.text);
        break;
    }
}

// Test names allow only letters, digits and underscores, so every other character of what becomes
// '_'; the descriptions must still differ after that, or two cases would share a name.
INSTANTIATE_TEST_SUITE_P(Lines, ReaderTest, ::testing::ValuesIn(ReaderCases()),
                         [](const ::testing::TestParamInfo<ReaderCase>& i) {
                             std::string n;
                             for (char ch : std::string(i.param.what))
                                 n += isalnum((unsigned char)ch) ? ch : '_';
                             return n;
                         });

// Only HeatRange is in the file; each other global keeps its default, CombatAnim an empty text.
TEST_F(PluginTest, SettingsAbsentFromTheFileKeepTheirDefaults) {
    BootWithIni("HeatRange=50\n");
    EXPECT_FLOAT_EQ(G<float>("ThrustSpeed"), 38.0f);
    EXPECT_EQ(G<int>("MaxHealth"), 2000);
    EXPECT_TRUE(G<bool>("Invincible"));
    EXPECT_EQ(Text("ClapAnimDict"), "ai_gestures@gen_male@standing@silent@script");
    EXPECT_EQ(Text("CombatAnim"), "");
    EXPECT_EQ(G<int>("KEY_GRAB"), 71);
}

// A newly read SfxDir leaves gSfxAbs empty, so no folder resolved earlier stays in use.
TEST_F(PluginTest, ReadingSfxDirClearsTheResolvedSoundFolder) {
    BootWithIni("SfxDir=Sounds\n");
    EXPECT_EQ(Text("SfxDir"), "Sounds");
    EXPECT_EQ(Text("gSfxAbs"), "");
}

// ---- Key names -------------------------------------------------------------------------------

struct KeyCase {
    const char* text;
    int code;
};

TEST_F(PluginTest, ParseKeyTable) {
    Boot();
    // ParseKey is found by its mangled name for ParseKey(const char*) and called directly.
    auto parse = (int (*)(const char*))sim::PluginSymbol("_Z8ParseKeyPKc");
    ASSERT_NE(parse, nullptr);
    // Names ignore case; F1 to F12, NUM0 to NUM9 and the named keys map to fixed codes, and a
    // single character maps to its uppercase character code, so q and Q both give 81. Unknown
    // names, bare numbers, F13, repeated text, plain SHIFT, CTRL and ALT, and the empty string
    // give 0, which the reader cases show leaves a key setting at its default.
    const KeyCase cases[] = {
        {"SPACE", 32},   {"space", 32},
        {"SpAcE", 32},   {"F10", 121},
        {"f1", 112},     {"F12", 123},
        {"num5", 101},   {"NUM0", 96},
        {"NUM9", 105},   {"LSHIFT", 160},
        {"rshift", 161}, {"LCTRL", 162},
        {"RCTRL", 163},  {"LALT", 164},
        {"TAB", 9},      {"CAPS", 20},
        {"ENTER", 13},   {"BACKSPACE", 8},
        {"UP", 38},      {"DOWN", 40},
        {"LEFT", 37},    {"RIGHT", 39},
        {"q", 81},       {"Q", 81},
        {"e", 69},       {"1", 49},
        {"5", 53},       {";", 59},
        {"", 0},         {"SHIFT", 0},
        {"CTRL", 0},     {"ALT", 0},
        {"ESC", 0},      {"32", 0},
        {"0x20", 0},     {"F13", 0},
        {"SPACEBAR", 0}, {"SPACESPACESPACESPACESPACE", 0},
    };
    // The message quotes the text, so an empty name shows as "".
    for (const KeyCase& k : cases)
        EXPECT_EQ(parse(k.text), k.code) << '"' << k.text << '"';
}

} // namespace
