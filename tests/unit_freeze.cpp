// The frozen-ped list's release for a ped taken hold of, linked in directly and called as the
// grab would call it; the simulated host records what it sends and holds the peds.

#include "freeze/freeze.h"
#include "recorded.h"

namespace {

class FrozenList : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::ResetHost();
        for (Frozen& r : gFroz)
            r = Frozen{0, 0, 0};
    }
    // ped pinned in the world and held in slot i until a time far off.
    static int FreezeInto(int i, V3 pos) {
        int ped = sim::W().AddPed(pos);
        sim::W().Find(ped)->pinned = true;
        gFroz[i] = Frozen{ped, 2000000000, 1};
        return ped;
    }
};

TEST_F(FrozenList, APedTakenHoldOfIsUnpinnedAndFreedWithoutFalling) {
    int a = FreezeInto(4, {0, 8, 0});
    int b = FreezeInto(6, {1, 8, 0});
    UnpinFrozen(a);
    std::vector<const sim::NativeCall*> pins = sim::Rec().Calls(N_PIN);
    ASSERT_EQ(pins.size(), 1u);
    EXPECT_EQ(ArgI(pins[0], 0), a);
    EXPECT_EQ(ArgI(pins[0], 1), 0);
    EXPECT_EQ(sim::Rec().Count(N_RAGDOLL), 0) << "no fall";
    EXPECT_FALSE(gFroz[4].active);
    EXPECT_EQ(gFroz[4].ped, 0);
    EXPECT_FALSE(sim::W().Find(a)->pinned);
    EXPECT_FALSE(sim::W().Find(a)->ragdoll);
    EXPECT_TRUE(gFroz[6].active) << "the other frozen ped stays";
    EXPECT_TRUE(sim::W().Find(b)->pinned);
}

TEST_F(FrozenList, APedNotFrozenIsLeftAlone) {
    FreezeInto(2, {0, 8, 0});
    int c = sim::W().AddPed({2, 8, 0});
    UnpinFrozen(c);
    UnpinFrozen(0);
    EXPECT_EQ(sim::Rec().Count(N_PIN), 0);
    EXPECT_TRUE(gFroz[2].active);
}

} // namespace
