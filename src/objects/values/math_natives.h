#pragma once
// The mathematical natives of scripts and the support routines that the JIT
// links compiled code against. Angles of the trigonometric natives are in
// radians; angle32 is degrees held in a real32.

#include <cstdint>
#include "support/random_generator.h"

namespace quarix {

double mathCeil(double x);
double mathFloor(double x);
bool mathIsInfinity(double x);
bool mathIsNan(double x);
double mathAbs(double x);
double mathAcos(double x);
double mathAsin(double x);
double mathAtan(double x);
double mathAtan2(double y, double x);
double mathCos(double x);
double mathExp(double x);
double mathLog10(double x);  // "log"
double mathLn(double x);     // "ln"
double mathPowInt(double x, int32_t n);
double mathPow(double x, double y);
double mathSin(double x);
double mathSqrt(double x);
double mathTan(double x);
double mathToDegrees(double x);
double mathToRadians(double x);
int8_t mathSign(double x);
double mathSinh(double x);
double mathCosh(double x);
double mathTanh(double x);
uint8_t mathLobyte(uint16_t w);
uint8_t mathHibyte(uint16_t w);
uint16_t mathLoword(uint32_t d);
uint16_t mathHiword(uint32_t d);
void mathSrand(uint32_t seed);
double mathRand();
double mathRandScaled(double x);
int64_t mathAbsInt64(int64_t n);
int8_t mathSignInt64(int64_t n);
// max, min, sum: the count of values (the first included), then the reals.
double mathMax(int32_t count, ...);
double mathMin(int32_t count, ...);
double mathSum(int32_t count, ...);
float angleToReal32(float angle);  // to(angle32) -> real32
float real32ToAngle(float value);  // to(real32) -> angle32

// The per-thread generator behind srand and rand lives in the support
// library (support/random_generator.h), shared with the image operations.

// Support routines for compiled code, under the JIT symbol names
// "__divdi3", "__powidf2", "__fixunsdfdi", "__fixunssfdi" and "fmodf".
int64_t jitDivideInt64(int64_t a, int64_t b);
double jitPowInt(double x, int32_t n);
uint64_t jitRealToUint64(double x);
uint64_t jitReal32ToUint64(float x);
float jitRemainderReal32(float a, float b);

}  // namespace quarix
