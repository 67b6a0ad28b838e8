// The settings reader, the settings table's defaults and the key names, linked in directly.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "cases.h"
#include "config/keys.h"
#include "config/settings.h"

namespace {

// ---- Reading a file ----------------------------------------------------------------------------

// Every setting back at its default, then text read as a settings file.
void Load(const std::string& text) {
    // Each load starts from the defaults, so a case sees only the effect of its own text.
    ResetSettings();
    // A real temporary file gives the reader a FILE*; rewind is needed because the write leaves
    // the position at the end, where the reader would find nothing.
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    rewind(f);
    LoadSettings(f);
    fclose(f);
}

// The row of a global (not of a key: a few globals are named apart from their key).
const Setting* Global(const char* name) {
    // A linear search by the global's name. A missing name is reported as a failure and returns
    // null, which the callers' ASSERT_NE turns into a stop.
    for (int i = 0; i < kSettingCount; ++i)
        if (strcmp(kSettings[i].global, name) == 0) return &kSettings[i];
    ADD_FAILURE() << "no setting fills the global " << name;
    return nullptr;
}

// Rep('x', 3) gives "xxx"; it is used to build lines past the reader's length limits.
std::string Rep(char c, int n) {
    return std::string((size_t)n, c);
}

// How a case reads the setting: as a float, an int, a bool or text.
enum Kind { F, I, B, T };

struct ReaderCase {
    const char* what;
    std::string ini;
    const char* global;
    Kind kind;
    double num;       // F, I, B
    std::string text; // T
};
VX_CASE_PRINTER(ReaderCase)

class Reader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(Reader, LineGivesValue) {
    const ReaderCase& c = GetParam();
    Load(c.ini);
    const Setting* s = Global(c.global);
    ASSERT_NE(s, nullptr);
    switch (c.kind) {
    case F:
        // The kind must match the global's real type, because the pointer is cast to that type
        // without any check.
        EXPECT_FLOAT_EQ(*(const float*)s->ptr, (float)c.num);
        break;
    case I:
        EXPECT_EQ(*(const int*)s->ptr, (int)c.num);
        break;
    case B:
        // A bool case expects true for any nonzero num.
        EXPECT_EQ(*(const bool*)s->ptr, c.num != 0);
        break;
    case T:
        EXPECT_EQ(std::string((const char*)s->ptr), c.text);
        break;
    }
}

// The "keeps" cases fall back to HeatRange 45, MaxHealth 2000 and KEY_TOGGLE 116. Numbers are read
// from their leading part: "47m" gives 47, "far" gives 0, "1.9" as an int gives 1, and "true" as a
// bool gives false. Text ends at the first space and is cut at 63, 95 or 127 characters, depending
// on the global. A line keeps 255 characters and drops the rest: ";" plus 254 x's fills it, so the
// "MaxHealth=777" after them is lost. The NUL cases pass a length so the string keeps its zeros,
// and "5\x1A" "9" is split because a 9 would extend the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Lines, Reader,
    ::testing::Values(
        ReaderCase{"plain", "HeatRange=60\n", "HeatRange", F, 60, ""},
        ReaderCase{"spaces around =", "HeatRange = 61\n", "HeatRange", F, 61, ""},
        ReaderCase{"comment after a space", "HeatRange=62 ; closer\n", "HeatRange", F, 62, ""},
        ReaderCase{"indented", "    HeatRange=63\n", "HeatRange", F, 63, ""},
        ReaderCase{"CRLF line ends", "HeatRange=64\r\nMaxHealth=640\r\n", "HeatRange", F, 64, ""},
        ReaderCase{"section header means nothing", "[Heat]\nHeatRange=65\n[Other]\n", "HeatRange", F, 65, ""},
        ReaderCase{"semicolon comment", ";HeatRange=99\n", "HeatRange", F, 45, ""},
        ReaderCase{"hash comment", "#HeatRange=99\n", "HeatRange", F, 45, ""},
        ReaderCase{"keys are case-sensitive", "heatrange=99\n", "HeatRange", F, 45, ""},
        ReaderCase{"exact key match only", "HeatRangeX=99\n", "HeatRange", F, 45, ""},
        ReaderCase{"no '='", "HeatRange 99\n", "HeatRange", F, 45, ""},
        ReaderCase{"no value", "HeatRange=\n", "HeatRange", F, 45, ""},
        ReaderCase{"no key", "=99\n", "HeatRange", F, 45, ""},
        ReaderCase{"float with trailing letters", "HeatRange=47m\n", "HeatRange", F, 47, ""},
        ReaderCase{"float word is 0", "HeatRange=far\n", "HeatRange", F, 0, ""},
        // A decimal that is not a finite float would reach the natives as NaN or infinity:
        // the setting keeps its value.
        ReaderCase{"float beyond the float range keeps the default", "HeatRange=1e39\n", "HeatRange", F, 45,
                   ""},
        ReaderCase{"float below the float range keeps the default", "HeatRange=-1e39\n", "HeatRange", F, 45,
                   ""},
        ReaderCase{"nan keeps the default", "HeatRange=nan\n", "HeatRange", F, 45, ""},
        ReaderCase{"inf keeps the default", "HeatRange=inf\n", "HeatRange", F, 45, ""},
        ReaderCase{"-infinity keeps the default", "HeatRange=-infinity\n", "HeatRange", F, 45, ""},
        ReaderCase{"non-finite keeps the earlier line's value", "HeatRange=60\nHeatRange=nan\n", "HeatRange",
                   F, 60, ""},
        ReaderCase{"the largest float is taken", "HeatRange=3.4028234e38\n", "HeatRange", F, 3.4028234e38,
                   ""},
        ReaderCase{"a hexadecimal float reads as its value", "ThrustSpeed=0x10\n", "ThrustSpeed", F, 16, ""},
        ReaderCase{"int takes the integer part", "MaxHealth=1.9\n", "MaxHealth", I, 1, ""},
        ReaderCase{"int word is 0", "RegenPerSec=lots\n", "RegenPerSec", I, 0, ""},
        // A maximum health of 0 or less would kill the player at every power-on.
        ReaderCase{"health of 0 keeps the default", "MaxHealth=0\n", "MaxHealth", I, 2000, ""},
        ReaderCase{"negative health keeps the default", "MaxHealth=-50\n", "MaxHealth", I, 2000, ""},
        ReaderCase{"health word keeps the default", "MaxHealth=lots\n", "MaxHealth", I, 2000, ""},
        ReaderCase{"health of 0 keeps the earlier line's value", "MaxHealth=900\nMaxHealth=0\n", "MaxHealth",
                   I, 900, ""},
        ReaderCase{"huge int saturates", "MaxHealth=99999999999\n", "MaxHealth", I, 2147483647, ""},
        ReaderCase{"last line wins", "MaxHealth=500\nMaxHealth=900\n", "MaxHealth", I, 900, ""},
        ReaderCase{"bool word true is false", "Invincible=true\n", "Invincible", B, 0, ""},
        ReaderCase{"bool 2 is true", "BeamLights=2\n", "BeamLights", B, 1, ""},
        ReaderCase{"bool 0", "Invincible=0\n", "Invincible", B, 0, ""},
        ReaderCase{"text takes the first word", "ClapAnim=two words\n", "ClapAnim", T, 0, "two"},
        ReaderCase{"text keeps later '='", "ClapAnim=a=b\n", "ClapAnim", T, 0, "a=b"},
        ReaderCase{"text 63 is cut", "FlipDict=" + Rep('f', 70) + "\n", "FlipDict", T, 0, Rep('f', 63)},
        ReaderCase{"text 95 is cut", "ClapAnimDict=" + Rep('d', 120) + "\n", "ClapAnimDict", T, 0,
                   Rep('d', 95)},
        ReaderCase{"text 127 is cut", "SfxDir=" + Rep('s', 200) + "\n", "SfxDir", T, 0, Rep('s', 127)},
        ReaderCase{"key name", "KeySuit=F6\n", "KEY_TOGGLE", I, 117, ""},
        ReaderCase{"key name in lower case", "KeySuit=num5\n", "KEY_TOGGLE", I, 101, ""},
        ReaderCase{"single character key", "KeyFly=q\n", "KEY_FWD", I, 81, ""},
        ReaderCase{"unknown key name keeps the default", "KeySuit=SHIFT\n", "KEY_TOGGLE", I, 116, ""},
        ReaderCase{"numbers are not key names", "KeySuit=0x20\n", "KEY_TOGGLE", I, 116, ""},
        ReaderCase{"global named apart from its key", "FlightAnimDict=my_dict\n", "FlightDict", T, 0,
                   "my_dict"},
        ReaderCase{"the global name is not a key", "FlightDict=my_dict\n", "FlightDict", T, 0,
                   "mech_swim@streamed_core"},
        ReaderCase{"ShockFrames sets ShockN", "ShockFrames=8\n", "ShockN", I, 8, ""},
        // The reader takes 255 characters of a line and drops the rest of a longer one: the
        // tail of a long comment must never become a setting.
        ReaderCase{"tail of a long comment is dropped", ";" + Rep('x', 254) + "MaxHealth=777\n", "MaxHealth",
                   I, 2000, ""},
        ReaderCase{"long line keeps its first 255", "MaxHealth=321 ;" + Rep('x', 300) + "\n", "MaxHealth", I,
                   321, ""},
        ReaderCase{"line after a long line is read", ";" + Rep('x', 400) + "\nMaxHealth=654\n", "MaxHealth",
                   I, 654, ""},
        ReaderCase{"no line end at the end of file", "MaxHealth=432", "MaxHealth", I, 432, ""},
        // A NUL byte ends its line's text and nothing more; a line is over-long only when 255
        // bytes came without a line end.
        ReaderCase{"NUL ends only its line", std::string("ThrustSpeed=1\0x\nMaxHealth=5\nHeatRange=7\n", 40),
                   "MaxHealth", I, 5, ""},
        ReaderCase{"text before a NUL counts",
                   std::string("MaxHealth=12\0"
                               "9\n",
                               15),
                   "MaxHealth", I, 12, ""},
        ReaderCase{"a setting after a NUL is not read", std::string("\0MaxHealth=5\n", 13), "MaxHealth", I,
                   2000, ""},
        ReaderCase{"NULs on a line of 255 characters",
                   std::string(200, '\0') + ";" + Rep('x', 54) + "\nMaxHealth=6\n", "MaxHealth", I, 6, ""},
        // Ctrl-Z ends the file, as the Windows C library's text mode reads it.
        ReaderCase{"Ctrl-Z ends the file", "MaxHealth=5\n\x1A\nMaxHealth=9\n", "MaxHealth", I, 5, ""},
        ReaderCase{"Ctrl-Z within a line ends the file there",
                   "MaxHealth=5\x1A"
                   "9\nMaxHealth=7\n",
                   "MaxHealth", I, 5, ""},
        ReaderCase{"Ctrl-Z first: nothing is read", "\x1AMaxHealth=9\n", "MaxHealth", I, 2000, ""},
        ReaderCase{"Ctrl-Z in the dropped tail of a long line", ";" + Rep('x', 300) + "\x1A\nMaxHealth=9\n",
                   "MaxHealth", I, 2000, ""},
        // Carriage returns alone end no line: the file is one line, cut at 255 characters.
        ReaderCase{"CR line ends: the first setting counts", "MaxHealth=5\rHeatRange=7\r", "MaxHealth", I, 5,
                   ""},
        ReaderCase{"CR line ends: the later ones do not", "MaxHealth=5\rHeatRange=7\r", "HeatRange", F, 45,
                   ""}),
    VX_CASE_NAMES);

// The file's bytes handed to the reader in pieces of a fixed size, as the plugin hands it the
// chunks it reads into its buffer while the game runs.
struct Pieces {
    // Points at the case's text, which must outlive the reads.
    const std::string* text;
    size_t next;  // first byte of the next piece
    size_t piece; // bytes per piece
};

// Callback fed to the reader. Each call hands out the next slice of the text and returns false
// once the text is used up; 10 bytes in pieces of 4 give 4, 4 and 2, then false.
bool NextPiece(IniBytes* b) {
    Pieces& p = *(Pieces*)b->ctx;
    if (p.next >= p.text->size()) return false;
    b->data = p.text->data() + p.next;
    // The last piece may be shorter than the others.
    b->size = std::min(p.piece, p.text->size() - p.next);
    // Moves past the bytes handed out, so the next call starts after them.
    p.next += b->size;
    return true;
}

// A byte image of every setting, kSettingBytes long. Two images are equal only when every setting
// matches byte for byte, including the sign of a zero.
std::vector<unsigned char> AllSettings() {
    std::vector<unsigned char> v(kSettingBytes);
    SaveSettings(v.data());
    return v;
}

TEST_P(Reader, ABufferInPiecesOfAnySizeGivesWhatTheFileGives) {
    const ReaderCase& c = GetParam();
    // Reading the same text from a FILE gives the reference that the piecewise readings must
    // match.
    Load(c.ini);
    const std::vector<unsigned char> want = AllSettings();
    // Computed in a lambda that runs at once, so the result can be const. ReadIniTail follows
    // LoadSettings on the same FILE here, just as it follows it on the same IniBytes below.
    const IniTail wantTail = [&] {
        FILE* f = tmpfile();
        fwrite(c.ini.data(), 1, c.ini.size(), f);
        rewind(f);
        LoadSettings(f);
        IniTail t = ReadIniTail(f);
        fclose(f);
        return t;
    }();
    // Pieces of 1 and 3 bytes split every line, CRLF pair and long line across reads; 4096 hands
    // over each case's whole text in one piece.
    for (size_t piece : {(size_t)1, (size_t)3, (size_t)4096}) {
        // Reset before each piece size, so values left from the previous reading cannot make a
        // wrong reading pass.
        ResetSettings();
        Pieces p{&c.ini, 0, piece};
        IniBytes b;
        b.more = NextPiece;
        b.ctx = &p;
        LoadSettings(b);
        EXPECT_TRUE(AllSettings() == want) << "pieces of " << piece << " bytes";
        // Both fields of the tail must match the FILE reading as well.
        IniTail t = ReadIniTail(b);
        EXPECT_EQ(t.ctrlZ, wantTail.ctrlZ) << "pieces of " << piece << " bytes";
        EXPECT_EQ(t.settings, wantTail.settings) << "pieces of " << piece << " bytes";
    }
}

TEST(Settings, ACopyPutsEverySettingBack) {
    // ThrustSpeed=-0 keeps the sign of the zero, so the saved bytes differ from those of a plain
    // 0.
    Load("ThrustSpeed=-0\nMaxHealth=7\nInvincible=0\nKeySuit=F9\nSfxDir=" + Rep('s', 120) + "\n");
    const std::vector<unsigned char> saved = AllSettings();
    Load("ThrustSpeed=5\nMaxHealth=8\nInvincible=1\nKeySuit=F2\nSfxDir=x\n");
    // Restoring writes the saved image back over every setting.
    RestoreSettings(saved.data());
    EXPECT_TRUE(AllSettings() == saved);
    EXPECT_EQ(MaxHealth, 7);
    // F9 reads as 120.
    EXPECT_EQ(KEY_TOGGLE, 120);
    // The full 120-character text comes back, not a shortened one.
    EXPECT_EQ(std::string(SfxDir), Rep('s', 120));
}

// Only HeatRange is set; every other setting must keep its default, including texts, an empty text
// and a key.
TEST(Settings, AbsentFromTheFileKeepTheirDefaults) {
    Load("HeatRange=50\n");
    EXPECT_FLOAT_EQ(HeatRange, 50.0f);
    EXPECT_FLOAT_EQ(ThrustSpeed, 38.0f);
    EXPECT_EQ(MaxHealth, 2000);
    EXPECT_TRUE(Invincible);
    EXPECT_STREQ(ClapAnimDict, "ai_gestures@gen_male@standing@silent@script");
    EXPECT_STREQ(CombatAnim, "");
    EXPECT_EQ(KEY_GRAB, 71);
}

// ---- Defaults ----------------------------------------------------------------------------------

TEST(Settings, ResetBringsEverySettingBackFromAnyValue) {
    Load("ThrustSpeed=-0\nMaxHealth=7\nInvincible=0\nKeySuit=F9\nSfxDir=" + Rep('s', 120) + "\n");
    for (const char* g : {"ThrustSpeed", "MaxHealth", "Invincible", "KEY_TOGGLE", "SfxDir"}) {
        const Setting* s = Global(g);
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(SettingIsDefault(*s)) << g; // -0 differs from 38, and bit for bit from 0
    }
    ResetSettings();
    for (int i = 0; i < kSettingCount; ++i)
        EXPECT_TRUE(SettingIsDefault(kSettings[i])) << kSettings[i].key;
    EXPECT_FLOAT_EQ(ThrustSpeed, 38.0f);
    EXPECT_EQ(MaxHealth, 2000);
    EXPECT_TRUE(Invincible);
    EXPECT_EQ(KEY_TOGGLE, 116);
    EXPECT_STREQ(SfxDir, "VantorexSFX");
}

TEST(Settings, AFloatDefaultIsComparedBitForBit) {
    Load("ThrustSpeed=38.0000001\n"); // rounds to the default's float
    EXPECT_TRUE(SettingIsDefault(*FindSetting("ThrustSpeed")));
    Load("BeamMinLen=-0\n"); // default 0
    // -0 equals 0 as a number, so the float check passes while the bit comparison does not.
    EXPECT_FLOAT_EQ(BeamMinLen, 0.0f);
    EXPECT_FALSE(SettingIsDefault(*FindSetting("BeamMinLen")));
}

TEST(Settings, AShorterTextReadAfterALongerOneIsTheShorterOne) {
    // The longer text is read first, and then the default text is read over it.
    Load("SfxDir=" + Rep('x', 100) + "\nSfxDir=VantorexSFX\n");
    EXPECT_STREQ(SfxDir, "VantorexSFX");
    EXPECT_TRUE(SettingIsDefault(*FindSetting("SfxDir")));
    // "VantorexSFX" ends at index 11. Index 20, which held one of the earlier 100 x's, must be
    // zero as well, so the rest of the buffer is cleared and not just terminated.
    EXPECT_EQ(SfxDir[20], 0) << "nothing of the longer text is left behind";
}

TEST(Settings, AnUnknownKeyNameLeavesTheKeySettingAsItWas) {
    Load("KeySuit=F9\n");
    // ApplySetting returns false for a name it cannot read and leaves the value from F9, which is
    // 120.
    EXPECT_FALSE(ApplySetting(FindSetting("KeySuit"), "HYPER"));
    EXPECT_EQ(KEY_TOGGLE, 120);
    // A known name is applied and returns true; F5 reads as 116.
    EXPECT_TRUE(ApplySetting(FindSetting("KeySuit"), "F5"));
    EXPECT_EQ(KEY_TOGGLE, 116);
}

TEST(Settings, KeySettingsTakePadButtonsAndPadSettingsTakeNothingElse) {
    Load("KeyXray=PAD_Y\nPadGrab=PAD_B\nPadModifier=PAD_RB\n");
    EXPECT_EQ(KEY_XRAY, VK_PAD_Y) << "every key setting takes the pad's buttons";
    EXPECT_EQ(KEY_PAD_GRAB, VK_PAD_B);
    EXPECT_EQ(KEY_PAD_MOD, VK_PAD_RB);
    // Each pad setting is tried with a letter, a named key, a function key and a digit, and all
    // four must be refused.
    for (const char* key : {"PadGrab", "PadModifier", "PadLock"})
        for (const char* value : {"G", "SPACE", "F5", "1"}) {
            const Setting* s = FindSetting(key);
            ASSERT_NE(s, nullptr) << key;
            // The value before the attempt, which must still be there after it.
            int before = *(const int*)s->ptr;
            EXPECT_FALSE(ApplySetting(s, value)) << key << "=" << value;
            EXPECT_EQ(*(const int*)s->ptr, before) << key << " keeps its pad button after " << value;
        }
}

TEST(Settings, EveryPadBindingDoublesAKeySettingOrTheLockOnAButtonOfItsOwn) {
    ResetSettings();
    std::vector<int> buttons;
    for (int i = 0; i < kPadBindingCount; ++i) {
        const PadBinding& b = kPadBindings[i];
        const Setting* pad = nullptr;
        const Setting* key = nullptr;
        for (int k = 0; k < kSettingCount; ++k) {
            // Settings are matched to a binding by the address of their global.
            if (kSettings[k].ptr == b.pad) pad = &kSettings[k];
            if (kSettings[k].ptr == b.key) key = &kSettings[k];
        }
        ASSERT_NE(pad, nullptr) << "binding " << i;
        EXPECT_TRUE(pad->pad) << pad->key;
        // A pad setting and the key setting it doubles must have the same name once their first
        // three characters are dropped by substr(3).
        if (key)
            EXPECT_EQ(std::string(pad->key).substr(3), std::string(key->key).substr(3))
                << pad->key << " doubles " << key->key;
        else
            EXPECT_TRUE(strcmp(pad->key, "PadLock") == 0 && *b.key == VK_MOUSE_RIGHT)
                << pad->key << " doubles no key setting";
        EXPECT_TRUE(IsPadKey(*b.pad)) << pad->key;
        // No binding may use the modifier button itself.
        EXPECT_NE(*b.pad, KEY_PAD_MOD) << pad->key << " is on the modifier";
        buttons.push_back(*b.pad);
    }
    // The reverse check: each setting whose name starts with "Key" must be doubled by some
    // binding.
    for (int k = 0; k < kSettingCount; ++k)
        if (std::string(kSettings[k].key).rfind("Key", 0) == 0) {
            bool doubled = false;
            for (int i = 0; i < kPadBindingCount; ++i)
                doubled = doubled || kPadBindings[i].key == kSettings[k].ptr;
            EXPECT_TRUE(doubled) << kSettings[k].key << " has no pad binding";
        }
    std::sort(buttons.begin(), buttons.end());
    // After sorting, std::unique returns the end only when no two neighbours are equal, which
    // means no button is bound twice.
    EXPECT_EQ(std::unique(buttons.begin(), buttons.end()), buttons.end()) << "two bindings share a button";
}

// ---- Key names ---------------------------------------------------------------------------------

struct KeyCase {
    const char* what;
    const char* text;
    int code; // 0: not a key name
};
VX_CASE_PRINTER(KeyCase)

class KeyNames : public ::testing::TestWithParam<KeyCase> {};

// ParseKey returns 0 for text that names no key.
TEST_P(KeyNames, ParseKey) {
    EXPECT_EQ(ParseKey(GetParam().text), GetParam().code) << '"' << GetParam().text << '"';
}

// Names match in any case. Named keys give the Windows virtual-key codes (F1 is 112, NUM0 is 96,
// LSHIFT is 160). A single letter or digit gives the code of the upper-case character, so 'q'
// gives 81, and a lone ';' gives 59. Modifier names without a side, numbers, and F13 are not
// names.
INSTANTIATE_TEST_SUITE_P(
    Names, KeyNames,
    ::testing::Values(
        KeyCase{"SPACE", "SPACE", 32}, KeyCase{"space", "space", 32}, KeyCase{"SpAcE", "SpAcE", 32},
        KeyCase{"F10", "F10", 121}, KeyCase{"f1", "f1", 112}, KeyCase{"F12", "F12", 123},
        KeyCase{"num5", "num5", 101}, KeyCase{"NUM0", "NUM0", 96}, KeyCase{"NUM9", "NUM9", 105},
        KeyCase{"LSHIFT", "LSHIFT", 160}, KeyCase{"rshift", "rshift", 161}, KeyCase{"LCTRL", "LCTRL", 162},
        KeyCase{"RCTRL", "RCTRL", 163}, KeyCase{"LALT", "LALT", 164}, KeyCase{"TAB", "TAB", 9},
        KeyCase{"CAPS", "CAPS", 20}, KeyCase{"ENTER", "ENTER", 13}, KeyCase{"BACKSPACE", "BACKSPACE", 8},
        KeyCase{"UP", "UP", 38}, KeyCase{"DOWN", "DOWN", 40}, KeyCase{"LEFT", "LEFT", 37},
        KeyCase{"RIGHT", "RIGHT", 39}, KeyCase{"letter q", "q", 81}, KeyCase{"letter Q", "Q", 81},
        KeyCase{"letter e", "e", 69}, KeyCase{"digit 1", "1", 49}, KeyCase{"digit 5", "5", 53},
        KeyCase{"semicolon", ";", 59}, KeyCase{"empty", "", 0}, KeyCase{"SHIFT is not a name", "SHIFT", 0},
        KeyCase{"CTRL is not a name", "CTRL", 0}, KeyCase{"ALT is not a name", "ALT", 0},
        KeyCase{"ESC is not a name", "ESC", 0}, KeyCase{"a number", "32", 0},
        KeyCase{"a hex number", "0x20", 0}, KeyCase{"F13", "F13", 0}, KeyCase{"SPACEBAR", "SPACEBAR", 0},
        KeyCase{"longer than any name", "SPACESPACESPACESPACESPACE", 0},
        // The game controller: the Windows gamepad virtual-key codes.
        KeyCase{"PAD_A", "PAD_A", 0xC3}, KeyCase{"PAD_B", "PAD_B", 0xC4}, KeyCase{"PAD_X", "PAD_X", 0xC5},
        KeyCase{"PAD_Y", "PAD_Y", 0xC6}, KeyCase{"PAD_RB", "PAD_RB", 0xC7}, KeyCase{"PAD_LB", "PAD_LB", 0xC8},
        KeyCase{"PAD_LT", "PAD_LT", 0xC9}, KeyCase{"PAD_RT", "PAD_RT", 0xCA},
        KeyCase{"PAD_UP", "PAD_UP", 0xCB}, KeyCase{"PAD_DOWN", "PAD_DOWN", 0xCC},
        KeyCase{"PAD_LEFT", "PAD_LEFT", 0xCD}, KeyCase{"PAD_RIGHT", "PAD_RIGHT", 0xCE},
        KeyCase{"PAD_START", "PAD_START", 0xCF}, KeyCase{"PAD_BACK", "PAD_BACK", 0xD0},
        KeyCase{"PAD_LS", "PAD_LS", 0xD1}, KeyCase{"PAD_RS", "PAD_RS", 0xD2},
        KeyCase{"pad_start", "pad_start", 0xCF}, KeyCase{"Pad_Lb", "Pad_Lb", 0xC8}, KeyCase{"PAD", "PAD", 0},
        KeyCase{"PAD_Z", "PAD_Z", 0}, KeyCase{"a space for the underscore", "PAD A", 0},
        KeyCase{"PADA", "PADA", 0}, KeyCase{"PAD_MENU is not a name", "PAD_MENU", 0}),
    VX_CASE_NAMES);

TEST(KeyNames, EveryNamedKeyReadsBackFromItsName) {
    // Every entry in the names table must print as its own name and parse back to its code.
    for (const KeyName& k : kKeyNames) {
        EXPECT_STREQ(KeyNameOf(k.code), k.name);
        EXPECT_EQ(ParseKey(KeyNameOf(k.code)), k.code) << k.name;
    }
    // Codes outside the table print as their own character, as 'E' and ';' do, while code 7 prints
    // as empty text.
    EXPECT_STREQ(KeyNameOf('E'), "E");
    EXPECT_STREQ(KeyNameOf(';'), ";");
    EXPECT_STREQ(KeyNameOf(7), "") << "a code without a name";
}

} // namespace
