// Per frame the plugin allocates nothing: every scenario file in scenarios/ is played as the
// scenario player plays it, counting the plugin's heap allocations frame by frame. None may
// allocate, the frames that write the diagnostic report (the first, and the debug key's)
// included. A new scenario file is a new case here with no other edit.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cases.h"
#include "fixture.h"
#include "recorded.h"
#include "sim/simhost.h"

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

// The frames that allocated, with how many allocations each made.
struct Counted {
    std::vector<std::pair<int, long>> frames;
};

class Allocation : public ::testing::TestWithParam<ScenarioCase> {};

TEST_P(Allocation, NoFrame) {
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
    ASSERT_NE(p.recording.find("file "), std::string::npos) << "the first frame writes the report";
    std::string wrong;
    for (size_t i = 0; i < counted.frames.size() && i < 10; ++i)
        wrong += " frame " + std::to_string(counted.frames[i].first) + " (" +
                 std::to_string(counted.frames[i].second) + ")";
    EXPECT_TRUE(counted.frames.empty()) << "frames that allocate:" << wrong;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, Allocation, ::testing::ValuesIn(ScenarioFiles()), VX_CASE_NAMES);

// The count the table relies on sees an allocation made in a plugin frame, and only there.
TEST(AllocationCount, SeesAnAllocationInAPluginFrameOnly) {
    if (!gAllocHookInstalled) GTEST_SKIP() << "heap counting is off in sanitizer builds";
    void* (*volatile allocate)(size_t) = malloc; // called as such, not left out by the compiler
    sim::CountPluginAllocs(true);
    void* outside = allocate(24);
    sim::SetInPluginFrame(true);
    void* inside = allocate(24);
    sim::SetInPluginFrame(false);
    long n = sim::PluginAllocs();
    sim::CountPluginAllocs(false);
    free(outside);
    free(inside);
    EXPECT_EQ(n, 1);
}

} // namespace
