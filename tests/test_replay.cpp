// Replay pages: the world sample of every frame, fates and events derived from the recording,
// the page's data, and where the page may be written. The page in a browser is checked by
// check_replay.sh.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "recorded.h"
#include "sim/replay.h"
#include "sim/scene.h"

namespace {

namespace fs = std::filesystem;

// Key code handed to Press and Release; pressing it is what turns the sampled super flag from 0 to
// 1 in the first test.
const int kF5 = 116;

// The recording's JSON inside a page.
std::string Data(const std::string& page) {
    // The page holds the recording in the element marked with this id; the data runs from the
    // first '>' after the marker to the page's last closing script tag, and an empty string means
    // the data was not found.
    const std::string open = "id=\"vx-rec\"";
    size_t at = page.find(open);
    if (at == std::string::npos) return "";
    // Taking the last closing tag rather than the first keeps any closing tag that leaked into the
    // data inside the returned text, where the page test sees it as a '<', instead of cutting the
    // data short.
    size_t b = page.find('>', at) + 1, e = page.rfind("</script>");
    return e == std::string::npos || e < b ? "" : page.substr(b, e - b);
}

// ---- World sample ------------------------------------------------------------------------------

TEST_F(PluginTest, EveryFrameKeepsTheWorldAsItWasAfterIt) {
    Boot();
    // Camera angles set before any frame runs; the sampled forward vector must later match the
    // world's own.
    sim::W().camHeading = 90;
    sim::W().camPitch = -10;
    // Frames 0 and 1 run unpowered, so frames[1] holds a sample from before the key press.
    Run(2);
    Press(kF5);
    Run(1);
    Release(kF5);
    // Placed 5 m up between frames: the last sample must show the fall that the next frame's
    // physics applied, not the position set here.
    sim::W().Player().pos = {3, 4, 5};
    Run(1);

    const sim::FrameRec& off = sim::Rec().frames[1];
    const sim::WorldSample& s = sim::Rec().Last().world;
    ASSERT_TRUE(off.world.taken);
    ASSERT_TRUE(s.taken);
    EXPECT_EQ(off.world.super, 0);
    EXPECT_EQ(s.super, 1);
    EXPECT_EQ(s.mode, "GROUND");
    EXPECT_EQ(s.flying, 0);
    EXPECT_FLOAT_EQ(s.stack, 0);
    // After the frame's physics: the player dropped from 5 m for one frame.
    const sim::Entity& p = sim::W().Player();
    // The sample keeps one entry per world entity, and entry 0 is the player.
    ASSERT_EQ(s.entities.size(), sim::W().entities.size());
    EXPECT_FLOAT_EQ(s.entities[0].pos.z, p.pos.z);
    EXPECT_LT(s.entities[0].pos.z, 5.0f);
    EXPECT_LT(s.entities[0].vel.z, 0.0f);
    EXPECT_EQ(s.entities[0].health, p.health);
    V3 f = sim::W().CamFwd();
    EXPECT_FLOAT_EQ(s.camFwd.x, f.x);
    EXPECT_FLOAT_EQ(s.camFwd.z, f.z);
    EXPECT_FLOAT_EQ(s.ground, 0.0f);
}

// ---- Fates and events --------------------------------------------------------------------------

// The powers act on peds through the world (health, death, attachment, pinning, pushes); the
// replay reads their fates from there. The test plays the powers' part by hand.
TEST_F(PluginTest, FatesAndHitsAreReadFromTheWorld) {
    Boot();
    sim::World& w = sim::W();
    // AddPed returns a handle, but the fates table is indexed by order of addition: 0 the player,
    // then these four peds, then the wagon.
    int hit = w.AddPed({5, 5, 0});
    int held = w.AddPed({-5, 5, 0});
    int frozen = w.AddPed({0, 9, 0});
    int pushed = w.AddPed({0, -9, 0});
    w.AddWagon({10, 0, 0});
    Run(3);
    // A ped starts at 200 here, so health 150 is read as a hit of -50, as the event check below
    // expects.
    w.Find(hit)->health = 150;
    // Handle 1 is the player's, so this ped counts as held from the next frame.
    w.Find(held)->attachedTo = 1;
    w.Find(frozen)->pinned = true;
    Run(1);
    // The frame that ran with the changes just made; fates and events must show in exactly this
    // frame and not one before.
    const int grabbed = LastFrame();
    Run(2);
    // A held ped let go becomes thrown rather than standing and stays thrown to the end; a sudden
    // velocity of 30 gives the pushed ped the same fate.
    w.Find(held)->attachedTo = 0;
    w.Find(pushed)->vel = {30, 0, 0};
    Run(1);
    const int released = LastFrame();
    Run(2);
    // From 150 to 0: the hit event reads -150, and the dead flag adds a separate kill event in the
    // same frame.
    w.Find(hit)->health = 0;
    w.Find(hit)->dead = true;
    Run(1);
    const int killed = LastFrame();
    Run(1);

    sim::ReplayData d = sim::DeriveReplay(sim::Rec());
    ASSERT_EQ(d.fates.size(), 6u); // the player, four peds, the wagon
    // Entity index first, then frame index.
    auto fate = [&](int entity, int frame) { return d.fates[entity][frame]; };
    EXPECT_EQ(fate(1, 0), sim::kFateStanding);
    EXPECT_EQ(fate(1, killed - 1), sim::kFateStanding);
    EXPECT_EQ(fate(1, killed), sim::kFateDead);
    EXPECT_EQ(fate(2, grabbed - 1), sim::kFateStanding);
    EXPECT_EQ(fate(2, grabbed), sim::kFateHeld);
    EXPECT_EQ(fate(2, released), sim::kFateThrown);
    EXPECT_EQ(fate(2, LastFrame()), sim::kFateThrown);
    EXPECT_EQ(fate(3, grabbed), sim::kFateFrozen);
    EXPECT_EQ(fate(3, LastFrame()), sim::kFateFrozen);
    EXPECT_EQ(fate(4, released - 1), sim::kFateStanding);
    EXPECT_EQ(fate(4, released), sim::kFateThrown);
    // The wagon keeps the standing fate in every frame, whatever happens to the peds around it.
    for (int f = 0; f <= LastFrame(); ++f)
        EXPECT_EQ(fate(5, f), sim::kFateStanding) << f;

    // True when some event matches frame, kind and text exactly.
    auto has = [&](int frame, const char* kind, const std::string& text) {
        for (const sim::ReplayEvent& e : d.events)
            if (e.frame == frame && e.kind == kind && e.text == text) return true;
        return false;
    };
    const std::string ped = "ped " + std::to_string(hit);
    EXPECT_TRUE(has(grabbed, "hit", ped + " hit: -50 health (150 left)"));
    EXPECT_TRUE(has(killed, "hit", ped + " hit: -150 health (0 left)"));
    EXPECT_TRUE(has(killed, "kill", ped + " killed"));
    EXPECT_TRUE(has(grabbed, "fate", "ped " + std::to_string(held) + " held"));
    EXPECT_TRUE(has(released, "fate", "ped " + std::to_string(held) + " thrown"));
    EXPECT_TRUE(has(grabbed, "fate", "ped " + std::to_string(frozen) + " frozen"));
    EXPECT_TRUE(has(released, "fate", "ped " + std::to_string(pushed) + " thrown"));
    // No event of any kind names the wagon.
    for (const sim::ReplayEvent& e : d.events)
        EXPECT_EQ(e.text.find("wagon"), std::string::npos) << e.text;
}

TEST(ReplayEvents, TimelineLinesKeepTheirFrameAndGetAKind) {
    // A bare recorder with four numbered frames and no world samples, so every event here comes
    // from the timeline alone.
    sim::Recorder r;
    r.frames.resize(4);
    for (int i = 0; i < 4; ++i)
        r.frames[i].index = i;
    struct Case {
        int frame;
        const char* line;
        const char* kind;
    } cases[] = {
        {0, "shows banner: \"VANTOREX RDR\"", "message"},
        {0, "wrote VantorexRDR_diag.txt (game folder)", "file"},
        {1, "press F5", "key"},
        {1, "pad press PAD_START", "key"},
        {1, "POWER ON", "power"},
        {1, "target lock on entity 2", "lock"},
        {1, "sound vantorex_on", "sound"},
        {2, "take-off, 0.0 m above the ground", "mode"},
        {2, "mode HOVER", "mode"},
        {2, "game sound LeavingColter6_Gust", "sound"},
        {2, "camera shake MEDIUM_EXPLOSION_SHAKE amplitude 0.50", "effect"},
        {3, "snapshot 05-hover.svg", "file"},
        {3, "-- a caption", "note"},
        {3, "gone  message: \"x\"", "message"},
        {3, "ped 6 pinned in place", "fate"},
        {3, "holds wagon 20", "fate"},
        {3, "lets go of ped 15", "fate"},
        {3, "combo hit 4", "hit"},
        {3, "a line of no known start", "other"},
    };
    // Each line is stamped with its frame and a time of frame × 0.016 s, e.g. 0.048 s for frame 3.
    for (const Case& c : cases)
        r.timeline.push_back({c.frame, c.frame * 0.016, c.line});
    r.timeline.push_back({3, 0.048, "screen:"}); // the heading of a hud listing, not an event
    // The damage lines: the hits read from the world say it (below).
    r.timeline.push_back(
        {3, 0.048, "hit: entity 2 takes 342 (2 damage calls, 2 explosions), health 0 -- dies"});
    sim::ReplayData d = sim::DeriveReplay(r);
    // Equal counts mean the two lines pushed after the cases give no event; the loop below shows
    // the others keep their order.
    ASSERT_EQ(d.events.size(), sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < d.events.size(); ++i) {
        EXPECT_EQ(d.events[i].frame, cases[i].frame);
        EXPECT_EQ(d.events[i].text, cases[i].line);
        // The kind follows from how the line starts; a line with no known start gets "other".
        EXPECT_EQ(d.events[i].kind, cases[i].kind) << cases[i].line;
    }
}

// Explosions the host recorded are events, and a hit names the damage calls and explosions
// that dealt it.
TEST(ReplayEvents, ExplosionsAndWhatDealtAHitAreEvents) {
    // Three sampled frames: the player (handle 1, health 150) and a ped (handle 2) at 200 health
    // in frames 0 and 1, dead at 0 in frame 2.
    sim::Recorder r;
    r.frames.resize(3);
    for (int i = 0; i < 3; ++i) {
        sim::FrameRec& f = r.frames[i];
        f.index = i;
        f.world.taken = true;
        sim::EntitySample player, ped;
        player.handle = 1;
        player.kind = ped.kind = sim::kPed;
        player.exists = ped.exists = true;
        player.health = 150;
        ped.handle = 2;
        ped.health = i < 2 ? 200 : 0;
        ped.dead = i == 2;
        f.world.entities = {player, ped};
    }
    // The explosion and both damage records go on frame 2 only, the frame the ped's health drops.
    r.frames[2].explosions.push_back({{1, 2, 0.5f}, 29, 0.25f});
    r.frames[2].damage.push_back({2, 100, 100, false, false});
    r.frames[2].damage.push_back({2, 100, 0, true, true});
    sim::ReplayData d = sim::DeriveReplay(r);
    // One hit, one kill and one explosion effect, in that order, all in frame 2.
    ASSERT_EQ(d.events.size(), 3u);
    EXPECT_EQ(d.events[0].kind, "hit");
    // The -200 is the drop of the sampled health from frame 1 to frame 2; the closing clause
    // counts what frame 2 recorded as dealing it.
    EXPECT_EQ(d.events[0].text, "ped 2 hit: -200 health (0 left) by 1 damage call and 1 explosion");
    EXPECT_EQ(d.events[1].kind, "kill");
    EXPECT_EQ(d.events[2].kind, "effect");
    EXPECT_EQ(d.events[2].text, "explosion at (1.0, 2.0, 0.5), scale 0.25");
    for (const sim::ReplayEvent& e : d.events)
        EXPECT_EQ(e.frame, 2);
    // Index 1 is the ped, the second sampled entity.
    EXPECT_EQ(d.fates[1][2], sim::kFateDead);
}

// ---- The scene ---------------------------------------------------------------------------------

// What the host records of the powers shows on the screen: an explosion as a fireball where
// it went off, a dead ped lying down, a sprite only once its dictionary has loaded.
TEST(ReplayScene, ExplosionsDeadPedsAndLoadedSpritesAreDrawn) {
    sim::World w;
    w.Reset();
    int ped = w.AddPed({0, 10, 0});
    sim::FrameRec f;
    // The explosion goes off at the ped's spot, 1 m up.
    f.explosions.push_back({{0, 10, 1}, 29, 1.0f});
    sim::SpriteItem sprite;
    sprite.name = "reticle";
    sprite.x = sprite.y = 0.5f;
    sprite.w = sprite.h = 0.05f;
    f.sprites.push_back(sprite);
    // Each call takes a fresh sample of w, so world changes made between calls show in the next
    // drawing.
    auto Svg = [&]() {
        std::string svg;
        for (const sim::Prim& p : sim::BuildScene(f, sim::TakeSample(w), w))
            svg += sim::SvgOf(p);
        return svg;
    };
    std::string svg = Svg();
    // One fireball colour for the one explosion; the sprite's label stays absent while its
    // dictionary is not loaded.
    EXPECT_EQ(Occurrences(svg, "fill=\"#ffb040\""), 1) << svg;
    EXPECT_EQ(Occurrences(svg, ">reticle<"), 0);
    // A body is a capsule from its feet to its head: standing, upright on the screen; dead,
    // lying along its heading (here across the camera's view).
    auto Body = [&](const std::string& s) {
        // The first path stroked in either of these colours is taken as the ped's body.
        size_t at = s.find("stroke=\"#fc4\"");
        if (at == std::string::npos) at = s.find("stroke=\"#777\"");
        size_t start = s.rfind("<path", at);
        std::string d = s.substr(s.find("d=\"", start) + 3);
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // Reads the body path's start and end points; the ratio returned is its width over its
        // height on screen, the height floored at 0.01 so a flat line does not divide by zero.
        sscanf(d.c_str(), "M%f %f L%f %f", &x0, &y0, &x1, &y1);
        return std::fabs(x1 - x0) / std::max(0.01f, std::fabs(y1 - y0));
    };
    // Standing: taller than wide.
    EXPECT_LT(Body(svg), 1.0f);
    w.Find(ped)->dead = true;
    w.Find(ped)->rot.z = 90;
    f.sprites[0].loaded = true;
    svg = Svg();
    // Dead and turned by 90: over three times as wide as tall.
    EXPECT_GT(Body(svg), 3.0f);
    EXPECT_EQ(Occurrences(svg, ">reticle<"), 1);
}

// ---- The page ----------------------------------------------------------------------------------

TEST(ReplayPage, NothingRecordedCanEndTheScriptThatHoldsIt) {
    sim::World w;
    w.Reset();
    sim::Recorder r;
    r.frames.resize(1);
    r.frames[0].world = sim::TakeSample(w);
    sim::TextItem t;
    // A closing script tag, a byte outside ASCII and the HTML specials &, < and > all go into
    // recorded text; each must reach the data escaped.
    t.text = "</script><script>alert(1)</script> caf\xe9 & <b>";
    r.frames[0].texts.push_back(t);
    // An upper-case closing tag in a timeline line must be escaped as well.
    r.timeline.push_back({0, 0, "shows message: \"</SCRIPT>\""});
    // The scene name holds < and >, which the page title has to escape.
    std::string page = sim::ReplayPage(r, w, {"a<b>.scn", 0.016f});

    std::string data = Data(page);
    ASSERT_FALSE(data.empty());
    // No '<' at all in the data, so no spelling of a closing tag can end the script early.
    EXPECT_EQ(data.find('<'), std::string::npos);
    for (unsigned char c : data)
        ASSERT_LT(c, 0x80) << "the data is ASCII, so its length in characters is its length in bytes";
    EXPECT_NE(data.find("\\u003c/script\\u003e\\u003cscript\\u003ealert(1)"), std::string::npos);
    EXPECT_NE(data.find("caf\\u00e9 \\u0026"), std::string::npos);
    // The page states the data's length; the data being ASCII, its byte count is the number to
    // match.
    EXPECT_NE(page.find("data-length=\"" + std::to_string(data.size()) + "\""), std::string::npos);
    EXPECT_EQ(Occurrences(page, "<title>Replay: a&lt;b&gt;.scn</title>"), 1);
    // The 12 characters of ,"end":true} close the data, so the recording was written through to
    // its last field.
    EXPECT_EQ(data.rfind(",\"end\":true}"), data.size() - 12);
}

// Frames that look the same share their drawings: a still minute costs little more than a
// still second, and far less than a picture per frame.
TEST_F(PluginTest, StillFramesCostAFewBytesEach) {
    Boot();
    // Ten frames for the short page and 500 more for the long one; the size difference over 500 is
    // the cost of each added still frame.
    Run(10);
    sim::World& w = sim::W();
    std::string shortRun = sim::ReplayPage(sim::Rec(), w, {"still", 0.016f});
    Run(500);
    std::string longRun = sim::ReplayPage(sim::Rec(), w, {"still", 0.016f});
    double perFrame = (double)(longRun.size() - shortRun.size()) / 500;

    std::string svg;
    for (const sim::Prim& p : sim::BuildScene(sim::Rec().Last(), sim::Rec().Last().world, w))
        svg += sim::SvgOf(p);
    ASSERT_NE(svg.find("F5 = POWER UP"), std::string::npos); // the banner is drawn in each frame
    // One frame's drawing alone is over 3000 bytes, so under 120 bytes a frame means the frames
    // are not each stored as a picture.
    EXPECT_GT(svg.size(), 3000u);
    EXPECT_LT(perFrame, 120.0) << "bytes per still frame";
    // The banner is drawn in every frame but its text is stored once in the whole page.
    EXPECT_EQ(Occurrences(longRun, "F5 = POWER UP"), 1) << "each text is kept once";
}

// ---- Files -------------------------------------------------------------------------------------

class ReplayFiles : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        // mkdtemp replaces the X's and creates a new folder that only this test uses.
        char tmpl[] = "/tmp/vxreplay-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::create_directory(dir + "/out");
        fs::create_directory(dir + "/sub");
        // A folder with a page's name, for the "it is a folder" refusal.
        fs::create_directory(dir + "/sub/taken.html");
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(ReplayFiles, PlainNamesGoIntoTheOutputFolderOthersWhereTheySay) {
    const std::string out = dir + "/out";
    // Plain names land in the output folder; a path with a folder is used as given with ".."
    // resolved; every other case is refused, and its message must contain the error part.
    struct Case {
        std::string arg;
        std::string path;  // expected, or empty for a refusal
        std::string error; // part of the refusal
    } cases[] = {
        {"replay.html", out + "/replay.html", ""},
        {dir + "/sub/r.html", dir + "/sub/r.html", ""},
        {dir + "/sub/../out/r.html", out + "/r.html", ""},
        {dir + "/missing/r.html", "", "the folder " + dir + "/missing does not exist"},
        {"replay.svg", "", "expected a file name ending in .html"},
        {"replay.html.scn", "", "expected a file name ending in .html"},
        {".html", "", "expected a file name ending in .html"},
        {dir + "/sub/", "", "expected a file name ending in .html"},
        {dir + "/sub/taken.html", "", "it is a folder"},
        {"", "", "expected a file name"},
        {"bad\nname.html", "", "control character"},
    };
    for (const Case& c : cases) {
        std::string path, err;
        // ReplayPath resolves the argument against the output folder, setting path on success and
        // err on refusal.
        bool ok = sim::ReplayPath(c.arg, out, &path, &err);
        EXPECT_EQ(ok, !c.path.empty()) << c.arg << ": " << err;
        // On success the resolved path must match; on refusal only part of the message is checked.
        if (ok)
            EXPECT_EQ(path, c.path);
        else
            EXPECT_NE(err.find(c.error), std::string::npos) << c.arg << ": " << err;
    }
}

TEST_F(ReplayFiles, ThePageIsWrittenWholeOrNotAtAll) {
    std::string path = dir + "/out/r.html", err;
    {
        // An older file longer than the new page: if old bytes stayed past the new end, the
        // read-back below would show them.
        std::ofstream old(path);
        old << "an older, longer page than the new one";
    }
    ASSERT_TRUE(sim::WriteReplay(path, "<p>new</p>", &err)) << err;
    EXPECT_EQ(sim::ReadFile(path), "<p>new</p>");
    // A good write leaves no .part file beside the page.
    EXPECT_FALSE(fs::exists(path + ".part"));

    // A folder that does not exist makes the write fail with "cannot write", and the folder must
    // not be created.
    EXPECT_FALSE(sim::WriteReplay(dir + "/gone/r.html", "<p>x</p>", &err));
    EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir + "/gone"));
}

} // namespace
