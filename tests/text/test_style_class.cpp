// The style class as compiled scripts see it: the record the code
// generator lays out is StyleRecord, a new style holds the defaults, and
// every assignment, through a member or an alias, records its member's
// CHANGED bit (which scripts cannot read: the name is upper-case).
#include <gtest/gtest.h>

#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>

#include <cstddef>
#include <string>
#include <vector>

#include "compiler/jit/jit.h"
#include "compiler/codegen/types.h"
#include "host/frame_pump.h"
#include "text/style_declarer.h"
#include "text/style_record.h"
#include "types/record_offsets.h"

namespace quarix {
namespace {

// Builds the style class with the code generator's own type tables and compares it with the C++
// struct member by member. Scripts write to the same memory that the C++ code reads as a
// StyleRecord, so a member added, moved or resized on one side has to change on the other too.
TEST(StyleClass, TheCompiledRecordIsStyleRecord) {
  Types types;
  types.beginModule("style");
  types.pushScope();
  types.declareBuiltinTypes();
  types.layoutPendingClasses(true);
  const TypeDescriptor* style = declareStyle(types);
  ASSERT_NE(style, nullptr);
  const struct {
    const char* name;
    size_t offset;
  } expected[] = {
      {"font_color", offsetof(StyleRecord, fontColor)},     {"font_filename", offsetof(StyleRecord, fontFilename)},
      {"font_index", offsetof(StyleRecord, fontIndex)},     {"family", offsetof(StyleRecord, family)},
      {"font_size", offsetof(StyleRecord, fontSize)},       {"tracking", offsetof(StyleRecord, tracking)},
      {"kerning", offsetof(StyleRecord, kerning)},          {"italic", offsetof(StyleRecord, italic)},
      {"hinted", offsetof(StyleRecord, hinted)},            {"bold", offsetof(StyleRecord, bold)},
      {"underline", offsetof(StyleRecord, underline)},      {"valign", offsetof(StyleRecord, valign)},
      {"voffset", offsetof(StyleRecord, voffset)},          {"aspect_ratio", offsetof(StyleRecord, aspectRatio)},
      {"line_spacing", offsetof(StyleRecord, lineSpacing)}, {"align", offsetof(StyleRecord, align)},
      {"bullet_style", offsetof(StyleRecord, bulletStyle)}, {"bullet", offsetof(StyleRecord, bullet)},
      {"orphan_count", offsetof(StyleRecord, orphanCount)}, {"indent_first", offsetof(StyleRecord, indentFirst)},
      {"margin_left", offsetof(StyleRecord, marginLeft)},   {"margin_right", offsetof(StyleRecord, marginRight)},
      {"margin_top", offsetof(StyleRecord, marginTop)},     {"margin_bottom", offsetof(StyleRecord, marginBottom)},
      {"CHANGED", offsetof(StyleRecord, changed)},
  };
  for (const auto& member : expected) {
    // An EXPECT, so one run reports all the members that differ and not just the first.
    EXPECT_EQ(test::memberOffset(style, member.name), static_cast<int64_t>(member.offset)) << member.name;
  }
  // The size can reveal a member added at the end of one side, which the offsets in the table
  // would not show.
  EXPECT_EQ(types.typeSize(style->code), sizeof(StyleRecord));
}

struct Assignment {
  // Written for a style called "s"; the test gives each row a style of its own through renamed().
  const char* statement;  // on the style "s"
  // The complete value expected in CHANGED, not a mask, so a bit set by mistake fails the row as
  // well.
  int32_t bits;
};

// One style per row, assigned once (or as the row says).
constexpr Assignment kAssignments[] = {
    {"s.font_color = 0xFF0000FF", kStyleFontColor},
    {"s.fontcolor = 0xFF0000FF", kStyleFontColor},
    {"s.font_filename = \"a.ttf\"", kStyleFontFilename},
    {"s.fontname = \"a.ttf\"", kStyleFontFilename},
    {"s.filename = \"a.ttf\"", kStyleFontFilename},
    {"s.font_index = 1", kStyleFontIndex},
    {"s.fontindex = 1", kStyleFontIndex},
    {"s.family = \"DejaVu Serif\"", kStyleFamily},
    {"s.font_size = 12", kStyleFontSize},
    {"s.fontsize = 12", kStyleFontSize},
    {"s.tracking = 1", kStyleTracking},
    {"s.kerning = 0.5", kStyleKerning},
    {"s.italic = 1", kStyleItalic},
    {"s.hinted = 1", kStyleHinted},
    {"s.bold = 700", kStyleBold},
    {"s.underline = 1", kStyleUnderline},
    {"s.valign = 1", kStyleValign},
    {"s.voffset = 2", kStyleVoffset},
    {"s.aspect_ratio = 2", kStyleAspectRatio},
    {"s.line_spacing = 1.5", kStyleLineSpacing},
    {"s.align = style.align_right", kStyleAlign},
    {"s.bullet_style = 1", kStyleBulletStyle},
    {"s.bullet = \"*\"", kStyleBullet},
    {"s.orphan_count = 2", kStyleOrphanCount},
    {"s.indent_first = 4", kStyleIndentFirst},
    {"s.margin_left = 1", kStyleMarginLeft},
    {"s.margin_right = 1", kStyleMarginRight},
    {"s.margin_top = 1", kStyleMarginTop},
    {"s.margin_bottom = 1", kStyleMarginBottom},
    // Assigning a value equal to the default still counts as assigned.
    {"s.bold = 400", kStyleBold},
    {"s.italic = 1\ns.bold = 800", kStyleItalic | kStyleBold},
    {"PRINTLN s.font_size", 0},
};

// The statement with the style "s" called `name`.
std::string renamed(const std::string& statement, const std::string& name) {
  std::string text;
  for (size_t at = 0; at < statement.size(); ++at) {
    // Matches "s." where a name can begin: at the start, after a line feed or after a space. A
    // longer word that ends in s before a dot is left alone. With the name s30, "s.italic =
    // 1\ns.bold = 800" becomes "s30.italic = 1\ns30.bold = 800".
    const bool startsName = statement.compare(at, 2, "s.") == 0 &&
                            (at == 0 || statement[at - 1] == '\n' || statement[at - 1] == ' ');
    if (startsName) {
      text += name + ".";
      // Steps over the dot, which has just been written together with the new name; the loop's own
      // increment then moves past it.
      ++at;
    } else {
      text += statement[at];
    }
  }
  return text;
}

// Compiles the whole table as a single program with a separate style for each row, so the bits of
// one row cannot leak into another, then reads the records back from memory.
TEST(StyleClass, EveryAssignmentRecordsItsMembersBit) {
  std::string program;
  for (size_t i = 0; i < std::size(kAssignments); ++i) {
    const std::string name = "s" + std::to_string(i);
    // Row 8, for example, becomes "INSTANCE style s8", "END" and "s8.font_size = 12", each on its
    // own line.
    program += "INSTANCE style " + name + "\nEND\n" + renamed(kAssignments[i].statement, name) + "\n";
  }
  test::FramePump pump;
  // If one statement does not compile, no record can be checked, so the test stops here and shows
  // what the program printed.
  ASSERT_TRUE(pump.load(program)) << pump.printed();
  for (size_t i = 0; i < std::size(kAssignments); ++i) {
    SCOPED_TRACE(kAssignments[i].statement);
    // Reading the script object as a StyleRecord is valid because the two layouts are equal, which
    // the test above establishes.
    const auto* style = reinterpret_cast<const StyleRecord*>(pump.object("s" + std::to_string(i)));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->changed, kAssignments[i].bits);
  }
  // The aliases write the member they name.
  const auto* viaAlias = reinterpret_cast<const StyleRecord*>(pump.object("s9"));
  // s9 is the row that assigns through fontsize, and s4 below is the one that uses filename. The
  // numbers are positions in kAssignments, so a row inserted before them shifts both and these
  // names must be changed to match.
  EXPECT_EQ(viaAlias->fontSize, 12.0f);
  const auto* viaFilename = reinterpret_cast<const StyleRecord*>(pump.object("s4"));
  EXPECT_EQ(toUtf8OrEmpty(viaFilename->fontFilename), "a.ttf");
  // The last one assigned nothing: the defaults of a new style.
  const auto* untouched = reinterpret_cast<const StyleRecord*>(pump.object("s" + std::to_string(std::size(kAssignments) - 1)));
  // These checks rely on the last row of the table being the one that reads a member and assigns
  // none. New rows have to go above it.
  EXPECT_EQ(untouched->fontColor, 0x000000FFu);
  EXPECT_EQ(untouched->kerning, 1.0f);
  EXPECT_EQ(untouched->aspectRatio, 1.0f);
  EXPECT_EQ(untouched->lineSpacing, 1.0f);
  EXPECT_EQ(untouched->bold, 400);
  EXPECT_EQ(untouched->fontFilename, nullptr);
  // The object's header carries the interned name of its instance, here the name generated for the
  // last row.
  EXPECT_EQ(untouched->header.nameRef, internName("s" + std::to_string(std::size(kAssignments) - 1)));
}

}  // namespace
}  // namespace quarix
