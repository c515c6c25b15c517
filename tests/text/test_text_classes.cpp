// The text classes as compiled scripts see them: the records the code
// generator lays out are TextStatic2dRecord and TextEditable2dRecord, a new
// object's members that scripts cannot name (upper-case), and a draw of a
// dirty object that builds the glyph model its components point at.
#include <gtest/gtest.h>

#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>

#include <cstddef>
#include <string>
#include <vector>

#include "compiler/jit/jit.h"
#include "compiler/codegen/types.h"
#include "host/frame_pump.h"
#include "renderers/renderer.h"
#include "renderers/texture.h"
#include "support/service_registry.h"
#include "scene3d/model_builder.h"
#include "text/text_declarers.h"
#include "text/text_layout.h"
#include "text/text_records.h"
#include "text/text_editable_draw.h"
#include "text/text_static_natives.h"
#include "scene3d/records/mesh_component.h"
#include "types/record_offsets.h"

namespace quarix {
namespace {

// A member under its script name and the C++ offset it must have.
struct ExpectedMember {
  const char* name;
  size_t offset;
};

// Gives every test a fresh Types with a module, a scope and the builtin types in place before a
// text class is declared in it.
class TextClassesTest : public ::testing::Test {
protected:
  void SetUp() override {
    types.beginModule("text");
    types.pushScope();
    types.declareBuiltinTypes();
    types.layoutPendingClasses(true);
  }

  void expectLayout(const TypeDescriptor* owner, const std::vector<ExpectedMember>& expected, size_t size) {
    // An ASSERT in a helper leaves the helper and not the test. Both tests have this call as their
    // last step, so nothing goes on with a null descriptor.
    ASSERT_NE(owner, nullptr);
    for (const ExpectedMember& member : expected) {
      EXPECT_EQ(test::memberOffset(owner, member.name), static_cast<int64_t>(member.offset)) << owner->name << "." << member.name;
    }
    // The size covers what the table leaves out, such as a member added at the end of one of the
    // two layouts.
    EXPECT_EQ(types.typeSize(owner->code), size) << owner->name;
  }

  Types types;
};

TEST_F(TextClassesTest, TheStaticRecordIsTextStatic2dRecord) {
  expectLayout(declareTextStatic(types),
               {
                   {"text", offsetof(TextStatic2dRecord, text)},
                   {"empty_text", offsetof(TextStatic2dRecord, emptyText)},
                   {"style", offsetof(TextStatic2dRecord, style)},
                   {"empty_style", offsetof(TextStatic2dRecord, emptyStyle)},
                   {"flow_target", offsetof(TextStatic2dRecord, flowTarget)},
                   {"first_visible_line", offsetof(TextStatic2dRecord, firstVisibleLine)},
                   {"last_visible_line", offsetof(TextStatic2dRecord, lastVisibleLine)},
                   {"line_count", offsetof(TextStatic2dRecord, lineCount)},
                   {"first_visible_character", offsetof(TextStatic2dRecord, firstVisibleCharacter)},
                   {"last_visible_character", offsetof(TextStatic2dRecord, lastVisibleCharacter)},
                   {"multiline", offsetof(TextStatic2dRecord, multiline)},
                   {"word_wrap", offsetof(TextStatic2dRecord, wordWrap)},
                   {"formatting_marks", offsetof(TextStatic2dRecord, formattingMarks)},
                   {"hide_password", offsetof(TextStatic2dRecord, hidePassword)},
                   {"ellipsis", offsetof(TextStatic2dRecord, ellipsis)},
                   {"LINES", offsetof(TextStatic2dRecord, lines)},
                   {"SPANS", offsetof(TextStatic2dRecord, spans)},
                   {"MODEL", offsetof(TextStatic2dRecord, model)},
               },
               sizeof(TextStatic2dRecord));
}

// Lists the members that the editable class adds. Those it shares with the static text live in the
// base part of the record and are covered by the test above.
TEST_F(TextClassesTest, TheEditableRecordIsTextEditable2dRecord) {
  expectLayout(declareTextEditable(types),
               {
                   {"LAST_FOCUS", offsetof(TextEditable2dRecord, lastFocus)},
                   {"cursor_offset", offsetof(TextEditable2dRecord, cursorOffset)},
                   {"selection_offset", offsetof(TextEditable2dRecord, selectionOffset)},
                   {"cursor_pos", offsetof(TextEditable2dRecord, cursorPos)},
                   {"selection_pos", offsetof(TextEditable2dRecord, selectionPos)},
                   {"insert_mode", offsetof(TextEditable2dRecord, insertMode)},
                   {"tip_visible", offsetof(TextEditable2dRecord, tipVisible)},
                   {"tip_default_mode", offsetof(TextEditable2dRecord, tipDefaultMode)},
                   {"tip_size", offsetof(TextEditable2dRecord, tipSize)},
                   {"tip_position", offsetof(TextEditable2dRecord, tipPosition)},
                   {"_hwndTip", offsetof(TextEditable2dRecord, hostWindow)},
                   {"_pTip", offsetof(TextEditable2dRecord, panel)},
                   {"SIZE_LEFT", offsetof(TextEditable2dRecord, sizeLeft)},
                   {"SIZE_RIGHT", offsetof(TextEditable2dRecord, sizeRight)},
                   {"AT_END_OF_TEXT", offsetof(TextEditable2dRecord, atEndOfText)},
               },
               sizeof(TextEditable2dRecord));
}

// The label has everything a draw needs, while bare leaves out the style, the case in which a draw
// must succeed without producing anything.
constexpr const char* kProgram = R"(
INSTANCE style plain
.font_size = 20
END
INSTANCE text_static_2d label
.width = 200
.height = 50
.style = plain
.text = "Hello"
END
INSTANCE text_static_2d bare
.width = 200
.height = 50
.text = "no style"
END
)";

// Page textures for the process's atlas, so that glyphs reach a page.
class PageRenderer : public Renderer {
public:
  // The texture records its size and receives no pixels, since uploads are dropped below; the
  // tests look at the geometry and not at the image.
  Texture* textureCreate(int32_t format, int32_t flags, int32_t width, int32_t height) override {
    return new Texture(format, flags, width, height);
  }
  int textureDrop(Texture*) override { return 0; }
  int textureUpdateRect(Texture*, int32_t, int32_t, int32_t, int32_t, const void*) override { return 0; }
};

// Follows one object through its life: laid out at load, its model built at the first draw, reused
// by the second, and released at the end.
TEST(TextStatic, ANewObjectHasNoLinesAndADrawOfADirtyOneBuildsItsModel) {
  PageRenderer renderer;
  // Installed before the program is loaded, because the text is laid out during the load and its
  // glyphs need a page by then. The previous renderer is put back at the end, as this one is a
  // local.
  Renderer* before = services().install<Renderer>(&renderer);
  test::FramePump pump;
  ASSERT_TRUE(pump.load(kProgram)) << pump.printed();
  // The pump hands out a const object, but drawing and destroying write to the record.
  auto* label = reinterpret_cast<TextStatic2dRecord*>(const_cast<ScriptObject*>(pump.object("label")));
  ASSERT_NE(label, nullptr);
  ASSERT_NE(label->lines, nullptr) << "laid out when its members were assigned";
  // spans points into the object that lines points to, so the two have to be replaced and cleared
  // together.
  EXPECT_EQ(label->spans, &label->lines->spans);
  EXPECT_EQ(label->lines->lines.size(), 1u);
  EXPECT_EQ(label->model, nullptr) << "the model waits for the first draw";
  EXPECT_TRUE(label->base.base.dirty);
  EXPECT_EQ(label->base.base.renderCallback, &renderTextStatic);

  // The callback is called directly, as a frame would do it. It builds the model from the lines
  // that are already there, clears the dirty flag and points the object at the model's components.
  EXPECT_EQ(renderTextStatic(&label->base.base), 0);
  ASSERT_NE(label->model, nullptr);
  EXPECT_FALSE(label->base.base.dirty);
  EXPECT_EQ(label->base.base.meshComponentCount, static_cast<int32_t>(label->model->components.size()));
  ASSERT_GE(label->base.base.meshComponentCount, 1);
  // The components belong to the model, as the next check shows, so the object must not free them
  // as well.
  EXPECT_FALSE(label->base.base.ownsMeshComponents);
  EXPECT_EQ(label->base.base.meshComponents[0], label->model->components[0]);
  const ModelBuilder* built = label->model;
  EXPECT_EQ(renderTextStatic(&label->base.base), 0);
  // The unchanged pointer is the evidence that the second draw kept the model.
  EXPECT_EQ(label->model, built) << "not dirty: nothing rebuilt";

  auto* bare = reinterpret_cast<TextStatic2dRecord*>(const_cast<ScriptObject*>(pump.object("bare")));
  ASSERT_NE(bare, nullptr);
  // A draw without a style reports success with no components; it is not treated as an error.
  EXPECT_EQ(renderTextStatic(&bare->base.base), 0);
  EXPECT_EQ(bare->base.base.meshComponentCount, 0) << "no style: nothing to draw";

  // Releases the model and the lines and leaves null behind instead of dangling pointers, while
  // the record itself can still be read.
  destroyTextStatic(label);
  EXPECT_EQ(label->model, nullptr);
  EXPECT_EQ(label->lines, nullptr);
  EXPECT_EQ(label->base.base.meshComponents, nullptr);
  services().install<Renderer>(before);
}

// The rows trace a triangle wave with a period of 1000 ms. The level climbs by one every 2 ms up
// to 250 at 500 ms, then falls again: 750 ms gives 250 - 125 = 125, and 999 ms gives 250 - 249 =
// 1. At 1250 ms it is back where it was at 250.
TEST(Caret, PulsesOnceASecondInAllFourBytes) {
  const struct {
    uint32_t milliseconds;
    uint32_t level;
  } rows[] = {{0, 0}, {250, 125}, {499, 249}, {500, 250}, {750, 125}, {999, 1}, {1250, 125}};
  // The multiplication copies the level into each of the four bytes, so 125 (0x7D) becomes
  // 0x7D7D7D7D. As the level stays at or below 250, no byte carries into the next.
  for (const auto& row : rows) EXPECT_EQ(caretColour(row.milliseconds), row.level * 0x01010101u) << row.milliseconds;
}

// The caret is the component with smoothing group 1. Null means that the object has none, which is
// what the test expects once the focus is gone.
const MeshComponent* caretOf(const VisobjRecord& object) {
  for (int32_t i = 0; i < object.meshComponentCount; ++i) {
    if (object.meshComponents[i]->material.smoothingGroup == 1) return object.meshComponents[i];
  }
  return nullptr;
}

// The focus is taken as the last statement, so the field already holds it when the load returns.
constexpr const char* kField = R"(
INSTANCE style plain
.font_size = 20
END
INSTANCE text_editable_2d field
.width = 200
.height = 50
.style = plain
.text = "ab"
END
field.grab_focus()
)";

// Draws the field repeatedly while changing one thing at a time: the clock, the insert mode and
// finally the focus.
TEST(TextEditable, DrawsAPulsingCaretWhileItHasTheFocusWithoutAPanel) {
  PageRenderer renderer;
  Renderer* before = services().install<Renderer>(&renderer);
  test::FramePump pump;
  ASSERT_TRUE(pump.load(kField)) << pump.printed();
  // The failure is expected: it confirms that the field is running without its panel, which is the
  // case under test.
  EXPECT_NE(pump.printed().find("CoCreateInstance failed, hr=80040154."), std::string::npos);
  auto* field = reinterpret_cast<TextEditable2dRecord*>(const_cast<ScriptObject*>(pump.object("field")));
  ASSERT_NE(field, nullptr);
  VisobjRecord& visual = field->base.base.base;
  ASSERT_EQ(visual.renderCallback, &renderEditable) << "the caret is drawn though there is no panel";

  pump.start();
  // The clock is moved before the draw because the caret's colour depends on the time. The
  // expected colour below is computed from the layer's own clock and not from the 250 passed here.
  pump.turn(250);
  renderEditable(&visual);
  const MeshComponent* caret = caretOf(visual);
  ASSERT_NE(caret, nullptr);
  ASSERT_EQ(caret->vertexCount, 4);
  // Before "a", three wide in insert mode, the line's height tall.
  EXPECT_FLOAT_EQ(caret->vertices[0].position.x, 0.0f);
  EXPECT_FLOAT_EQ(caret->vertices[0].position.y, 0.0f);
  // Vertex 2 is the corner opposite vertex 0, so the two together give the size: 3 wide and 20
  // high, the height of a line at font size 20.
  EXPECT_FLOAT_EQ(caret->vertices[2].position.x, 3.0f);
  EXPECT_FLOAT_EQ(caret->vertices[2].position.y, 20.0f);
  // Kept as a value, because a later draw changes the caret's colour and the pointer would then
  // show the new one.
  const uint32_t first = caret->material.diffuse;
  EXPECT_EQ(first, caretColour(pump.layer().timeMilliseconds()));

  const ModelBuilder* model = field->base.model;
  // The step must not land on the same level again. Counted from 0, 250 ms gives level 125 and 550
  // ms gives 225; a step of 500 would reach 750 ms, which is 125 once more.
  pump.turn(300);
  renderEditable(&visual);
  // The same model pointer with a new colour shows that the caret is recoloured without the text
  // being built again.
  EXPECT_EQ(field->base.model, model) << "a pulse rebuilds nothing";
  EXPECT_EQ(caretOf(visual)->material.diffuse, caretColour(pump.layer().timeMilliseconds()));
  EXPECT_NE(caretOf(visual)->material.diffuse, first);

  // Replace mode: as wide as the character under the cursor.
  field->insertMode = false;
  // The mode was written straight into the record, so the object has to be marked dirty by hand;
  // otherwise the draw would find nothing to rebuild and the caret would keep its old width.
  visual.dirty = true;
  renderEditable(&visual);
  EXPECT_GT(caretOf(visual)->vertices[2].position.x, 3.0f);

  pump.layer().setFocus(nullptr);
  // The object is not marked dirty here, so the draw itself has to notice the change of focus. It
  // drops the caret and records in lastFocus that nothing holds the focus.
  renderEditable(&visual);
  EXPECT_EQ(caretOf(visual), nullptr) << "no caret without the focus";
  EXPECT_EQ(field->lastFocus, nullptr);
  // The renderer is a local of this test, so the registry must not be left pointing at it.
  services().install<Renderer>(before);
}

}  // namespace
}  // namespace quarix
