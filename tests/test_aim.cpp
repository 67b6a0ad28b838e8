// Eye points and aim: the head and hand points, the eye points in head-bone space and their
// fallback, the camera aim point and the ray probe, against the simulated skeleton and world.

#include <cmath>

#include "config/settings.h"
#include "fixture.h"
#include "host/v3.h"
#include "recorded.h"
#include "world/aim.h"

namespace {

const int F5 = 116;

class AimTest : public PluginTest {
  protected:
    // Boots, switches the powers on and runs a frame so the camera context is set.
    void Ready(const std::string& ini = "") {
        BootWithIni(ini);
        PowerOn();
    }
    static V3 EyePos(int ped) { return PF(EyePos)(ped); }
    static V3 BonePos(int ped) { return PF(BonePos)(ped); }
    struct Eyes {
        V3 first, second, dir;
    };
    static Eyes EyePoints(int ped, V3 hint) {
        Eyes e{};
        PF(EyePoints)(ped, hint, e.first, e.second, e.dir);
        return e;
    }
    static V3 CamAimPoint(int ped, V3 fwd, float reach, int& ent) {
        return PF(CamAimPoint)(ped, fwd, reach, ent);
    }
    static bool BeamHit(V3 a, V3 b, int ignore, V3& pos, int& ent) {
        return PF(BeamHit)(a, b, ignore, pos, ent);
    }
    static int BoneOffsetCalls() { return sim::Rec().Count(N_BONE_OFFSET_POS, LastFrame()); }
};

// ---- Head and hand -------------------------------------------------------------------------------

TEST_F(AimTest, HeadAndHandComeFromTheBonesOrFallBackToThePosition) {
    Ready();
    int ped = sim::W().AddPed({10, 20, 0});
    // The simulated head bone stands 1.62 m above the feet, 0.03 m forward (north).
    ExpectNear(EyePos(ped), {10, 20.03f, 1.62f + 0.055f}, 1e-4f, "head bone raised 0.055 m");
    ExpectNear(BonePos(ped), {10.28f, 20.24f, 1.05f}, 1e-4f, "hand bone 14413");
    const sim::NativeCall* c = LastCall(N_BONE_OFFSET_POS, LastFrame());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(ArgI(c, 1), 14413);
    // A wagon has no skeleton: the host answers the origin and the position stands in.
    int wagon = sim::W().AddWagon({-5, 7, 1});
    ExpectNear(EyePos(wagon), {-5, 7, 1.62f}, 1e-4f, "position raised 0.62 m");
    ExpectNear(BonePos(wagon), {-5, 7, 1 - 0.85f}, 1e-4f, "position lowered 0.85 m");
}

// ---- Eye points ----------------------------------------------------------------------------------

TEST_F(AimTest, FallbackEyesOfANorthFacingPedLieWestAndEastOfTheCentre) {
    Ready();
    int ped = sim::W().AddPed({0, 10, 0}); // heading 0: facing north (+y)
    Eyes e = EyePoints(ped, {0, 1, 0});
    V3 head = {0, 10.03f, 1.675f};
    V3 centre = {head.x, head.y + 0.13f, head.z - 0.03f};
    ExpectNear(e.first, {centre.x - 0.035f, centre.y, centre.z}, 1e-4f, "first eye to the west");
    ExpectNear(e.second, {centre.x + 0.035f, centre.y, centre.z}, 1e-4f, "second eye to the east");
    ExpectNear(e.dir, {0, 1, 0}, 1e-4f, "looking north");
    EXPECT_EQ(BoneOffsetCalls(), 0) << "bone space is off by default";

    // Turned to face east (heading -90): the eyes lie north and south.
    sim::W().Find(ped)->rot.z = -90;
    e = EyePoints(ped, {0, 1, 0});
    EXPECT_GT(e.first.y, e.second.y) << "left eye north of the right one when facing east";
    EXPECT_NEAR(e.dir.x, 1, 1e-5f);
}

TEST_F(AimTest, BoneSpaceEyesFollowTheHeadBoneAndEyeAxisOutOfRangeActsAsZero) {
    Ready("EyeBoneSpace=1\n");
    ASSERT_EQ(PG(gHeadBoneId), 57278);
    int ped = sim::W().AddPed({3, 4, 0});
    Eyes zero = EyePoints(ped, {0, 1, 0});
    EXPECT_EQ(BoneOffsetCalls(), 4) << "P1, P2, front and centre";
    // Head bone at (3, 4.03, 1.62); offsets (side, forward, up) on the bone's (x, y, z).
    ExpectNear(zero.first, {3 + 0.035f, 4.03f + 0.13f, 1.62f - 0.03f}, 1e-4f, "P1: side +S");
    ExpectNear(zero.second, {3 - 0.035f, 4.03f + 0.13f, 1.62f - 0.03f}, 1e-4f, "P2: side -S");
    ExpectNear(zero.dir, {0, 1, 0}, 1e-4f, "front minus centre, normalised");
    for (int axis : {7, -1, 2147483647, -2147483647 - 1}) {
        PG(EyeAxis) = axis;
        Eyes e = EyePoints(ped, {0, 1, 0});
        ExpectNear(e.first, zero.first, 1e-4f, "same as EyeAxis 0");
        ExpectNear(e.second, zero.second, 1e-4f, "same as EyeAxis 0");
        EXPECT_EQ(PG(gHeadBoneId), 57278) << axis;
    }
}

TEST_F(AimTest, OneFailedSanityCheckTurnsBoneSpaceOffForGood) {
    Ready("EyeBoneSpace=1\nEyeSide=0.2\n"); // eyes 0.4 m apart
    int ped = sim::W().AddPed({0, 5, 0});
    Eyes bad = EyePoints(ped, {0, 1, 0});
    EXPECT_EQ(PG(gHeadBoneId), -1);
    EXPECT_NEAR(bad.second.x - bad.first.x, 0.4f, 1e-4f) << "fallback eyes, same call";
    EXPECT_NEAR(bad.first.z, 1.675f - 0.03f, 1e-4f) << "fallback: up along world z from the head point";
    PG(EyeSide) = 0.035f; // plausible again
    int before = BoneOffsetCalls();
    EyePoints(ped, {0, 1, 0});
    EXPECT_EQ(BoneOffsetCalls(), before) << "bone space stays off";
    Run(3);
    EXPECT_EQ(PG(gHeadBoneId), -1) << "the driver does not choose it again";
}

TEST_F(AimTest, FacingMissingUsesTheFlattenedHint) {
    Ready();
    int wagon = sim::W().AddWagon({0, 5, 0});
    sim::W().Find(wagon)->exists = false; // the facing native answers zero
    Eyes e = EyePoints(wagon, {3, 4, 7});
    ExpectNear(e.dir, {0.6f, 0.8f, 0}, 1e-4f, "hint flattened and normalised");
}

// ---- Aim point and probe -------------------------------------------------------------------------

TEST_F(AimTest, CamAimPointSkipsAHitWithinATenthOfAMetreOfItsStart) {
    Ready(); // player at the origin, camera 4 m behind and 1 m up, looking north
    const float start = -4.0f + std::sqrt(17.0f) + 2.0f; // y of the probe's start
    struct Row {
        const char* name;
        float wallY;  // near face of a wall across the ray
        bool counted; // the hit is taken
    } rows[] = {{"wall 0.05 m past the start", start + 0.05f, false},
                {"wall around the start", start - 0.5f, false},
                {"wall 3 m past the start", start + 3.0f, true}};
    for (const Row& r : rows) {
        sim::W().boxes = {{{-5, r.wallY, 0}, {5, r.wallY + 1, 5}}};
        int ent = -7;
        V3 p = CamAimPoint(1, {0, 1, 0}, 45.0f, ent);
        EXPECT_EQ(ent, 0) << r.name;
        if (r.counted)
            ExpectNear(p, {0, r.wallY, 1}, 1e-4f, r.name);
        else
            ExpectNear(p, {0, 41, 1}, 1e-4f, r.name); // the far end: 45 m from the camera
    }
    // A ped on the ray is the struck entity; the probe ignores the given ped.
    sim::W().boxes.clear();
    int ped = sim::W().AddPed({0, 12, 0});
    int ent = 0;
    V3 p = CamAimPoint(1, {0, 1, 0}, 45.0f, ent);
    EXPECT_EQ(ent, ped);
    EXPECT_NEAR(p.y, 11.7f, 1e-3f);
    p = CamAimPoint(ped, {0, 1, 0}, 45.0f, ent);
    EXPECT_EQ(ent, 0) << "the ignored ped is passed through";
    const sim::NativeCall* c = LastCall(N_START_PROBE, LastFrame());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(ArgI(c, 6), -1);
    EXPECT_EQ(ArgI(c, 7), ped);
    EXPECT_EQ(ArgI(c, 8), 4);
}

TEST_F(AimTest, BeamHitFindsTerrainWagonsAndPedsAndLeavesOutputsOnAMiss) {
    Ready();
    V3 pos{9, 9, 9};
    int ent = 42;
    EXPECT_TRUE(BeamHit({0, 0, 5}, {0, 0, -5}, 1, pos, ent)) << "straight down into the ground";
    EXPECT_EQ(ent, 0) << "terrain is no entity";
    ExpectNear(pos, {0, 0, 0}, 1e-4f, "on the ground");
    int wagon = sim::W().AddWagon({0, 20, 0});
    EXPECT_TRUE(BeamHit({0, 10, 1}, {0, 30, 1}, 1, pos, ent));
    EXPECT_EQ(ent, wagon);
    EXPECT_NEAR(pos.y, 17.8f, 1e-3f);
    pos = {9, 9, 9};
    ent = 42;
    EXPECT_FALSE(BeamHit({0, 0, 5}, {0, 10, 5}, 1, pos, ent)) << "through the air";
    ExpectNear(pos, {9, 9, 9}, 1e-4f, "untouched");
    EXPECT_EQ(ent, 42);
}

TEST_F(AimTest, TheHeadBoneIsChosenOnceAtTheFirstPoweredFrame) {
    BootWithIni("EyeBoneSpace=1\n");
    Run(2);
    EXPECT_EQ(PG(gHeadDone), 0) << "not while the powers are off";
    EXPECT_EQ(PG(gHeadBoneId), -1);
    Press(F5);
    Run(1);
    EXPECT_EQ(PG(gHeadDone), 1);
    EXPECT_EQ(PG(gHeadBoneId), 57278);
    PG(gHeadBoneId) = -1;
    Release(F5);
    Run(1);
    Press(F5);
    Run(1); // off
    Release(F5);
    Run(1);
    Press(F5);
    Run(2); // on again
    EXPECT_EQ(PG(gHeadBoneId), -1) << "not chosen again";
}

} // namespace
