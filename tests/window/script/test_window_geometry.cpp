// WINDOW embeds GEOMETRY: the compiled record must be WindowRecord with the
// members after "geometry" where the window code reads them, and each band's
// setter must hand the window both values of its pair.
#include <gtest/gtest.h>

#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>

#include <cstddef>
#include <string>

#include "compiler/jit/jit.h"
#include "compiler/codegen/types.h"
#include "support/service_registry.h"
#include "window/script/geometry_record.h"
#include "window/script/window_record.h"
#include "window/window_manager.h"
#include "types/record_offsets.h"

namespace quarix {

// Compares the compiled WINDOW record with the C++ WindowRecord, then follows geometry values from
// a GeometryRecord into a WindowManager. The layout test builds the type through declareWindow and
// checks member offsets and total size. The fixture tests install a manager through services(),
// which is where the setters look for one, and change one value of each pair before calling its
// setter. The last test copies a whole record at once with applyGeometry, as for a window opened
// after its values were set.
TypeDescriptor* declareWindow(Declarations& types);

namespace {

TEST(WindowGeometry, WindowRecordEmbedsGeometryBeforeTheColours) {
  Types types;
  types.beginModule("window");
  types.pushScope();
  types.declareBuiltinTypes();
  types.layoutPendingClasses(true);
  const TypeDescriptor* window = declareWindow(types);
  ASSERT_NE(window, nullptr);
  // An opaque struct has no body and so no offsets or size to compare; stopping here keeps the
  // checks below from asking for them.
  ASSERT_FALSE(llvm::cast<llvm::StructType>(window->llvmType)->isOpaque());
  const struct {
    const char* name;
    size_t offset;
  } expected[] = {
      {"decorations", offsetof(WindowRecord, decorations)}, {"geometry", offsetof(WindowRecord, geometry)},
      {"top_color", offsetof(WindowRecord, topColor)},      {"bottom_color", offsetof(WindowRecord, bottomColor)},
      {"tablet_mode", offsetof(WindowRecord, tabletMode)},  {"renderer", offsetof(WindowRecord, renderer)},
  };
  for (const auto& member : expected) {
    EXPECT_EQ(test::memberOffset(window, member.name), static_cast<int64_t>(member.offset)) << member.name;
  }
  // The offsets say nothing about what follows the last member compared, so a member missing or
  // added at the end shows only in the total size.
  EXPECT_EQ(types.typeSize(window->code), sizeof(WindowRecord));
}

TEST(WindowGeometry, DefaultsAreNoBandsAndNoMinimumSize) {
  WindowRecord window{};
  initWindowObject(&window);
  // -1 marks a band edge that is not set, because 0 is a real coordinate: a drag band may well
  // start at row 0. A minimum size needs no such mark, as 0 already demands nothing.
  EXPECT_EQ(window.geometry.dragMinY, -1);
  EXPECT_EQ(window.geometry.rightResizeMaxX, -1);
  EXPECT_EQ(window.geometry.minWidth, 0);
  EXPECT_EQ(window.geometry.header.nameRef, -1);
  // Without a window the setters only leave the values stored.
  window.geometry.dragMaxY = 40;
  geometryOnSetDrag(&window.geometry);
  EXPECT_EQ(window.geometry.dragMaxY, 40);
}

// A window manager without an X window behind it, installed as the one
// the setters find.
class InstalledWindow : public ::testing::Test {
protected:
  void SetUp() override {
    manager.window = 1;
    // The registry outlives the fixture, so the manager found here is kept and put back in
    // TearDown; otherwise the registry would go on pointing at a destroyed member.
    previous = services().install<WindowManager>(&manager);
    initGeometry(&geometry);
  }
  void TearDown() override { services().install<WindowManager>(previous); }

  WindowManager manager{0, 0, 800, 600, 0};
  WindowManager* previous = nullptr;
  GeometryRecord geometry{};
};

TEST_F(InstalledWindow, EachSetterSendsBothValuesOfItsPair) {
  struct Case {
    const char* pair;
    void (*set)(GeometryRecord*);
    int32_t GeometryRecord::*changed;
    int32_t WindowManager::*sentMin;
    int32_t WindowManager::*sentMax;
  };
  const Case cases[] = {
      {"drag", geometryOnSetDrag, &GeometryRecord::dragMaxY, &WindowManager::dragMinY, &WindowManager::dragMaxY},
      {"top", geometryOnSetTopResize, &GeometryRecord::topResizeMaxY, &WindowManager::topResizeMinY,
       &WindowManager::topResizeMaxY},
      {"bottom", geometryOnSetBottomResize, &GeometryRecord::bottomResizeMaxY, &WindowManager::bottomResizeMinY,
       &WindowManager::bottomResizeMaxY},
      {"left", geometryOnSetLeftResize, &GeometryRecord::leftResizeMaxX, &WindowManager::leftResizeMinX,
       &WindowManager::leftResizeMaxX},
      {"right", geometryOnSetRightResize, &GeometryRecord::rightResizeMaxX, &WindowManager::rightResizeMinX,
       &WindowManager::rightResizeMaxX},
      {"minimum size", geometryOnSetMinimumSize, &GeometryRecord::minHeight, &WindowManager::minWidth,
       &WindowManager::minHeight},
  };
  for (const Case& c : cases) {
    // 99 is neither -1 nor 0, the two results accepted below, so a setter that passes on only the
    // changed value leaves 99 standing and fails.
    manager.*c.sentMin = 99;
    geometry.*c.changed = 40;
    c.set(&geometry);
    // Only the second value changed; the first goes as it stands.
    EXPECT_EQ(manager.*c.sentMin, c.changed == &GeometryRecord::minHeight ? 0 : -1) << c.pair;
    EXPECT_EQ(manager.*c.sentMax, 40) << c.pair;
  }
}

TEST_F(InstalledWindow, AnOpenedWindowGetsWhatWasSetBefore) {
  geometry.dragMinY = 0;
  geometry.dragMaxY = 30;
  geometry.leftResizeMinX = 0;
  geometry.leftResizeMaxX = 4;
  geometry.minWidth = 320;
  geometry.minHeight = 200;
  WindowManager opened{0, 0, 800, 600, 0};
  applyGeometry(opened, geometry);
  EXPECT_EQ(opened.dragMinY, 0);
  EXPECT_EQ(opened.dragMaxY, 30);
  EXPECT_EQ(opened.leftResizeMaxX, 4);
  // The top band was never set, so the -1 from initGeometry must arrive unchanged beside the
  // values that were.
  EXPECT_EQ(opened.topResizeMinY, -1);
  EXPECT_EQ(opened.minWidth, 320);
  EXPECT_EQ(opened.minHeight, 200);
}

}  // namespace

}  // namespace quarix
