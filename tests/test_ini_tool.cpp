// vantorex-ini: the commented default file, the checker's findings and its command line.
// The tool works on the settings globals through the plugin's own reader; no simulated
// host is involved.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "config/inierrors.h"
#include "config/keys.h"
#include "host/frame.h"
#include "ini_cases.h"
#include "initool.h"

namespace {

using namespace ini_cases;

// ---- Helpers -------------------------------------------------------------------------------

FILE* FileWith(const std::string& text) {
    // Creates an anonymous temporary file holding the given bytes and rewinds it, so the reader
    // starts at the first byte; the caller owns the handle and must fclose it.
    FILE* f = tmpfile();
    fwrite(text.data(), 1, text.size(), f);
    rewind(f);
    return f;
}

// Rewinds first, so a file that was just written can be read back without the caller seeking, then
// appends 4096-byte chunks until fread returns 0.
std::string ReadAll(FILE* f) {
    rewind(f);
    std::string s;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;)
        s.append(buf, n);
    return s;
}

// Resets the settings globals first, so every call starts from the same state whatever an earlier
// test loaded.
std::string DefaultIni() {
    ResetSettings();
    FILE* f = tmpfile();
    WriteDefaultIni(f);
    std::string s = ReadAll(f);
    fclose(f);
    return s;
}

// Puts a carriage return before each line feed, e.g. "a\nb\n" becomes "a\r\nb\r\n", so the same
// text can be fed to the reader with Windows line ends.
std::string Crlf(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == '\n') r += '\r';
        r += c;
    }
    return r;
}

// Runs the text through the plugin's own reader, LoadSettings, which leaves the result in the
// settings globals.
void LoadText(const std::string& text) {
    FILE* f = FileWith(text);
    LoadSettings(f);
    fclose(f);
}

// CheckIni both reports and, as the test further down shows, leaves its reading in the settings
// globals.
IniReport Check(const std::string& text) {
    FILE* f = FileWith(text);
    IniReport r = CheckIni(f);
    fclose(f);
    return r;
}

// Compares bit patterns rather than values, so 0.0f and -0.0f count as different; this is what
// lets the round-trip test demand an exact float back.
bool Same(float a, float b) {
    return memcmp(&a, &b, sizeof a) == 0;
}

// Moves every setting away from its default, so that a file must set each one to bring it
// back.
void Scramble() {
    // Each type gets a value its default can never have: float +1.25, int +7, bool inverted, text
    // "scrambled", and a key becomes 'K' if its default is 'J', else 'J'.
    for (int i = 0; i < kSettingCount; ++i) {
        const Setting& s = kSettings[i];
        switch (s.type) {
        case SettingType::Float:
            *(float*)s.ptr = s.defFloat + 1.25f;
            break;
        case SettingType::Int:
            *(int*)s.ptr = s.defInt + 7;
            break;
        case SettingType::Key:
            *(int*)s.ptr = s.defInt == 'J' ? 'K' : 'J';
            break;
        case SettingType::Bool:
            *(bool*)s.ptr = s.defInt == 0;
            break;
        case SettingType::Text:
            strcpy((char*)s.ptr, "scrambled");
            break;
        }
    }
}

// ---- The default file ----------------------------------------------------------------------

TEST(DefaultIni, ReadBackByThePluginsReaderGivesEveryDefault) {
    // Both line-end styles must give the same result, so the whole check runs once on the LF text
    // and once on its CRLF copy.
    const std::string ini = DefaultIni();
    for (const std::string& text : {ini, Crlf(ini)}) {
        // Every setting that has a value line must be brought back by it.
        Scramble();
        LoadText(text);
        for (int i = 0; i < kSettingCount; ++i) {
            const Setting& s = kSettings[i];
            // An empty text default is written as a commented-out ";Key=" line, so loading cannot
            // touch it and the scrambled text must survive.
            bool empty = s.type == SettingType::Text && !s.defText[0];
            if (empty)
                EXPECT_STREQ((const char*)s.ptr, "scrambled")
                    << s.key << ": an empty default is a comment line";
            else
                EXPECT_TRUE(SettingIsDefault(s))
                    << s.key << " reads back as " << ValueText(s) << ", default " << ValueText(s, true);
        }
        // And from the defaults, the file changes nothing.
        ResetSettings();
        // Second pass: loading the file on top of the defaults must leave every setting at its
        // default.
        LoadText(text);
        for (int i = 0; i < kSettingCount; ++i)
            EXPECT_TRUE(SettingIsDefault(kSettings[i])) << kSettings[i].key;
    }
}

TEST(DefaultIni, DocumentsEveryKeyAndTheReadersRules) {
    const std::string ini = DefaultIni();
    for (int i = 0; i < kSettingCount; ++i) {
        const Setting& s = kSettings[i];
        // An empty default is expected as ";Key=" and any other as "Key=value"; searching for "\n"
        // + line makes the match start at a line's beginning, so a key that only ends another
        // key's name cannot match.
        std::string def = ValueText(s, true);
        std::string line =
            def.empty() ? ";" + std::string(s.key) + "=\n" : std::string(s.key) + "=" + def + "\n";
        size_t at = ini.find("\n" + line);
        ASSERT_NE(at, std::string::npos) << s.key;
        // The comment block just above names the meaning, the type and the default.
        size_t block = ini.rfind("\n\n", at);
        std::string comment = ini.substr(block, at - block);
        std::string flat;
        // Each "\n; " becomes one space, so a phrase wrapped across comment lines still matches,
        // e.g. "\n; Range of\n; heat" flattens to " Range of heat".
        for (size_t k = 0; k < comment.size(); ++k)
            if (comment.compare(k, 3, "\n; ") == 0)
                flat += ' ', k += 2;
            else
                flat += comment[k];
        EXPECT_NE(flat.find(s.meaning), std::string::npos) << s.key << ":" << comment;
        // The block must say "default 38" for a value or "default empty" for an empty text.
        EXPECT_NE(flat.find("default " + (def.empty() ? std::string("empty") : def)), std::string::npos)
            << comment;
        // The nearest group header above the value line must name the setting's own group, from
        // its "\n; ==== " start to the end of that line.
        size_t header = ini.rfind("\n; ==== ", at);
        ASSERT_NE(header, std::string::npos) << s.key;
        EXPECT_EQ(ini.substr(header, ini.find('\n', header + 1) - header),
                  "\n; ==== " + std::string(s.group) + " ====")
            << s.key << " stands in the wrong group";
    }
    // Each rule phrase must appear verbatim somewhere in the file.
    for (const char* rule : {"A value ends at its first space", "Invincible=true turns invincibility OFF",
                             "Keys are case-sensitive", "Unknown keys and unknown key names are ignored",
                             "Only the very first character of a line", "at most 255 characters",
                             "nan, inf, and anything beyond about 3.4e38"})
        EXPECT_NE(ini.find(rule), std::string::npos) << rule;
    size_t start = 0;
    // Every line ending in a newline must be at most 100 characters, newline excluded.
    for (size_t end; (end = ini.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 100u) << ini.substr(start, end - start);
}

TEST(DefaultIni, ChecksClean) {
    IniReport r = Check(DefaultIni());
    EXPECT_EQ(r.errors + r.warnings, 0);
    // Each finding is reported on its own, so a failure shows what the checker found on the
    // default file.
    for (const Finding& f : r.findings)
        ADD_FAILURE() << "line " << f.line << ": " << f.text;
}

TEST(FloatText, IsTheShortestTextTheReaderTurnsBackIntoTheSameFloat) {
    struct Case {
        float v;
        const char* text;
    };
    // The expected texts show the shortest form: 1/3 needs eight digits, "0.33333334", because the
    // shorter "0.3333333" lies more than half a float step away and reads back as another float;
    // large values come out in exponent form such as "3.5e+09".
    const Case cases[] = {
        {38.0f, "38"},       {2.6f, "2.6"}, {0.045f, "0.045"},        {-0.03f, "-0.03"},
        {0.0f, "0"},         {-1.0f, "-1"}, {11000.0f, "11000"},      {1e-10f, "1e-10"},
        {3.5e9f, "3.5e+09"}, {0.1f, "0.1"}, {1.0f / 3, "0.33333334"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloatText(c.v), c.text);
        EXPECT_TRUE(Same(IniFloat(FloatText(c.v).c_str()), c.v)) << c.text;
    }
    // Awkward values still read back exactly.
    for (float v : {3.4028235e38f, 1.17549435e-38f, 1e-45f, 16777217.0f, 123456.789f, -0.0f})
        EXPECT_TRUE(Same(IniFloat(FloatText(v).c_str()), v)) << FloatText(v);
}

// ---- Findings ------------------------------------------------------------------------------

class CheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckTest, ProblemLinesGiveTheirFindings) {
    const CheckCase& c = GetParam();
    IniReport r = Check(c.ini);
    // Each finding may satisfy at most one wanted entry; a want is matched greedily by the first
    // unused finding with the same line and severity whose text contains the wanted part.
    std::vector<bool> used(r.findings.size());
    for (const Want& w : c.want) {
        bool found = false;
        for (size_t i = 0; i < r.findings.size() && !found; ++i) {
            const Finding& f = r.findings[i];
            if (!used[i] && f.line == w.line && f.severity == w.severity &&
                f.text.find(w.text) != std::string::npos)
                used[i] = found = true;
        }
        EXPECT_TRUE(found) << "missing on line " << w.line << ": " << w.text;
    }
    // Whatever no want claimed is reported as unexpected, so a case must list every finding the
    // checker gives.
    for (size_t i = 0; i < r.findings.size(); ++i)
        if (!used[i])
            ADD_FAILURE() << "unexpected on line " << r.findings[i].line << ": " << r.findings[i].text;
    // Every wanted entry that is not an error counts as a warning, so the two totals must add up
    // to the size of the list.
    int errors = 0;
    for (const Want& w : c.want)
        errors += w.severity == Severity::Error;
    EXPECT_EQ(r.errors, errors);
    EXPECT_EQ(r.warnings, (int)c.want.size() - errors);
}

// The lines not understood are the lines with an error of their reading, each once; two
// actions on one key are no such error. The plugin counts the same lines by the shared rule
// when it reads the file again from its buffer.
TEST_P(CheckTest, LinesNotUnderstoodAreTheErrorLinesAndThePluginCountsTheSame) {
    const CheckCase& c = GetParam();
    IniReport r = Check(c.ini);
    // A set, so a line with several errors counts once.
    std::set<int> lines;
    for (const Want& w : c.want) {
        // Findings about two actions on one key, a fixed key or the pad modifier are errors, but
        // not errors in reading the line, so they are left out of the count.
        bool clash = w.text.find("are both on") != std::string::npos ||
                     w.text.find("which is fixed to") != std::string::npos ||
                     w.text.find("the pad modifier") != std::string::npos;
        if (w.severity == E && !clash && w.line > 0) lines.insert(w.line); // line 0: the file as a whole
    }
    EXPECT_EQ(r.linesNotUnderstood, (int)lines.size());

    // Second half: the plugin's buffer reader runs with CountIniErrors as its callback, then
    // ReadIniTail's result goes through CountIniTailError into the same count, and the total must
    // equal the checker's.
    ResetSettings();
    IniBytes b;
    b.data = c.ini.data();
    b.size = c.ini.size();
    IniErrorCount count;
    LoadSettings(b, CountIniErrors, &count);
    CountIniTailError(ReadIniTail(b), &count);
    EXPECT_EQ(count.lines, r.linesNotUnderstood);
}

INSTANTIATE_TEST_SUITE_P(Lines, CheckTest, ::testing::ValuesIn(CheckCases()),
                         [](const ::testing::TestParamInfo<CheckCase>& i) {
                             // Every character that is not a letter or digit becomes '_', because
                             // test parameter names may hold only those, e.g. "two words" gives
                             // "two_words".
                             std::string n;
                             for (char ch : std::string(i.param.what))
                                 n += isalnum((unsigned char)ch) ? ch : '_';
                             return n;
                         });

// The plugin refuses a file of more than 1 MB; the checker reads it still, and warns.
TEST(CheckIni, WarnsThatThePluginRefusesAFileOfMoreThanOneMegabyte) {
    const std::string line = "HeatRange=60\n";
    // Newline padding puts the value line last in a file of exactly kIniMaxBytes bytes, which must
    // give no finding; the stream after the expectation is only evaluated if it fails, so
    // findings[0] is only read when a finding exists.
    IniReport one = Check(std::string(kIniMaxBytes - line.size(), '\n') + line);
    EXPECT_TRUE(one.findings.empty()) << one.findings[0].text;
    IniReport big = Check(std::string(kIniMaxBytes + 1 - line.size(), '\n') + line);
    ASSERT_EQ(big.findings.size(), 1u);
    EXPECT_EQ(big.findings[0].line, 0);
    EXPECT_EQ(big.findings[0].severity, Severity::Warning);
    EXPECT_EQ(big.findings[0].text,
              "the file has 1048577 bytes, more than 1 MB (1048576): the plugin refuses to "
              "read it and keeps the values it has (its built-in defaults at start-up); "
              "make it smaller");
    EXPECT_FLOAT_EQ(HeatRange, 60.0f) << "the checker reads it";
}

TEST(CheckIni, LeavesThePluginsReadingInTheSettings) {
    // The same key twice, a unit suffix, an inverted bool and a spaced text are all read first by
    // the plugin, and every setting's text is recorded before the checker reads the file again.
    const std::string ini = "HeatRange=45m\nInvincible=true\nKeySuit=F6\nKeySuit=SHIFT\nClapAnim=two words\n"
                            "MaxHealth=500\nMaxHealth=900\n";
    ResetSettings();
    LoadText(ini);
    std::vector<std::string> plugin;
    for (int i = 0; i < kSettingCount; ++i)
        plugin.push_back(ValueText(kSettings[i]));
    IniReport r = Check(ini);
    for (int i = 0; i < kSettingCount; ++i)
        EXPECT_EQ(ValueText(kSettings[i]), plugin[(size_t)i]) << kSettings[i].key;
    // "45m" reads as 45, and Invincible=true reads as off, as the default file documents.
    EXPECT_EQ(HeatRange, 45.0f);
    EXPECT_FALSE(Invincible);
    EXPECT_EQ(KEY_TOGGLE, 117);
    EXPECT_EQ(MaxHealth, 900);
    EXPECT_EQ(r.source[(size_t)(FindSetting("KeySuit") - kSettings)], 3);
    EXPECT_EQ(r.source[(size_t)(FindSetting("MaxHealth") - kSettings)], 7);
    EXPECT_EQ(r.source[(size_t)(FindSetting("ThrustSpeed") - kSettings)], 0);
}

// ---- Listings ------------------------------------------------------------------------------

std::vector<std::string> Lines(const std::string& s) {
    // Splits at '\n' only: a last piece without a newline is dropped and a '\r' stays in its line.
    std::vector<std::string> v;
    size_t start = 0;
    for (size_t end; (end = s.find('\n', start)) != std::string::npos; start = end + 1)
        v.push_back(s.substr(start, end - start));
    return v;
}

// A whole-line match, so a row whose start merely matches the wanted text is not enough.
bool HasLine(const std::string& out, const std::string& line) {
    for (const std::string& l : Lines(out))
        if (l == line) return true;
    return false;
}

TEST(Effective, ShowsEverySettingsValueAndWhereItCameFrom) {
    FILE* in = FileWith("HeatRange=60\nKeySuit=F6\nKeySuit=SHIFT\nInvincible=true\nClapAnim=two words\n");
    IniReport r = CheckIni(in);
    fclose(in);
    FILE* f = tmpfile();
    WriteEffective(f, r);
    std::string out = ReadAll(f);
    fclose(f);
    EXPECT_TRUE(HasLine(out, "  HeatRange            line 1     60")) << out;
    EXPECT_TRUE(HasLine(out, "  KeySuit              line 2     F6")) << out;
    EXPECT_TRUE(HasLine(out, "  Invincible           line 4     0 (off)")) << out;
    EXPECT_TRUE(HasLine(out, "  ClapAnim             line 5     \"two\"")) << out;
    EXPECT_TRUE(HasLine(out, "  ThrustSpeed          default    38")) << out;
    EXPECT_TRUE(HasLine(out, "  CombatAnimName       default    \"\"")) << out;
    // Rows are the lines indented by two spaces; there must be exactly one per setting.
    int rows = 0;
    for (const std::string& l : Lines(out))
        rows += l.compare(0, 2, "  ") == 0;
    EXPECT_EQ(rows, kSettingCount);
}

TEST(KeyList, ShowsEveryKeyInEffectAndTheFixedAndDebugKeys) {
    ResetSettings();
    // A changed key must show up under its new name beside its setting's key in brackets.
    KEY_HEAT = 'H';
    FILE* f = tmpfile();
    WriteKeyList(f, nullptr);
    std::string out = ReadAll(f);
    fclose(f);
    EXPECT_TRUE(HasLine(out, "  F5                   powers on and off  [KeySuit]")) << out;
    EXPECT_TRUE(HasLine(out, "  H                    heat vision  [KeyHeatVision]")) << out;
    EXPECT_TRUE(HasLine(out, "  LCTRL                descend  [KeyDescend]")) << out;
    EXPECT_TRUE(HasLine(out, "  right mouse button   lock on to the nearest target; press again to let go"))
        << out;
    EXPECT_NE(out.find("  F7                   write the report VantorexRDR_diag.txt"), std::string::npos)
        << out;
    // The trailing space makes the key name end there, so "  F1 " could not be satisfied by an
    // "F10" row.
    for (const char* k : {"  W ", "  A ", "  S ", "  D ", "  F8 ", "  F10 ", "  F11 "})
        EXPECT_NE(out.find(k), std::string::npos) << k;
}

TEST(KeyList, ShowsThePadBindingsWithTheModifierAndWhetherThePadIsOn) {
    ResetSettings();
    KEY_PAD_XRAY = VK_PAD_Y;
    KEY_PAD_CLAP = VK_PAD_BACK;
    FILE* f = tmpfile();
    WriteKeyList(f, nullptr);
    std::string out = ReadAll(f);
    fclose(f);
    // After a reset, the pad is off and its modifier is PAD_LB, and the header says how to turn it
    // on.
    EXPECT_TRUE(HasLine(out, "Game controller, PadEnabled=0 (off: write PadEnabled=1 to play with it). Hold "
                             "PAD_LB [PadModifier] and press:"))
        << out;
    EXPECT_TRUE(HasLine(out, "  PAD_LB+PAD_START     powers on and off  [PadSuit]")) << out;
    EXPECT_TRUE(HasLine(out, "  PAD_LB+PAD_Y         x-ray vision on and off  [PadXray]")) << out;
    EXPECT_TRUE(HasLine(out, "  PAD_LB+PAD_BACK      thunderclap  [PadThunderclap]")) << out;
    EXPECT_TRUE(HasLine(out,
                        "  PAD_LB+PAD_RS        lock on to the nearest target, or let go (the right mouse "
                        "button's lock)  [PadLock]"))
        << out;
    // The modifier appears only in the header, never as an action row, and pad buttons never
    // appear padded as keyboard rows.
    EXPECT_EQ(out.find("[PadModifier]\n"), std::string::npos) << "the modifier is no action";
    EXPECT_EQ(out.find("PAD_START            "), std::string::npos) << "no pad binding among the keyboard's";
    // Turning the pad on and moving the modifier to PAD_RB must change the header and the prefix
    // of every pad row.
    PadEnabled = true;
    KEY_PAD_MOD = VK_PAD_RB;
    f = tmpfile();
    WriteKeyList(f, nullptr);
    out = ReadAll(f);
    fclose(f);
    EXPECT_TRUE(HasLine(out, "Game controller, PadEnabled=1 (on). Hold PAD_RB [PadModifier] and press:"))
        << out;
    EXPECT_TRUE(HasLine(out,
                        "  PAD_RB+PAD_A         take off and ascend; a double tap while flying drops you  "
                        "[PadFly]"))
        << out;
}

// ---- Command line --------------------------------------------------------------------------

struct ToolRun {
    // The tool's return value and everything it wrote to its two streams.
    int status;
    std::string out, err;
};

// Arguments are taken by value so that argv can point into these strings, which outlive the call;
// the program name goes in front as argv[0], and the tool runs in this process with temporary
// files as its streams.
ToolRun Tool(std::vector<std::string> args) {
    args.insert(args.begin(), "vantorex-ini");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    FILE* out = tmpfile();
    FILE* err = tmpfile();
    ToolRun r;
    r.status = RunIniTool((int)argv.size(), argv.data(), out, err);
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    fclose(out);
    fclose(err);
    return r;
}

class CommandLine : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp fills in the X's in place; a failed ASSERT here stops the test before it uses
        // dir.
        char tmpl[] = "/tmp/vxini_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    // Removes only the paths recorded in made, so rmdir succeeds only if each test records or
    // removes whatever else it puts in the folder.
    void TearDown() override {
        for (const std::string& p : made)
            unlink(p.c_str());
        rmdir(dir.c_str());
    }
    std::string Write(const char* name, const std::string& text) {
        std::string p = dir + "/" + name;
        // Binary mode writes the bytes exactly, with no translation of line ends.
        FILE* f = fopen(p.c_str(), "wb");
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
        made.push_back(p);
        return p;
    }
    std::string dir;
    std::vector<std::string> made;
};

TEST_F(CommandLine, CheckPrintsFindingsWithLineNumbersAndASummaryAndFailsOnErrors) {
    // Findings are printed as "path:line: severity: text", with the offending line indented four
    // spaces below, and a summary line last; any error makes the status 1.
    std::string bad = Write("bad.ini", "; mine\nheatrange=60\nInvincible=true\nHeatRange=45m\n");
    ToolRun r = Tool({"check", bad});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(HasLine(r.out, bad + ":2: error: unknown key \"heatrange\": the line is ignored; keys are "
                                     "case-sensitive: write HeatRange"))
        << r.out;
    EXPECT_TRUE(HasLine(r.out, "    heatrange=60")) << r.out;
    EXPECT_NE(r.out.find(bad + ":3: error: Invincible:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(bad + ":4: warning: HeatRange:"), std::string::npos) << r.out;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_FALSE(lines.empty());
    // 45m reads 45, the default: only Invincible differs.
    EXPECT_EQ(lines.back(), bad + ": 2 errors, 1 warning (4 lines; 1 setting differs from its default)");

    // Warnings alone leave the status at 0.
    std::string warn = Write("warn.ini", "HeatRange=50m\nMaxHealth=900\n");
    r = Tool({"check", warn});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Lines(r.out).back(),
              warn + ": 0 errors, 1 warning (2 lines; 2 settings differ from their defaults)");

    std::string good = Write("good.ini", "HeatRange=60\n");
    r = Tool({"check", good});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, good + ": no problems found (1 line; 1 setting differs from its default)\n");

    // A file given alone, as when it is dropped on the program, is checked.
    EXPECT_EQ(Tool({bad}).status, 1);
}

TEST_F(CommandLine, DefaultWritesTheFileButNeverOverAnExistingOne) {
    // Without a path the default file goes to standard output.
    ToolRun printed = Tool({"default"});
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.out, DefaultIni());

    std::string path = dir + "/new.ini";
    // Recorded before the tool creates it, so TearDown removes it even if a later expectation
    // fails.
    made.push_back(path);
    EXPECT_EQ(Tool({"default", path}).status, 0);
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), DefaultIni());
    fclose(f);

    std::string mine = Write("mine.ini", "HeatRange=60\n");
    // An existing file gives status 2 and its content stays as it was.
    ToolRun r = Tool({"default", mine});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("already exists"), std::string::npos);
    f = fopen(mine.c_str(), "rb");
    EXPECT_EQ(ReadAll(f), "HeatRange=60\n");
    fclose(f);
}

// Status 2 covers a missing file, a folder, a missing argument and an unknown command; help gives
// 0.
TEST_F(CommandLine, BadUseAndUnreadableFilesExitWithTwo) {
    ToolRun r = Tool({"check", dir + "/missing.ini"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot open"), std::string::npos);
    EXPECT_EQ(Tool({"effective", dir + "/missing.ini"}).status, 2);
    // A folder named like the settings file: the plugin cannot read it either.
    std::string folder = dir + "/VantorexRDR.ini";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    for (const char* cmd : {"check", "effective", "keys"}) {
        r = Tool({cmd, folder});
        EXPECT_EQ(r.status, 2) << cmd;
        EXPECT_EQ(r.err, "vantorex-ini: cannot read " + folder +
                             ": it is a folder, not a file; the plugin does not read it\n")
            << cmd;
    }
    EXPECT_EQ(Tool({folder}).status, 2); // dropped on the program
    // Removed here, since TearDown only removes the recorded files before removing dir.
    rmdir(folder.c_str());
    EXPECT_EQ(Tool({"check"}).status, 2);
    r = Tool({"frobnicate"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown command frobnicate"), std::string::npos);
    r = Tool({"help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("vantorex-ini check FILE"), std::string::npos);
}

// However many lines have findings, the report keeps the first kMaxFindings and counts the rest.
TEST_F(CommandLine, ALongListOfFindingsIsCutAndCounted) {
    std::string text = "HeatRange=far\n";
    for (int i = 0; i < 1000; ++i)
        text += "no equals sign\n";
    std::string ini = Write("many.ini", text);
    ToolRun r = Tool({"check", ini});
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> lines = Lines(r.out);
    int shown = 0;
    // Counts printed findings: lines starting with the path and a colon that contain ": warning:
    // ".
    for (const std::string& l : lines)
        shown += l.compare(0, ini.size() + 1, ini + ":") == 0 && l.find(": warning: ") != std::string::npos;
    EXPECT_EQ(shown, kMaxFindings - 1);
    EXPECT_TRUE(HasLine(r.out, ini + ":1: error: HeatRange: \"far\" is not a number and reads as 0"))
        << r.out;
    EXPECT_TRUE(HasLine(r.out, ini + ": 801 more findings not shown")) << r.out;
    EXPECT_EQ(lines.back(),
              ini + ": 1 error, 1000 warnings (1001 lines; 1 setting differs from its default)");
}

// The checker reads as the plugin does, one line at a time: a file of 4 MB of blank lines
// costs no more memory than a file of one line, and is checked in well under the time a
// player would wait. Measured on the real program, in a process of its own.
struct ToolProcess {
    // Stays -1 if fork or wait fails; a process killed by a signal reports 128 plus the signal
    // number.
    int status = -1;
    long maxRssKb = 0;
    double seconds = 0;
};

ToolProcess RunToolProcess(const std::string& ini) {
    ToolProcess p;
    timespec t0, t1;
    // The clock covers fork, the whole run and the wait, not the tool alone.
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t pid = fork();
    // The child silences its output and runs the built tool; _exit after a failed exec keeps the
    // child from running the parent's exit handlers or flushing its copied buffers.
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(VX_INI_TOOL, "vantorex-ini", "check", ini.c_str(), (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    // wait4 also returns the child's resource use; on Linux ru_maxrss is its peak resident size in
    // kilobytes.
    if (pid > 0 && wait4(pid, &status, 0, &ru) == pid) {
        p.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        p.maxRssKb = ru.ru_maxrss;
    }
    clock_gettime(CLOCK_MONOTONIC, &t1);
    p.seconds = (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) * 1e-9;
    return p;
}

TEST_F(CommandLine, AHugeFileIsCheckedInConstantMemory) {
    // The one-line run gives the fixed cost of the process, which is subtracted so that only the
    // growth with file size is compared.
    ToolProcess small = RunToolProcess(Write("small.ini", "\n"));
    ASSERT_EQ(small.status, 0);
    // 4 << 20 is 4194304 newlines, four times the 1 MB limit, so this draws the size warning,
    // which still leaves the status at 0.
    ToolProcess big = RunToolProcess(Write("big.ini", std::string(4 << 20, '\n')));
    EXPECT_EQ(big.status, 0) << "a file of blank lines has no problems";
    // The big file may raise peak memory by less than 16 * 1024 KB, i.e. 16 MB, over the small
    // one.
    EXPECT_LT(big.maxRssKb - small.maxRssKb, 16 * 1024)
        << "peak memory " << small.maxRssKb << " KB for one line, " << big.maxRssKb << " KB for 4 Mi lines";
    EXPECT_LT(big.seconds, 20.0);
}

TEST_F(CommandLine, EffectiveAndKeysReadTheGivenFile) {
    std::string ini = Write("keys.ini", "KeySuit=F6\nHeatRange=60\n");
    ToolRun r = Tool({"effective", ini});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(HasLine(r.out, "  HeatRange            line 2     60")) << r.out;
    r = Tool({"keys", ini});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(HasLine(r.out, "  F6                   powers on and off  [KeySuit]")) << r.out;
}

} // namespace
