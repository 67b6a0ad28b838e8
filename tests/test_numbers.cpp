// Damage numbers: the ring of 24, rising, fading and dropping.

#include <string>

#include "fixture.h"
#include "host/v3.h"
#include "ui/numbers.h"

namespace {

class NumbersTest : public PluginTest {
  protected:
    void Ready() {
        Boot();
        PowerOn();
    }
    static void Push(V3 p, int value, int born) { PF(PushDamageNumber)(p, value, born); }
    // The damage numbers drawn in the last frame.
    static std::vector<sim::TextItem> Numbers() {
        std::vector<sim::TextItem> out;
        for (const sim::TextItem& t : sim::Rec().Last().texts)
            if (!t.text.empty() && t.text[0] == '+') out.push_back(t);
        return out;
    }
};

// In front of the camera (4 m behind the player, looking north).
const V3 kAhead = {0, 10, 1};

TEST_F(NumbersTest, TheTwentyFifthPushOverwritesTheFirst) {
    Ready();
    int now = sim::W().now;
    for (int i = 0; i < 25; ++i)
        Push(kAhead, 100 + i, now);
    EXPECT_EQ(PG(gNumIdx), 1);
    Run(1);
    std::vector<sim::TextItem> n = Numbers();
    ASSERT_EQ(n.size(), 24u);
    EXPECT_EQ(n[0].text, "+124") << "slot 0 holds the 25th push";
    EXPECT_EQ(n[1].text, "+101");
}

// A number starts opaque, fades as it ages, is still drawn (faded out) at 1100 ms and dropped
// after that.
TEST_F(NumbersTest, ANumberRisesFadesAndIsDroppedAfter1100Ms) {
    Ready();
    int last = 256;
    for (int age : {0, 275, 550, 825, 1000, 1100, 1101}) {
        Push(kAhead, 21, sim::W().now - age);
        Run(1);
        std::vector<sim::TextItem> n = Numbers();
        ASSERT_EQ(n.size(), age <= 1100 ? 1u : 0u) << "age " << age;
        if (!n.empty()) {
            EXPECT_EQ(n[0].text, "+21");
            if (age == 0) EXPECT_EQ(n[0].c.a, 255) << "opaque when new";
            if (age == 1100) EXPECT_EQ(n[0].c.a, 0) << "faded out at the end";
            EXPECT_LT(n[0].c.a, last) << "fading, age " << age;
            last = n[0].c.a;
            EXPECT_EQ(n[0].c.r, 255);
            EXPECT_EQ(n[0].c.g, 235);
            EXPECT_EQ(n[0].c.b, 120);
        }
        // Clear the slot for the next row: let it age out.
        sim::W().now += 2000;
        Run(1);
        ASSERT_TRUE(Numbers().empty());
    }
    // Rising: the same number is drawn higher on the screen as it ages.
    Push(kAhead, 5, sim::W().now);
    Run(1);
    float y0 = Numbers().at(0).y;
    Run(20);
    EXPECT_LT(Numbers().at(0).y, y0);
}

TEST_F(NumbersTest, ANumberBehindTheCameraIsNotDrawnButAgesOutOnTime) {
    Ready();
    Push({0, -30, 1}, 60, sim::W().now);
    Run(1);
    EXPECT_TRUE(Numbers().empty());
    sim::W().camHeading = 180; // turn round: now it is in view
    Run(1);
    ASSERT_EQ(Numbers().size(), 1u);
    sim::W().now += 1200;
    Run(1);
    EXPECT_TRUE(Numbers().empty());
    sim::W().camHeading = 0;
    Run(1);
    EXPECT_TRUE(Numbers().empty()) << "dropped, not just out of view";
}

TEST_F(NumbersTest, AValueOfZeroShowsAPlusSignAndZero) {
    Ready();
    Push(kAhead, 0, sim::W().now);
    Push(kAhead, -7, sim::W().now);
    Run(1);
    std::vector<sim::TextItem> n = Numbers();
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0].text, "+0");
    EXPECT_EQ(n[1].text, "+-7");
}

} // namespace
