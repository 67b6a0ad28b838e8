// The canonical recording: how a frame is written (each argument by how the world read it),
// and the comparison of two recordings, which passes libm-sized float differences and names
// the first frame, call and argument of any other difference, with both values.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "fixture.h"
#include "host/hook.h"
#include "sim/pins.h"
#include "sim/recording.h"

namespace {

// ---- Writing -------------------------------------------------------------------------------

TEST(RecordingWrite, EachArgumentByHowTheHandlerReadIt) {
    // The expected text shows how each argument is written by its letter in kinds: 's' as the
    // string in argTexts, 'f' as a float, 'i' as a signed integer, and 'p' as 1 or 0 for a
    // non-null or null address. An unread '.' is written as r: with the low 32 bits in hex, or as
    // p:1 when the value is above 4 GB.
    sim::FrameRec f;
    f.index = 7;
    f.now = 1112;
    sim::NativeCall c;
    c.hash = N_DRAW_TEXT;
    // The first slot holds an address, but its kind 's' makes the writer print argTexts[0]
    // instead. FloatSlot(-2.25f) is read as '.', so its bits come out as r:0xC0100000: sign 1,
    // exponent 0x80 and mantissa 0x100000.
    c.args = {0x00007FFF12345678ull, FloatSlot(0.5f), FloatSlot(-2.25f)};
    c.kinds = "sf.";
    // The game folder becomes <game>, and then backslashes, quotes and the newline are escaped
    // inside the quoted string.
    c.argTexts = {"C:\\Game\\a \"b\"\n", "", ""};
    f.calls.push_back(c);
    sim::NativeCall d;
    // A hash with no name is written as 16 hex digits.
    d.hash = 0x0123456789ABCDEFull; // no row of natives.inc
    // (uint32_t)-1 is written as i:-1, so integers are read back as signed 32-bit values.
    d.args = {(uint32_t)-1, 0x00007FFF00000010ull, 0, 0x3F800000u, 0x00007FFF00000020ull};
    d.kinds = "ipp..";
    f.calls.push_back(d);
    // 0.25 and 0.75 are written short, but 0.3f needs nine significant digits (0.300000012) to
    // give back the same float.
    f.texts.push_back({"hi", 0.25f, 0.75f, 0.3f, {1, 2, 3, 4}});
    f.sounds.push_back("Name/Set");
    // Only the open commands get a result word after them: ok for result 0 and failed for 275. The
    // close line has no result word, even though its result is 263.
    f.media = {"close vx_a_1", "open \"C:\\Game\\VantorexSFX\\a.wav\" type waveaudio alias vx_a_1",
               "open \"C:\\Game\\VantorexSFX\\b.wav\" type waveaudio alias vx_b_1"};
    f.mediaResults = {263, 0, 275};
    EXPECT_EQ(sim::RecordFrame(f, {"C:\\Game", "C:\\Game\\work"}),
              "frame 7 now=1112\n"
              "call 0 N_DRAW_TEXT s:\"<game>\\\\a \\\"b\\\"\\n\" f:0.5 r:0xC0100000\n"
              "call 1 0x0123456789ABCDEF i:-1 p:1 p:0 r:0x3F800000 p:1\n"
              "text \"hi\" f:0.25 f:0.75 f:0.300000012 rgba 1 2 3 4\n"
              "sound \"Name/Set\"\n"
              "media \"close vx_a_1\"\n"
              "media \"open \\\"<game>\\\\VantorexSFX\\\\a.wav\\\" type waveaudio alias vx_a_1\" ok\n"
              "media \"open \\\"<game>\\\\VantorexSFX\\\\b.wav\\\" type waveaudio alias vx_b_1\" failed\n");
}

// Both texts must come out the same. CRLF line ends become \n, and each folder becomes its
// placeholder.
TEST(RecordingWrite, FilesWithFoldersAndLineEndsOfEitherHost) {
    const std::string onLinux = sim::RecordFile("r.txt", "game", "GAME FOLDER : \\tmp\\g\nWORK : \\tmp\\w\n",
                                                {"\\tmp\\g", "\\tmp\\w"});
    const std::string onWindows =
        sim::RecordFile("r.txt", "game", "GAME FOLDER : Z:\\e\\g\r\nWORK : Z:\\e\\g\\work\r\n",
                        {"Z:\\e\\g", "Z:\\e\\g\\work"});
    EXPECT_EQ(onLinux, "file r.txt game \"GAME FOLDER : <game>\\nWORK : <work>\\n\"\n");
    EXPECT_EQ(onWindows, onLinux);
}

// The real plugin's first frame, as the player records it.
TEST_F(PluginTest, RecordsTheBannerCallWithItsTextAndFloats) {
    Boot();
    Run(1);
    // The folders passed here are the Windows forms, the ones the plugin sees, so it is those
    // paths that get replaced.
    std::string rec = sim::RecordFrame(sim::Rec().Last(), {sim::Dirs().gameWin, sim::Dirs().workWin});
    EXPECT_NE(
        rec.find(
            "N_DRAW_TEXT s:\"VANTOREX RDR by OSKELD  //  F5 = POWER UP\" f:0.360000014 f:0.0149999997\n"),
        std::string::npos)
        << rec;
    EXPECT_NE(rec.find("N_TEXT_COLOUR i:235 i:50 i:40 i:190\n"), std::string::npos) << rec;
    // The raw game folder must not appear anywhere in the frame's text.
    EXPECT_EQ(rec.find(sim::Dirs().gameWin), std::string::npos) << "folders are written as <game>";
}

// ---- Comparing ---------------------------------------------------------------------------------

const char* const kBase = "vantorex-recording 1\n"
                          "frame 0 now=1000\n"
                          "call 0 N_PLAYER_PED_ID\n"
                          "call 1 N_SET_VELOCITY i:1 f:0 f:0 f:3.5\n"
                          "call 2 N_DRAW_TEXT s:\"HELLO\" f:0.5 f:0.25\n"
                          "call 3 N_WORLD_TO_SCREEN f:1 f:2 f:3 p:1 p:1\n"
                          "call 4 N_TEXT_SCALE f:0.300000012 r:0x3E99999A\n"
                          "call 5 N_PLAY_SOUND_FE s:\"A\" s:\"B\" r:0x00000001 r:0x00000000\n"
                          "text \"HELLO\" f:0.5 f:0.25 f:0.300000012 rgba 255 255 255 255\n"
                          "sound \"A/B\"\n"
                          "media \"open \\\"<game>\\\\x.wav\\\" type waveaudio alias a\" ok\n"
                          "frame 1 now=1016\n"
                          "call 0 N_PLAYER_PED_ID\n"
                          "call 1 N_SET_VELOCITY i:1 f:0 f:0 f:3.25\n";

// Each case edits one copy of kBase and compares it with the untouched kBase.
struct CompareCase {
    const char* name;
    // An empty from means that to is appended to the end of the recording rather than substituted.
    const char* from; // replaced once in the second recording
    const char* to;
    bool same;
    // Only checked when same is false; it is a substring search, so a case may name just the tail
    // of the report.
    const char* report; // a part of the report when they differ
};

// Lets gtest print a failing case by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& o, const CompareCase& c) {
    return o << c.name;
}

class RecordingCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(RecordingCompare, AgreesOrNamesTheFirstDifference) {
    const CompareCase& c = GetParam();
    std::string b = kBase;
    if (*c.from) {
        size_t at = b.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        // Only the first occurrence is replaced. Each from in the table occurs once in kBase, or
        // the edit would land on the earlier line.
        b.replace(at, strlen(c.from), c.to);
    } else {
        b += c.to;
    }
    std::string report;
    // The two names are used in the report only, as "a.rec has ... b.rec has ...".
    bool same = sim::CompareRecordingTexts(kBase, "a.rec", b, "b.rec", &report);
    EXPECT_EQ(same, c.same) << report;
    if (!c.same) EXPECT_NE(report.find(c.report), std::string::npos) << report;
}

// Arguments count from 0 after the native's name, so call 1 N_SET_VELOCITY's f:3.25 is argument 3.
// Words count from 0 including the line's keyword, so rgba's fourth 255 in the text line is word
// 9. An unread value one unit away in its bit pattern passes, but r:0x00000001 against
// r:0x00000002 does not. An address below 4 GB written raw matches p:1, while a raw null does not.
const CompareCase kCompareCases[] = {
    {"Identical", "", "", true, ""},
    {"FloatWithinTolerance", "f:3.25\n", "f:3.25002\n", true, ""},
    {"FloatNearZeroWithinTolerance", "i:1 f:0 f:0 f:3.5", "i:1 f:0.000001 f:0 f:3.5", true, ""},
    {"UnreadFloatOneUnitAway", "r:0x3E99999A", "r:0x3E99999B", true, ""},
    {"AddressAboveAndBelow4GB", "p:1 p:1", "r:0x0012FF00 p:1", true, ""},
    {"FloatChanged", "f:3.25\n", "f:3.3\n", false,
     "in frame 1 (game time 1016 ms), call 1 N_SET_VELOCITY, argument 3: a.rec has f:3.25, b.rec has "
     "f:3.3\n"},
    {"FloatChangedBeyondTolerance", "f:3.25\n", "f:3.2505\n", false,
     "argument 3: a.rec has f:3.25, b.rec has f:3.2505"},
    {"IntChanged", "call 1 N_SET_VELOCITY i:1 f:0 f:0 f:3.5", "call 1 N_SET_VELOCITY i:2 f:0 f:0 f:3.5",
     false, "frame 0 (game time 1000 ms), call 1 N_SET_VELOCITY, argument 0: a.rec has i:1, b.rec has i:2"},
    {"UnreadSmallIntChanged", "r:0x00000001", "r:0x00000002", false,
     "call 5 N_PLAY_SOUND_FE, argument 2: a.rec has r:0x00000001, b.rec has r:0x00000002"},
    {"TextChanged", "s:\"HELLO\"", "s:\"HELLO!\"", false,
     "call 2 N_DRAW_TEXT, argument 0: a.rec has s:\"HELLO\", b.rec has s:\"HELLO!\""},
    {"NullAddress", "p:1 p:1", "p:1 r:0x00000000", false,
     "argument 4: a.rec has p:1, b.rec has r:0x00000000"},
    {"NaNForANumber", "f:3.25\n", "f:nan\n", false, "b.rec has f:nan"},
    {"ColourChanged", "rgba 255 255 255 255", "rgba 255 255 255 254", false,
     "text, word 9: a.rec has 255, b.rec has 254"},
    {"SoundChanged", "sound \"A/B\"", "sound \"A/C\"", false,
     "sound, word 1: a.rec has \"A/B\", b.rec has \"A/C\""},
    {"SoundFileMissing", "alias a\" ok", "alias a\" failed", false, "a.rec has ok, b.rec has failed"},
    {"CallMissing", "call 4 N_TEXT_SCALE f:0.300000012 r:0x3E99999A\n", "", false,
     "frame 0 (game time 1000 ms): a.rec has call 4 N_TEXT_SCALE, b.rec has call 5 N_PLAY_SOUND_FE"},
    {"OtherNative", "call 0 N_PLAYER_PED_ID\ncall 1 N_SET_VELOCITY i:1 f:0 f:0 f:3.25",
     "call 0 N_PLAYER_PED_ID\ncall 1 N_SET_COORDS i:1 f:0 f:0 f:3.25", false,
     "a.rec has call 1 N_SET_VELOCITY, b.rec has call 1 N_SET_COORDS"},
    {"GameTimeDiffers", "frame 1 now=1016", "frame 1 now=1017", false,
     "frame, word 2: a.rec has now=1016, b.rec has now=1017"},
    {"ExtraFrame", "", "frame 2 now=1032\n", false,
     "a.rec ends at line 15, b.rec goes on with \"frame 2 now=1032\""},
    {"ShowsBothLines", "f:3.25\n", "f:3.3\n", false,
     "  a.rec:14: call 1 N_SET_VELOCITY i:1 f:0 f:0 f:3.25\n  b.rec:14: call 1 N_SET_VELOCITY i:1 f:0 f:0 "
     "f:3.3\n"},
    {"NotARecording", "vantorex-recording 1", "something else", false, "not the same kind of recording"},
};

// The generator names each instance by its case name, so every name must be a valid test-name
// identifier and be unique in the table.
INSTANTIATE_TEST_SUITE_P(Cases, RecordingCompare, ::testing::ValuesIn(kCompareCases),
                         [](const ::testing::TestParamInfo<CompareCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(RecordingCompare, ReadsFilesAsItReadsTexts) {
    std::string b = kBase;
    // The 7 characters replaced are exactly those of "f:3.25\n", which occurs only in frame 1.
    b.replace(b.find("f:3.25\n"), 7, "f:9\n");
    FILE* fa = tmpfile();
    FILE* fb = tmpfile();
    ASSERT_TRUE(fa && fb);
    fputs(kBase, fa);
    fputs(b.c_str(), fb);
    // Both streams were written through the same handle and sit at their end; without rewinding,
    // the comparison would read nothing.
    rewind(fa);
    rewind(fb);
    std::string report;
    // The file names, not any path, are what the report quotes.
    EXPECT_FALSE(sim::CompareRecordings(fa, "linux.rec", fb, "wine.rec", &report));
    EXPECT_NE(
        report.find("frame 1 (game time 1016 ms), call 1 N_SET_VELOCITY, argument 3: linux.rec has f:3.25, "
                    "wine.rec has f:9"),
        std::string::npos)
        << report;
    fclose(fa);
    fclose(fb);
}

// The cases bracket the tolerance. At 1000 the bound lies between 0.009 and 0.02, and at 0 between
// 9e-6 and 3e-5, so it is not purely relative. NaN counts as near NaN. An infinity is near neither
// the largest finite float nor the opposite infinity.
TEST(RecordingCompare, FloatTolerance) {
    EXPECT_TRUE(sim::NearFloat(1000.0f, 1000.009f));
    EXPECT_FALSE(sim::NearFloat(1000.0f, 1000.02f));
    EXPECT_TRUE(sim::NearFloat(0.0f, 9e-6f));
    EXPECT_FALSE(sim::NearFloat(0.0f, 3e-5f));
    EXPECT_TRUE(sim::NearFloat(NAN, NAN));
    EXPECT_FALSE(sim::NearFloat(INFINITY, 3.4e38f));
    EXPECT_FALSE(sim::NearFloat(INFINITY, -INFINITY));
}

// ---- Pins ------------------------------------------------------------------------------------

// Writes text to a fresh file in the test's temporary folder and returns its path.
std::string TempFile(const std::string& name, const std::string& text) {
    // The name is appended directly, since gtest's TempDir ends with a path separator.
    std::string path = ::testing::TempDir() + name;
    // Binary mode keeps the text's line ends byte for byte.
    FILE* f = fopen(path.c_str(), "wb");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(f) << path;
    if (f) {
        fputs(text.c_str(), f);
        fclose(f);
    }
    return path;
}

struct PinCase {
    const char* name;
    const char* from; // replaced once in the recording checked
    const char* to;
    // The exact check compares every word. As the cases show, it fails even where
    // CompareRecordingTexts would pass, such as a float in its last place.
    bool exact;         // the exact check passes
    bool shape;         // the real .asi's check passes (floats and addresses left out)
    const char* report; // a part of the report of the exact check when it fails
};

std::ostream& operator<<(std::ostream& o, const PinCase& c) {
    return o << c.name;
}

class RecordingPin : public ::testing::TestWithParam<PinCase> {};

// A recording against the pin of kBase, both ways a check can go: exactly (the Linux build)
// and with floats and addresses left out (the real .asi). Given the approved recording, a
// failing check names the first line that differs, both ways, and the argument.
TEST_P(RecordingPin, PassesOrNamesTheFirstDifference) {
    const PinCase& c = GetParam();
    std::string b = kBase;
    if (*c.from) {
        size_t at = b.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        b.replace(at, strlen(c.from), c.to);
    } else {
        b += c.to;
    }
    // Fixed names in the shared temporary folder, rewritten by every case.
    const std::string approved = TempFile("approved.rec", kBase), now = TempFile("now.rec", b);
    sim::Pin pin, got, back;
    std::string err, report;
    ASSERT_TRUE(sim::PinOfRecording(approved, &pin, &err)) << err;
    ASSERT_TRUE(sim::PinOfRecording(now, &got, &err)) << err;
    // The pin is written as text and read back before checking, so every check also proves that
    // PinText and ReadPin round-trip.
    ASSERT_TRUE(sim::ReadPin(TempFile("base.pin", sim::PinText(pin)), &back, &err)) << err;
    // The two paths let the report quote the differing lines of both recordings.
    EXPECT_EQ(sim::CheckPin(back, got, sim::PinCheck::Exact, now, approved, &report), c.exact) << report;
    if (!c.exact) EXPECT_NE(report.find(c.report), std::string::npos) << report;
    std::string shapeReport;
    EXPECT_EQ(sim::CheckPin(back, got, sim::PinCheck::Shape, now, approved, &shapeReport), c.shape)
        << shapeReport;
}

const PinCase kPinCases[] = {
    {"Identical", "", "", true, true, ""},
    {"FloatInTheLastPlace", "f:3.25\n", "f:3.25000024\n", false, true,
     "frames that differ: 1 of 2, the first frame 1, the last 1\n"
     "first line that differs: line 14, in frame 1\n"
     "  approved: call 1 N_SET_VELOCITY i:1 f:0 f:0 f:3.25\n"
     "  now:      call 1 N_SET_VELOCITY i:1 f:0 f:0 f:3.25000024\n"
     "  call 1 N_SET_VELOCITY, argument 3: approved f:3.25, now f:3.25000024\n"},
    {"AddressBelow4GB", "p:1 p:1", "r:0x0012FF00 p:1", false, true,
     "argument 3: approved p:1, now r:0x0012FF00"},
    {"IntChanged", "call 1 N_SET_VELOCITY i:1 f:0 f:0 f:3.5", "call 1 N_SET_VELOCITY i:2 f:0 f:0 f:3.5",
     false, false, "the first frame 0, the last 0"},
    {"NullAddress", "p:1 p:1", "p:1 r:0x00000000", false, false,
     "argument 4: approved p:1, now r:0x00000000"},
    {"ColourChanged", "rgba 255 255 255 255", "rgba 255 255 255 254", false, false,
     "text, word 9: approved 255, now 254"},
    {"CallMissing", "call 4 N_TEXT_SCALE f:0.300000012 r:0x3E99999A\n", "", false, false,
     "  now:      call 5 N_PLAY_SOUND_FE"},
    {"ExtraFrame", "", "frame 2 now=1032\n", false, false, "it has 3 frames, the approved one 2"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RecordingPin, ::testing::ValuesIn(kPinCases),
                         [](const ::testing::TestParamInfo<PinCase>& i) {
                             return std::string(i.param.name);
                         });

// Without the approved recording at hand the report still names the frames; a recording whose
// first line is not the header is no recording, and a damaged pin is no pin.
TEST(RecordingPin, WithoutTheApprovedRecordingAndWithDamagedFiles) {
    std::string b = kBase;
    // Frame 1's velocity changes, so the first and only differing frame is 1.
    b.replace(b.find("f:3.25\n"), 7, "f:9\n");
    const std::string approved = TempFile("approved.rec", kBase), now = TempFile("now.rec", b);
    sim::Pin pin, got;
    std::string err, report;
    ASSERT_TRUE(sim::PinOfRecording(approved, &pin, &err)) << err;
    ASSERT_TRUE(sim::PinOfRecording(now, &got, &err)) << err;
    // An empty approved path means there are no lines to quote, yet the report still names the
    // frames.
    EXPECT_FALSE(sim::CheckPin(pin, got, sim::PinCheck::Exact, now, "", &report));
    EXPECT_NE(report.find("the first frame 1"), std::string::npos) << report;
    EXPECT_NE(report.find("the approved recording is not at hand"), std::string::npos) << report;
    report.clear();
    // The recording just checked is not the one the pin came from, so it is treated as not at hand
    // too.
    EXPECT_FALSE(sim::CheckPin(pin, got, sim::PinCheck::Exact, now, now, &report)) << "not the approved one";
    EXPECT_NE(report.find("not at hand"), std::string::npos) << report;

    // This file starts straight with a frame line, with no header.
    EXPECT_FALSE(sim::PinOfRecording(TempFile("other.rec", "frame 0 now=1\n"), &got, &err));
    EXPECT_NE(err.find("is not a recording"), std::string::npos) << err;
    std::string text = sim::PinText(pin);
    // Cutting the last 20 characters leaves a pin that ReadPin must refuse.
    EXPECT_FALSE(sim::ReadPin(TempFile("cut.pin", text.substr(0, text.size() - 20)), &got, &err));
    EXPECT_FALSE(sim::ReadPin(TempFile("words.pin", text + "7 zz\n"), &got, &err));
    EXPECT_NE(err.find(":5: not"), std::string::npos) << err;
}

} // namespace
