// The reference pages and the table of class notes they are described by.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "class_notes.h"
#include "reference_writer.h"

#ifndef QUARIX_CLASS_NOTES
#error "QUARIX_CLASS_NOTES names the table beside the reference writer"
#endif

namespace quarix {
namespace {

std::string committedNotes() {
  std::ifstream file(QUARIX_CLASS_NOTES, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Matches on a part of the message, so the tests fix the facts an error must name and not its full
// wording.
bool anyContains(const std::vector<std::string>& errors, const std::string& part) {
  for (const std::string& error : errors) {
    if (error.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(ClassNotes, ReadsLinesAndNamesTheBadOnes) {
  struct Case {
    const char* text;
    size_t notes;
    std::vector<std::string> errors;  // a part of each error, in order
  };
  const Case cases[] = {
      {"# comment\n\nimage | Pictures | A picture.\r\n", 1, {}},
      {"image | Pictures | A picture: with | a bar\n", 1, {}},
      {"image | Pictures\n", 0, {"line 1: expected"}},
      {"\nimage |  | A picture.\n", 0, {"line 2: the name, subsystem and description must not be empty"}},
      {"image | Pictures | A.\nvideo | Video | B.\nimage | Pictures | C.\n", 2,
       {"line 3: 'image' is already described on line 1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    const ClassNotes notes = readClassNotes(c.text, errors);
    EXPECT_EQ(notes.byName.size(), c.notes) << c.text;
    // The sizes must agree before the loop below, which uses one index for both lists.
    ASSERT_EQ(errors.size(), c.errors.size()) << c.text;
    for (size_t i = 0; i < errors.size(); ++i) EXPECT_NE(errors[i].find(c.errors[i]), std::string::npos) << errors[i];
  }
  std::vector<std::string> errors;
  const ClassNotes notes = readClassNotes("a | Two | x\nb | One | y\nc | Two | z\n", errors);
  // Subsystems keep the order in which they first appear, without sorting or repeats: Two, One,
  // Two gives Two, One.
  EXPECT_EQ(notes.subsystems, (std::vector<std::string>{"Two", "One"}));
  EXPECT_EQ(notes.byName.at("b").description, "y");
}

// Every page a page links to is written, and the index reaches every page:
// a base class or global object of the engine's own has a page as well.
TEST(ReferencePages, EveryLinkLeadsToAPageAndTheIndexListsEachPage) {
  std::vector<std::string> errors;
  const ClassNotes notes = readClassNotes(committedNotes(), errors);
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  ASSERT_TRUE(errors.empty()) << errors.front();
  const ReferencePages pages = scriptReference(notes);
  ASSERT_TRUE(pages.errors.empty()) << pages.errors.front();
  ASSERT_TRUE(pages.files.contains("index.md"));
  // Captures the target of a Markdown link: [`PRIMITIVE`](PRIMITIVE.md) gives PRIMITIVE.md. A
  // target with a # anchor does not match and is not checked here.
  const std::regex link(R"(\]\(([^)#]+\.md)\))");
  std::set<std::string> linkedFromIndex;
  for (const auto& [name, text] : pages.files) {
    // The iterator refers to both text and link, so they have to outlive the loop; a
    // default-constructed iterator marks the end.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it) {
      const std::string target = (*it)[1];
      EXPECT_TRUE(pages.files.contains(target)) << name << " links to " << target;
      // Only links on the index itself count, so a page reachable just through another page fails
      // the second loop.
      if (name == "index.md") linkedFromIndex.insert(target);
    }
  }
  for (const auto& [name, text] : pages.files) {
    if (name == "index.md") continue;
    EXPECT_TRUE(linkedFromIndex.contains(name)) << name << " is not in the index";
  }
  // The members of an engine base class are on its page, not lost.
  ASSERT_TRUE(pages.files.contains("PRIMITIVE.md"));
  // A member is looked for on the base class's own page, while the derived box page only has to
  // link there.
  EXPECT_NE(pages.files.at("PRIMITIVE.md").find("`uv_scale: vec3`"), std::string::npos);
  EXPECT_NE(pages.files.at("box.md").find("[`PRIMITIVE`](PRIMITIVE.md)"), std::string::npos);
}

TEST(ReferencePages, AClassWithoutANoteOrANoteWithoutAClassIsNamed) {
  std::vector<std::string> errors;
  ClassNotes notes = readClassNotes(committedNotes(), errors);
  ASSERT_TRUE(errors.empty());
  // Breaks the committed table in both directions: box keeps its page but loses its note, and
  // nonesuch has a note but no page. The made-up line number 999 must come back in the message,
  // which shows that the error uses the note's stored line.
  notes.byName.erase("box");
  notes.byName["nonesuch"] = ClassNote{"Scene", "Nothing.", 999};
  const ReferencePages pages = scriptReference(notes);
  EXPECT_TRUE(anyContains(pages.errors, "no description for 'box'"));
  EXPECT_TRUE(anyContains(pages.errors, "line 999: 'nonesuch' is no page of the reference"));
  // Exactly two errors, so neither change may set off further complaints about other classes.
  EXPECT_EQ(pages.errors.size(), 2u);
}

}  // namespace
}  // namespace quarix
