// vec2/vec3/vec4 and vertex natives, against GLM for the arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <glm/glm.hpp>

#include "objects/values/matrix_natives.h"
#include "objects/values/vector_natives.h"

namespace quarix {
namespace {

using V2 = VectorNatives<Vec2>;
using V3 = VectorNatives<Vec3>;
using V4 = VectorNatives<Vec4>;

// EXPECT_FLOAT_EQ allows a difference of four units in the last place, so a slightly different
// rounding from GLM still passes.
void expectEq(const Vec4& a, const glm::vec4& b) {
  EXPECT_FLOAT_EQ(a.x, b.x);
  EXPECT_FLOAT_EQ(a.y, b.y);
  EXPECT_FLOAT_EQ(a.z, b.z);
  EXPECT_FLOAT_EQ(a.w, b.w);
}

TEST(VectorNatives, ArithmeticMatchesTheReference) {
  const Vec4 a{1.5f, -2, 3.25f, 8}, b{0.5f, 4, -1, 3};
  const glm::vec4 ga(1.5f, -2, 3.25f, 8), gb(0.5f, 4, -1, 3);
  expectEq(*V4::add(&a, &b), ga + gb);
  expectEq(*V4::subtract(&a, &b), ga - gb);
  expectEq(*V4::multiply(&a, &b), ga * gb);
  expectEq(*V4::divide(&a, &b), ga / gb);
  expectEq(*V4::negate(&a), -ga);
  EXPECT_FLOAT_EQ(V4::dotProduct(&a, &b), glm::dot(ga, gb));
  EXPECT_FLOAT_EQ(V4::length(&a), glm::length(ga));
  EXPECT_FLOAT_EQ(V4::distance(&a, &b), glm::distance(ga, gb));
  EXPECT_FLOAT_EQ(V4::distanceSquared(&a, &b), glm::dot(ga - gb, ga - gb));
  // c runs through all four compound forms in turn. The add and subtract cancel, leaving a for the
  // multiply, and the divide then undoes the multiply. This works because no component of b is
  // zero: x goes 1.5, 2, 1.5, 0.75, 1.5.
  Vec4 c = a;
  V4::addAssign(&c, &b);
  expectEq(c, ga + gb);
  V4::subtractAssign(&c, &b);
  V4::multiplyAssign(&c, &b);
  expectEq(c, ga * gb);
  V4::divideAssign(&c, &b);
  expectEq(c, ga);

  const Vec3 x{1, 0, 0}, y{0, 1, 0};
  // The operand order fixes the sign: x cross y is +z, and swapping them would give -1.
  const Vec3* z = vec3CrossProduct(&x, &y);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->z, 1.0f);
  const Vec2* filled = V2::fromReal(2.5f);
  EXPECT_EQ(filled->x, 2.5f);
  EXPECT_EQ(filled->y, 2.5f);
  EXPECT_EQ(V4::fromReal(2.5f)->w, 2.5f);
  const Vec2 zero{0, 0};
  EXPECT_TRUE(std::isinf(V2::divide(filled, &zero)->x)) << "IEEE division";
}

TEST(VectorNatives, ComparisonsHoldOnlyForEveryComponent) {
  struct Case {
    Vec2 a, b;
    bool eq, ne, lt, le, gt, ge;
    const char* why;
  };
  // The order comparisons need every component to agree, so less and greaterEqual can both be
  // false: with {1, 5} and {2, 3}, x is smaller but y is larger. notEqual is the exception, being
  // the opposite of equal, so one differing component or a NaN makes it true.
  const Case cases[] = {
      {{1, 2}, {2, 3}, false, true, true, true, false, false, "smaller in both"},
      {{1, 5}, {2, 3}, false, true, false, false, false, false, "mixed: neither < nor >="},
      {{2, 3}, {2, 3}, true, false, false, true, false, true, "equal"},
      {{NAN, 3}, {NAN, 3}, false, true, false, false, false, false, "NaN compares false"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(V2::equal(&c.a, &c.b), c.eq) << c.why;
    EXPECT_EQ(V2::notEqual(&c.a, &c.b), c.ne) << c.why;
    EXPECT_EQ(V2::less(&c.a, &c.b), c.lt) << c.why;
    EXPECT_EQ(V2::lessEqual(&c.a, &c.b), c.le) << c.why;
    EXPECT_EQ(V2::greater(&c.a, &c.b), c.gt) << c.why;
    EXPECT_EQ(V2::greaterEqual(&c.a, &c.b), c.ge) << c.why;
  }
  const Vec3 zero{0, 0, 0};
  EXPECT_FALSE(valueIsNull(&zero)) << "not is false for every value, the zero vector too";
}

TEST(VectorNatives, NormalizeLeavesZeroAloneAndScalesToUnitLength) {
  // Dividing by a zero length would turn both components into NaN, so this case has to skip the
  // scaling.
  Vec2 zero{0, 0};
  V2::normalize(&zero);
  EXPECT_EQ(zero.x, 0.0f);
  EXPECT_EQ(zero.y, 0.0f);
  Vec2 v{3, 4};
  V2::normalize(&v);
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.y, 0.8f);
  Vec4 q{1, 2, 3, 4};
  V4::normalize(&q);
  expectEq(q, glm::normalize(glm::vec4(1, 2, 3, 4)));
}

TEST(VectorNatives, MixedSizeAssignmentsZeroTheMissingComponents) {
  const Vec2 two{1, 2};
  const Vec3 three{1, 2, 3};
  const Vec4 four{1, 2, 3, 4};
  // Nines in the target show whether a missing component is really set to zero or just left as it
  // was.
  Vec4 target{9, 9, 9, 9};
  V4::assignFrom(&target, &two);
  expectEq(target, glm::vec4(1, 2, 0, 0));
  V4::assignFrom(&target, &three);
  expectEq(target, glm::vec4(1, 2, 3, 0));
  Vec3 t3{9, 9, 9};
  V3::assignFrom(&t3, &two);
  EXPECT_EQ(t3.z, 0.0f);
  // A longer source is cut instead: x, y and z are copied and w has no place to go.
  V3::assignFrom(&t3, &four);
  EXPECT_EQ(t3.z, 3.0f);
  Vec2 t2{9, 9};
  V2::assignFrom(&t2, &four);
  EXPECT_EQ(t2.y, 2.0f);
}

TEST(VectorNatives, TypeNamesAndNullOperands) {
  // The name comes from the static type, so a null instance still gets an answer.
  EXPECT_EQ(toUtf8OrEmpty(V2::typeOf(nullptr)), "vec2");
  EXPECT_EQ(toUtf8OrEmpty(V3::typeOf(nullptr)), "vec3");
  EXPECT_EQ(toUtf8OrEmpty(V4::typeOf(nullptr)), "vec4");
  EXPECT_EQ(toUtf8OrEmpty(vertexTypeOf(nullptr)), "vertex");
  const Vec3 a{1, 2, 3};
  // A null operand makes arithmetic return null and a comparison return false, so callers must
  // check an arithmetic result before reading it.
  EXPECT_EQ(V3::add(&a, nullptr), nullptr);
  EXPECT_FALSE(V3::equal(nullptr, &a));
  V3::assign(nullptr, &a);  // logged, no crash
}

TEST(Vertex, AssignmentCopiesEveryByteAndMembersHaveFixedOffsets) {
  Vertex source;
  // Clearing the whole record gives every byte a known value, so the memcmp below compares nothing
  // indeterminate.
  std::memset(&source, 0, sizeof source);
  source.position = {1, 2, 3};
  source.normal.y = 5;
  // Copying this member as a float could set the quiet bit on some hardware and change the value,
  // so the assignment has to preserve raw bits.
  source.diffuse = 0x7FA00001;  // a signalling-NaN bit pattern as a float
  Vertex copy;
  // A filler unlike the source exposes any byte that the assignment skips.
  std::memset(&copy, 0xCD, sizeof copy);
  vertexAssign(&copy, &source);
  EXPECT_EQ(std::memcmp(&copy, &source, sizeof(Vertex)), 0);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&copy);
  float normalY;
  // The offsets are written as numbers so that a reordered or resized member fails here. memcpy
  // reads the values without aliasing or alignment trouble.
  std::memcpy(&normalY, bytes + 24, 4);
  EXPECT_EQ(normalY, 5.0f);
  uint32_t colour;
  std::memcpy(&colour, bytes + 56, 4);
  EXPECT_EQ(colour, 0x7FA00001u);
}

}  // namespace
}  // namespace quarix
