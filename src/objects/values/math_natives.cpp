/*
 * Implements the maths functions that scripts call, largely as direct calls to the C++ library,
 * together with arithmetic helpers for JIT-compiled code. The variadic max, min and sum share one
 * fold over their arguments, and the JIT's integer power reuses mathPowInt, so both routes give
 * the same result. Seeding and drawing random numbers work on generator state kept in the support
 * library, so mathSrand affects later draws by other users of that generator on the same thread.
 */
#include "objects/values/math_natives.h"

#include <cmath>
#include <cstdarg>
#include <limits>

#include "objects/core/number_format.h"
#include "support/log.h"

namespace quarix {

namespace {

constexpr double kPi = 3.141592653589793;

enum class Fold { max, min, sum };

// Each argument is read as a double, so callers must pass real doubles: an int in the list would
// be undefined behaviour. A count of 0 or less reads nothing and gives 0.0. The list is used up
// here, and the caller still has to end it.
double fold(Fold how, int32_t count, va_list values) {
  if (count <= 0) return 0.0;
  double result = va_arg(values, double);
  for (int32_t i = 1; i < count; ++i) {
    const double value = va_arg(values, double);
    switch (how) {
      // Comparisons with NaN are false, so a later NaN is skipped by max and min, while a NaN in
      // first place stays as the result.
      case Fold::max: if (value > result) result = value; break;
      case Fold::min: if (value < result) result = value; break;
      case Fold::sum: result += value; break;
    }
  }
  return result;
}

}  // namespace

double mathCeil(double x) { return std::ceil(x); }
double mathFloor(double x) { return std::floor(x); }
bool mathIsInfinity(double x) { return std::isinf(x); }
bool mathIsNan(double x) { return std::isnan(x); }
double mathAbs(double x) { return std::fabs(x); }
double mathAcos(double x) { return std::acos(x); }
double mathAsin(double x) { return std::asin(x); }
double mathAtan(double x) { return std::atan(x); }
double mathAtan2(double y, double x) { return std::atan2(y, x); }
double mathCos(double x) { return std::cos(x); }
double mathExp(double x) { return std::exp(x); }
double mathLog10(double x) { return std::log10(x); }
double mathLn(double x) { return std::log(x); }

// Squares the base once per bit of the exponent and multiplies in the squares whose bit is set.
// For x = 2, n = 10 (binary 1010) it takes 4 and 256, giving 1024. With n = 0 the result is 1 for
// any x.
double mathPowInt(double x, int32_t n) {
  double result = 1.0;
  double base = x;
  // The magnitude in 64 bits: -INT32_MIN does not fit in an int32.
  int64_t k = n < 0 ? -static_cast<int64_t>(n) : n;
  for (;;) {
    if (k & 1) result *= base;
    // Leaves before a squaring that no remaining bit would use.
    if (k < 2) break;
    k >>= 1;
    base *= base;
  }
  // A negative exponent is handled by one reciprocal at the end: 2 to the -2 is 1 / 4.
  return n < 0 ? 1.0 / result : result;
}

double mathPow(double x, double y) { return std::pow(x, y); }
double mathSin(double x) { return std::sin(x); }
double mathSqrt(double x) { return std::sqrt(x); }
double mathTan(double x) { return std::tan(x); }
double mathToDegrees(double x) { return (x * 180.0) / kPi; }
double mathToRadians(double x) { return (x * kPi) / 180.0; }
int8_t mathSign(double x) { return x < 0 ? -1 : (x == 0 ? 0 : 1); }
double mathSinh(double x) { return std::sinh(x); }
double mathCosh(double x) { return std::cosh(x); }
double mathTanh(double x) { return std::tanh(x); }
uint8_t mathLobyte(uint16_t w) { return static_cast<uint8_t>(w & 0xFF); }
uint8_t mathHibyte(uint16_t w) { return static_cast<uint8_t>(w >> 8); }
uint16_t mathLoword(uint32_t d) { return static_cast<uint16_t>(d & 0xFFFF); }
uint16_t mathHiword(uint32_t d) { return static_cast<uint16_t>(d >> 16); }

void mathSrand(uint32_t seed) { seedRandomGenerator(seed); }
// Dividing by 32767 lets a draw of 32767 reach exactly 1.0, whereas mathRandScaled divides by
// 32768 and stays below a positive x for that draw.
double mathRand() { return nextRandom15() / 32767.0; }
double mathRandScaled(double x) { return nextRandom15() * (1.0 / 32768.0) * x; }

int64_t mathAbsInt64(int64_t n) {
  // The most negative value stays as it is (its magnitude does not fit).
  return n < 0 ? static_cast<int64_t>(0u - static_cast<uint64_t>(n)) : n;
}

int8_t mathSignInt64(int64_t n) { return n < 0 ? -1 : (n == 0 ? 0 : 1); }

double mathMax(int32_t count, ...) {
  va_list values;
  va_start(values, count);
  const double result = fold(Fold::max, count, values);
  va_end(values);
  return result;
}

double mathMin(int32_t count, ...) {
  va_list values;
  va_start(values, count);
  const double result = fold(Fold::min, count, values);
  va_end(values);
  return result;
}

double mathSum(int32_t count, ...) {
  va_list values;
  va_start(values, count);
  const double result = fold(Fold::sum, count, values);
  va_end(values);
  return result;
}

float angleToReal32(float angle) { return angle; }
// fmod keeps the sign of its input, so the range is open at -360 and 360 and not 0 to 360: 725
// gives 5 and -370 gives -10.
float real32ToAngle(float value) { return static_cast<float>(std::fmod(static_cast<double>(value), 360.0)); }

int64_t jitDivideInt64(int64_t a, int64_t b) {
  // Both cases are undefined in C++ and can trap on the processor: division by zero, and the
  // minimum divided by -1, whose quotient 2^63 does not fit.
  if (b == 0 || (b == -1 && a == std::numeric_limits<int64_t>::min())) {
    logPrintf(kLogWarning, "integer division by zero or overflow gives 0.");
    return 0;
  }
  return a / b;
}

double jitPowInt(double x, int32_t n) { return mathPowInt(x, n); }
uint64_t jitRealToUint64(double x) { return static_cast<uint64_t>(truncateRealToInt64(x)); }
uint64_t jitReal32ToUint64(float x) { return static_cast<uint64_t>(truncateRealToInt64(x)); }
float jitRemainderReal32(float a, float b) {
  return static_cast<float>(std::fmod(static_cast<double>(a), static_cast<double>(b)));
}

}  // namespace quarix
