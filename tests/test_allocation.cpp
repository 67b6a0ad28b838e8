// Per frame the plugin allocates nothing: every scenario file in scenarios/ is played as the
// scenario player plays it, counting the plugin's heap allocations frame by frame. Only a
// frame that writes a file may allocate (the C library gives each opened file a buffer): the
// first frame, which writes the diagnostic report, and the debug key that writes it again.
// A new scenario file is a new case here with no other edit.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cases.h"
#include "fixture.h"
#include "recorded.h"

namespace {

struct ScenarioCase {
    std::string what; // the file name without its ending
    std::string path;
};
VX_CASE_PRINTER(ScenarioCase)

std::vector<ScenarioCase> ScenarioFiles() {
    std::vector<ScenarioCase> out;
    for (const auto& e : std::filesystem::directory_iterator(VX_SOURCE_DIR "/scenarios"))
        if (e.is_regular_file() && e.path().extension() == ".scn")
            out.push_back({e.path().stem().string(), e.path().string()});
    std::sort(out.begin(), out.end(),
              [](const ScenarioCase& a, const ScenarioCase& b) { return a.what < b.what; });
    return out;
}

// The frames of a recording that wrote a file.
std::set<int> FramesWritingFiles(const std::string& recording) {
    std::set<int> out;
    std::istringstream in(recording);
    std::string line;
    int frame = -1;
    while (std::getline(in, line)) {
        if (line.rfind("frame ", 0) == 0) frame = std::atoi(line.c_str() + 6);
        if (line.rfind("file ", 0) == 0) out.insert(frame);
    }
    return out;
}

// The frames that allocated, with how many allocations each made.
struct Counted {
    std::vector<std::pair<int, long>> frames;
};

class Allocation : public ::testing::TestWithParam<ScenarioCase> {};

TEST_P(Allocation, NoFrameButOneThatWritesAFile) {
    if (!gAllocHookInstalled) GTEST_SKIP() << "heap counting is off in sanitizer builds";
    Counted counted;
    sim::PlayHost host;
    host.ctx = &counted;
    host.frameDone = [](void* ctx, const sim::FrameRec& f, double,
                        const std::vector<const sim::ScenarioEvent*>&) {
        long n = sim::PluginAllocs();
        if (n > 0) ((Counted*)ctx)->frames.push_back({f.index, n});
        sim::CountPluginAllocs(true); // from 0 again for the next frame
        return true;
    };
    sim::CountPluginAllocs(true);
    Played p = PlayFile(GetParam().path, host);
    sim::CountPluginAllocs(false);
    ASSERT_TRUE(p.result.ok) << p.result.failure;
    const std::set<int> writing = FramesWritingFiles(p.recording);
    ASSERT_EQ(writing.count(0), 1u) << "the first frame writes the report";
    ASSERT_FALSE(counted.frames.empty());
    EXPECT_EQ(counted.frames[0].first, 0)
        << "the first frame's opening of the report is counted: the count is live";
    std::string wrong;
    int n = 0;
    for (const std::pair<int, long>& a : counted.frames)
        if (!writing.count(a.first) && ++n <= 10)
            wrong += " frame " + std::to_string(a.first) + " (" + std::to_string(a.second) + ")";
    EXPECT_EQ(n, 0) << "frames that write no file but allocate:" << wrong;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, Allocation, ::testing::ValuesIn(ScenarioFiles()), VX_CASE_NAMES);

} // namespace
