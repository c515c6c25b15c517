/*
 * Checks the numeric natives and the arithmetic helpers for jitted code at the inputs where plain
 * C++ arithmetic is undefined, surprising or dependent on a convention. Most cases are independent
 * calls with a fixed result. The random functions are the exception: they share one generator, so
 * each sequence depends on the last mathSrand call and on every draw since.
 */
#include "objects/values/math_natives.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace quarix {
namespace {

TEST(MathNativesTest, FunctionRows) {
  // Results are widened to double so that one loop can compare them all. The first argument of
  // mathMax, mathMin and mathSum is the number of values that follow. Exponent INT32_MIN is listed
  // because negating it overflows 32 bits. A later NaN loses because comparisons with NaN are
  // false.
  struct Row {
    double actual, expected;
    const char* why;
  } rows[] = {
      {mathLog10(1000), 3, "log is base 10"},
      {mathLn(1), 0, "ln is natural"},
      {mathPowInt(2, -2), 0.25, "negative integer power"},
      {mathPowInt(0, 0), 1, "anything to the 0 is 1"},
      {mathPowInt(3, 5), 243, "repeated squaring"},
      {mathPowInt(2, std::numeric_limits<int32_t>::min()), 0, "the most negative exponent"},
      {mathPowInt(-2, 3), -8, "odd power keeps the sign"},
      {mathPow(4, 0.5), 2, "real power"},
      {mathToDegrees(3.141592653589793), 180, "to_degrees"},
      {mathToRadians(90), 3.141592653589793 / 2, "to_radians"},
      {mathAtan2(1, 0), 3.141592653589793 / 2, "first argument is y"},
      {real32ToAngle(450), 90, "angle of 450"},
      {real32ToAngle(-90), -90, "remainder keeps the sign"},
      {real32ToAngle(720), 0, "whole turns"},
      {mathMax(1, 3.0), 3, "one value"},
      {mathMax(3, 1.0, 5.0, 2.0), 5, "max"},
      {mathMin(3, 4.0, -1.0, 2.0), -1, "min"},
      {mathSum(3, 1.0, 2.0, 3.5), 6.5, "sum"},
      {mathMax(2, 1.0, NAN), 1, "a later NaN is never taken"},
      {mathAbs(-2.5), 2.5, "abs"},
      {jitRemainderReal32(7.5f, 2.0f), 1.5, "fmodf"},
  };
  for (const Row& row : rows) EXPECT_NEAR(row.actual, row.expected, 1e-12) << row.why;
  // Kept out of the table because EXPECT_NEAR cannot succeed with a NaN.
  EXPECT_TRUE(std::isnan(mathMin(2, NAN, 1.0))) << "a NaN first value is returned";
}

TEST(MathNativesTest, IntegersSignsAndBytes) {
  EXPECT_EQ(mathSign(-0.0), 0);
  EXPECT_EQ(mathSign(-3.0), -1);
  // NaN is neither equal to zero nor below it, and ends up with sign 1.
  EXPECT_EQ(mathSign(NAN), 1);
  EXPECT_EQ(mathSignInt64(-5), -1);
  EXPECT_EQ(mathAbsInt64(-5), 5);
  // The positive counterpart, 2^63, does not fit in int64, so the value comes back unchanged.
  EXPECT_EQ(mathAbsInt64(std::numeric_limits<int64_t>::min()), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(mathHibyte(0x1234), 0x12);
  EXPECT_EQ(mathLobyte(0x1234), 0x34);
  // 65537 is 0x10001, one in each half.
  EXPECT_EQ(mathLoword(65537), 1);
  EXPECT_EQ(mathHiword(65537), 1);
  EXPECT_TRUE(mathIsNan(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_TRUE(mathIsInfinity(-std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(mathIsNan(1.0));
  EXPECT_FALSE(mathIsInfinity(1e308));
}

// Nothing may draw between seeding and the expected values, since an extra draw shifts the whole
// sequence. The ranges differ: the scaled form stays strictly below its limit, while mathRand may
// reach 1.0.
TEST(MathNativesTest, RandomSequenceIsReproducible) {
  mathSrand(1);
  // The generator's first values for seed 1.
  const int32_t expected[] = {41, 18467, 6334, 26500, 19169};
  for (int32_t value : expected) EXPECT_EQ(nextRandom15(), value);
  mathSrand(7);
  const double first = mathRand();
  mathSrand(7);
  EXPECT_EQ(mathRand(), first);
  for (int i = 0; i < 20000; ++i) {
    const double r = mathRandScaled(10);
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 10.0);
    const double unit = mathRand();
    ASSERT_LE(unit, 1.0);
  }
}

TEST(MathNativesTest, JitSupportRoutines) {
  EXPECT_EQ(jitDivideInt64(-7, 2), -3);
  EXPECT_EQ(jitDivideInt64(7, 0), 0);
  // The true quotient 2^63 does not fit, and a bare C++ division would be undefined here, as it is
  // for a zero divisor. Both give 0.
  EXPECT_EQ(jitDivideInt64(std::numeric_limits<int64_t>::min(), -1), 0);
  // This is 2^63 - 1024, the largest double below 2^63.
  EXPECT_EQ(jitRealToUint64(9223372036854774784.0), 9223372036854774784ull) << "below 2^63 converts exactly";
  EXPECT_EQ(jitRealToUint64(NAN), 0u);
  EXPECT_EQ(jitReal32ToUint64(3.9f), 3u);
  EXPECT_EQ(jitPowInt(2, 10), 1024);
}

}  // namespace
}  // namespace quarix
