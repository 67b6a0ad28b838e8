// The HUD panel: its rows, their colours and order, the optional rows at the moving cursor,
// and the frames that draw it.
//
// Index
//   Fixture
//   Which frames draw the panel
//   The eight fixed rows
//   The optional rows and their order
//   Vitals
//   Heat vision
//   Target and frozen peds
//   Combo

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "cases.h"
#include "fixture.h"
#include "flight/flight.h"
#include "host/version.h"
#include "heat/heatvision.h"
#include "host/frame.h"
#include "senses/lock.h"
#include "strength/combat.h"
#include "strength/grab.h"
#include "world/aim.h"
#include "world/frozen.h"

namespace {

// ---- Fixture -----------------------------------------------------------------------------------

constexpr int kF5 = 116;
// Panel finds the title by exact equality with this string, so the title the plugin draws must
// match it character for character.
constexpr const char* kTitle = "VANTOREX v" VX_VERSION "  //  STALWYRN";

// One line of the panel as drawn: its text, row (the title's is 0) and colour.
struct Row {
    std::string text;
    int row;
    int r, g, b;
    // Compares all five fields, so one EXPECT_EQ on a Row or a vector of Rows checks text, grid
    // row and colour at once; alpha is not part of Row and is checked in Panel instead.
    bool operator==(const Row& o) const {
        return text == o.text && row == o.row && r == o.r && g == o.g && b == o.b;
    }
};
// Lets gtest print a Row in failure messages as {"text", row N, r,g,b}.
std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "{\"" << r.text << "\", row " << r.row << ", " << r.r << "," << r.g << "," << r.b << "}";
}

class HudTest : public PluginTest {
  protected:
    // Powers on; then the player sits in a vehicle, where no section runs: the panel shows
    // the state the test sets, as it stands.
    void Start(const std::string& ini = "") {
        // Pressing F5 for one frame and releasing it on the next powers the plugin on; the last
        // frame runs with the player already in the vehicle, so values a test writes into the
        // plugin's globals afterwards reach the panel unchanged.
        BootWithIni(ini);
        Press(kF5);
        Run(1);
        Release(kF5);
        Run(1);
        sim::W().inVehicle = true;
        Run(1);
    }
    // The panel's lines of frame f, top to bottom: the texts in the title's column, with their
    // rows counted from the title's (row 0) in steps of the title's distance to the next
    // line. A line off that grid, below the screen's bottom or drawn with another alpha fails
    // the test.
    static std::vector<Row> Panel(int f) {
        std::vector<Row> out;
        // f must be the index of a recorded frame, such as LastFrame().
        const std::vector<sim::TextItem>& texts = sim::Rec().frames[(size_t)f].texts;
        const sim::TextItem* title = nullptr;
        for (const sim::TextItem& t : texts)
            if (t.text == kTitle) title = &t;
        // No title means no panel was drawn that frame; the empty result is what the powered-off
        // and no-player checks expect.
        if (!title) return out;
        std::vector<const sim::TextItem*> column;
        for (const sim::TextItem& t : texts)
            if (t.x == title->x) column.push_back(&t);
        EXPECT_GE(column.size(), 2u);
        if (column.size() < 2) return out;
        // The row spacing comes from the column's first two items in draw order, so the title must
        // be drawn first and the line below it next.
        const float step = column[1]->y - title->y;
        EXPECT_GT(step, 0.0f) << "top to bottom";
        for (const sim::TextItem* t : column) {
            // Example: title at y 0.10, step 0.025, a line at y 0.325 gives 0.225 / 0.025 = 9, so
            // row 9; lround absorbs float noise, and EXPECT_NEAR then checks that the line really
            // sits on the grid.
            int row = (int)std::lround((t->y - title->y) / step);
            EXPECT_NEAR(t->y, title->y + step * (float)row, 1e-5f) << t->text;
            EXPECT_TRUE(t->y > 0 && t->y < 1) << "on the screen: " << t->text;
            // Every panel line is drawn with alpha 235.
            EXPECT_EQ(t->c.a, 235) << t->text;
            out.push_back({t->text, row, t->c.r, t->c.g, t->c.b});
        }
        return out;
    }
    // Runs one frame and gives its panel.
    static std::vector<Row> Frame() {
        Run(1);
        return Panel(LastFrame());
    }
    // The panel's lines from row 8 on.
    static std::vector<Row> Optional() {
        std::vector<Row> all = Frame();
        // Skips the eight fixed rows 0 to 7; std::min keeps begin() + 8 from passing end() on a
        // short panel, and the rows keep their absolute row numbers.
        return std::vector<Row>(all.begin() + std::min<size_t>(8, all.size()), all.end());
    }
    static const Row* Line(const std::vector<Row>& panel, const std::string& prefix) {
        for (const Row& r : panel)
            if (r.text.rfind(prefix, 0) == 0) return &r;
        return nullptr;
    }
    static int Next() { return sim::W().now; } // the game time of the next frame
    static void Health(int h) { sim::W().Find(sim::W().playerHandle)->health = h; }
};

// ---- Which frames draw the panel ---------------------------------------------------------------

TEST_F(HudTest, DrawnInPoweredFramesOnFootInAVehicleAndOnAMountOnly) {
    BootWithIni("");
    Run(1);
    EXPECT_TRUE(Panel(LastFrame()).empty()) << "powers off";
    Press(kF5);
    Run(1);
    Release(kF5);
    // Frame() runs the frame after the press with F5 released; with no optional state set, only
    // the eight fixed rows appear.
    EXPECT_EQ(Frame().size(), 8u) << "on foot";
    sim::W().inVehicle = true;
    EXPECT_EQ(Frame().size(), 8u) << "in a vehicle";
    sim::W().inVehicle = false;
    sim::W().onMount = true;
    EXPECT_EQ(Frame().size(), 8u) << "on a mount";
    sim::W().onMount = false;
    // With the player ped gone the panel is not drawn, although power stays on.
    sim::W().Player().exists = false;
    EXPECT_TRUE(Frame().empty()) << "no player ped";
}

// ---- The eight fixed rows ----------------------------------------------------------------------

TEST_F(HudTest, EightRowsInTheirOrderAndColours) {
    Start();
    // A velocity of (3, 4, 0) has length 5, which the SPEED row shows as a whole number.
    sim::W().Find(sim::W().playerHandle)->vel = {3.0f, 4.0f, 0.0f}; // 5 m/s
    std::vector<Row> want = {
        {kTitle, 0, 235, 50, 40},
        {"MODE: GROUND", 1, 255, 210, 60},
        {"VITALS: 100%", 2, 90, 220, 120},
        {"SPEED: 5", 3, 255, 210, 60},
        {"TARGET: FREE-AIM (RMB)", 4, 180, 160, 40},
        {"HOSTILES: 0", 5, 255, 210, 60},
        {"FROZEN: 0", 6, 170, 220, 255},
        {"HEAT VISION: READY", 7, 90, 220, 120},
    };
    // Whole-vector equality: no optional rows appear, and the order and colours are exact.
    EXPECT_EQ(Frame(), want);
    // Read in this order: velocity, clock, health (no coordinates without a target).
    std::vector<uint64_t> order;
    for (const sim::NativeCall& c : sim::Rec().Last().calls)
        if (c.hash == N_ENTITY_VELOCITY || c.hash == N_GET_HEALTH || c.hash == N_ENTITY_COORDS)
            order.push_back(c.hash);
    // Only the last two of these reads are checked, so earlier reads of the same natives elsewhere
    // in the frame do not matter; with no target, no coordinates are read after them.
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[order.size() - 2], N_ENTITY_VELOCITY.hash);
    EXPECT_EQ(order.back(), N_GET_HEALTH.hash);
}

// ---- The optional rows and their order ---------------------------------------------------------

struct OptionalCase {
    const char* what;
    // Written to gStack; the SPEED STACK row shows it as a whole percentage, 0.5 giving +50%.
    float stack;
    bool diag;
    int grabType; // 0 nothing held, 1 ped, 2 wagon
    int combo;
    // Absolute panel rows, row 8 being the first after the fixed ones.
    std::vector<std::pair<int, std::string>> rows; // row and text prefix, from row 8 on
};
VX_CASE_PRINTER(OptionalCase)

class HudOptional : public HudTest, public ::testing::WithParamInterface<OptionalCase> {};

TEST_P(HudOptional, RowsFollowTheCursor) {
    const OptionalCase& c = GetParam();
    // With ComboFinisherEvery=0 the combo line never gains the finisher suffix.
    Start("ComboFinisherEvery=0\n");
    int ped = sim::W().AddPed({5, 5, 0});
    PG(gStack) = c.stack;
    PG(gBeamDiag) = c.diag;
    // The ped's handle serves as the held entity for both grip types.
    PG(gGrabbed) = c.grabType ? ped : 0;
    PG(gGrabType) = c.grabType;
    PG(gCombo) = c.combo;
    // The last hit lands 100 ms before the frame, inside the combo window, so a combo above one is
    // shown.
    PG(gComboLastHit) = Next() - 100;
    std::vector<Row> got = Optional();
    // Asserted first so the indexed loop below stays in bounds.
    ASSERT_EQ(got.size(), c.rows.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].row, c.rows[i].first) << got[i];
        EXPECT_EQ(got[i].text.rfind(c.rows[i].second, 0), 0u) << got[i];
    }
}

// The grip lines for a held ped and a held wagon, compared as prefixes or whole.
const char* const kGripPed = "GRIPPED  //  G = HURL  //  V = SLAM  //  punch = hurl";
const char* const kGripWagon = "GRIPPED: WAGON  //  G = HURL";

// The row numbers show the cursor: diagnostics leave one empty row before HEAD BONE, and the grip
// line follows the beads line. With all four set, the stack takes 8, row 9 is empty, the
// diagnostics take 10 to 12, the grip 13 and the combo 14.
INSTANTIATE_TEST_SUITE_P(
    Hud, HudOptional,
    ::testing::Values(
        OptionalCase{"none", 0, false, 0, 0, {}},
        OptionalCase{"stack only", 0.5f, false, 0, 0, {{8, "SPEED STACK: +50%"}}},
        OptionalCase{"stack of exactly 0.05 hidden", 0.05f, false, 0, 0, {}},
        OptionalCase{"stack just above 0.05", 0.0501f, false, 0, 0, {{8, "SPEED STACK: +5%"}}},
        OptionalCase{"diagnostics after an empty row",
                     0,
                     true,
                     0,
                     0,
                     {{9, "HEAD BONE: "}, {10, "EYE SEP: "}, {11, "BEADS: count 26  size 0.045  flow 2.0"}}},
        OptionalCase{"grip of a ped", 0, false, 1, 0, {{8, kGripPed}}},
        OptionalCase{"grip of a wagon", 0, false, 2, 0, {{8, kGripWagon}}},
        OptionalCase{"combo", 0, false, 0, 2, {{8, "COMBO x2"}}},
        OptionalCase{"combo of one hit hidden", 0, false, 0, 1, {}},
        OptionalCase{"all four: stack, diagnostics, grip under the beads, combo",
                     2.0f,
                     true,
                     1,
                     3,
                     {{8, "SPEED STACK: +200%"},
                      {10, "HEAD BONE: "},
                      {11, "EYE SEP: "},
                      {12, "BEADS: "},
                      {13, kGripPed},
                      {14, "COMBO x3"}}}),
    VX_CASE_NAMES);

TEST_F(HudTest, OptionalRowsHaveTheirColours) {
    Start();
    int ped = sim::W().AddPed({5, 5, 0});
    PG(gStack) = 1.0f;
    PG(gBeamDiag) = true;
    PG(gGrabbed) = ped;
    PG(gGrabType) = 1;
    std::vector<Row> got = Optional();
    // Five rows: the stack, three diagnostic lines and the grip; gCombo is left unset, so no combo
    // row appears.
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], (Row{"SPEED STACK: +100%", 8, 120, 220, 255}));
    // The three diagnostic lines share one colour; their rows are checked in the HudOptional
    // cases.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ((std::vector<int>{got[i].r, got[i].g, got[i].b}), (std::vector<int>{255, 200, 80}))
            << got[i];
    // The grip lands on row 13: the stack is at 8, row 9 is empty and the diagnostics fill 10 to
    // 12.
    EXPECT_EQ(got[4], (Row{kGripPed, 13, 255, 120, 60}));
}

// The eye line: the distance between the two eye points in metres and their separation on a
// 1920 x 1080 screen; -1 px when either is off the screen.
TEST_F(HudTest, EyeSeparationInMetresAndPixels) {
    Start();
    PG(gBeamDiag) = true;
    std::vector<Row> got = Optional();
    const Row* eye = Line(got, "EYE SEP: ");
    ASSERT_NE(eye, nullptr);
    double m = 0, px = 0;
    // Both numbers must parse; the line reads as "EYE SEP: <metres>m  /  <pixels>px".
    ASSERT_EQ(sscanf(eye->text.c_str(), "EYE SEP: %lfm  /  %lfpx", &m, &px), 2) << eye->text;
    EXPECT_GT(m, 0.02);
    EXPECT_LT(m, 0.2);
    EXPECT_GT(px, 0.5);
    // With gHeadBoneId not yet set, the line reads FALLBACK with -1.
    EXPECT_EQ(Line(got, "HEAD BONE: ")->text, "HEAD BONE: FALLBACK (-1)") << "no head bone chosen";
    // Any bone id written here switches the line to BONE-SPACE with that id in brackets.
    PG(gHeadBoneId) = 21030;
    got = Optional();
    ASSERT_NE(Line(got, "HEAD BONE: "), nullptr);
    EXPECT_EQ(Line(got, "HEAD BONE: ")->text, "HEAD BONE: BONE-SPACE (21030)");

    // The camera 4 m ahead of the player, looking the same way: the eyes are behind it.
    sim::W().camDistance = -4.0f;
    got = Optional();
    eye = Line(got, "EYE SEP: ");
    ASSERT_NE(eye, nullptr);
    EXPECT_NE(eye->text.find("  /  -1px"), std::string::npos) << eye->text;
}

// ---- Vitals ------------------------------------------------------------------------------------

struct VitalsCase {
    const char* what;
    bool invincible;
    int health;
    std::string text;
    bool red;
};
VX_CASE_PRINTER(VitalsCase)

class HudVitals : public HudTest, public ::testing::WithParamInterface<VitalsCase> {};

TEST_P(HudVitals, CappedAt100AndRedBelow41) {
    const VitalsCase& c = GetParam();
    Start(std::string("Invincible=") + (c.invincible ? "1" : "0") + "\n");
    // Writes the player ped's health straight into the simulated world.
    Health(c.health);
    std::vector<Row> panel = Frame();
    const Row* v = Line(panel, "VITALS: ");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->text, c.text);
    EXPECT_EQ(v->row, 2);
    if (c.red)
        EXPECT_EQ((std::vector<int>{v->r, v->g, v->b}), (std::vector<int>{255, 80, 80}));
    else
        EXPECT_EQ((std::vector<int>{v->r, v->g, v->b}), (std::vector<int>{90, 220, 120}));
}

// 250 is capped at 100; 41 stays green and 40 turns red; Invincible=1 shows 100% even at health
// 12.
INSTANTIATE_TEST_SUITE_P(Hud, HudVitals,
                         ::testing::Values(VitalsCase{"250 shown as 100", false, 250, "VITALS: 100%", false},
                                           VitalsCase{"100", false, 100, "VITALS: 100%", false},
                                           VitalsCase{"41 green", false, 41, "VITALS: 41%", false},
                                           VitalsCase{"40 red", false, 40, "VITALS: 40%", true},
                                           VitalsCase{"invincible shows 100", true, 12, "VITALS: 100%",
                                                      false}),
                         VX_CASE_NAMES);

// ---- Heat vision -------------------------------------------------------------------------------

struct HeatCase {
    const char* what;
    int activeIn, readyIn; // ms from the frame's time
    std::string text;
    bool orange;
};
VX_CASE_PRINTER(HeatCase)

class HudHeat : public HudTest, public ::testing::WithParamInterface<HeatCase> {};

TEST_P(HudHeat, FiringRechargeOrReady) {
    const HeatCase& c = GetParam();
    Start();
    // Both times are relative to the next frame's game time, so activeIn 0 means firing ends
    // exactly in the frame that draws the panel.
    PG(gBeamActiveUntil) = Next() + c.activeIn;
    PG(gBeamReadyAt) = Next() + c.readyIn;
    std::vector<Row> panel = Frame();
    const Row* h = Line(panel, "HEAT VISION: ");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->text, c.text);
    EXPECT_EQ(h->row, 7);
    if (c.orange)
        EXPECT_EQ((std::vector<int>{h->r, h->g, h->b}), (std::vector<int>{255, 170, 40}));
    else
        EXPECT_EQ((std::vector<int>{h->r, h->g, h->b}), (std::vector<int>{90, 220, 120}));
}

// Firing needs an end time after the frame's time (0 gives RECHARGE), and READY needs a ready time
// at or before it. Times show in tenths: 1234 ms reads 1.2s and 1 ms reads 0.0s.
INSTANTIATE_TEST_SUITE_P(
    Hud, HudHeat,
    ::testing::Values(HeatCase{"firing in tenths of a second", 2500, 5500, "HEAT VISION: FIRING 2.5s", true},
                      HeatCase{"firing 1234 ms", 1234, 4234, "HEAT VISION: FIRING 1.2s", true},
                      HeatCase{"firing ends exactly now", 0, 3000, "HEAT VISION: RECHARGE 3.0s", true},
                      HeatCase{"recharge 1 ms", -5, 1, "HEAT VISION: RECHARGE 0.0s", true},
                      HeatCase{"ready exactly now", -3000, 0, "HEAT VISION: READY", false},
                      HeatCase{"ready long since", -90000, -60000, "HEAT VISION: READY", false}),
    VX_CASE_NAMES);

// ---- Target and frozen peds --------------------------------------------------------------------

TEST_F(HudTest, TargetLockedShowsTheWholeMetresToIt) {
    Start();
    // With the ped placed at y 7.9 the line reads 7m, so the distance is not rounded up.
    int ped = sim::W().AddPed({0, 7.9f, 0});
    PG(gHasTarget) = true;
    PG(gTarget) = ped;
    // gCandN supplies the HOSTILES count.
    PG(gCandN) = 3;
    std::vector<Row> p = Frame();
    EXPECT_EQ(p[4], (Row{"TARGET: LOCKED  7m", 4, 255, 60, 60}));
    EXPECT_EQ(p[5], (Row{"HOSTILES: 3", 5, 255, 210, 60}));
    // The coordinates of the player, then of the target.
    std::vector<int> coords;
    for (const sim::NativeCall* c : sim::Rec().Calls(N_ENTITY_COORDS, LastFrame()))
        coords.push_back((int)(uint32_t)c->args[0]);
    ASSERT_GE(coords.size(), 2u);
    // The last two coordinate reads are of the player and then of the target.
    EXPECT_EQ(coords[coords.size() - 2], sim::W().playerHandle);
    EXPECT_EQ(coords.back(), ped);

    PG(gHasTarget) = false;
    // Lock engaged without a target shows SEEKING in the same dim colour as free aim.
    PG(gLockEngaged) = true;
    EXPECT_EQ(Frame()[4], (Row{"TARGET: SEEKING", 4, 180, 160, 40}));
}

TEST_F(HudTest, FrozenCountsTheRecordsInUse) {
    Start();
    Frozen* list = &PG(gFroz)[0];
    int a = sim::W().AddPed({3, 3, 0}), b = sim::W().AddPed({4, 3, 0});
    // Records at both ends of the list, 0 and 31, are in use; record 5, all zeros, is not counted,
    // so the row reads 2.
    list[0] = Frozen{a, Next() + 60000, 1};
    list[31] = Frozen{b, Next() + 60000, 1};
    list[5] = Frozen{0, 0, 0};
    EXPECT_EQ(Frame()[6].text, "FROZEN: 2");
}

// ---- Combo -------------------------------------------------------------------------------------

struct ComboCase {
    const char* what;
    int every, combo, sinceHit;
    std::string text; // empty: no combo line
    bool red;
};
VX_CASE_PRINTER(ComboCase)

class HudCombo : public HudTest, public ::testing::WithParamInterface<ComboCase> {};

TEST_P(HudCombo, FinisherSuffixWhenTheNextHitIsOne) {
    const ComboCase& c = GetParam();
    Start("ComboFinisherEvery=" + std::to_string(c.every) + "\nComboWindowMs=1200\n");
    PG(gCombo) = c.combo;
    // sinceHit is measured back from the next frame's time and compared against the 1200 ms window
    // set above.
    PG(gComboLastHit) = Next() - c.sinceHit;
    std::vector<Row> got = Optional();
    if (c.text.empty()) {
        // gtest evaluates the streamed message only on failure, that is only when got is not
        // empty, so got[0] is then in range.
        EXPECT_TRUE(got.empty()) << got[0];
        return;
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, c.text);
    if (c.red)
        EXPECT_EQ((std::vector<int>{got[0].r, got[0].g, got[0].b}), (std::vector<int>{255, 60, 60}));
    else
        EXPECT_EQ((std::vector<int>{got[0].r, got[0].g, got[0].b}), (std::vector<int>{255, 200, 60}));
}

// The suffix appears when the next hit, combo + 1, is a multiple of every: 3 + 1 = 4 and 7 + 1 = 8
// for every 4, and every 1 always qualifies, while 0 or -4 never do. One hit shows no line, and
// the window is open only while the time since the last hit is below 1200 ms: 1199 shows, 1200
// hides.
INSTANTIATE_TEST_SUITE_P(
    Hud, HudCombo,
    ::testing::Values(ComboCase{"three of every 4", 4, 3, 0, "COMBO x3  //  FINISHER READY", true},
                      ComboCase{"two of every 4", 4, 2, 0, "COMBO x2", false},
                      ComboCase{"seven of every 4", 4, 7, 0, "COMBO x7  //  FINISHER READY", true},
                      ComboCase{"every hit a finisher", 1, 2, 0, "COMBO x2  //  FINISHER READY", true},
                      ComboCase{"never a finisher (0)", 0, 3, 0, "COMBO x3", false},
                      ComboCase{"never a finisher (-4)", -4, 3, 0, "COMBO x3", false},
                      ComboCase{"one hit", 4, 1, 0, "", false},
                      ComboCase{"last hit just inside the window", 4, 3, 1199, "COMBO x3  //  FINISHER READY",
                                true},
                      ComboCase{"window over", 4, 3, 1200, "", false}),
    VX_CASE_NAMES);

} // namespace
