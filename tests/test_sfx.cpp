// The package's wave files: one valid, audible PCM wave per sound the plugin plays by name,
// the same bytes on every run.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <unistd.h>

#include "sfx.h"

namespace {

// Reads four bytes at at as a little-endian unsigned value; the top byte is cast first so shifting
// it by 24 cannot overflow a signed int, e.g. bytes 0x44 0xAC 0x00 0x00 give 44100.
uint32_t U32(const std::vector<unsigned char>& f, size_t at) {
    return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | (uint32_t)f[at + 3] << 24;
}

// Little-endian two-byte read; the caller casts to int16_t when a signed sample is wanted.
unsigned U16(const std::vector<unsigned char>& f, size_t at) {
    return f[at] | f[at + 1] << 8;
}

std::string Tag(const std::vector<unsigned char>& f, size_t at) {
    return std::string((const char*)&f[at], 4);
}

// Sound names written as text in SfxPlay calls of the plugin's sources; the calls normally
// name a row's constant (SFX_...), which cannot name a sound without a row.
std::set<std::string> LiteralSoundNames() {
    std::set<std::string> names;
    // Captures only a quoted argument written directly inside the parentheses, with no spaces;
    // calls passing a constant or variable are not matched.
    std::regex call("SfxPlay\\(\"([^\"]+)\"\\)");
    // Only .cpp files under the source tree's src folder are scanned.
    for (const auto& e : std::filesystem::recursive_directory_iterator(VX_SOURCE_DIR "/src")) {
        if (e.path().extension() != ".cpp") continue;
        std::ifstream in(e.path());
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        for (std::sregex_iterator m(text.begin(), text.end(), call), end; m != end; ++m)
            names.insert((*m)[1]);
    }
    return names;
}

TEST(Sfx, EveryRowHasAWaveAndThePluginPlaysOnlyRows) {
    std::set<std::string> rows;
    for (const SoundRow& r : kSoundRows) {
        EXPECT_FALSE(SynthSfx(r.name).empty()) << r.name << " has no recipe in tools/sfx.cpp";
        EXPECT_TRUE(rows.insert(r.name).second) << r.name << " is listed twice";
    }
    // An unknown name must give no samples, which is what makes the emptiness check in the loop
    // above prove that a recipe exists.
    EXPECT_TRUE(SynthSfx("no_such_sound").empty());
    for (const std::string& n : LiteralSoundNames())
        EXPECT_EQ(rows.count(n), 1u) << "the plugin plays \"" << n
                                     << "\", which is no row of src/ui/sounds.inc";
}

TEST(Sfx, EveryWaveIsAudible16BitMonoPcm) {
    for (int i = 0; i < kSoundCount; ++i) {
        const char* name = kSoundRows[i].name;
        SCOPED_TRACE(name);
        std::vector<int16_t> samples = SynthSfx(name);
        std::vector<unsigned char> f = WaveFile(samples, kSfxRate);
        // Asserted rather than expected so that the fixed-offset header reads below stay inside
        // the buffer.
        ASSERT_GE(f.size(), 44u);
        EXPECT_EQ(Tag(f, 0), "RIFF");
        // The RIFF size counts everything after its own eight bytes.
        EXPECT_EQ(U32(f, 4), f.size() - 8);
        EXPECT_EQ(Tag(f, 8), "WAVE");
        EXPECT_EQ(Tag(f, 12), "fmt ");
        // A format chunk of 16 bytes is the plain PCM layout without extension fields.
        EXPECT_EQ(U32(f, 16), 16u);
        EXPECT_EQ(U16(f, 20), 1u); // PCM
        EXPECT_EQ(U16(f, 22), 1u); // mono
        EXPECT_EQ(U32(f, 24), 44100u);
        // Byte rate is 44100 samples × 1 channel × 2 bytes = 88200, and the block align of 2 is
        // one 16-bit mono sample.
        EXPECT_EQ(U32(f, 28), 88200u);
        EXPECT_EQ(U16(f, 32), 2u);
        EXPECT_EQ(U16(f, 34), 16u);
        EXPECT_EQ(Tag(f, 36), "data");
        EXPECT_EQ(U32(f, 40), f.size() - 44);
        EXPECT_EQ(U32(f, 40), samples.size() * 2);
        // The samples in the file are the sound's, little-endian.
        for (size_t k = 0; k < samples.size(); k += 997)
            EXPECT_EQ((int16_t)U16(f, 44 + 2 * k), samples[k]);

        // At 44100 samples per second, 4410 samples is the 0.1 s floor and 88200 samples the 2.0 s
        // ceiling.
        double seconds = (double)samples.size() / kSfxRate;
        EXPECT_GE(seconds, 0.1);
        EXPECT_LE(seconds, 2.0);
        double peak = 0, sum = 0;
        for (int16_t s : samples) {
            peak = std::fmax(peak, std::fabs((double)s));
            sum += (double)s * s;
        }
        double rms = std::sqrt(sum / (double)samples.size());
        // -1 dBFS is 10^(-1/20) ≈ 0.891 of full scale, so the loudest sample must be about 29200.
        EXPECT_NEAR(peak / 32767, 0.891, 0.01) << "normalised to -1 dBFS";
        // An RMS above 0.02 of full scale is roughly 655.
        EXPECT_GT(rms / 32767, 0.02) << "audible, not a click";
        // Fades: no click at either end.
        EXPECT_EQ(samples.front(), 0);
        // The tail only has to be near zero (under 200), while the first sample must be exactly
        // zero.
        EXPECT_LT(std::abs(samples.back()), 200);
    }
}

TEST(Sfx, SameBytesEveryRunAndEverySoundItsOwn) {
    std::set<std::vector<int16_t>> distinct;
    for (int i = 0; i < kSoundCount; ++i) {
        std::vector<int16_t> a = SynthSfx(kSoundRows[i].name);
        EXPECT_EQ(a, SynthSfx(kSoundRows[i].name)) << kSoundRows[i].name;
        distinct.insert(a);
    }
    // Identical sample vectors collapse in the set, so a smaller count means two rows synthesise
    // the same sound.
    EXPECT_EQ((int)distinct.size(), kSoundCount);
}

TEST(Sfx, WritesEveryWaveIntoTheFolder) {
    // mkdtemp rewrites the XXXXXX in this buffer, which is why it must be a writable array.
    char tmpl[] = "/tmp/vxsfx_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    EXPECT_EQ(WriteSfxFolder(dir.c_str(), stderr), kSoundCount);
    for (int i = 0; i < kSoundCount; ++i) {
        std::string path = dir + "/" + kSoundRows[i].name + ".wav";
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes, WaveFile(SynthSfx(kSoundRows[i].name), kSfxRate)) << path;
        // Files are removed so that rmdir below finds the folder empty.
        unlink(path.c_str());
    }
    rmdir(dir.c_str());
    // A folder that does not exist: nothing written, each failure reported.
    FILE* err = tmpfile();
    EXPECT_EQ(WriteSfxFolder((dir + "/missing").c_str(), err), 0);
    // A nonzero stream position shows WriteSfxFolder wrote its failure messages to err.
    EXPECT_GT(ftell(err), 0);
    fclose(err);
}

} // namespace
