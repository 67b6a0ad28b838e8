// Safe arithmetic and angle wrapping, linked in directly.

#include <cmath>
#include <limits>

#include "cases.h"
#include "host/angle.h"
#include "host/safe.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const int kIntMax = std::numeric_limits<int>::max();
const int kIntMin = std::numeric_limits<int>::min();

TEST(SafeArithmetic, TimeStampsSaturate) {
    // AddMs is expected to hold a plain sum when it fits in int and to clamp it to the int range
    // otherwise. For example, 2147480000 + 2147483647 = 4294963647 gives kIntMax.
    EXPECT_EQ(AddMs(1000, 2500), 3500);
    EXPECT_EQ(AddMs(1000, -2500), -1500);
    EXPECT_EQ(AddMs(2147480000, 2147483647), kIntMax);
    // The delta is about -4.29e9, so the sum is near -6.4e9, far below the int range, and the
    // result must be exactly kIntMin.
    EXPECT_EQ(AddMs(-2147480000, -2147483647LL * 2), kIntMin);
    EXPECT_EQ(AddMs(kIntMax, 0), kIntMax);
    // The difference of the int extremes is 4294967295, which needs 64 bits. DiffMs is expected to
    // return it whole, in either order, rather than clamp it.
    EXPECT_EQ(DiffMs(kIntMax, kIntMin), 4294967295LL);
    EXPECT_EQ(DiffMs(kIntMin, kIntMax), -4294967295LL);
    // 2147483000 + 1000 = 2147484000 lies past kIntMax by 353, so AddSat must stop at kIntMax.
    EXPECT_EQ(AddSat(2147483000, 1000), kIntMax);
}

struct ToIntCase {
    const char* what;
    double v;
    int i;
};
VX_CASE_PRINTER(ToIntCase)

class ToIntCases : public ::testing::TestWithParam<ToIntCase> {};

TEST_P(ToIntCases, TruncatesTowardsZeroAndSaturates) {
    EXPECT_EQ(ToInt(GetParam().v), GetParam().i);
}

// The cases fix three rules: fractions lose their fraction toward zero (2147483646.5 gives
// 2147483646), anything outside int clamps to the nearer end, and NaN gives 0.
INSTANTIATE_TEST_SUITE_P(
    Values, ToIntCases,
    ::testing::Values(ToIntCase{"positive fraction", 1.9, 1}, ToIntCase{"negative fraction", -1.9, -1},
                      ToIntCase{"largest int", 2147483647.0, kIntMax},
                      ToIntCase{"just below the largest", 2147483646.5, 2147483646},
                      ToIntCase{"huge", 1e30, kIntMax}, ToIntCase{"huge negative", -1e30, kIntMin},
                      ToIntCase{"smallest int", -2147483648.0, kIntMin}, ToIntCase{"NaN", kNaN, 0},
                      ToIntCase{"infinity", kInf, kIntMax}, ToIntCase{"minus infinity", -kInf, kIntMin}),
    VX_CASE_NAMES);

TEST(SafeArithmetic, DoubleToFloatRoundsLikeIeee) {
    EXPECT_TRUE(std::isinf(ToFloat(1e300)) && ToFloat(1e300) > 0);
    EXPECT_TRUE(std::isinf(ToFloat(-3.5e38)) && ToFloat(-3.5e38) < 0);
    EXPECT_EQ(ToFloat(3.40282350e38), std::numeric_limits<float>::max())
        << "rounds down to the largest float";
    // This value is the exact midpoint between the largest float and the next step. Ties go to the
    // even neighbour, and the largest float's mantissa is odd, so the result is infinity.
    EXPECT_EQ(ToFloat(3.4028235677973366e38), std::numeric_limits<float>::infinity()) << "half a step beyond";
    EXPECT_FLOAT_EQ(ToFloat(2.5), 2.5f);
    EXPECT_TRUE(std::isnan(ToFloat(kNaN)));
}

struct ClampCase {
    const char* what;
    float v, lo, hi, out;
};
VX_CASE_PRINTER(ClampCase)

class ClampSettingCases : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampSettingCases, ClampsAndStaysDefinedForCrossedBounds) {
    const ClampCase& c = GetParam();
    EXPECT_EQ(ClampSetting(c.v, c.lo, c.hi), c.out);
}

// The crossed cases fix the order of tests: the lo test comes first, then the hi test. With lo 5
// and hi -5, the value 2 is below lo and gives 5, while 9 is not below lo but is above hi and
// gives -5.
INSTANTIATE_TEST_SUITE_P(Values, ClampSettingCases,
                         ::testing::Values(ClampCase{"inside", 5, -34, 34, 5},
                                           ClampCase{"below", -45, -34, 34, -34},
                                           ClampCase{"above", 45, -34, 34, 34},
                                           ClampCase{"crossed bounds, below lo", 2, 5, -5, 5},
                                           ClampCase{"crossed bounds, above lo", 9, 5, -5, -5}),
                         VX_CASE_NAMES);

TEST(SafeArithmetic, ClampSettingKeepsNaN) {
    EXPECT_TRUE(std::isnan(ClampSetting(NAN, -1, 1)));
    // Every comparison with NaN is false, so neither bound applies and 3 comes back unchanged; the
    // same holds for a NaN value, which comes back as NaN.
    EXPECT_EQ(ClampSetting(3, -NAN, NAN), 3) << "NaN bounds clamp nothing";
}

// ---- Angles ------------------------------------------------------------------------------------

struct WrapCase {
    const char* what;
    float deg, wrapped;
};
VX_CASE_PRINTER(WrapCase)

class WrapDegCases : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapDegCases, BringsIntoMinus180To180) {
    EXPECT_FLOAT_EQ(WrapDeg(GetParam().deg), GetParam().wrapped);
}

// Both ends of the range are kept: 180 and -180 stay as they are, and 540 lands on 180, not -180.
// NaN and both infinities are expected to give 0.
INSTANTIATE_TEST_SUITE_P(Values, WrapDegCases,
                         ::testing::Values(WrapCase{"inside", 90, 90}, WrapCase{"180 stays", 180, 180},
                                           WrapCase{"minus 180 stays", -180, -180},
                                           WrapCase{"210", 210, -150}, WrapCase{"minus 190", -190, 170},
                                           WrapCase{"360", 360, 0}, WrapCase{"540", 540, 180},
                                           WrapCase{"a full turn and 10", 370, 10},
                                           WrapCase{"many turns", 3610, 10}, WrapCase{"NaN", NAN, 0},
                                           WrapCase{"infinity", INFINITY, 0},
                                           WrapCase{"minus infinity", -INFINITY, 0}),
                         VX_CASE_NAMES);

// At these sizes the gap between neighbouring floats far exceeds 360, so subtracting 360 leaves
// the value unchanged. The result must still fall within -180 to 180 and come back unchanged when
// wrapped again.
TEST(Angles, HugeHeadingsEndInRangeWithoutLooping) {
    for (float deg : {1e30f, -1e30f, 3.4e38f, 16777217.0f * 360.0f}) {
        float w = WrapDeg(deg);
        EXPECT_GE(w, -180.0f) << deg;
        EXPECT_LE(w, 180.0f) << deg;
        EXPECT_FLOAT_EQ(w, WrapDeg(w)) << deg;
    }
}

} // namespace
