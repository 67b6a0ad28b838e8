// Scenario files: what the player reads, and the clear errors for what it cannot.

#include "fixture.h"
#include "sim/scenario.h"

namespace {

TEST(ScenarioFile, ReadsSetupAndTimedLines) {
    sim::Scenario s;
    std::string err;
    ASSERT_TRUE(sim::ParseScenarioText("t.scn",
                                       "# comment\n"
                                       "ini KeySuit=F6 ; with its comment\n"
                                       "frametime 0.02\n"
                                       "player 1 2 3\n"
                                       "ped 4 5 6 300\n"
                                       "wagon 7 8 9\n"
                                       "2.0 camera -10 90\n"
                                       "1.0 tap F5 50\n"
                                       "3 snapshot a.svg\n",
                                       &s, &err))
        << err;
    EXPECT_EQ(s.IniText(), "KeySuit=F6 ; with its comment\n");
    EXPECT_FLOAT_EQ(s.frameTime, 0.02f);
    EXPECT_FLOAT_EQ(s.player.z, 3);
    ASSERT_EQ(s.entities.size(), 2u);
    EXPECT_EQ(s.entities[0].health, 300);
    EXPECT_TRUE(s.entities[1].wagon);
    ASSERT_EQ(s.events.size(), 4u);
    EXPECT_EQ(s.events[0].kind, sim::ScenarioEvent::Press);
    EXPECT_EQ(s.events[0].key, 116);
    EXPECT_DOUBLE_EQ(s.events[1].t, 1.05);
    EXPECT_EQ(s.events[1].kind, sim::ScenarioEvent::Release);
    EXPECT_EQ(s.events[2].kind, sim::ScenarioEvent::Camera);
    EXPECT_FLOAT_EQ(s.events[2].b, 90);
    EXPECT_DOUBLE_EQ(s.Duration(), 4.0);
}

TEST(ScenarioFile, MalformedLinesNameFileLineAndExpectation) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"1.0 press HYPER\n", "bad.scn:1: expected a key name"},
        {"\n\nfly 3\n", "bad.scn:3: expected a setup command"},
        {"1.0 camera 10\n", "bad.scn:1: expected a camera heading in degrees, got 'end of line'"},
        {"1.0 camera ten 5\n", "bad.scn:1: expected a camera pitch in degrees, got 'ten'"},
        {"1.0 snapshot pic.png\n", "bad.scn:1: expected a file name ending in .svg"},
        {"1.0 vehicle maybe\n", "bad.scn:1: expected on or off, got 'maybe'"},
        {"player 1 2\n", "bad.scn:1: expected z, got 'end of line'"},
        {"1.0 jump\n", "bad.scn:1: expected press, release, tap"},
        {"-1 press F5\n", "bad.scn:1: expected a setup command"},
        {"1.0 press F5 now\n", "bad.scn:1: expected end of line, got 'now'"},
    };
    for (const Case& c : cases) {
        sim::Scenario s;
        std::string err;
        EXPECT_FALSE(sim::ParseScenarioText("bad.scn", c.text, &s, &err)) << c.text;
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << "got: " << err;
    }
}

TEST_F(PluginTest, SameInputsGiveTheSameRecording) {
    auto play = [this] {
        Boot();
        std::vector<uint64_t> hashes;
        std::vector<std::string> texts;
        for (int i = 0; i < 200; ++i) {
            sim::W().keys[116] = i >= 10 && i < 14;
            sim::W().keys[119] = i == 50;
            sim::W().camHeading = (float)i;
            Run(1);
        }
        for (const sim::FrameRec& f : sim::Rec().frames) {
            for (const sim::NativeCall& c : f.calls)
                hashes.push_back(c.hash);
            for (const sim::TextItem& t : f.texts)
                texts.push_back(t.text);
        }
        sim::Unload();
        return std::make_pair(hashes, texts);
    };
    auto a = play();
    auto b = play();
    EXPECT_GT(a.first.size(), 1000u);
    EXPECT_EQ(a, b);
}

} // namespace
