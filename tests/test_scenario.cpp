// Scenario files: what the player reads, and the clear errors for what it cannot; the
// player's runs (the whole demo is one recording, the same every time); the scenario player's
// command line.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>

#include "config/settings.h"
#include "fixture.h"
#include "host/hook.h"
#include "host/platform.h"
#include "recorded.h"
#include "sim/player.h"
#include "sim/scenario.h"

namespace {

// Setup lines carry no time; timed lines start with seconds from the start, and the parser orders
// the events by that time, not by file order.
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
                                       "textures never\n"
                                       "2.0 camera -10 90\n"
                                       "1.0 tap F5 50\n"
                                       "3 snapshot a.svg\n",
                                       &s, &err))
        << err;
    // An ini line keeps everything after the word ini, its own ';' comment included.
    EXPECT_EQ(s.IniText(), "KeySuit=F6 ; with its comment\n");
    EXPECT_FLOAT_EQ(s.frameTime, 0.02f);
    EXPECT_FLOAT_EQ(s.player.z, 3);
    // The player line only sets the player's position; the ped and the wagon become the two
    // entities, the ped with its health of 300.
    ASSERT_EQ(s.entities.size(), 2u);
    EXPECT_EQ(s.entities[0].health, 300);
    EXPECT_TRUE(s.entities[1].wagon);
    EXPECT_LT(s.txdLoadRequests, 0) << "texture dictionaries never load";
    // Three timed lines give four events, because a tap is a press and a release.
    ASSERT_EQ(s.events.size(), 4u);
    EXPECT_EQ(s.events[0].kind, sim::ScenarioEvent::Press);
    // F5's key code, the same value the replay tests press as kF5.
    EXPECT_EQ(s.events[0].key, 116);
    // The tap's release at 1.0 s plus 50 ms = 1.05 s; it sorts before the camera line at 2.0 s
    // although written after it.
    EXPECT_DOUBLE_EQ(s.events[1].t, 1.05);
    EXPECT_EQ(s.events[1].kind, sim::ScenarioEvent::Release);
    EXPECT_EQ(s.events[2].kind, sim::ScenarioEvent::Camera);
    // On a camera line the first number is the pitch and the second the heading, so b holds the
    // heading of 90.
    EXPECT_FLOAT_EQ(s.events[2].b, 90);
    // Without a duration line, and with the last event at 3 s, the duration comes to 4.0 s.
    EXPECT_DOUBLE_EQ(s.Duration(), 4.0);
}

TEST(ScenarioFile, ReadsThePadsLines) {
    sim::Scenario s;
    std::string err;
    ASSERT_TRUE(sim::ParseScenarioText("t.scn",
                                       "nopadlib\n"
                                       "1 pad press PAD_LB\n"
                                       "2 pad tap pad_start 50\n"
                                       "3 pad press PAD_RT\n"
                                       "4 pad stick L -0.5 1\n"
                                       "5 pad trigger L 0.25\n"
                                       "6 pad connected off\n",
                                       &s, &err))
        << err;
    EXPECT_FALSE(s.padLibrary);
    // Six lines make seven events: the tap adds its release.
    ASSERT_EQ(s.events.size(), 7u);
    EXPECT_EQ(s.events[0].kind, sim::ScenarioEvent::PadButton);
    EXPECT_EQ(s.events[0].key, kXInputLeftShoulder);
    // A pressed button carries the value 1.
    EXPECT_EQ(s.events[0].a, 1.0f);
    // Pad button names match regardless of case.
    EXPECT_EQ(s.events[1].key, kXInputStart);
    EXPECT_EQ(s.events[2].kind, sim::ScenarioEvent::PadButton);
    // The tap's release comes 50 ms after 2 s, and its text names the button in upper case.
    EXPECT_DOUBLE_EQ(s.events[2].t, 2.05);
    EXPECT_EQ(s.events[2].a, 0.0f) << "a tap's release";
    EXPECT_EQ(s.events[2].text, "release PAD_START");
    // PAD_RT is written as a button press but becomes a trigger event, key 1, pulled to 1.
    EXPECT_EQ(s.events[3].kind, sim::ScenarioEvent::PadTrigger) << "a trigger pressed is pulled fully";
    EXPECT_EQ(s.events[3].key, 1);
    EXPECT_EQ(s.events[3].a, 1.0f);
    EXPECT_EQ(s.events[4].kind, sim::ScenarioEvent::PadStick);
    // Key 0 is the left stick; a and b hold its x and y.
    EXPECT_EQ(s.events[4].key, 0);
    EXPECT_FLOAT_EQ(s.events[4].a, -0.5f);
    EXPECT_FLOAT_EQ(s.events[4].b, 1.0f);
    EXPECT_EQ(s.events[5].kind, sim::ScenarioEvent::PadTrigger);
    EXPECT_FLOAT_EQ(s.events[5].a, 0.25f);
    EXPECT_EQ(s.events[6].kind, sim::ScenarioEvent::PadConnected);
    // connected off is stored as a = 0.
    EXPECT_EQ(s.events[6].a, 0.0f);
}

TEST_F(PluginTest, ThePadsLinesMoveTheWorldsPad) {
    sim::Scenario s;
    std::string err;
    ASSERT_TRUE(sim::ParseScenarioText("t.scn",
                                       "0.1 pad press PAD_A\n"
                                       "0.1 pad stick L -1 1\n"
                                       "0.1 pad trigger R 0.5\n"
                                       "0.2 pad release PAD_A\n"
                                       "0.2 pad connected off\n"
                                       "duration 0.3\n",
                                       &s, &err))
        << err;
    Boot();
    // SetUpWorld applies the parsed setup to the booted world before play starts.
    sim::SetUpWorld(s);
    struct Seen {
        uint16_t buttons = 0;
        int lx = 0, ly = 0, rt = 0;
        bool connected = true;
    };
    // The frame callback captures nothing, so it reports through a static vector, emptied first in
    // case an earlier run filled it.
    static std::vector<Seen> seen;
    seen.clear();
    sim::PlayHost host;
    host.frameDone = [](void*, const sim::FrameRec&, double, const std::vector<const sim::ScenarioEvent*>&) {
        const sim::Pad& p = sim::W().pad;
        seen.push_back({p.buttons, p.thumbLX, p.thumbLY, p.rightTrigger, p.connected});
        return true;
    };
    ASSERT_TRUE(sim::PlayScenario(s, host).ok);
    // Index 0.15 / 0.016, that is 9 (about 0.144 s), falls between the lines at 0.1 s and 0.2 s.
    const Seen& mid = seen[(size_t)(0.15 / 0.016)];
    EXPECT_EQ(mid.buttons, kXInputA);
    // The stick's -1 and 1 arrive as the ends of a 16-bit signed range, -32768 and 32767.
    EXPECT_EQ(mid.lx, -32768);
    EXPECT_EQ(mid.ly, 32767);
    // A pull of 0.5 reads 128.
    EXPECT_EQ(mid.rt, 128);
    EXPECT_TRUE(mid.connected);
    // By the last frame the release and the disconnect at 0.2 s have taken effect.
    EXPECT_EQ(seen.back().buttons, 0);
    EXPECT_FALSE(seen.back().connected);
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
        {"1.0 snapshot pic.png\n", "bad.scn:1: expected a plain file name ending in .svg"},
        {"1.0 vehicle maybe\n", "bad.scn:1: expected on or off, got 'maybe'"},
        {"player 1 2\n", "bad.scn:1: expected z, got 'end of line'"},
        {"1.0 jump\n", "bad.scn:1: expected press, release, tap"},
        {"-1 press F5\n", "bad.scn:1: expected a time in seconds from 0 to 3600, got '-1'"},
        {"1.0 press F5 now\n", "bad.scn:1: expected end of line, got 'now'"},
        {"textures soon\n", "bad.scn:1: expected a request count from 1 or 'never', got 'soon'"},
        {"anims soon\n", "bad.scn:1: expected a frame count from 0 to 100000 or 'never', got 'soon'"},
        {"gamefolder readonly\n", "bad.scn:1: expected 'unwritable' after 'gamefolder', got 'readonly'"},
        {"1 vanish 1\n",
         "bad.scn:1: expected the handle of a ped or wagon (2 or more; 1 is the player), got '1'"},
        {"1 kill two\n", "bad.scn:1: expected the handle of a ped or wagon"},
        {"1 reuse 5 horse 0 0 0\n", "bad.scn:1: expected ped or wagon, got 'horse'"},
        {"1 reuse 5 wagon 0 0\n", "bad.scn:1: expected z, got 'end of line'"},
        {"1 noplayer yes\n", "bad.scn:1: expected on or off, got 'yes'"},
        {"1 hostile 0\n", "bad.scn:1: expected a seed from 1 to 4294967295 or 'off', got '0'"},
        {"1 hostile 4294967296\n",
         "bad.scn:1: expected a seed from 1 to 4294967295 or 'off', got '4294967296'"},
        {"1 pedcount many\n",
         "bad.scn:1: expected a count from -2147483647 to 2147483647 or 'off', got 'many'"},
        {"1 pedcount -2147483648\n", "bad.scn:1: expected a count from -2147483647"},
        {"1.0 pad press PAD_Q\n", "bad.scn:1: expected a pad button (PAD_A, "},
        {"1.0 pad press F5\n", "bad.scn:1: expected a pad button"},
        {"1.0 pad wiggle\n",
         "bad.scn:1: expected press, release, tap, stick, trigger or connected after 'pad'"},
        {"1.0 pad stick M 0 0\n", "bad.scn:1: expected L or R after 'pad stick', got 'M'"},
        {"1.0 pad stick L 0 1.5\n", "bad.scn:1: expected a stick's y from -1 (down) to 1 (up), got '1.5'"},
        {"1.0 pad stick L nan 0\n", "bad.scn:1: expected a stick's x from -1 (left) to 1 (right), got 'nan'"},
        {"1.0 pad trigger L -0.1\n", "bad.scn:1: expected a trigger's pull from 0 (released) to 1 (full)"},
        {"1.0 pad connected maybe\n", "bad.scn:1: expected on or off, got 'maybe'"},
        {"nopadlib please\n", "bad.scn:1: expected end of line, got 'please'"},
        {"1.0 ini\n", "bad.scn:1: expected a settings-file line after 'ini', got ''"},
        {"1.0 settings shred\n", "bad.scn:1: expected delete, lock, unlock or touch, got 'shred'"},
        {"1.0 settings lock now\n", "bad.scn:1: expected end of line, got 'now'"},
    };
    for (const Case& c : cases) {
        sim::Scenario s;
        std::string err;
        EXPECT_FALSE(sim::ParseScenarioText("bad.scn", c.text, &s, &err)) << c.text;
        // rfind from position 0 checks that the error starts with the expected text.
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << "got: " << err;
    }
}

// Setup lines set the load counts and folder flags on the scenario; each timed line becomes one
// event of its own kind.
TEST(ScenarioFile, ReadsTheGamesOwnDoings) {
    sim::Scenario s;
    std::string err;
    ASSERT_TRUE(sim::ParseScenarioText("t.scn",
                                       "anims never\n"
                                       "particles 0\n"
                                       "nosoundfolder\n"
                                       "gamefolder unwritable\n"
                                       "1 ped 1 2 3 40\n"
                                       "1 wagon 4 5 6\n"
                                       "2 vanish 2\n"
                                       "2 kill 3\n"
                                       "2 reuse 4 ped 7 8 9 33\n"
                                       "3 noplayer on\n"
                                       "3 hostile 4294967295\n"
                                       "3.5 hostile off\n"
                                       "4 pedcount -7\n"
                                       "4.5 pedcount off\n"
                                       "5 anims 5\n"
                                       "5 particles never\n",
                                       &s, &err))
        << err;
    // "never" is stored as a negative frame count, while 0 stays 0.
    EXPECT_LT(s.animLoadFrames, 0);
    EXPECT_EQ(s.ptfxLoadFrames, 0);
    EXPECT_FALSE(s.soundFolder);
    EXPECT_TRUE(s.gameFolderUnwritable);
    // Sixteen lines: the four setup lines set fields, and the twelve timed lines make one event
    // each.
    ASSERT_EQ(s.events.size(), 12u);
    using K = sim::ScenarioEvent;
    const K::Kind kinds[] = {K::Spawn,   K::Spawn,   K::Vanish,   K::Kill,     K::Reuse, K::NoPlayer,
                             K::Hostile, K::Hostile, K::PedCount, K::PedCount, K::Anims, K::Particles};
    for (size_t i = 0; i < sizeof kinds / sizeof kinds[0]; ++i)
        EXPECT_EQ(s.events[i].kind, kinds[i]) << i;
    EXPECT_EQ(s.events[0].health, 40);
    EXPECT_TRUE(s.events[1].wagon);
    EXPECT_FLOAT_EQ(s.events[1].pos.z, 6);
    EXPECT_EQ(s.events[2].n, 2);
    EXPECT_EQ(s.events[4].n, 4);
    // Handle 4 reused as a ped carries the new ped's health of 33.
    EXPECT_FALSE(s.events[4].wagon);
    EXPECT_EQ(s.events[4].health, 33);
    // on and off are stored in a as 1 and 0.
    EXPECT_EQ(s.events[5].a, 1);
    EXPECT_EQ(s.events[6].seed, 4294967295u);
    // hostile off is stored as seed 0, which is why 0 is refused as a seed.
    EXPECT_EQ(s.events[7].seed, 0u);
    EXPECT_EQ(s.events[8].n, -7);
    // pedcount with a number keeps it in n with a = 1; off gives a = 0.
    EXPECT_EQ(s.events[8].a, 1);
    EXPECT_EQ(s.events[9].a, 0);
    EXPECT_EQ(s.events[10].n, 5);
    // particles never is stored as n = -1.
    EXPECT_EQ(s.events[11].n, -1);
}

// A scenario written out (as the soak writes the run that failed) reads back to the same
// scenario: every line, with its floats and times exactly.
TEST(ScenarioFile, WrittenOutItReadsBackTheSame) {
    // Float extremes: a value near the smallest positive float, negative zero and the largest
    // float; extra spaces after ini and note must survive too.
    const std::string text = "ini   HeatRange=60 ; far\n"
                             "frametime 0.016\n"
                             "duration 12.345\n"
                             "player 1e-45 -0 3.4028235e38\n"
                             "ped 0.1 0.2 0.3 7\n"
                             "wagon 1 2 3\n"
                             "box -1 -2 -3 1 2 3\n"
                             "textures 4\n"
                             "anims never\n"
                             "particles 2\n"
                             "nowaves\n"
                             "nosoundfolder\n"
                             "gamefolder unwritable\n"
                             "nopadlib\n"
                             "0.0001 tap f5 0.3\n"
                             "1 camera -89.99999 1e6\n"
                             "1 frametime 0.0333\n"
                             "1.5 player 0 0 20\n"
                             "2 vehicle on\n"
                             "2 mount off\n"
                             "2 textures off\n"
                             "2 noplayer on\n"
                             "3 ped 1 1 0\n"
                             "3 wagon 2 2 0\n"
                             "3 vanish 9\n"
                             "3 kill 8\n"
                             "3 reuse 7 ped 1 2 3 44\n"
                             "3 reuse 6 wagon 3 2 1\n"
                             "4 hostile 17\n"
                             "4 hostile off\n"
                             "4 pedcount -2147483647\n"
                             "4 pedcount off\n"
                             "4 anims 0\n"
                             "4 particles never\n"
                             "4.5 pad tap pad_a 30\n"
                             "4.5 pad press PAD_LT\n"
                             "4.5 pad release PAD_RT\n"
                             "4.5 pad trigger R 0.3333333\n"
                             "4.5 pad stick R -1 0.123456789\n"
                             "4.5 pad connected off\n"
                             "4.6 ini ThrustSpeed=60\n"
                             "4.6 ini   KeyGrab=H ; far\n"
                             "4.6 settings touch\n"
                             "4.6 ini MaxHealth=5\n"
                             "4.7 settings lock\n"
                             "4.7 settings unlock\n"
                             "4.7 settings delete\n"
                             "5 snapshot end.svg\n"
                             "5 hud\n"
                             "5 note  the end\n";
    sim::Scenario a, b;
    std::string err;
    ASSERT_TRUE(sim::ParseScenarioText("a.scn", text, &a, &err)) << err;
    // ScenarioText writes the parsed scenario back out as scenario lines.
    const std::string written = sim::ScenarioText(a);
    ASSERT_TRUE(sim::ParseScenarioText("b.scn", written, &b, &err)) << err << "\n" << written;
    // Writing b gives the very text written from a, so one write and read loses nothing the writer
    // keeps.
    EXPECT_EQ(sim::ScenarioText(b), written);
    EXPECT_EQ(b.IniText(), a.IniText());
    EXPECT_EQ(b.duration, a.duration);
    EXPECT_EQ(b.player.x, a.player.x);
    // -0 keeps its sign through the round trip; an equality check alone could not tell it from +0.
    EXPECT_TRUE(std::signbit(b.player.y));
    EXPECT_EQ(b.player.z, a.player.z);
    ASSERT_EQ(b.events.size(), a.events.size());
    // Field by field with exact equality, floats included.
    for (size_t i = 0; i < a.events.size(); ++i) {
        const sim::ScenarioEvent &x = a.events[i], &y = b.events[i];
        EXPECT_EQ(y.kind, x.kind) << i;
        EXPECT_EQ(y.t, x.t) << i;
        EXPECT_EQ(y.key, x.key) << i;
        EXPECT_EQ(y.a, x.a) << i;
        EXPECT_EQ(y.b, x.b) << i;
        EXPECT_EQ(y.pos.x, x.pos.x) << i;
        EXPECT_EQ(y.n, x.n) << i;
        EXPECT_EQ(y.seed, x.seed) << i;
        EXPECT_EQ(y.wagon, x.wagon) << i;
        EXPECT_EQ(y.health, x.health) << i;
        EXPECT_EQ(y.text, x.text) << i;
        EXPECT_EQ(y.file, x.file) << i;
        EXPECT_EQ(y.lines, x.lines) << i;
    }
    EXPECT_FALSE(b.padLibrary);
}

TEST(World, AnEntityGoneOrGivenToAnotherLetsGoOfWhatIsAttachedToIt) {
    sim::ResetHost();
    sim::World& w = sim::W();
    int wagon = w.AddWagon({0, 5, 0});
    int ped = w.AddPed({0, 6, 0}, 90);
    int rider = w.AddPed({0, 5, 1});
    // The rider sits on the wagon, and the ped is held by the player (handle 1).
    w.Find(rider)->attachedTo = wagon;
    w.Find(ped)->attachedTo = 1;
    w.Find(ped)->animClip = "held";
    // Vanish marks the wagon as no longer existing and releases the rider attached to it.
    w.Vanish(wagon);
    EXPECT_FALSE(w.Find(wagon)->exists);
    EXPECT_EQ(w.Find(rider)->attachedTo, 0);
    w.Kill(ped);
    EXPECT_TRUE(w.Find(ped)->dead);
    EXPECT_EQ(w.Find(ped)->health, 0);
    EXPECT_TRUE(w.Find(ped)->animClip.empty()) << "the dead play no clip";
    // The dead ped still hangs on the player; only its clip and health change.
    EXPECT_EQ(w.Find(ped)->attachedTo, 1) << "a death lets go of nothing";
    w.Find(rider)->attachedTo = ped;
    // Reuse gives the handle to a new vehicle: alive, unattached, at the new spot, and whatever
    // hung on the old ped is released.
    w.Reuse(ped, sim::kVehicle, {3, 3, 0});
    const sim::Entity& fresh = *w.Find(ped);
    EXPECT_TRUE(fresh.exists);
    EXPECT_FALSE(fresh.dead);
    EXPECT_EQ(fresh.kind, sim::kVehicle);
    EXPECT_EQ(fresh.attachedTo, 0);
    EXPECT_FLOAT_EQ(fresh.pos.x, 3);
    EXPECT_EQ(w.Find(rider)->attachedTo, 0);
    // A handle with no entity is ignored.
    w.Vanish(12345); // no such entity: nothing
}

// A ped's clip on a wagon (its handle given to a wagon while a ped was held) plays nothing; an
// explosion too large for an int of damage hurts by the most an int holds.
TEST(World, ClipsPlayOnPedsOnlyAndHugeExplosionsHurtByTheMostAnIntHolds) {
    sim::ResetHost();
    sim::World& w = sim::W();
    // With zero load frames the requested dictionary is usable at once, with no frame run in
    // between.
    w.animLoadFrames = 0;
    int ped = w.AddPed({0, 5, 0}, 100);
    int wagon = w.AddWagon({5, 5, 0});
    const char* dict = "d";
    invokeV(N_REQUEST_ANIM_DICT, dict);
    for (int e : {ped, wagon})
        invokeV(N_PLAY_ANIM, e, dict, "clip", 8.0f, -8.0f, -1, 1, 0.0f, 0, 0, 0, nullptr, 0);
    EXPECT_EQ(w.Find(ped)->animClip, "clip");
    EXPECT_TRUE(w.Find(wagon)->animClip.empty());
    // An explosion at the ped's spot with a 1e30 argument kills the ped of 100 health.
    invokeV(N_EXPLOSION, 0.0f, 5.0f, 0.0f, 4, 1e30f, 1, 0, 0.0f);
    EXPECT_TRUE(w.Find(ped)->dead);
}

TEST_F(PluginTest, SameInputsGiveTheSameRecording) {
    // Each play boots a fresh load and unloads at its end, so the second run cannot inherit state
    // from the first.
    auto play = [this] {
        Boot();
        std::vector<uint64_t> hashes;
        std::vector<std::string> texts;
        for (int i = 0; i < 200; ++i) {
            // Key 116 is held on frames 10 to 13 and key 119 on frame 50 only; the heading changes
            // every frame, so no two frames see the same input.
            sim::W().keys[116] = i >= 10 && i < 14;
            sim::W().keys[119] = i == 50;
            sim::W().camHeading = (float)i;
            Run(1);
        }
        // Every frame's native hashes and texts, in order; the pair compares both lists whole.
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
    // Over 1000 native calls, so the equality compares a real stream rather than two empty lists.
    EXPECT_GT(a.first.size(), 1000u);
    EXPECT_EQ(a, b);
}

// ---- Times that must come ----------------------------------------------------------------------

struct TimeCase {
    const char* name;
    const char* text;
    const char* error; // the start of the error; empty when the line is accepted
};

// Prints only the case's name, so a failure shows the name instead of the struct's raw bytes.
std::ostream& operator<<(std::ostream& o, const TimeCase& c) {
    return o << c.name;
}

class ScenarioTimes : public ::testing::TestWithParam<TimeCase> {};

// An empty error marks a line that must be accepted; otherwise the parse must fail and its error
// must start with the given text.
TEST_P(ScenarioTimes, RefusedWithFileAndLineOrAccepted) {
    const TimeCase& c = GetParam();
    sim::Scenario s;
    std::string err;
    bool ok = sim::ParseScenarioText("t.scn", c.text, &s, &err);
    if (!*c.error) {
        EXPECT_TRUE(ok) << err;
        return;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(err.rfind(c.error, 0), 0u) << "got: " << err;
}

// Bounds are inclusive: 0.0005 and 0.5 s for a frame time, 3600 s for times and durations; a tap
// must release by 3600 s, so 3599.9 s plus 200 ms = 3600.1 s is refused; positions must fit a
// float (1e39 is past its largest) and health an int.
const TimeCase kTimeCases[] = {
    {"FrameTimeZero", "frametime 0\n",
     "t.scn:1: expected a frame time in seconds from 0.0005 to 0.5, got '0'"},
    {"FrameTimeUnderHalfMs", "frametime 0.00049\n", "t.scn:1: expected a frame time in seconds from 0.0005"},
    {"FrameTimeNegative", "frametime -0.016\n", "t.scn:1: expected a frame time in seconds from 0.0005"},
    {"FrameTimeNaN", "frametime nan\n",
     "t.scn:1: expected a frame time in seconds from 0.0005 to 0.5, got 'nan'"},
    {"FrameTimeInfinite", "frametime inf\n", "t.scn:1: expected a frame time in seconds from 0.0005"},
    {"FrameTimeOverHalfSecond", "frametime 0.6\n", "t.scn:1: expected a frame time in seconds from 0.0005"},
    {"TimedFrameTimeZero", "\n1.0 frametime 0\n", "t.scn:2: expected a frame time in seconds from 0.0005"},
    {"TimedFrameTimeNaN", "1.0 frametime nan\n", "t.scn:1: expected a frame time in seconds from 0.0005"},
    {"FrameTimeShortest", "frametime 0.0005\n", ""},
    {"FrameTimeLongest", "frametime 0.5\n1.0 frametime 0.5\n", ""},
    {"DurationZero", "duration 0\n",
     "t.scn:1: expected a duration in seconds above 0, at most 3600, got '0'"},
    {"DurationNegative", "duration -5\n", "t.scn:1: expected a duration in seconds above 0"},
    {"DurationInfinite", "duration inf\n",
     "t.scn:1: expected a duration in seconds above 0, at most 3600, got 'inf'"},
    {"DurationNaN", "duration nan\n", "t.scn:1: expected a duration in seconds above 0"},
    {"DurationHuge", "duration 1e30\n", "t.scn:1: expected a duration in seconds above 0"},
    {"DurationLongest", "duration 3600\n", ""},
    {"EventTimeInfinite", "inf press F5\n", "t.scn:1: expected a time in seconds from 0 to 3600, got 'inf'"},
    {"EventTimeNaN", "# c\nnan press F5\n", "t.scn:2: expected a time in seconds from 0 to 3600, got 'nan'"},
    {"EventTimeHuge", "1e30 note late\n", "t.scn:1: expected a time in seconds from 0 to 3600, got '1e30'"},
    {"EventTimeBeyondAnHour", "3600.5 tap F5\n", "t.scn:1: expected a time in seconds from 0 to 3600"},
    {"EventTimeLast", "3600 press F5\n", ""},
    {"SnapshotTimeInfinite", "inf snapshot a.svg\n", "t.scn:1: expected a time in seconds from 0 to 3600"},
    {"HoldInfinite", "1.0 tap F5 inf\n",
     "t.scn:1: expected a tap length in ms above 0, released by 3600 s, got 'inf'"},
    {"HoldNaN", "1.0 tap F5 nan\n", "t.scn:1: expected a tap length in ms above 0"},
    {"HoldZero", "1.0 tap F5 0\n", "t.scn:1: expected a tap length in ms above 0"},
    {"HoldHuge", "1.0 tap F5 1e30\n", "t.scn:1: expected a tap length in ms above 0"},
    {"HoldPastTheLastTime", "3599.9 tap F5 200\n", "t.scn:1: expected a tap length in ms above 0"},
    {"PositionNaN", "player nan 0 0\n", "t.scn:1: expected x, got 'nan'"},
    {"PositionBeyondFloat", "ped 0 1e39 0\n", "t.scn:1: expected y, got '1e39'"},
    {"CameraInfinite", "1.0 camera inf 0\n", "t.scn:1: expected a camera pitch in degrees, got 'inf'"},
    {"HealthBeyondInt", "ped 0 0 0 99999999999\n", "t.scn:1: expected a health above 0, got '99999999999'"},
};

// Each case is named by its name field, so the names must be unique and valid as test names.
INSTANTIATE_TEST_SUITE_P(Cases, ScenarioTimes, ::testing::ValuesIn(kTimeCases),
                         [](const ::testing::TestParamInfo<TimeCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(ScenarioFile, AFolderIsNoScenario) {
    sim::Scenario s;
    std::string err;
    // A folder path is refused, and the error names the path.
    EXPECT_FALSE(sim::ParseScenario(VX_SOURCE_DIR "/scenarios", &s, &err));
    EXPECT_EQ(err, VX_SOURCE_DIR "/scenarios: is a folder, not a scenario file");
}

// ---- Playing -----------------------------------------------------------------------------------

// Every native with its arguments, every text, sound and file of the whole demo, flight
// included, hashed; two fresh loads give one hash. The hash is printed so that a change of
// the demo's native stream shows.
TEST(Determinism, TheWholeDemoTwiceGivesOneRecording) {
    // Two independent plays of the demo from file.
    Played a = PlayFile(VX_SOURCE_DIR "/scenarios/demo.scn");
    Played b = PlayFile(VX_SOURCE_DIR "/scenarios/demo.scn");
    ASSERT_TRUE(a.result.ok) << a.result.failure;
    ASSERT_TRUE(b.result.ok) << b.result.failure;
    printf("demo recording hash: %016llx (%d frames, %zu bytes of recording)\n",
           (unsigned long long)a.result.hash, a.result.frames, a.recording.size());
    // The reported hash is the hash of the recording text from the start value, so the printed
    // hash can be checked against the text.
    EXPECT_EQ(a.result.hash, sim::HashText(sim::kHashStart, a.recording));
    EXPECT_EQ(a.result.hash, b.result.hash);
    std::string report;
    // The texts are compared too, so a mismatch comes with a report of where the two differ.
    EXPECT_TRUE(sim::CompareRecordingTexts(a.recording, "first", b.recording, "second", &report)) << report;
    // One frame at each whole frame time up to the duration, whichever blocks the demo holds.
    sim::Scenario sc;
    std::string err;
    ASSERT_TRUE(sim::ParseScenario(VX_SOURCE_DIR "/scenarios/demo.scn", &sc, &err)) << err;
    // The frame time in whole ms, e.g. 0.016 s gives 16.
    long ms = lround(sc.frameTime * 1000.0f);
    // Duration in ms divided by the frame's ms, plus one for the frame at time 0; e.g. 10 s at 16
    // ms would give 10000 / 16 = 625, plus 1 = 626 frames.
    EXPECT_EQ(a.result.frames, (int)(lround(sc.Duration() * 1000.0) / ms) + 1);
    // The flight is in it: take-off and the flight's velocity and rotation every frame, its
    // animation, the boom's camera shake; and the report written at F7.
    EXPECT_GT(Occurrences(a.recording, " N_SET_VELOCITY i:1 "), 500);
    EXPECT_GT(Occurrences(a.recording, " N_SET_ROTATION i:1 "), 500);
    EXPECT_GT(Occurrences(a.recording, " N_PLAY_ANIM i:1 "), 0);
    EXPECT_GT(Occurrences(a.recording, " N_SHAKE_CAM s:\"MEDIUM_EXPLOSION_SHAKE\" "), 0);
    // Exactly two writes of this file in the whole demo.
    EXPECT_EQ(Occurrences(a.recording, "\nfile VantorexRDR_diag.txt game "), 2);
    // Heat vision on a locked ped: the reticle, the beams' markers, the ticks' explosions and
    // damage.
    EXPECT_GT(Occurrences(a.recording, " N_REQUEST_TXD s:\"vantorex_fx\" "), 500);
    EXPECT_GT(Occurrences(a.recording, " N_DRAW_MARKER "), 3000);
    EXPECT_GT(Occurrences(a.recording, " N_EXPLOSION "), 50);
    EXPECT_GT(Occurrences(a.recording, " N_DAMAGE_PED "), 30);
    // Super strength: punches, a ped held (attached) and thrown, a wagon held by its velocity.
    EXPECT_GT(Occurrences(a.recording, " N_PUSH i:"), 4);
    EXPECT_GT(Occurrences(a.recording, " N_ATTACH i:"), 0);
    EXPECT_GT(Occurrences(a.recording, " N_DETACH i:"), 0);
    // Freeze breath on a group and x-ray: three peds pinned, unpinned and thrown down when
    // they thaw; the x-ray tint in every frame it is on.
    EXPECT_EQ(Occurrences(a.recording, " N_PIN "), 6);
    // One ragdoll call with the same arguments for each of peds 6, 7 and 8, as each thaws.
    for (int ped : {6, 7, 8})
        EXPECT_EQ(Occurrences(a.recording, " N_RAGDOLL i:" + std::to_string(ped) + " r:0x000005DC i:1500 "),
                  1)
            << ped;
    EXPECT_GT(Occurrences(a.recording, " N_CLEAR_TASKS_NOW "), 2);
    // The full-screen tinted rectangle, drawn in over 100 frames, is the x-ray tint.
    EXPECT_GT(Occurrences(a.recording, " N_DRAW_RECT f:0.5 f:0.5 f:1 f:1 i:120 i:170 i:255 i:10 "), 100);
}

// A host whose frame time stops advancing the clock must end the run, not play for ever.
TEST(Player, AClockThatStandsStillEndsTheRun) {
    // frameDone runs after each frame; returning true lets play go on.
    sim::PlayHost host;
    host.frameDone = [](void*, const sim::FrameRec& f, double,
                        const std::vector<const sim::ScenarioEvent*>&) {
        if (f.index == 5) sim::W().frameTime = 0.0001f; // rounds to 0 ms
        return true;
    };
    Played p = PlayFile(VX_SOURCE_DIR "/scenarios/e2e-settings.scn", host);
    EXPECT_FALSE(p.result.ok);
    // Frames 0 to 6 make seven; frame 6 is the first that cannot advance the clock.
    EXPECT_EQ(p.result.frames, 7); // frame 5 ran on the old frame time
    EXPECT_NE(p.result.failure.find("the game clock did not advance in frame 6"), std::string::npos)
        << p.result.failure;
}

// ---- The command line ---------------------------------------------------------------------------

struct CliCase {
    const char* name;
    const char* args; // after the player's path; {T} is a private folder, {P} this process's id
    int exit;
    const char* stderrPart;
    const char* absent; // a file that must not exist afterwards ({T}, {P} as above), or ""
};

std::ostream& operator<<(std::ostream& o, const CliCase& c) {
    return o << c.name;
}

// Replaces every {T} with the case's folder and every {P} with this process's id, so file names
// differ between processes.
std::string Expand(std::string s, const std::string& dir) {
    for (size_t at; (at = s.find("{T}")) != std::string::npos;)
        s.replace(at, 3, dir);
    for (size_t at; (at = s.find("{P}")) != std::string::npos;)
        s.replace(at, 3, std::to_string(getpid()));
    return s;
}

class SimCommandLine : public ::testing::TestWithParam<CliCase> {};

TEST_P(SimCommandLine, ChecksWhatItIsGiven) {
    const CliCase& c = GetParam();
    // A private folder per case, holding the scenarios the player is run on.
    char tmpl[] = "/tmp/vxcli-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    // t.scn plays 0.1 s and asks for a snapshot named with this process's id, so a snapshot
    // written in a wrong place can be found.
    std::ofstream(dir + "/t.scn") << "duration 0.1\n0.05 snapshot vx-cli-" << getpid() << ".svg\n";
    // A frame time of 0 must be refused while reading, before any play.
    std::ofstream(dir + "/stall.scn") << "frametime 0\n";
    const std::string absent = Expand(c.absent, dir);
    // Removes a leftover from an earlier run, so an old file cannot fail the check below.
    if (!absent.empty()) remove(absent.c_str());
    // Runs the player from inside the folder, so relative names such as out and ../ resolve
    // against it; stdout and stderr go to files.
    std::string cmd = "cd '" + dir + "' && '" VX_SIM_EXE "' " + Expand(c.args, dir) + " >'" + dir +
                      "/out.txt' 2>'" + dir + "/err.txt'";
    int status = std::system(cmd.c_str());
    // The status must come from a normal exit, not a signal.
    ASSERT_TRUE(WIFEXITED(status)) << cmd;
    std::string err = sim::ReadFile(dir + "/err.txt");
    EXPECT_EQ(WEXITSTATUS(status), c.exit) << cmd << "\n" << err;
    EXPECT_NE(err.find(Expand(c.stderrPart, dir)), std::string::npos) << err;
    struct stat st;
    if (!absent.empty()) {
        // stat fails when the file does not exist.
        EXPECT_NE(stat(absent.c_str(), &st), 0) << absent << " was written";
        remove(absent.c_str());
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// Every case must exit with 2 and write the given part to stderr; the empty --out case also checks
// that t.scn's snapshot does not land at the root of the file system.
const CliCase kCliCases[] = {
    {"SnapshotOutsideTheOutputFolder", "t.scn --out out --snapshot 0.05 ../../escaped-{P}.svg", 2,
     "--snapshot expects a plain file name ending in .svg (it goes into the output folder), got "
     "'../../escaped-{P}.svg'",
     "{T}/../escaped-{P}.svg"},
    {"SnapshotNotAPicture", "t.scn --out out --snapshot 0.05 notes.txt", 2,
     "--snapshot expects a plain file name ending in .svg", "{T}/out/notes.txt"},
    {"SnapshotNameWithFolder", "t.scn --out out --snapshot 0.05 sub/a.svg", 2,
     "--snapshot expects a plain file name ending in .svg", ""},
    {"SnapshotTimeInfinite", "t.scn --out out --snapshot inf a.svg", 2,
     "--snapshot expects a time in seconds from 0 to 3600, got 'inf'", ""},
    {"SnapshotTimeNaN", "t.scn --out out --snapshot nan a.svg", 2, "--snapshot expects a time in seconds",
     ""},
    {"SnapshotTimeHuge", "t.scn --out out --snapshot 1e30 a.svg", 2, "--snapshot expects a time in seconds",
     ""},
    {"SnapshotTimeNegative", "t.scn --out out --snapshot -1 a.svg", 2, "--snapshot expects a time in seconds",
     ""},
    {"OutputFolderEmpty", "t.scn --out ''", 2, "--out needs a folder name", "/vx-cli-{P}.svg"},
    {"FolderAsScenario", "{T}", 2, "vantorex-sim: {T}: is a folder, not a scenario file", ""},
    {"FrameTimeThatNeverAdvances", "stall.scn --out out", 2,
     "stall.scn:1: expected a frame time in seconds from 0.0005 to 0.5, got '0'", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, SimCommandLine, ::testing::ValuesIn(kCliCases),
                         [](const ::testing::TestParamInfo<CliCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(SimCommandLineFiles, SnapshotsGoIntoTheOutputFolder) {
    char tmpl[] = "/tmp/vxcli-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    std::ofstream(dir + "/t.scn") << "duration 0.1\n0.05 snapshot line.svg\n";
    std::string cmd = "cd '" + dir +
                      "' && '" VX_SIM_EXE "' t.scn --out out --quiet --snapshot 0.02 extra.svg "
                      "--record run.rec >/dev/null 2>&1";
    // One run with a scenario snapshot, a command-line snapshot and a recording.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    struct stat st;
    // The scenario's snapshot and the --snapshot one both land in out/.
    EXPECT_EQ(stat((dir + "/out/line.svg").c_str(), &st), 0);
    EXPECT_EQ(stat((dir + "/out/extra.svg").c_str(), &st), 0);
    // --record's path is taken from the working folder, not out/, and the file starts with its
    // header and frame 0 at now=1000.
    EXPECT_EQ(sim::ReadFile(dir + "/run.rec").rfind("vantorex-recording 1\nframe 0 now=1000\n", 0), 0u);
    std::system(("rm -rf '" + dir + "'").c_str());
}

// ---- Placing the player, taking the textures away ----------------------------------------------

TEST_F(PluginTest, PlayerLineMovesThePlayerAndTexturesLineTakesTheDictionariesAway) {
    sim::Scenario sc;
    std::string err;
    ASSERT_TRUE(sim::ParseScenarioText("t.scn",
                                       "0.0 tap F5\n"
                                       "0.2 player 50 -20 3\n"
                                       "0.3 textures off\n"
                                       "0.6 textures on\n",
                                       &sc, &err))
        << err;
    // Index 2, because the tap at 0.0 takes two events.
    ASSERT_EQ(sc.events[2].kind, sim::ScenarioEvent::Place);
    EXPECT_FLOAT_EQ(sc.events[2].pos.y, -20);
    sim::Scenario bad;
    // A timed textures line takes only on or off.
    EXPECT_FALSE(sim::ParseScenarioText("bad.scn", "1 textures maybe\n", &bad, &err));
    EXPECT_EQ(err.rfind("bad.scn:1: expected on or off, got 'maybe'", 0), 0u) << err;

    // ScenarioOptions passes the scenario's options to Boot before the world is set up.
    Boot(sim::ScenarioOptions(sc));
    sim::SetUpWorld(sc);
    // The player is moving before play; the check below only needs x within 0.1 of 50 at the first
    // frame at or after 200 ms.
    sim::W().Player().vel = {5, 5, 5};
    // After each frame: where the player stood and whether the dictionary counts as loaded.
    struct Seen {
        int now;
        float x;
        int txd;
    };
    static std::vector<Seen> seen;
    seen.clear();
    sim::PlayHost host;
    host.frameDone = [](void*, const sim::FrameRec& f, double,
                        const std::vector<const sim::ScenarioEvent*>&) {
        // Game time in ms, the player's x and the request count, all read after the frame.
        seen.push_back({f.now, sim::W().Player().pos.x, sim::W().txdLoadRequests});
        return true;
    };
    sim::PlayResult r = sim::PlayScenario(sc, host);
    ASSERT_TRUE(r.failure.empty()) << r.failure;
    bool placed = false;
    for (const Seen& s : seen) {
        // ms since the first frame.
        int ms = s.now - seen[0].now;
        // Only the first frame at or after 200 ms is checked for the placement.
        if (ms >= 200 && !placed) {
            EXPECT_NEAR(s.x, 50.0f, 0.1f) << "placed at rest";
            placed = true;
        }
        // A negative request count, meaning the dictionaries are gone, holds exactly from 300 ms
        // up to but not including 600 ms.
        EXPECT_EQ(s.txd < 0, ms >= 300 && ms < 600) << ms;
    }
    EXPECT_TRUE(placed);
}

// ---- The game's own doings ---------------------------------------------------------------------

TEST_F(PluginTest, TheGamesOwnDoingsReachTheWorldFromTheirFrameOn) {
    sim::Scenario sc;
    std::string err;
    // The player is handle 1, so the two setup peds and the wagon take handles 2, 3 and 4, and the
    // ped spawned at 0.1 s takes handle 5 with health 55.
    ASSERT_TRUE(sim::ParseScenarioText("t.scn",
                                       "ini HeatRange=60\n"
                                       "nosoundfolder\n"
                                       "gamefolder unwritable\n"
                                       "ped 0 5 0\n"
                                       "ped 0 6 0\n"
                                       "wagon 3 3 0\n"
                                       "0.0 tap F5\n"
                                       "0.1 ped 1 7 0 55\n"
                                       "0.2 vanish 2\n"
                                       "0.2 kill 3\n"
                                       "0.3 reuse 4 ped 9 9 0 77\n"
                                       "0.4 noplayer on\n"
                                       "0.5 noplayer off\n"
                                       "0.5 hostile 99\n"
                                       "0.6 hostile off\n"
                                       "0.6 pedcount 3\n"
                                       "0.7 pedcount off\n"
                                       "0.7 anims never\n"
                                       "0.8 particles never\n",
                                       &sc, &err))
        << err;
    Boot(sim::ScenarioOptions(sc));
    sim::SetUpWorld(sc);
    struct stat st;
    // nosoundfolder: the game folder has no VantorexSFX folder.
    EXPECT_NE(stat((sim::Dirs().game + "/VantorexSFX").c_str(), &st), 0) << "no sound folder";
    // With the game folder unwritable, the settings path is reported as relative to the working
    // folder.
    EXPECT_STREQ(PG(gIniPath), "(relative to working dir)") << "the settings file is the working dir's";
    EXPECT_FLOAT_EQ(PG(HeatRange), 60);
    // A static vector again, since the callback captures nothing.
    static std::vector<std::pair<int, std::string>> seen; // ms, what held after the frame
    seen.clear();
    sim::PlayHost host;
    host.frameDone = [](void*, const sim::FrameRec& f, double t,
                        const std::vector<const sim::ScenarioEvent*>&) {
        sim::World& w = sim::W();
        // Handle 5 may not exist before 0.1 s, so it is checked for null; handle 4 exists from
        // setup.
        const sim::Entity* e5 = w.Find(5);
        const sim::Entity& e4 = *w.Find(4);
        char b[200];
        snprintf(b, sizeof b,
                 "ped5=%d vanished2=%d dead3=%d reused4=%d player=%d hostile=%d count=%d anims=%d ptfx=%d",
                 e5 && e5->exists && e5->health == 55, !w.Find(2)->exists, w.Find(3)->dead,
                 e4.kind == sim::kPed && e4.health == 77 && e4.pos.x > 8.0f, w.playerHandle, w.chaos != 0,
                 w.pedCountOverride == 3, w.animLoadFrames, w.ptfxLoadFrames);
        // t in seconds, rounded to whole ms.
        seen.push_back({(int)std::lround(t * 1000), b});
        return true;
    };
    sim::PlayResult r = sim::PlayScenario(sc, host);
    ASSERT_TRUE(r.ok) << r.failure;
    for (const auto& s : seen) {
        int ms = s.first;
        char want[200];
        // The expected line follows the schedule: each change holds from its own frame on, the
        // noplayer, hostile and pedcount windows last 100 ms each, and both load counts read 3
        // until their never lines set -1.
        snprintf(want, sizeof want,
                 "ped5=%d vanished2=%d dead3=%d reused4=%d player=%d hostile=%d count=%d anims=%d ptfx=%d",
                 ms >= 100, ms >= 200, ms >= 200, ms >= 300, ms >= 400 && ms < 500 ? 0 : 1,
                 ms >= 500 && ms < 600, ms >= 600 && ms < 700, ms >= 700 ? -1 : 3, ms >= 800 ? -1 : 3);
        EXPECT_EQ(s.second, want) << "at " << ms << " ms";
    }
}

// ---- The settings file ----------------------------------------------------------------------------

// `ini-utf16le` and `ini-utf16be` save their lines as Notepad saves "Unicode": a byte order
// mark, the text as UTF-16 (from the scenario's UTF-8), CR LF line ends; at setup and timed.
TEST(ScenarioFile, Utf16SettingsLinesAreSavedAsUtf16WithAByteOrderMark) {
    sim::Scenario sc;
    std::string err;
    ASSERT_TRUE(sim::ParseScenarioText("t.scn",
                                       "ini-utf16be K=\xC3\xA9\n"
                                       "1 ini-utf16le A=1\n"
                                       "1 ini-utf16le B=\xF0\x9F\x98\x80\xFF\n",
                                       &sc, &err))
        << err;
    // 12 bytes: the big-endian mark FE FF, then K, =, é, CR and LF as two bytes each, high byte
    // first.
    EXPECT_EQ(sc.IniText(), std::string("\xFE\xFF\0K\0=\0\xE9\0\r\0\n", 12));
    ASSERT_EQ(sc.events.size(), 1u);
    // The two timed lines at 1 s make one event of two lines; the setup line is no event.
    EXPECT_EQ(sc.events[0].lines, 2);
    EXPECT_EQ(sim::SettingsFileLine(sc.events[0]), "settings file written, 2 lines (UTF-16 LE)");
    // Little-endian, low byte first: the 2-byte mark, then "A=1" with CR LF (10), "B=" (4), the
    // surrogate pair (4), the stray byte (2) and CR LF (4), 26 bytes in all.
    EXPECT_EQ(sim::SettingsFileBytes(sc.events[0].text, sc.events[0].encoding),
              std::string("\xFF\xFE"
                          "A\0=\0"
                          "1\0\r\0\n\0"
                          "B\0=\0\x3D\xD8\x00\xDE\xFF\0\r\0\n\0",
                          26))
        << "a pair of surrogates for U+1F600; a byte that is no UTF-8 is its own character";
    // The UTF-16 lines must survive a write and a read like the plain ones.
    const std::string written = sim::ScenarioText(sc);
    sim::Scenario back;
    ASSERT_TRUE(sim::ParseScenarioText("b.scn", written, &back, &err)) << err << "\n" << written;
    EXPECT_EQ(sim::ScenarioText(back), written);
    EXPECT_EQ(back.IniText(), sc.IniText());

    // One file, one encoding.
    for (const char* bad : {"ini A=1\nini-utf16le B=1\n", "1 ini A=1\n1 ini-utf16be B=1\n",
                            "1 ini-utf16le A=1\n1 ini-utf16be B=1\n"}) {
        sim::Scenario x;
        EXPECT_FALSE(sim::ParseScenarioText("bad.scn", bad, &x, &err)) << bad;
        EXPECT_NE(err.find("one encoding"), std::string::npos) << err;
    }
}

// The `ini` lines of one time are one save of the whole file, made before that time's frame
// with a last-write time from the game clock; the `settings` lines delete, lock and touch it.
TEST_F(PluginTest, SettingsFileLinesChangeTheFileBetweenFrames) {
    sim::Scenario sc;
    std::string err;
    ASSERT_TRUE(sim::ParseScenarioText("t.scn",
                                       "ini HudScale=0.3\n"
                                       "0.5 ini ThrustSpeed=60\n"
                                       "0.5 press F5\n"
                                       "0.5 ini KeyGrab=H\n"
                                       "0.7 settings touch\n"
                                       "0.8 settings lock\n"
                                       "0.9 settings unlock\n"
                                       "1.0 settings delete\n",
                                       &sc, &err))
        << err;
    // Two ini lines at 0.5 s with a press between them still make one save: six events, the save,
    // the press and the four settings lines.
    ASSERT_EQ(sc.events.size(), 6u);
    EXPECT_EQ(sc.events[0].kind, sim::ScenarioEvent::SettingsFile);
    // The save's lines are joined in file order.
    EXPECT_EQ(sc.events[0].text, "ThrustSpeed=60\nKeyGrab=H\n");
    EXPECT_EQ(sc.events[0].lines, 2);
    EXPECT_EQ(sim::SettingsFileLine(sc.events[0]), "settings file written, 2 lines");
    EXPECT_EQ(sc.events[1].kind, sim::ScenarioEvent::Press);

    Boot(sim::ScenarioOptions(sc));
    sim::SetUpWorld(sc);
    struct Seen {
        int now;
        std::string bytes;
        long stamp; // s of the last-write time; -1: no file
        bool opens; // the plugin's open would succeed
        int changes;
    };
    static std::vector<Seen> seen;
    seen.clear();
    sim::PlayHost host;
    sim::WatchLoadedRun(&host);
    host.frameDone = [](void*, const sim::FrameRec& f, double,
                        const std::vector<const sim::ScenarioEvent*>& after) {
        const std::string path = sim::Dirs().game + "/VantorexRDR.ini";
        struct stat st;
        // stat tells whether the file exists, and its modification time gives the stamp.
        bool there = stat(path.c_str(), &st) == 0;
        // Opening for reading shows whether the plugin's own open would succeed; the expectations
        // below make it fail while locked and after the delete.
        HANDLE h =
            CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        int changes = 0;
        // Counts the settings-file events applied since the last frame.
        for (const sim::ScenarioEvent* e : after)
            changes += e->kind == sim::ScenarioEvent::SettingsFile;
        seen.push_back({f.now, sim::ReadFile(path),
                        there ? (long)st.st_mtim.tv_sec * 1000 + st.st_mtim.tv_nsec / 1000000 : -1,
                        h != INVALID_HANDLE_VALUE, changes});
        return true;
    };
    sim::PlayResult r = sim::PlayScenario(sc, host);
    ASSERT_TRUE(r.ok) << r.failure;
    const int t0 = seen[0].now;
    int saved = 0; // game time of the frame the save came before
    // The first frame at or after 500 ms is the one the save came before, and its game time sets
    // the save's stamp.
    for (const Seen& x : seen)
        if (!saved && x.now - t0 >= 500) saved = x.now;
    const long day = 1700000000L * 1000; // the player's fixed day, ms
    int changes = 0;
    for (const Seen& x : seen) {
        int ms = x.now - t0;
        changes += x.changes;
        if (ms < 500) EXPECT_EQ(x.bytes, "HudScale=0.3\n") << ms;
        if (ms >= 500 && ms < 1000) EXPECT_EQ(x.bytes, "ThrustSpeed=60\nKeyGrab=H\n") << ms;
        // Until the touch at 0.7 s the stamp is exactly the fixed day plus that frame's game time;
        // after it the stamp is later.
        if (ms >= 500 && ms < 700) EXPECT_EQ(x.stamp, day + saved) << ms;
        if (ms >= 700 && ms < 1000) EXPECT_GT(x.stamp, day + saved) << ms;
        // Opening fails from the lock at 0.8 s until the unlock at 0.9 s, and again from the
        // delete at 1.0 s.
        EXPECT_EQ(x.opens, ms < 800 || (ms >= 900 && ms < 1000)) << ms;
        if (ms >= 1000) EXPECT_EQ(x.stamp, -1) << "deleted";
    }
    // Five settings-file events in all: every event but the press.
    EXPECT_EQ(changes, 5);

    // What cannot be done stops the player with the line.
    const struct {
        const char* text;
        const char* failure;
    } refused[] = {
        {"0.1 settings lock\n0.2 ini A=1\n", "bad.scn:3: the settings file is locked: unlock it first"},
        {"0.1 settings delete\n0.2 settings touch\n", "bad.scn:3: there is no settings file to touch"},
        {"0.1 settings unlock\n", "bad.scn:2: the settings file is not locked"},
    };
    for (const auto& c : refused) {
        sim::Scenario bad;
        // These lines parse; the player refuses them only when it reaches them.
        ASSERT_TRUE(
            sim::ParseScenarioText("bad.scn", std::string("ini HudScale=0.3\n") + c.text, &bad, &err));
        // Each refused case boots afresh with its own options.
        Boot(sim::ScenarioOptions(bad));
        sim::PlayHost h;
        sim::WatchLoadedRun(&h);
        sim::PlayResult rr = sim::PlayScenario(bad, h);
        EXPECT_FALSE(rr.ok);
        EXPECT_EQ(rr.failure, c.failure);
    }
}

} // namespace
