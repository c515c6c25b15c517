// mat4 and quat natives and the shared matrix operations, checked against
// an independent reference (GLM, column-major like our records).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "objects/values/matrix_natives.h"
#include "objects/values/matrix_ops.h"
#include "objects/values/vector_natives.h"

namespace quarix {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Both sides store columns one after the other, so the 16 floats can be copied as they are. The
// flag is cleared because a false flag merely means "not known to be identity"; a true one could
// trigger shortcuts that ignore the copied elements.
Mat4 fromGlm(const glm::mat4& g) {
  Mat4 m;
  std::memcpy(m.m, glm::value_ptr(g), sizeof m.m);
  m.identity = false;
  return m;
}

// The records keep w last, while glm's constructor takes it first, so the two conversions list the
// components in a different order.
Quat fromGlm(const glm::quat& g) { return Quat{g.x, g.y, g.z, g.w}; }
glm::quat toGlm(const Quat& q) { return glm::quat(q.w, q.x, q.y, q.z); }

// Compares elements only; the identity flag has to be checked separately.
void expectNear(const Mat4& actual, const glm::mat4& expected, float tolerance = 1e-5f) {
  const float* e = glm::value_ptr(expected);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], e[i], tolerance) << "element " << i;
}

void expectNear(const Quat& actual, const Quat& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
  EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// Quaternions q and -q are the same rotation.
void expectSameRotation(const Quat& actual, const Quat& expected) {
  // A negative dot product means the two lie on opposite sides of the sphere; flipping one lets
  // the components be compared directly.
  const float sign = (actual.x * expected.x + actual.y * expected.y + actual.z * expected.z +
                      actual.w * expected.w) < 0 ? -1.0f : 1.0f;
  expectNear(Quat{sign * actual.x, sign * actual.y, sign * actual.z, sign * actual.w}, expected);
}

// Unlike a matrix from fromGlm, this one has its identity flag set.
Mat4 identity() {
  Mat4 m;
  mat4::setIdentity(m);
  return m;
}

const glm::mat4 kTranslate = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3));
const glm::mat4 kTurnZ = glm::rotate(glm::mat4(1.0f), kPi / 2, glm::vec3(0, 0, 1));
const glm::mat4 kScaled = glm::scale(glm::mat4(1.0f), glm::vec3(2, 3, 4));

TEST(Mat4Product, IsTheOrdinaryProductOfColumnMajorMatrices) {
  // Translation times rotation: the rotation applies first.
  Mat4 a = fromGlm(kTranslate), b = fromGlm(kTurnZ);
  // Order matters here: rotating after translating would also turn the offset (1, 2, 3) and give a
  // different matrix.
  Mat4* product = mat4Multiply(&a, &b);
  ASSERT_NE(product, nullptr);
  expectNear(*product, kTranslate * kTurnZ);
  EXPECT_FALSE(product->identity);
  Vec3 point{1, 0, 0};
  mat4::transformPoint(*product, point);
  EXPECT_NEAR(point.x, 1.0f, 1e-6f);  // (1,0,0) turned to (0,1,0), then moved by (1,2,3)
  EXPECT_NEAR(point.y, 3.0f, 1e-6f);
  EXPECT_NEAR(point.z, 3.0f, 1e-6f);

  Mat4 c = fromGlm(kTranslate);
  // The first operand is both input and result, so an element must not be overwritten while later
  // ones still need it.
  mat4MultiplyAssign(&c, &b);  // "mL" writes the same product into its first operand
  expectNear(c, kTranslate * kTurnZ);
  Mat4 d = fromGlm(kScaled);
  mat4::product(d, d, d);  // the result may alias both operands
  expectNear(d, kScaled * kScaled);
}

TEST(Mat4Identity, TestToleranceAndFlag) {
  struct Case {
    int element;
    float value;
    bool isIdentity;
    const char* why;
  };
  const Case cases[] = {
      {0, 1.0000005f, true, "diagonal within 1e-6"},
      {0, 1.00001f, false, "diagonal beyond 1e-6"},
      {4, 1e-6f, true, "off-diagonal at the bound"},
      {4, 2e-6f, false, "off-diagonal beyond the bound"},
      {13, NAN, false, "a NaN is never identity"},
  };
  for (const Case& c : cases) {
    Mat4 m = identity();
    // Cleared so that the answer has to come from the elements. isIdentity also writes its result
    // back into the flag, which the last check of the loop confirms.
    m.identity = false;
    m.m[c.element] = c.value;
    EXPECT_EQ(mat4::isIdentity(m), c.isIdentity) << c.why;
    EXPECT_EQ(m.identity, c.isIdentity) << c.why;
  }
}

TEST(Mat4Identity, ProductShortcutsCopyTheOtherOperand) {
  Mat4 nearIdentity = identity();
  nearIdentity.identity = false;
  // Close enough to 1 to pass as identity, yet a full multiplication would scale a row of b and
  // change its bits. The bytewise comparison below therefore proves that b was copied.
  nearIdentity.m[5] = 1.0000005f;
  Mat4 b = fromGlm(kTurnZ);
  Mat4* result = mat4Multiply(&nearIdentity, &b);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(std::memcmp(result->m, b.m, sizeof b.m), 0) << "small deviations of a are dropped";
  EXPECT_TRUE(nearIdentity.identity) << "the test sets the operand's flag";

  // Here the identity is the second operand, so the copy comes from the first. Comparing
  // sizeof(Mat4) bytes covers the flag as well.
  Mat4 flagged = identity();
  Mat4* copyOfA = mat4Multiply(&b, &flagged);
  ASSERT_NE(copyOfA, nullptr);
  EXPECT_EQ(std::memcmp(copyOfA, &b, sizeof(Mat4)), 0);

  // "mL": unchanged when b is identity; a copy of b (flag included) when a is.
  Mat4 a = fromGlm(kTranslate);
  // A snapshot, since the assignment must leave its first operand untouched bit for bit.
  const Mat4 before = a;
  mat4MultiplyAssign(&a, &flagged);
  EXPECT_EQ(std::memcmp(&a, &before, sizeof(Mat4)), 0);
  Mat4 i = identity();
  mat4MultiplyAssign(&i, &b);
  EXPECT_EQ(std::memcmp(&i, &b, sizeof(Mat4)), 0);

  // After a += b the flag is gone, so the shortcut no longer applies.
  Mat4 e = identity();
  // All zero except x translation 5, so adding it to the identity yields a plain translation. Were
  // the flag to survive the addition, the next product could return b and lose the move.
  Mat4 zero = fromGlm(glm::mat4(0.0f));
  zero.m[12] = 5.0f;
  mat4AddAssign(&e, &zero);
  EXPECT_FALSE(e.identity);
  Mat4* moved = mat4Multiply(&e, &b);
  expectNear(*moved, glm::translate(glm::mat4(1.0f), glm::vec3(5, 0, 0)) * kTurnZ);
}

// The flag is a hint that has to be confirmed against the elements before a shortcut is taken,
// because element stores bypass it.
TEST(Mat4Identity, AStoreIntoAnElementEndsTheShortcutsWithTheFlagStillSet) {
  // A script's "m.m12 = 5" is a plain store: the flag stays set.
  Mat4 stored = identity();
  stored.m[12] = 5.0f;
  Mat4 b = fromGlm(kTurnZ);
  // Trusting the flag would return b alone, without the translation by 5.
  expectNear(*mat4Multiply(&stored, &b), glm::translate(glm::mat4(1.0f), glm::vec3(5, 0, 0)) * kTurnZ);
  EXPECT_FALSE(stored.identity) << "the test clears the stale flag";
  Mat4 other = identity();
  other.m[12] = 6.0f;
  // Translations 6 and 5. The product above has already cleared the flag of stored, so this pair
  // differs in flags too; the pair below covers two set flags.
  EXPECT_FALSE(mat4Equal(&other, &stored));
  Mat4 flagged = identity();
  flagged.m[12] = 6.0f;
  Mat4 unit = identity();
  EXPECT_FALSE(mat4Equal(&flagged, &unit)) << "both flags set, but one is no longer the identity";
}

TEST(Mat4Natives, EqualityElementwiseArithmeticAndNegation) {
  Mat4 a = identity(), b = identity();
  // Still within the identity tolerance, so the set flag is confirmed and the small difference is
  // ignored.
  b.m[0] = 1.0000005f;  // both flagged: equal whatever the elements
  EXPECT_TRUE(mat4Equal(&a, &b));
  // Equality confirms a set flag but does not raise a cleared one. With one flag gone the elements
  // are compared exactly, and 1 against 1.0000005 differs.
  a.identity = false;
  EXPECT_FALSE(mat4Equal(&a, &b));
  Mat4 c = identity();
  c.identity = false;
  a.m[0] = 1.0f;
  EXPECT_TRUE(mat4Equal(&a, &c)) << "no flag: exact elementwise comparison";
  EXPECT_FALSE(mat4NotEqual(&a, &c));

  Mat4 t = fromGlm(kTranslate), r = fromGlm(kTurnZ);
  expectNear(*mat4Add(&t, &r), kTranslate + kTurnZ);
  expectNear(*mat4Subtract(&t, &r), kTranslate - kTurnZ);
  Mat4* negated = mat4Negate(&t);
  expectNear(*negated, -kTranslate);
  EXPECT_FALSE(mat4Equal(negated, &t));
  // Fills all 16 elements. The reference is built from four vectors because glm::mat4(2.5f) would
  // set just the diagonal.
  Mat4* filled = mat4FromReal(2.5f);
  expectNear(*filled, glm::mat4(glm::vec4(2.5f), glm::vec4(2.5f), glm::vec4(2.5f), glm::vec4(2.5f)));
  EXPECT_FALSE(valueIsNull(&t));
  EXPECT_TRUE(valueIsNull(nullptr));
}

TEST(QuatConversions, MatchTheReferenceAndInvertEachOther) {
  const Quat cases[] = {
      {0, 0, 0.70710678f, 0.70710678f},  // 90 degrees about z
      fromGlm(glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 3)))),
      fromGlm(glm::angleAxis(2.9f, glm::normalize(glm::vec3(-1, 0.5f, 0.2f)))),
      {1, 0, 0, 0},  // 180 degrees about x: trace -1, a diagonal branch
      {0, 1, 0, 0},
      {0, 0, 1, 0},
  };
  for (const Quat& q : cases) {
    Mat4 m;
    mat4AssignQuat(&m, &q);
    expectNear(m, glm::mat4_cast(toGlm(q)));
    Quat back;
    quatAssignMatrix(&back, &m);
    // The sign is lost in the matrix, since q and -q give the same one, so the round trip may
    // return either.
    expectSameRotation(back, q);
    expectSameRotation(back, fromGlm(glm::quat_cast(glm::mat4_cast(toGlm(q)))));
  }
}

// Turns about two different axes do not commute, so swapped operands would show up in either form
// of the operator.
TEST(QuatProducts, BothOperatorsGiveTheHamiltonProductInMatrixOrder) {
  const Quat p = fromGlm(glm::angleAxis(0.6f, glm::vec3(1, 0, 0)));
  const Quat q = fromGlm(glm::angleAxis(1.1f, glm::vec3(0, 1, 0)));
  Quat* product = quatMultiplyNative(&p, &q);
  ASSERT_NE(product, nullptr);
  expectNear(*product, fromGlm(toGlm(p) * toGlm(q)));
  Quat inPlace = p;
  quatMultiplyAssign(&inPlace, &q);
  expectNear(inPlace, *product);
  // The rotation of p·q is the matrix product of the two rotations.
  Mat4 mp, mq, mpq;
  quat::toMat4(p, mp);
  quat::toMat4(q, mq);
  quat::toMat4(*product, mpq);
  // Ties the two conventions together: code may combine rotations as quaternions or as matrices,
  // in the same order, and get the same result.
  Mat4 combined;
  mat4::multiplyElements(mp, mq, combined);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(mpq.m[i], combined.m[i], 1e-5f);
}

TEST(QuatNatives, EulerComponentwiseInverseNormalize) {
  const Vec3 angles{0.3f, -0.8f, 1.7f};
  Quat fromAngles;
  quatAssignEuler(&fromAngles, &angles);
  // The three angles are in radians, about x, y and z in that order.
  expectNear(fromAngles, fromGlm(glm::quat(glm::vec3(angles.x, angles.y, angles.z))));

  Quat q{1, 2, 3, 4};
  quatInverse(&q);
  // Only x, y and z change sign. The squared length here is 30 and nothing is divided by it, so
  // the result is the inverse rotation for unit quaternions only; normalize first.
  expectNear(q, Quat{-1, -2, -3, 4}, 0.0f);
  Quat zero{0, 0, 0, 0};
  // A zero length must not be divided by, or all four components would become NaN.
  quatNormalizeNative(&zero);
  expectNear(zero, Quat{0, 0, 0, 0}, 0.0f);
  Quat n{1, 2, 3, 4};
  quatNormalizeNative(&n);
  expectNear(n, fromGlm(glm::normalize(glm::quat(4, 1, 2, 3))));

  const Quat a{1, 2, 3, 4}, b{0.5f, -1, 2, 8};
  // The inputs and results are small binary fractions, exact in float, so a tolerance of 0 is
  // enough.
  expectNear(*quatAdd(&a, &b), Quat{1.5f, 1, 5, 12}, 0.0f);
  expectNear(*quatSubtract(&a, &b), Quat{0.5f, 3, 1, -4}, 0.0f);
  expectNear(*quatNegate(&a), Quat{-1, -2, -3, -4}, 0.0f);
  EXPECT_TRUE(quatEqual(&a, &a));
  EXPECT_TRUE(quatNotEqual(&a, &b));
}

TEST(QuatSlerp, ShortArcAndLinearBlendOfNearlyEqualKeys) {
  // Both keys turn about z, so the blend can be read as an angle: u = 0.5 between 0.2 and 1.4 is a
  // turn by 0.8.
  const Quat a = fromGlm(glm::angleAxis(0.2f, glm::vec3(0, 0, 1)));
  const Quat b = fromGlm(glm::angleAxis(1.4f, glm::vec3(0, 0, 1)));
  for (float u : {0.0f, 0.25f, 0.5f, 1.0f}) {
    expectNear(quat::slerp(a, b, u), fromGlm(glm::slerp(toGlm(a), toGlm(b), u)));
  }
  // The same rotation as a with a dot product of -1. Without flipping one key the blend would take
  // the long way round or divide by a vanishing sine; with the flip it stays at a.
  const Quat minusA{-a.x, -a.y, -a.z, -a.w};
  for (float u : {0.0f, 0.3f, 1.0f}) expectNear(quat::slerp(a, minusA, u), a);
  // So close to a that the sine of the angle between them is almost 0, and the usual weights would
  // divide by it. The result must be the plain average of the two.
  const Quat nearlyA{a.x, a.y, a.z + 1e-7f, a.w};
  const Quat half = quat::slerp(a, nearlyA, 0.5f);
  EXPECT_FLOAT_EQ(half.z, 0.5f * a.z + 0.5f * nearlyA.z);
}

TEST(MatrixOps, RotationTransformsAndInverse) {
  Mat4 rotation = identity();
  rotation.m[12] = 9.0f;  // kept: only the 3x3 part is written
  mat4::setRotation(rotation, 0.4f, -1.2f, 2.2f);
  EXPECT_FALSE(rotation.identity);
  // Read from right to left: the turn about x applies first, then y, then z.
  glm::mat4 expected = glm::eulerAngleZ(2.2f) * glm::eulerAngleY(-1.2f) * glm::eulerAngleX(0.4f);
  expected[3][0] = 9.0f;
  expectNear(rotation, expected);

  Mat4 quarterTurn = identity();
  mat4::setRotation(quarterTurn, 0, 0, kPi / 2);
  Vec3 direction{1, 0, 0};
  mat4::transformVector(quarterTurn, direction);
  EXPECT_NEAR(direction.x, 0.0f, 1e-6f);
  EXPECT_NEAR(direction.y, 1.0f, 1e-6f);

  // Element 12 to 14 hold the translation. A point takes it on; a direction does not, so a zero
  // vector stays at zero.
  Mat4 moved = fromGlm(glm::translate(glm::mat4(1.0f), glm::vec3(5, 6, 7)));
  Vec3 origin{0, 0, 0}, still{0, 0, 0};
  mat4::transformPoint(moved, origin);
  mat4::transformVector(moved, still);
  EXPECT_EQ(origin.x, 5.0f);
  EXPECT_EQ(origin.z, 7.0f);
  EXPECT_EQ(still.x, 0.0f);

  // Scale, rotation and translation together: with unequal scale factors, merely transposing the
  // 3x3 part would not give its inverse.
  const glm::mat4 affine = kTranslate * kTurnZ * kScaled;
  Mat4 inverse;
  mat4::inverseAffine(fromGlm(affine), inverse);
  expectNear(inverse, glm::inverse(affine));
  // Flattening y makes the determinant 0. The inverse is then not finite and no failure is
  // reported, so callers that may pass such a matrix have to test the result.
  Mat4 flat = fromGlm(glm::scale(glm::mat4(1.0f), glm::vec3(1, 0, 1)));
  mat4::inverseAffine(flat, inverse);
  EXPECT_FALSE(std::isfinite(inverse.m[0]));
}

// The two projections use different depth ranges, as the reference names show: the orthographic
// one maps near to far onto 0 to 1, the frustum onto -1 to 1. Both are right-handed, looking down
// negative z.
TEST(MatrixOps, ProjectionsAndLookAt) {
  Mat4 m;
  mat4::setOrtho(m, -2, 6, -1, 3, 0.5f, 40);
  expectNear(m, glm::orthoRH_ZO(-2.0f, 6.0f, -1.0f, 3.0f, 0.5f, 40.0f));
  mat4::setFrustum(m, -1, 1, -0.75f, 0.75f, 1, 100);
  expectNear(m, glm::frustumRH_NO(-1.0f, 1.0f, -0.75f, 0.75f, 1.0f, 100.0f));
  mat4::setLookAt(m, Vec3{3, 4, 5}, Vec3{0, 1, 0}, Vec3{0, 1, 0});
  expectNear(m, glm::lookAtRH(glm::vec3(3, 4, 5), glm::vec3(0, 1, 0), glm::vec3(0, 1, 0)));
  // Eye and target coincide, so there is no viewing direction to normalize; the zero vector has to
  // pass through as zero.
  mat4::setLookAt(m, Vec3{1, 1, 1}, Vec3{1, 1, 1}, Vec3{0, 1, 0});
  for (float e : m.m) EXPECT_FALSE(std::isnan(e)) << "eye on target leaves zero axes, not NaN";
}

TEST(Vec3Ops, NormalizeAndCross) {
  Vec3 zero{0, 0, 0};
  // Leaves a zero vector alone instead of dividing by its length; the look-at case above depends
  // on the same behaviour for its axes.
  vec3::normalize(zero);
  EXPECT_EQ(zero.x, 0.0f);
  // Length 5, so the result is (0.6, 0, 0.8).
  Vec3 v{3, 0, 4};
  vec3::normalize(v);
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.z, 0.8f);
  // By hand: (2*2 - 3*0.5, 3*(-4) - 1*2, 1*0.5 - 2*(-4)) = (2.5, -14, 8.5). Swapping the operands
  // would negate all three.
  const Vec3 c = vec3::cross(Vec3{1, 2, 3}, Vec3{-4, 0.5f, 2});
  const glm::vec3 g = glm::cross(glm::vec3(1, 2, 3), glm::vec3(-4, 0.5f, 2));
  EXPECT_FLOAT_EQ(c.x, g.x);
  EXPECT_FLOAT_EQ(c.y, g.y);
  EXPECT_FLOAT_EQ(c.z, g.z);
}

}  // namespace
}  // namespace quarix
