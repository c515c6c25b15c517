// path_2d and path_3d: their records as the code generator lays them out,
// the drawing methods' commands, and the white line mesh the render
// callback builds from the flattened points (split past 16-bit indices).
#include <gtest/gtest.h>

#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "compiler/jit/jit.h"
#include "compiler/codegen/types.h"
#include "objects/test_log_capture.h"
#include "scene3d/records/mesh_component.h"
#include "shapes/path_declarer.h"
#include "shapes/path_natives.h"
#include "types/record_offsets.h"

namespace quarix {
namespace {

// SetUp opens a module and a scope, declares the built-in types and lays out the pending classes
// before a test declares a path class. That order gives the declarers a Types they can add to, and
// a fresh one is made for each test.
class PathClassesTest : public ::testing::Test {
protected:
  void SetUp() override {
    types.beginModule("shapes");
    types.pushScope();
    types.declareBuiltinTypes();
    types.layoutPendingClasses(true);
  }

  // Compares each named member's offset in the generated layout with the offset the C++ compiler
  // gives, then the total size. The null check is an ASSERT because owner is dereferenced below;
  // it returns from this helper only, so the calling test goes on.
  void expectLayout(TypeDescriptor* owner, const std::vector<std::pair<const char*, size_t>>& expected, size_t size) {
    ASSERT_NE(owner, nullptr);
    for (const auto& [name, offset] : expected) {
      EXPECT_EQ(test::memberOffset(owner, name), static_cast<int64_t>(offset)) << owner->name << "." << name;
    }
    // The size catches what the offsets cannot: an extra member or different padding after the
    // last one listed.
    EXPECT_EQ(types.typeSize(owner->code), size) << owner->name;
  }

  Types types;
};

// The drawing methods reach a path through the C++ record, generated code through the declared
// layout. A field that is added, moved or resized on one side must change on the other too, and
// needs its row here.
TEST_F(PathClassesTest, RecordsMatchTheCompiledLayouts) {
  expectLayout(declarePath2d(types),
               {{"stroke_color", offsetof(Path2dRecord, strokeColor)},
                {"COMPONENTS", offsetof(Path2dRecord, commands)},
                {"offset", offsetof(Path2dRecord, offset)},
                {"length", offsetof(Path2dRecord, length)},
                {"mass", offsetof(Path2dRecord, mass)},
                {"CURRENT_STROKE_WIDTH", offsetof(Path2dRecord, currentStrokeWidth)},
                {"tolerance", offsetof(Path2dRecord, tolerance)},
                {"closed", offsetof(Path2dRecord, closed)},
                {"POINTS", offsetof(Path2dRecord, points)}},
               sizeof(Path2dRecord));
  // The 3D list has no stroke width row: a 3D point's third value is its z, where a 2D point keeps
  // the width.
  expectLayout(declarePath3d(types),
               {{"stroke_color", offsetof(Path3dRecord, strokeColor)},
                {"COMPONENTS", offsetof(Path3dRecord, commands)},
                {"offset", offsetof(Path3dRecord, offset)},
                {"length", offsetof(Path3dRecord, length)},
                {"mass", offsetof(Path3dRecord, mass)},
                {"tolerance", offsetof(Path3dRecord, tolerance)},
                {"closed", offsetof(Path3dRecord, closed)},
                {"POINTS", offsetof(Path3dRecord, points)}},
               sizeof(Path3dRecord));
}

// A constructed path, destroyed with its test.
struct Path2d {
  // The record member is value-initialised before the constructor body runs, so initPath2d starts
  // from a record without stray values.
  Path2d() { initPath2d(&record); }
  ~Path2d() { destroyPath2d(&record); }
  Path2dRecord record{};
  // Reaches through two nested bases to the part the render callback takes, so the dirty flag and
  // mesh components read here are the ones renderPath2d changes.
  VisobjRecord& visobj() { return record.base.base; }
  const PathCommandList& commands() const { return *record.commands; }
};

struct Path3d {
  Path3d() { initPath3d(&record); }
  ~Path3d() { destroyPath3d(&record); }
  Path3dRecord record{};
  VisobjRecord& visobj() { return record.base.base; }
};

// Takes the indices two at a time, one pair for each drawn segment: 0, 1, 1, 2, 2, 0 gives (0,1),
// (1,2), (2,0). No indices give an empty list, and an odd last index is left out by the i + 1
// test.
std::vector<std::pair<uint16_t, uint16_t>> linePairs(const MeshComponent& component) {
  std::vector<std::pair<uint16_t, uint16_t>> pairs;
  for (int32_t i = 0; i + 1 < component.indexCount; i += 2) pairs.push_back({component.indices[i], component.indices[i + 1]});
  return pairs;
}

// Both lists must exist from the start, though empty, since the methods and the other tests
// dereference them. The dirty flag starts false, so only a later change asks for a build.
TEST(Path2dObject, DefaultsAndAnUnchangedStart) {
  Path2d path;
  const Path2dRecord& r = path.record;
  EXPECT_EQ(r.strokeColor, 0x000000FFu);
  EXPECT_FLOAT_EQ(r.tolerance, 0.4f);
  EXPECT_FLOAT_EQ(r.currentStrokeWidth, 1.0f);
  EXPECT_FALSE(r.closed);
  EXPECT_EQ(r.length, 0.0f);
  ASSERT_NE(r.commands, nullptr);
  ASSERT_NE(r.points, nullptr);
  EXPECT_TRUE(r.commands->empty());
  EXPECT_FALSE(r.base.base.dirty);
  EXPECT_EQ(r.base.base.renderCallback, &renderPath2d);
}

// Three points need three vertices but six indices: the closing segment is the pair (2,0), which
// goes back to vertex 0 and does not repeat the point.
TEST(Path2dObject, AClosedTriangleDrawsThreeLinePairs) {
  Path2d path;
  path2dDoMove(&path.record, 0, 0);
  path2dDoLine(&path.record, 10, 0);
  path2dDoLine(&path.record, 10, 10);
  // Plain assignment to the field raises no flag; the path is already dirty from the drawing calls
  // above, which is what lets the render see the closing.
  path.record.closed = true;
  EXPECT_TRUE(path.visobj().dirty);
  EXPECT_EQ(renderPath2d(&path.visobj()), 0);
  EXPECT_FALSE(path.visobj().dirty);
  ASSERT_EQ(path.visobj().meshComponentCount, 1);
  const MeshComponent& lines = *path.visobj().meshComponents[0];
  EXPECT_EQ(lines.primitiveType, kPrimitiveLines);
  ASSERT_EQ(lines.vertexCount, 3);
  EXPECT_EQ(linePairs(lines), (std::vector<std::pair<uint16_t, uint16_t>>{{0, 1}, {1, 2}, {2, 0}}));
  EXPECT_FLOAT_EQ(lines.vertices[1].position.x, 10);
  EXPECT_FLOAT_EQ(lines.vertices[1].position.z, 0);
  EXPECT_EQ(lines.material.diffuse, 0xFFFFFFFFu);
  EXPECT_FALSE(lines.material.lighting);
  EXPECT_FALSE(lines.material.zbuffer);
  EXPECT_FALSE(lines.material.zwriteEnable);
  EXPECT_FLOAT_EQ(path.record.base.native.x, 10);
  EXPECT_FLOAT_EQ(path.record.base.native.y, 10);
  EXPECT_FLOAT_EQ(path.record.base.size.x, 10) << "the size follows the native size while it is zero";

  // Unchanged, the next render keeps what it built.
  const MeshComponent* built = path.visobj().meshComponents[0];
  EXPECT_EQ(renderPath2d(&path.visobj()), 0);
  EXPECT_EQ(path.visobj().meshComponents[0], built);
}

// A contour of one point still gives a component, but with no indices. The point lies at x 5 and
// the native width stays 0, so a position alone does not count as size.
TEST(Path2dObject, AMoveAloneDrawsNoLinePair) {
  Path2d path;
  path2dDoMove(&path.record, 5, 5);
  renderPath2d(&path.visobj());
  ASSERT_EQ(path.visobj().meshComponentCount, 1);
  EXPECT_EQ(path.visobj().meshComponents[0]->indexCount, 0);
  EXPECT_FLOAT_EQ(path.record.base.native.x, 0);
}

TEST(Path2dObject, WithoutPointsTheNativeSizeIsZero) {
  Path2d path;
  // No drawing method has run, so the flag is raised by hand; otherwise the render would treat the
  // path as unchanged and the size would go untested.
  path.record.base.base.dirty = true;
  renderPath2d(&path.visobj());
  EXPECT_EQ(path.record.base.native.x, 0.0f);
  EXPECT_EQ(path.record.base.native.y, 0.0f);
}

TEST(Path2dObject, DoLinesTakesPairsAndReportsALeftOver) {
  test::LogCapture log;
  Path2d path;
  // Four counts the receiver and three numbers: 1 and 2 make one line, and 3 has no partner, so it
  // is dropped with a warning. The pair becomes a line even though no move came before it.
  path2dDoLines(4, &path.record, 1.0, 2.0, 3.0);  // the count includes the receiver
  ASSERT_EQ(path.commands().size(), 1u);
  EXPECT_EQ(path.commands()[0].kind, kPathLineTo);
  EXPECT_FLOAT_EQ(path.commands()[0].p1.x, 1);
  EXPECT_FLOAT_EQ(path.commands()[0].p1.y, 2);
  EXPECT_NE(log.text().find("warning: incorrect number of arguments"), std::string::npos) << log.text();
  // Five counts the receiver and two full pairs, so two commands join the one already there and
  // make three.
  path2dDoLines(5, &path.record, 3.0, 4.0, 5.0, 6.0);
  EXPECT_EQ(path.commands().size(), 3u);
}

TEST(Path2dObject, TheStrokeWidthGoesIntoLaterPoints) {
  Path2d path;
  path2dDoMove(&path.record, 0, 0);
  // This render clears the flag the move raised; without it the check after path2dDoStrokeWidth
  // could not tell which call had marked the path.
  renderPath2d(&path.visobj());
  path2dDoStrokeWidth(&path.record, 3);
  EXPECT_FALSE(path.visobj().dirty) << "do_stroke_width alone does not mark the path changed";
  path2dDoLine(&path.record, 10, 0);
  // In 2D the z of a point carries the stroke width in force when the command was added. The move
  // keeps its old width, while the line and the close below take 3.
  EXPECT_FLOAT_EQ(path.commands()[1].p1.z, 3);
  path2dDoClose(&path.record);
  EXPECT_EQ(path.commands()[2].kind, kPathClose);
  EXPECT_FLOAT_EQ(path.commands()[2].p1.z, 3);
}

TEST(Path2dObject, ASplineWithoutAStartBeginsAtTheOrigin) {
  test::LogCapture log;
  Path2d path;
  path2dDoStrokeWidth(&path.record, 2);
  // The end point comes first in the arguments and goes to p1; the two controls follow into p2 and
  // p3. With no command before it, the spline first adds a move to the origin, hence two commands
  // from one call.
  path2dDoSpline(&path.record, 30, 0, 10, 5, 20, 5);
  ASSERT_EQ(path.commands().size(), 2u);
  EXPECT_EQ(path.commands()[0].kind, kPathMoveTo);
  EXPECT_FLOAT_EQ(path.commands()[0].p1.x, 0);
  const PathCommand& curve = path.commands()[1];
  EXPECT_EQ(curve.kind, kPathCubicTo);
  EXPECT_FLOAT_EQ(curve.p1.x, 30);
  EXPECT_FLOAT_EQ(curve.p2.x, 10);
  EXPECT_FLOAT_EQ(curve.p3.x, 20);
  EXPECT_NE(log.text().find("warning: spline needs starting point"), std::string::npos) << log.text();
  // The first control takes the width where the curve starts.
  path2dDoStrokeWidth(&path.record, 5);
  path2dDoSpline(&path.record, 60, 0, 40, 5, 50, 5);
  // Command 2 is the second spline, which follows a curve that ended at width 2. Its first control
  // keeps 2, while its second control and end point take the new 5, so the width changes along the
  // curve.
  EXPECT_FLOAT_EQ(path.commands()[2].p2.z, 2);
  EXPECT_FLOAT_EQ(path.commands()[2].p3.z, 5);
  EXPECT_FLOAT_EQ(path.commands()[2].p1.z, 5);
}

TEST(Path2dObject, ClearEmptiesAndResets) {
  Path2d path;
  path2dDoMove(&path.record, 0, 0);
  path2dDoLine(&path.record, 20, 30);
  renderPath2d(&path.visobj());
  // The render filled the size from the native size of 20 by 30. Putting it back to zero lets the
  // last checks show that clearing gives the path no size of its own.
  path.record.base.size = {0, 0};
  path2dDoStrokeWidth(&path.record, 4);
  path2dClear(&path.record);
  EXPECT_TRUE(path.commands().empty());
  EXPECT_FLOAT_EQ(path.record.currentStrokeWidth, 1);
  EXPECT_EQ(path.record.base.native.x, 0.0f);
  EXPECT_EQ(path.record.base.size.x, 0.0f);
  EXPECT_TRUE(path.visobj().dirty);
}

TEST(Path2dObject, ShiftMovesEveryPointButNotTheWidth) {
  Path2d path;
  path2dDoMove(&path.record, 1, 1);
  path2dDoSpline(&path.record, 5, 5, 2, 2, 3, 3);
  // Clears the flag raised by the drawing calls, so the check after the shift shows that
  // path2dDoShift raises it itself.
  renderPath2d(&path.visobj());
  path2dDoShift(&path.record, -10, 4);
  EXPECT_TRUE(path.visobj().dirty);
  // The shift is added to x and y: 1 - 10 = -9 for the move, and 2 + 4 = 6 for the first control.
  // The second control's z is still 1 because it holds a width, not a coordinate.
  EXPECT_FLOAT_EQ(path.commands()[0].p1.x, -9);
  EXPECT_FLOAT_EQ(path.commands()[1].p2.y, 6);
  EXPECT_FLOAT_EQ(path.commands()[1].p3.z, 1);
}

// One bad value refuses the whole call. The empty command list also proves that the spline checks
// its numbers before adding its move to the origin, since that move would otherwise stay behind.
TEST(Path2dObject, CoordinatesThatAreNotFiniteAreRefusedByName) {
  test::LogCapture log;
  Path2d path;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  path2dDoMove(&path.record, nan, 0);
  path2dDoLine(&path.record, 0, inf);
  path2dDoSpline(&path.record, 1, 1, nan, 1, 1, 1);
  path2dDoLines(3, &path.record, 1.0, static_cast<double>(nan));
  // With no points to move, a shift would leave no trace either way, so its log line is the only
  // sign that it was refused.
  path2dDoShift(&path.record, inf, 0);
  path2dDoStrokeWidth(&path.record, nan);
  EXPECT_TRUE(path.commands().empty());
  EXPECT_FLOAT_EQ(path.record.currentStrokeWidth, 1);
  for (const char* line : {"do_move: a coordinate is not a finite number; nothing is added",
                           "do_line: a coordinate is not a finite number", "do_spline: a coordinate",
                           "do_lines: a coordinate", "do_shift: a coordinate",
                           "do_stroke_width: the width is not a finite number; it is not changed"}) {
    EXPECT_NE(log.text().find(line), std::string::npos) << line << "\n" << log.text();
  }
}

TEST(Path2dObject, MoreThanSixteenBitsOfPointsAreSplitOverComponents) {
  // 70,000 points in one contour, closed: every segment, the closing one
  // too, lands in a component of at most 65,536 vertices.
  Path2d path;
  const int count = 70000;
  path2dDoMove(&path.record, 0, 0);
  // The points fill rows of 500: point 499 is (499,0) and point 500 is (0,1). Each step is
  // therefore 1 in x or a jump from 499 to 0, which the loop below uses to recognise a true
  // neighbour.
  for (int i = 1; i < count; ++i) path2dDoLine(&path.record, static_cast<float>(i % 500), static_cast<float>(i / 500));
  path.record.closed = true;
  renderPath2d(&path.visobj());
  const VisobjRecord& visobj = path.visobj();
  // 70,000 is above 65,536 but below twice that, so two components are enough.
  ASSERT_EQ(visobj.meshComponentCount, 2);
  EXPECT_TRUE(visobj.ownsMeshComponents);
  size_t segments = 0;
  for (int32_t c = 0; c < visobj.meshComponentCount; ++c) {
    const MeshComponent& component = *visobj.meshComponents[c];
    EXPECT_LE(component.vertexCount, 65536);
    for (const auto& [a, b] : linePairs(component)) {
      // Indices count from the start of their own component, not of the whole path. These are
      // ASSERTs because both are used to read the vertices next.
      ASSERT_LT(a, component.vertexCount);
      ASSERT_LT(b, component.vertexCount);
      const Vec3& p = component.vertices[a].position;
      const Vec3& q = component.vertices[b].position;
      // Neighbours in the grid, or the closing segment back to the origin.
      const bool closing = q.x == 0 && q.y == 0 && c == 1;
      EXPECT_TRUE(closing || std::fabs(q.x - p.x) == 1 || (q.x == 0 && p.x == 499)) << p.x << "," << p.y;
      ++segments;
    }
  }
  // An open run of 70,000 points has 69,999 segments, and closing adds one. A segment lost or
  // doubled where the components meet would change this sum.
  EXPECT_EQ(segments, static_cast<size_t>(count));
}

TEST(Path3dObject, ThePointsThirdValueIsZ) {
  Path3d path;
  path3dDoMove(&path.record, 0, 0, 0);
  path3dDoLine(&path.record, 10, 0, 5);
  // Seven counts the receiver and six numbers, which make two points of three values each. With
  // the move and the line that gives four vertices.
  path3dDoLines(7, &path.record, 10.0, 10.0, -5.0, 0.0, 10.0, 0.0);
  renderPath3d(&path.visobj());
  ASSERT_EQ(path.visobj().meshComponentCount, 1);
  const MeshComponent& lines = *path.visobj().meshComponents[0];
  ASSERT_EQ(lines.vertexCount, 4);
  EXPECT_FLOAT_EQ(lines.vertices[1].position.z, 5);
  EXPECT_FLOAT_EQ(lines.vertices[2].position.z, -5);
  // The native size is an extent, not a largest value: z runs from -5 to 5, which gives 10.
  EXPECT_FLOAT_EQ(path.record.base.native.z, 10);
  EXPECT_FLOAT_EQ(path.record.base.native.y, 10);
  // The path is open, so four points give three segments of two indices each.
  EXPECT_EQ(lines.indexCount, 6);
}

TEST(Path3dObject, ASplineWithoutAStartAndClear) {
  test::LogCapture log;
  Path3d path;
  // The end point (9,9,9) comes first, then the controls (1,2,3) and (4,5,6), so p2.z is 3 and
  // p3.z is 6. As in 2D, a missing start adds a move, which puts the curve at index 1.
  path3dDoSpline(&path.record, 9, 9, 9, 1, 2, 3, 4, 5, 6);
  ASSERT_EQ(path.record.commands->size(), 2u);
  EXPECT_FLOAT_EQ((*path.record.commands)[1].p2.z, 3);
  EXPECT_FLOAT_EQ((*path.record.commands)[1].p3.z, 6);
  EXPECT_NE(log.text().find("spline needs starting point"), std::string::npos);
  path3dDoClose(&path.record);
  EXPECT_EQ((*path.record.commands)[2].kind, kPathClose);
  path3dClear(&path.record);
  EXPECT_TRUE(path.record.commands->empty());
  EXPECT_EQ(path.record.base.native.z, 0.0f);
}

}  // namespace
}  // namespace quarix
