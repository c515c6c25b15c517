/*
 * Checks the lookups between language names and numeric locale ids: chosen rows against literal
 * values, then the whole table against itself, then inputs that have no row. The literal rows are
 * needed because a wrong id in the table would still map to its name and back.
 */
#include "support/locale_ids.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace quarix {
namespace {

struct KnownLocale {
  const char* name;
  // The low 10 bits are the language and the bits above them the sub-language: 0x0c0a is language
  // 0x0a, sub-language 3.
  int32_t lcid;
};

// Rows whose identifiers are published and easy to get wrong (sub-language
// above bit 10, ids past 0x2000).
constexpr KnownLocale kKnownLocales[] = {
    {"Afrikaans (South Africa)", 0x0436}, {"Arabic (Saudi Arabia)", 0x0401}, {"Chinese (PRC)", 0x0804},
    {"Chinese (Taiwan)", 0x0404},         {"English (United States)", 0x0409}, {"English (United Kingdom)", 0x0809},
    {"German (Germany)", 0x0407},         {"Japanese (Japan)", 0x0411},      {"Korean (Johab)", 0x0812},
    {"Spanish (Spain)", 0x0c0a},          {"Sami (Inari, Finland)", 0x243b}, {"Spanish (United States)", 0x540a},
};

TEST(LocaleIds, KnownRowsInBothDirections) {
  for (const KnownLocale& row : kKnownLocales) {
    EXPECT_EQ(lcidFromLanguageName(row.name), row.lcid) << row.name;
    EXPECT_EQ(languageNameFromLcid(row.lcid), row.name) << std::hex << row.lcid;
  }
}

TEST(LocaleIds, EveryIdMapsToItsNameAndBack) {
  const LocaleId* table = localeIdTable();
  std::set<int32_t> lcids;
  std::set<std::string> names;
  for (int k = 0; k < kLocaleIdCount; ++k) {
    std::string name(table[k].name);
    EXPECT_EQ(languageNameFromLcid(table[k].lcid), name) << "row " << k;
    EXPECT_EQ(lcidFromLanguageName(name), table[k].lcid) << name;
    // Bits 16 and up would carry a sort order.
    EXPECT_EQ(table[k].lcid & ~0xffff, 0) << name << ": sort order must be 0";
    lcids.insert(table[k].lcid);
    names.insert(name);
  }
  // A set drops duplicates, so a repeated id or name would leave it smaller than the table.
  EXPECT_EQ(lcids.size(), 206u);
  EXPECT_EQ(names.size(), 206u);
}

TEST(LocaleIds, UnknownInputsGiveTheDefaults) {
  struct Case {
    const char* name;
    const char* why;
  } names[] = {
      {"english (united states)", "names are case-sensitive"},
      {"English (United States) ", "no trimming"},
      {"", "empty name"},
  };
  // 0 can mean "not found" because no row uses it, as the lookup of id 0 below shows.
  for (const Case& c : names) EXPECT_EQ(lcidFromLanguageName(c.name), 0) << c.why;
  EXPECT_EQ(languageNameFromLcid(0x0400), "") << "neutral default id is not a table row";
  EXPECT_EQ(languageNameFromLcid(0), "");
  EXPECT_EQ(languageNameFromLcid(-1), "");
}

}  // namespace
}  // namespace quarix
