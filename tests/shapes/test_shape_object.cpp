// The shape class: its record as the code generator lays it out, and what
// its render callback builds (the fill, the closed outline and the stroke,
// each a component of its own, in that order), rescales, dashes and edits;
// the files it shows and the bad input it refuses.
#include <gtest/gtest.h>

#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "../common/temp_dir.h"
#include "compiler/jit/jit.h"
#include "compiler/codegen/types.h"
#include "types/record_offsets.h"
#include "objects/test_log_capture.h"
#include "scene3d/model_builder.h"
#include "scene3d/records/mesh_component.h"
#include "shape_file_writer.h"
#include "shapes/path_natives.h"
#include "shapes/shape_declarer.h"
#include "shapes/shape_natives.h"

namespace quarix {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The natives reach members through the C++ struct, while compiled scripts use the offsets laid
// out by Types. Both work on the same bytes, so a member added, moved or resized on one side alone
// must fail here.
TEST(ShapeClass, RecordMatchesTheCompiledLayout) {
  Types types;
  types.beginModule("shapes");
  types.pushScope();
  types.declareBuiltinTypes();
  types.layoutPendingClasses(true);
  TypeDescriptor* owner = declareShape(types);
  ASSERT_NE(owner, nullptr);
  // The comparison covers names, offsets and order. Only the shape's own members are listed; those
  // it inherits sit in the record's base.
  const std::vector<std::pair<std::string, uint64_t>> expected = {
      {"filename", offsetof(ShapeRecord, filename)},
      {"MODEL", offsetof(ShapeRecord, model)},
      {"stroke_texture", offsetof(ShapeRecord, strokeTexture)},
      {"fill_texture", offsetof(ShapeRecord, fillTexture)},
      {"I_SCALE", offsetof(ShapeRecord, pointScale)},
      {"fill_color", offsetof(ShapeRecord, fillColor)},
      {"outline_color", offsetof(ShapeRecord, outlineColor)},
      {"stroke_cap", offsetof(ShapeRecord, strokeCap)},
      {"stroke_join", offsetof(ShapeRecord, strokeJoin)},
      {"fill_rule", offsetof(ShapeRecord, fillRule)},
      {"stroke_type", offsetof(ShapeRecord, strokeType)},
      {"stroke_width", offsetof(ShapeRecord, strokeWidth)},
      {"miter_limit", offsetof(ShapeRecord, miterLimit)},
      {"outline_width", offsetof(ShapeRecord, outlineWidth)},
      {"dash_offset", offsetof(ShapeRecord, dashOffset)},
      {"filled", offsetof(ShapeRecord, filled)},
      {"rescale_points", offsetof(ShapeRecord, rescalePoints)},
      {"outlines", offsetof(ShapeRecord, outlines)},
      {"EDITING", offsetof(ShapeRecord, editing)},
      {"DASHES", offsetof(ShapeRecord, dashes)},
      {"MODELBUILDER", offsetof(ShapeRecord, builder)},
  };
  EXPECT_EQ(test::ownRecordMembers(owner), expected);
  // Equal offsets do not prove equal sizes: padding at the end, or a last member of another width,
  // shows only here.
  EXPECT_EQ(types.typeSize(owner->code), sizeof(ShapeRecord));
}

// A constructed shape, destroyed with its test.
struct Shape {
  // The record is zeroed by its member initialiser before this body runs, so initShape starts from
  // zeros. A copied Shape would pass the same pointers to destroyShape twice, so tests hold each
  // one in place.
  Shape() { initShape(&record); }
  ~Shape() { destroyShape(&record); }
  ShapeRecord record{};
  // The bases are nested by value: the shape holds a path_2d, which holds a visobj_2d, which holds
  // the visobj. All four views address one record.
  VisobjRecord& visobj() { return record.base.base.base; }
  Visobj2dRecord& object() { return record.base.base; }
  Path2dRecord& path() { return record.base; }
  // Calls the function that renderCallback holds, with the same innermost base record as its
  // argument.
  int32_t render() { return renderShape(&visobj()); }
  std::vector<const MeshComponent*> components() {
    std::vector<const MeshComponent*> list;
    for (int32_t i = 0; i < visobj().meshComponentCount; ++i) list.push_back(visobj().meshComponents[i]);
    return list;
  }
  // Every part of a shape has a colour of its own in these tests, so the list of diffuse colours
  // tells both which components exist and their order.
  std::vector<uint32_t> colours() {
    std::vector<uint32_t> list;
    for (const MeshComponent* component : components()) list.push_back(component->material.diffuse);
    return list;
  }
  // The triangle of the edge cases: (0, 0), (100, 0), (100, 50).
  void triangle() {
    // Open path of length 100 + 50 = 150. Closing it would add the side back to the start, about
    // 111.8.
    path2dDoMove(&path(), 0, 0);
    path2dDoLine(&path(), 100, 0);
    path2dDoLine(&path(), 100, 50);
  }
};

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0x000000FFu;
constexpr uint32_t kOutline = 0xFF4080FFu;

// A new shape is not dirty, so rendering it succeeds without building anything. The builder is
// null until a rebuild makes one.
TEST(ShapeObject, DefaultsAndAnUnchangedStart) {
  Shape shape;
  const ShapeRecord& r = shape.record;
  EXPECT_EQ(r.fillColor, kWhite);
  EXPECT_EQ(r.outlineColor, kBlack);
  EXPECT_EQ(r.base.strokeColor, kBlack);
  EXPECT_EQ(r.strokeCap, 0);
  EXPECT_EQ(r.strokeJoin, 1);
  EXPECT_EQ(r.fillRule, 0);
  EXPECT_EQ(r.strokeType, 0);
  EXPECT_FLOAT_EQ(r.strokeWidth, 1.0f);
  EXPECT_FLOAT_EQ(r.miterLimit, 10.0f);
  EXPECT_FLOAT_EQ(r.outlineWidth, 1.0f);
  EXPECT_EQ(r.dashOffset, 0.0f);
  EXPECT_FALSE(r.filled || r.rescalePoints || r.outlines || r.editing);
  EXPECT_EQ(r.pointScale.x, 1.0f);
  EXPECT_EQ(r.pointScale.y, 1.0f);
  ASSERT_NE(r.dashes, nullptr);
  EXPECT_TRUE(r.dashes->empty());
  EXPECT_EQ(r.model, nullptr);
  EXPECT_EQ(r.builder, nullptr);
  EXPECT_FLOAT_EQ(r.base.tolerance, 0.4f) << "the path_2d part is initialised too";
  ASSERT_NE(r.base.commands, nullptr);
  EXPECT_FALSE(shape.visobj().dirty);
  EXPECT_EQ(shape.visobj().renderCallback, &renderShape);
  EXPECT_EQ(shape.render(), 0);
  EXPECT_EQ(shape.visobj().meshComponentCount, 0);
}

// Which components a rebuild makes, in order, by their colours.
TEST(ShapeObject, FillThenOutlineThenStrokeEachAComponent) {
  struct Case {
    const char* what;
    std::function<void(ShapeRecord&)> set;
    std::vector<uint32_t> colours;
  };
  // The path and the default stroke are the same in each case. In the last one a width of 0.5
  // halves the alpha: 255 * 0.5 = 127.5, which is cut to 127, or 0x7F.
  const Case cases[] = {
      {"a stroke of width 1 in black and no fill", [](ShapeRecord&) {}, {kBlack}},
      {"filled: white under the stroke", [](ShapeRecord& s) { s.filled = true; }, {kWhite, kBlack}},
      {"all three",
       [](ShapeRecord& s) {
         s.filled = true;
         s.outlines = true;
         s.outlineColor = kOutline;
         s.fillColor = 0x80FF40FFu;
         s.base.strokeColor = 0x00FF00FFu;
       },
       {0x80FF40FFu, kOutline, 0x00FF00FFu}},
      {"outline width 0 draws no outline",
       [](ShapeRecord& s) {
         s.outlines = true;
         s.outlineWidth = 0;
       },
       {kBlack}},
      {"stroke width 0 draws no stroke",
       [](ShapeRecord& s) {
         s.filled = true;
         s.strokeWidth = 0;
       },
       {kWhite}},
      {"stroke width below 0 neither",
       [](ShapeRecord& s) {
         s.strokeWidth = -2;
         s.outlines = true;
         s.outlineWidth = -1;
       },
       {}},
      {"a thin stroke's alpha scales with its width", [](ShapeRecord& s) { s.strokeWidth = 0.5f; }, {0x0000007Fu}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shape shape;
    shape.triangle();
    c.set(shape.record);
    // The set functions write members directly and mark nothing; the flag comes from the path
    // calls in triangle(). Render then has to clear it.
    ASSERT_TRUE(shape.visobj().dirty);
    EXPECT_EQ(shape.render(), 0);
    EXPECT_FALSE(shape.visobj().dirty);
    EXPECT_EQ(shape.colours(), c.colours);
    EXPECT_FALSE(shape.visobj().ownsMeshComponents) << "the components are the builder's";
    if (!c.colours.empty()) {
      ASSERT_NE(shape.record.builder, nullptr);
      // The visobj's list points at the very components the builder holds, so the builder must
      // live as long as the list is in use.
      EXPECT_EQ(shape.visobj().meshComponents[0], shape.record.builder->components[0]);
    }
  }
}

TEST(ShapeObject, SizeMarginAndLength) {
  Shape shape;
  shape.triangle();
  shape.record.strokeWidth = 6;
  shape.render();
  EXPECT_FLOAT_EQ(shape.object().native.x, 100);
  EXPECT_FLOAT_EQ(shape.object().native.y, 50);
  EXPECT_FLOAT_EQ(shape.object().size.x, 100) << "the size follows the native size while it is zero";
  EXPECT_FLOAT_EQ(shape.object().margin, 3) << "half the stroke width";
  EXPECT_FLOAT_EQ(shape.path().length, 150);
  EXPECT_TRUE(std::isinf(shape.object().minX)) << "the window-space bounds are the render walk's, not written here";

  // A plain write to a member does not ask for a rebuild. Without shapeMarkChanged the next render
  // would keep the length of 150.
  shape.path().closed = true;
  shapeMarkChanged(&shape.record);
  shape.render();
  // Closing adds the side from (100, 50) back to (0, 0), so the length becomes about 261.8.
  EXPECT_FLOAT_EQ(shape.path().length, 150 + std::hypot(100.0f, 50.0f));

  // Unchanged, the next render keeps what it built.
  const ModelBuilder* built = shape.record.builder;
  shape.render();
  // The builder is still the same object, so a render with nothing marked did not replace the
  // model.
  EXPECT_EQ(shape.record.builder, built);
}

// Thin strokes are line strips: a segment is two indices.
TEST(ShapeObject, TheOutlineClosesWhereTheStrokeStaysOpen) {
  Shape shape;
  // The path is left open and both widths stay at their default of 1, so each part is a line
  // strip.
  shape.triangle();
  shape.record.outlines = true;
  shape.record.outlineColor = kOutline;
  shape.render();
  const std::vector<const MeshComponent*> components = shape.components();
  ASSERT_EQ(components.size(), 2u);
  EXPECT_EQ(components[0]->material.diffuse, kOutline);
  // The outline adds the closing side itself: three segments of two indices give 6. The stroke
  // follows the path's own closed flag and has two segments, so 4.
  EXPECT_EQ(components[0]->indexCount, 6) << "three sides";
  EXPECT_EQ(components[1]->indexCount, 4) << "two sides";
}

TEST(ShapeObject, DashesLeaveOutLengthsOfZeroOrLessAndCutTheStroke) {
  test::LogCapture log;
  Shape shape;
  // The lengths travel as variable arguments and are read as doubles, so they must be written as
  // doubles; an int here would be misread.
  shapeDashes(4, &shape.record, 10.0, 0.0, 5.0);  // the count includes the receiver
  EXPECT_EQ(*shape.record.dashes, (DashList{10, 5}));
  EXPECT_EQ(log.text(), "error: Dash length must be greater than zero.\n");
  // A call replaces the list rather than adding to it: the earlier 10 and 5 are gone, and neither
  // a negative nor an infinite length is kept.
  shapeDashes(3, &shape.record, -1.0, static_cast<double>(INFINITY));
  EXPECT_TRUE(shape.record.dashes->empty());

  shapeDashes(3, &shape.record, 10.0, 5.0);
  path2dDoMove(&shape.path(), 0, 0);
  path2dDoLine(&shape.path(), 100, 0);
  shape.render();
  size_t moves = 0;
  // A point with connected 0 starts a new piece, so counting those counts the dashes. The pattern
  // repeats every 10 + 5 = 15 units, and the seventh dash fills 90 to 100 exactly.
  for (const PathPoint& point : *shape.path().points) moves += point.connected == 0 ? 1 : 0;
  EXPECT_EQ(moves, 7u) << "dashes at 0, 15, ..., 90";
  EXPECT_FLOAT_EQ(shape.path().length, 100) << "the length is the path's, not the dashes'";
}

TEST(ShapeObject, RescalePointsScalesTheDrawingToItsSize) {
  Shape shape;
  shape.triangle();
  shape.record.rescalePoints = true;
  // A size set before the first render is kept, and the drawing is scaled to it: 200 / 100 and 100
  // / 50 both give 2. A zero size would have taken the native size instead.
  shape.object().size = {200, 100};
  shape.record.filled = true;
  shape.render();
  EXPECT_FLOAT_EQ(shape.record.pointScale.x, 2);
  EXPECT_FLOAT_EQ(shape.record.pointScale.y, 2);
  EXPECT_FLOAT_EQ(shape.object().native.x, 200);
  EXPECT_FLOAT_EQ(shape.object().native.y, 100);
  float maxX = 0;
  for (const PathPoint& point : *shape.path().points) maxX = std::max(maxX, point.x);
  EXPECT_FLOAT_EQ(maxX, 200);
  // The length is measured after scaling: 150 * 2 = 300.
  EXPECT_FLOAT_EQ(shape.path().length, 300);
  // The fill's texture coordinates run over the scaled box.
  const MeshComponent& fill = *shape.components().at(0);
  // The box used for the coordinates has to be scaled like the points. Dividing by the unscaled
  // width of 100 would give values up to 2.
  for (int32_t i = 0; i < fill.vertexCount; ++i) {
    EXPECT_GE(fill.vertices[i].texcoord0.x, 0.0f);
    EXPECT_LE(fill.vertices[i].texcoord0.x, 1.0f);
  }

  // Without it, the scale is one again.
  shape.record.rescalePoints = false;
  // The size is still 200 by 100 from before, so a native width of 100 shows that it no longer
  // affects the points.
  shapeMarkChanged(&shape.record);
  shape.render();
  EXPECT_EQ(shape.record.pointScale.x, 1.0f);
  EXPECT_FLOAT_EQ(shape.object().native.x, 100);
}

// The points span x 20 to 60 and y 30 to 50. The shift makes that x 10 to 50, and edit_off then
// subtracts the corner (10, 30) from the commands and adds it, times the scale, to the position.
// The drawing therefore stays where it was on screen.
TEST(ShapeObject, EditOffMovesTheBoxToTheOriginAndThePositionWithIt) {
  Shape shape;
  path2dDoMove(&shape.path(), 20, 30);
  path2dDoLine(&shape.path(), 60, 30);
  path2dDoLine(&shape.path(), 60, 50);
  shape.object().position = {5, 5};
  shape.object().scale = {2, 3};
  shape.render();
  shapeEditOn(&shape.record);
  EXPECT_TRUE(shape.record.editing);
  EXPECT_TRUE(shape.visobj().dirty);
  // No render follows this shift, so edit_off must measure the commands as they are now. With the
  // box of the last render, whose min_x was 20, the position would become 45 instead of 25.
  path2dDoShift(&shape.path(), -10, 0);
  shape.object().size = {80, 40};  // twice the drawing's width, twice its height
  shapeEditOff(&shape.record);
  EXPECT_FALSE(shape.record.editing);
  EXPECT_TRUE(shape.visobj().dirty);
  const PathCommandList& commands = *shape.path().commands;
  EXPECT_FLOAT_EQ(commands[0].p1.x, 0);
  EXPECT_FLOAT_EQ(commands[0].p1.y, 0);
  // The second point was at x 60, moved to 50 by the shift, and 50 - 10 = 40. The third point's y
  // becomes 50 - 30 = 20.
  EXPECT_FLOAT_EQ(commands[1].p1.x, 40);
  EXPECT_FLOAT_EQ(commands[2].p1.y, 20);
  EXPECT_FLOAT_EQ(shape.object().position.x, 5 + 10 * 2) << "the old min_x times the scale";
  EXPECT_FLOAT_EQ(shape.object().position.y, 5 + 30 * 3);
  // The size of 80 by 40 over a drawing of 40 by 20 gives a scale of 2 both ways, although
  // rescale_points was never turned on.
  EXPECT_FLOAT_EQ(shape.record.pointScale.x, 2);
  EXPECT_FLOAT_EQ(shape.record.pointScale.y, 2);

  // Edit mode ended: a second edit_off moves nothing.
  shapeEditOff(&shape.record);
  // The corner is taken off only while editing is set, so the position stays at 5 + 10 * 2 = 25.
  EXPECT_FLOAT_EQ(shape.object().position.x, 25);
}

// Without points there is no corner to move by, and the position must not pick up the bounds of an
// empty box. Edit mode still ends.
TEST(ShapeObject, EditOffWithoutPointsMovesNothing) {
  Shape shape;
  shape.object().position = {5, 5};
  shapeEditOn(&shape.record);
  shapeEditOff(&shape.record);
  EXPECT_FLOAT_EQ(shape.object().position.x, 5);
  EXPECT_FLOAT_EQ(shape.object().position.y, 5);
  EXPECT_FALSE(shape.record.editing);
}

// Whatever the members hold, a rebuild ends with finite vertices or none,
// and says why it drew less.
TEST(ShapeObject, MembersThatAreNotFiniteDrawNothingTheyTouch) {
  struct Case {
    const char* what;
    std::function<void(ShapeRecord&)> set;
    const char* logged;  // empty: nothing
  };
  // An empty text skips the log check for that case. The vertex check applies to all cases.
  const Case cases[] = {
      {"stroke width", [](ShapeRecord& s) { s.strokeWidth = kNaN; }, ""},
      {"infinite stroke width", [](ShapeRecord& s) { s.strokeWidth = INFINITY; }, "strokePolyline: the width"},
      {"outline width", [](ShapeRecord& s) { s.outlines = true; s.outlineWidth = INFINITY; }, "strokePolyline: the width"},
      {"miter limit", [](ShapeRecord& s) { s.miterLimit = kNaN; s.strokeWidth = 4; s.strokeJoin = 2; }, ""},
      {"dash offset", [](ShapeRecord& s) { s.dashes->assign({4, 2}); s.dashOffset = kNaN; }, "applyDashes"},
      {"tolerance", [](ShapeRecord& s) { s.base.tolerance = kNaN; }, ""},
      {"size with rescale_points",
       [](ShapeRecord& s) {
         s.rescalePoints = true;
         s.base.base.size = {kNaN, 10};
       },
       "is not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::LogCapture log;
    Shape shape;
    path2dDoMove(&shape.path(), 0, 0);
    // The curve makes the tolerance matter, since straight lines need no subdivision. The fill is
    // turned on below so that it meets the bad values too.
    path2dDoSpline(&shape.path(), 100, 50, 30, 0, 70, 50);
    path2dDoLine(&shape.path(), 0, 50);
    shape.record.filled = true;
    c.set(shape.record);
    shapeMarkChanged(&shape.record);
    // A member that cannot be used is not a failed render: the result stays 0 and the parts it
    // touches are left out.
    EXPECT_EQ(shape.render(), 0);
    for (const MeshComponent* component : shape.components()) {
      for (int32_t i = 0; i < component->vertexCount; ++i) {
        const Vec3& p = component->vertices[i].position;
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "vertex " << i;
      }
    }
    if (*c.logged != '\0') {
      EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
    }
  }
}

// More points than 16-bit indices reach: the stroke is split over
// components, each addressing only its own vertices; an outline beyond
// what any outline may hold is refused with a line.
TEST(ShapeObject, CountsAreBounded) {
  {
    Shape shape;
    path2dDoMove(&shape.path(), 0, 0);
    // The y values alternate between 10 and 0, so no two segments in a row lie on one line and
    // every point is a real corner.
    for (int i = 1; i <= 40000; ++i) path2dDoLine(&shape.path(), static_cast<float>(i), static_cast<float>(i % 2 * 10));
    // Width 3 makes this a stroke with area. With at least one vertex on each side of the 40,001
    // points it needs over 80,000, more than 16-bit indices can address.
    shape.record.strokeWidth = 3;
    shape.render();
    const std::vector<const MeshComponent*> components = shape.components();
    ASSERT_GT(components.size(), 1u);
    for (const MeshComponent* component : components) {
      // The largest 16-bit index is 65535, so 65536 vertices is the most one component can use.
      // Indices count from the start of their own component, hence the check against its own
      // vertexCount.
      ASSERT_LE(component->vertexCount, 65536);
      for (int32_t i = 0; i < component->indexCount; ++i) ASSERT_LT(component->indices[i], component->vertexCount);
    }
  }
  {
    test::LogCapture log;
    Shape shape;
    path2dDoMove(&shape.path(), 0, 0);
    // The move and kMaxPathPoints lines make one point more than the limit.
    for (size_t i = 1; i <= kMaxPathPoints; ++i) path2dDoLine(&shape.path(), static_cast<float>(i), 0);
    shape.record.filled = true;
    shape.render();
    // The refusal covers the whole drawing: neither the fill nor the stroke appears, and no
    // shortened version of them does.
    EXPECT_EQ(shape.visobj().meshComponentCount, 0);
    EXPECT_NE(log.text().find("flattenPath: the outline flattens to more than"), std::string::npos) << log.text();
  }
}

// Shapes showing files written by the tests' writer.
class ShapeFileObject : public ::testing::Test {
protected:
  std::string write(const std::string& name, const test::Bytes& bytes) {
    const std::string path = dir.file(name);
    test::writeFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
  }
  // Writing the name into the record loads nothing by itself; shapeOnSetFilename does, and it must
  // run after the name is in place.
  void show(Shape& shape, const std::string& path) {
    shape.record.filename = scriptStringFromStdString(path);
    shapeOnSetFilename(&shape.record);
  }
  // A filled 60 x 40 box stroked on three sides in green.
  static test::ShapeStream box() {
    // x runs from 10 to 70 and y from 10 to 50, which gives the 60 by 40 box. The last side is
    // never drawn, so the stroke stays open.
    test::ShapeStream stream;
    stream.fillColour(0x80FF40FFu).moveTo(10, 10).lineTo(70, 10).lineTo(70, 50).lineTo(10, 50);
    stream.strokeWidth(4).strokeColour(0x00FF00FFu).draw().end();
    return stream;
  }

  test::TempDir dir;
};

TEST_F(ShapeFileObject, SettingTheNameShowsTheFileAtOnce) {
  Shape shape;
  shape.triangle();  // the file shows instead of the commands
  shape.record.outlineColor = kOutline;
  show(shape, write("box.b2d", test::shapeFile(box())));
  // No render call was needed: the setter itself built the model and cleared the flag. The
  // triangle would have given 100 by 50, so the sizes below can only come from the file.
  EXPECT_FALSE(shape.visobj().dirty);
  EXPECT_FLOAT_EQ(shape.object().native.x, 60);
  EXPECT_FLOAT_EQ(shape.object().native.y, 40);
  EXPECT_FLOAT_EQ(shape.object().size.x, 60);
  ASSERT_NE(shape.record.model, nullptr);
  // For a shape file, the model shown is the one the shape built for itself.
  EXPECT_EQ(shape.record.model, shape.record.builder);
  // The outline appears although the outlines member is still false. For a file, the outline's
  // width and colour decide.
  EXPECT_EQ(shape.colours(), (std::vector<uint32_t>{0x80FF40FFu, kOutline, 0x00FF00FFu}));

  // A member changed later reloads it, with the outline in the new colour.
  shape.record.outlineColor = 0x102030FFu;
  shapeMarkChanged(&shape.record);
  shape.render();
  EXPECT_EQ(shape.colours(), (std::vector<uint32_t>{0x80FF40FFu, 0x102030FFu, 0x00FF00FFu}));
  shape.record.outlineWidth = 0;
  shapeMarkChanged(&shape.record);
  shape.render();
  EXPECT_EQ(shape.colours(), (std::vector<uint32_t>{0x80FF40FFu, 0x00FF00FFu})) << "outline width 0: none";

  // An empty name shows nothing.
  shape.record.filename = nullptr;
  // A null string counts as the empty name. The triangle's commands are still in the path, yet
  // setting the name does not bring them back: the list, the model and the native size are all
  // cleared.
  shapeOnSetFilename(&shape.record);
  EXPECT_EQ(shape.visobj().meshComponentCount, 0);
  EXPECT_EQ(shape.record.model, nullptr);
  EXPECT_EQ(shape.object().native.x, 0.0f);
}

TEST_F(ShapeFileObject, AnotherExtensionShowsTheCachedModelWithoutOwningIt) {
  // Two fans of a model file the model tests write: its size is the fans' extent.
  const std::string path = std::string(QUARIX_MODEL_SEEDS) + "/written.bz3";
  Shape first;
  Shape second;
  show(first, path);
  show(second, path);
  ASSERT_NE(first.record.model, nullptr);
  // The second shape gets the same model from the cache rather than a copy, so neither shape may
  // free or change its components.
  EXPECT_EQ(first.record.model, second.record.model);
  EXPECT_EQ(first.visobj().meshComponentCount, 2);
  EXPECT_FALSE(first.visobj().ownsMeshComponents);
  EXPECT_GT(first.object().native.x, 0.0f);
  EXPECT_EQ(first.object().native.x, first.record.model->size.x);
  EXPECT_EQ(first.object().native.y, first.record.model->size.y);
  // A shape file shown next drops the model's components, not the model.
  show(first, write("box.b2d", test::shapeFile(box())));
  // The first shape now has a model of its own, while the second must still see the cached one
  // with both components.
  EXPECT_NE(first.record.model, second.record.model);
  EXPECT_EQ(second.visobj().meshComponentCount, 2);
  EXPECT_EQ(second.record.model->components.size(), 2u);
}

TEST_F(ShapeFileObject, FilesThatCannotBeShownSayWhy) {
  const test::Bytes good = box().bytes();
  struct Case {
    const char* file;
    test::Bytes bytes;
    const char* logged;
  };
  // In the shapeFileAround calls the last size is 16 more than the body: 1 + 16 = 17, and for the
  // cut stream (n - 1) + 16 = n + 15. So the size agrees with the shortened body, and it is the
  // commands that end too early.
  const Case cases[] = {
      {"missing.b2d", {}, "warning: shape: cannot load '@'"},
      {"cut.b2d", test::shapeFileAround(test::Bytes(good.begin(), good.end() - 1), 0, good.size() + 15),
       "warning: shape: cannot read '@': Read past EOF"},
      {"nan.b2d", test::shapeFile(test::ShapeStream().moveTo(kNaN, 0).end()),
       "warning: shape: cannot read '@': Not a finite number"},
      {"other.b2d", test::shapeFileAround({0}, 0, 17, 0x12345678u), "warning: shape: '@' is not a shape file"},
      {"model.png", {1, 2, 3},
       "error: File type not supported for assimp loader.\nwarning: ModelCacheEntry::load('@'): no model was read"},
      {"noextension", {1, 2, 3}, "warning: shape: '@' has no file extension; nothing is shown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    test::LogCapture log;
    Shape shape;
    // A good file is shown first, so the checks below prove that a failed load clears the old
    // components, model and size rather than leaving them.
    show(shape, write("box.b2d", test::shapeFile(box())));
    ASSERT_GT(shape.visobj().meshComponentCount, 0);
    // A case without bytes is never written, so its path names no file.
    const std::string path = c.bytes.empty() ? dir.file(c.file) : write(c.file, c.bytes);
    show(shape, path);
    EXPECT_EQ(shape.visobj().meshComponentCount, 0);
    EXPECT_EQ(shape.record.model, nullptr);
    EXPECT_EQ(shape.object().native.x, 0.0f);
    std::string expected = c.logged;
    expected.replace(expected.find('@'), 1, path);
    // The whole log is compared, so the good file shown first must have logged nothing, and the
    // failure must log these lines and no others.
    EXPECT_EQ(log.text(), expected + "\n");
  }
}

}  // namespace
}  // namespace quarix
