// locale_info: the user's language and nation from the POSIX locale
// variables, and the nation and locale tables checked against the system's
// own lists (the ISO 3166-1 list of iso-codes, the time-zone table).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "objects/system/locale_info.h"
#include "objects/system/locale_names.h"
#include "objects/system/nation_table.h"
#include "script/script_string.h"
#include "support/locale_ids.h"

namespace quarix {
namespace {

// readFake receives nothing but a variable's name, so its data has to live at namespace scope.
// Tests that fill the map clear it at their end, so that no variables leak into the next one.
std::map<std::string, std::string> fakeEnvironment;

// Answers like getenv: null for a variable that is not set, but an empty string for one set to
// nothing. The pointer belongs to the map and is good only until that entry changes.
const char* readFake(const char* name) {
  const auto found = fakeEnvironment.find(name);
  return found == fakeEnvironment.end() ? nullptr : found->second.c_str();
}

struct EnvironmentCase {
  const char* why;
  std::map<std::string, std::string> variables;
  // 0 when the locale has no id in the table; the nation may still be known, as for en_LR with
  // lcid 0 and geoId 142.
  int32_t lcid;
  int32_t geoId;
  bool metric;
  const char* iso2;  // null: no nation
  const char* iso3;
};

// The rows pin down the order LC_ALL, then LC_MEASUREMENT (units only), then LANG. An empty LC_ALL
// is passed over, whereas "C.UTF-8" in LC_ALL counts as a choice and yields en_US even with LANG
// set to de_DE.
const EnvironmentCase kEnvironmentCases[] = {
    {"German in Germany", {{"LANG", "de_DE.UTF-8"}}, 1031, 94, true, "DE", "DEU"},
    {"English in the United States", {{"LANG", "en_US"}}, 1033, 244, false, "US", "USA"},
    {"LC_ALL wins over LANG", {{"LC_ALL", "de_DE.UTF-8"}, {"LANG", "en_US.UTF-8"}}, 1031, 94, true, "DE", "DEU"},
    {"LC_ALL wins over LC_MEASUREMENT", {{"LC_ALL", "fr_FR"}, {"LC_MEASUREMENT", "en_US"}}, 0x040c, 84, true, "FR", "FRA"},
    {"LC_MEASUREMENT sets the units only", {{"LANG", "de_DE"}, {"LC_MEASUREMENT", "en_US.UTF-8"}}, 1031, 94, false, "DE", "DEU"},
    {"an empty LC_ALL is unset", {{"LC_ALL", ""}, {"LANG", "en_GB.UTF-8"}}, 0x0809, 242, true, "GB", "GBR"},
    {"nothing set is en_US", {}, 1033, 244, false, "US", "USA"},
    {"C is en_US", {{"LANG", "C"}}, 1033, 244, false, "US", "USA"},
    {"C.UTF-8 is en_US", {{"LC_ALL", "C.UTF-8"}, {"LANG", "de_DE"}}, 1033, 244, false, "US", "USA"},
    {"POSIX is en_US", {{"LANG", "POSIX"}}, 1033, 244, false, "US", "USA"},
    {"Liberia measures in U.S. units", {{"LANG", "en_LR.UTF-8"}}, 0, 142, false, "LR", "LBR"},
    {"Myanmar too", {{"LANG", "my_MM"}}, 0, 27, false, "MM", "MMR"},
    {"a modifier picks the script", {{"LANG", "sr_RS.UTF-8@latin"}}, 0x081a, 271, true, "RS", "SRB"},
    {"an unlisted modifier falls back", {{"LANG", "de_DE@euro"}}, 1031, 94, true, "DE", "DEU"},
    {"an unknown territory", {{"LANG", "xx_QQ.UTF-8"}}, 0, 0, true, nullptr, nullptr},
    {"a language alone", {{"LANG", "de"}}, 0, 0, true, nullptr, nullptr},
};

std::string text(ScriptString* s) { return toUtf8OrEmpty(s); }

TEST(LocaleInfo, UserLocaleFromTheVariables) {
  for (const EnvironmentCase& c : kEnvironmentCases) {
    fakeEnvironment = c.variables;
    LocaleInfoRecord info{};
    initLocaleInfoFrom(&info, readFake);
    EXPECT_EQ(info.lcid, c.lcid) << c.why;
    EXPECT_EQ(info.geoId, c.geoId) << c.why;
    EXPECT_EQ(info.isMetric, c.metric) << c.why;
    // Rows without a nation must leave the pointers null, not empty. The continue is needed
    // because the text comparisons below would build on a null iso2.
    if (c.iso2 == nullptr) {
      EXPECT_EQ(info.iso2, nullptr) << c.why;
      EXPECT_EQ(info.iso3, nullptr) << c.why;
      EXPECT_EQ(info.location, nullptr) << c.why;
      EXPECT_EQ(info.friendlyName, nullptr) << c.why;
      EXPECT_EQ(info.latitude, 0.0f) << c.why;
      continue;
    }
    EXPECT_EQ(text(info.iso2), c.iso2) << c.why;
    EXPECT_EQ(text(info.iso3), c.iso3) << c.why;
  }
  fakeEnvironment.clear();
}

TEST(LocaleInfo, ConstructorEndsWithTheNationsNameAndReadLanguageWithTheLanguages) {
  fakeEnvironment = {{"LANG", "en_US.UTF-8"}};
  LocaleInfoRecord info{};
  initLocaleInfoFrom(&info, readFake);
  EXPECT_EQ(text(info.friendlyName), "United States");
  EXPECT_EQ(text(info.location), "United States of America");
  EXPECT_NEAR(info.latitude, 37.09, 0.01);
  EXPECT_NEAR(info.longitude, -95.71, 0.01);
  // Both calls write the same friendlyName, so the later one decides whether it names the nation
  // or the language.
  localeInfoReadLanguageFrom(&info, readFake);
  EXPECT_EQ(text(info.friendlyName), "English (United States)");
  EXPECT_EQ(text(info.iso2), "US") << "the nation's members stay";
  fakeEnvironment.clear();
}

TEST(LocaleInfo, AnotherLocaleMeasuresAsItsTerritory) {
  // A script that sets SYSTEM's locale gets that locale's units, while the
  // user's own locale keeps the user's LC_MEASUREMENT.
  fakeEnvironment = {{"LANG", "de_DE.UTF-8"}, {"LC_MEASUREMENT", "en_US.UTF-8"}};
  LocaleInfoRecord info{};
  info.lcid = 0x0409;
  localeInfoReadLanguageFrom(&info, readFake);
  EXPECT_FALSE(info.isMetric);
  // This case tells the two sources apart: LC_MEASUREMENT says en_US, yet the result is metric, so
  // the units came from the territory of the lcid.
  info.lcid = 0x0c0c;  // French (Canada)
  localeInfoReadLanguageFrom(&info, readFake);
  EXPECT_TRUE(info.isMetric);
  // 0x0407 is 1031, the lcid of the de_DE in LANG, so LC_MEASUREMENT applies again and overrides
  // Germany's metric units.
  info.lcid = 0x0407;
  localeInfoReadLanguageFrom(&info, readFake);
  EXPECT_FALSE(info.isMetric) << "the user's locale, measured in U.S. units by the user's choice";
  fakeEnvironment.clear();
}

TEST(LocaleInfo, ReadGeoOfAnUnknownIdClearsTheNation) {
  LocaleInfoRecord info{};
  info.geoId = 94;
  localeInfoReadGeo(&info);
  EXPECT_EQ(text(info.location), "Federal Republic of Germany");
  // The record still holds Germany's values here, so the checks below show that an unknown id
  // wipes them and does not merely leave them alone.
  info.geoId = 12345;
  localeInfoReadGeo(&info);
  EXPECT_EQ(info.iso2, nullptr);
  EXPECT_EQ(info.location, nullptr);
  EXPECT_EQ(info.longitude, 0.0f);
}

// The attribute of one entry of the iso-codes list: name="value".
std::string attribute(const std::string& entry, const std::string& name) {
  // The leading blank keeps a search for name from matching the tail of official_name.
  const std::string key = " " + name + "=\"";
  size_t at = entry.find(key);
  // A tab takes the place of the blank, so this key is as long as the first and key.size() below
  // fits both.
  if (at == std::string::npos) at = entry.find("\t" + name + "=\"");
  if (at == std::string::npos) return "";
  const size_t start = at + key.size();
  return entry.substr(start, entry.find('"', start) - start);
}

TEST(NationTable, EveryRowMatchesTheIsoList) {
  const char* path = "/usr/share/xml/iso-codes/iso_3166-1.xml";
  std::ifstream file(path);
  if (!file) {
    // On a build server a missing list is a failure, so the check cannot drop out unnoticed;
    // elsewhere the test is skipped.
    if (std::getenv("CI") != nullptr) FAIL() << path << " missing (package iso-codes)";
    GTEST_SKIP() << path << " missing (package iso-codes)";
  }
  std::stringstream content;
  content << file.rdbuf();
  const std::string xml = content.str();
  std::set<std::string> listed;
  for (size_t at = xml.find("<iso_3166_entry"); at != std::string::npos; at = xml.find("<iso_3166_entry", at + 1)) {
    // Cutting the entry at its own "/>" keeps a missing attribute from being found in the next
    // entry.
    const std::string entry = xml.substr(at, xml.find("/>", at) - at);
    const std::string alpha2 = attribute(entry, "alpha_2_code");
    listed.insert(alpha2);
    const Nation* nation = nationByAlpha2(alpha2);
    ASSERT_NE(nation, nullptr) << alpha2 << " is not in the table";
    EXPECT_EQ(nation->alpha3, attribute(entry, "alpha_3_code")) << alpha2;
    EXPECT_EQ(std::string(nation->name), attribute(entry, "name")) << alpha2;
    // A null officialName stands for an entry without that attribute, for which attribute()
    // returns an empty string.
    EXPECT_EQ(nation->officialName ? std::string(nation->officialName) : "", attribute(entry, "official_name")) << alpha2;
  }
  // The loop has shown that the listed codes are in the table; only the equal count shows that the
  // table has no extra row.
  EXPECT_EQ(listed.size(), nationTable().size()) << "the table holds a nation the list does not";
}

TEST(NationTable, IdsAreUniqueAndKnownOnesRight) {
  std::set<int32_t> ids;
  for (const Nation& nation : nationTable()) {
    // 0 is kept free because it means "no nation" in a locale record.
    EXPECT_NE(nation.geoId, 0) << nation.alpha2;
    EXPECT_TRUE(ids.insert(nation.geoId).second) << nation.alpha2 << " repeats " << nation.geoId;
    EXPECT_EQ(nationByGeoId(nation.geoId), &nation);
  }
  const std::pair<const char*, int32_t> known[] = {{"DE", 94}, {"US", 244}, {"GB", 242}, {"FR", 84}, {"JP", 122},
                                                   {"CA", 39}, {"AU", 12}, {"RS", 271}, {"IM", 15126}};
  for (const auto& [alpha2, geoId] : known) EXPECT_EQ(nationByAlpha2(alpha2)->geoId, geoId) << alpha2;
  EXPECT_EQ(nationByAlpha2("ZZ"), nullptr);
  EXPECT_EQ(nationByAlpha2(""), nullptr);
}

// "+DDMM[SS]" or "+DDDMM[SS]" of the time-zone table, in degrees.
double zoneDegrees(const std::string& field, size_t degreeDigits) {
  // The sign is taken from the character and applied last, so "-0730" gives -(7 + 30/60) = -7.5
  // and "-0015" stays negative at -0.25. Seconds are ignored, an error below a sixtieth of a
  // degree.
  const double sign = field[0] == '-' ? -1 : 1;
  const double degrees = std::stod(field.substr(1, degreeDigits));
  const double minutes = std::stod(field.substr(1 + degreeDigits, 2));
  return sign * (degrees + minutes / 60);
}

double arcDegrees(double lat1, double lon1, double lat2, double lon2) {
  constexpr double kRad = M_PI / 180;
  const double c = std::sin(lat1 * kRad) * std::sin(lat2 * kRad) +
                   std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::cos((lon1 - lon2) * kRad);
  // Rounding can lift the cosine of two equal points slightly above 1, where acos would return
  // NaN, hence the cap. The result is the angle at the globe's centre, from 0 to 180 degrees.
  return std::acos(std::min(1.0, c)) / kRad;
}

// A centre point with a swapped sign or a wrong row lands far from every
// zone of its nation; a true centre lies within 20 degrees of one.
TEST(NationTable, CentresLieNearTheNationsTimeZones) {
  std::ifstream zones("/usr/share/zoneinfo/zone.tab");
  if (!zones) {
    if (std::getenv("CI") != nullptr) FAIL() << "zone.tab missing (package tzdata)";
    GTEST_SKIP() << "zone.tab missing (package tzdata)";
  }
  std::map<std::string, std::vector<std::pair<double, double>>> places;
  for (std::string line; std::getline(zones, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string code, coordinates;
    fields >> code >> coordinates;
    // The search starts at 1 to step over the latitude's own sign: "+5230+01322" splits at 5 into
    // "+5230" and "+01322", that is 52.5 and about 13.37 degrees.
    const size_t split = coordinates.find_first_of("+-", 1);
    places[code].push_back({zoneDegrees(coordinates.substr(0, split), 2), zoneDegrees(coordinates.substr(split), 3)});
  }
  int checked = 0;
  for (const Nation& nation : nationTable()) {
    const auto found = places.find(std::string(nation.alpha2));
    if (found == places.end()) continue;  // uninhabited: no zone of its own
    // 180 is the largest possible arc, so a nation with no closer zone fails the check.
    double nearest = 180;
    for (const auto& [lat, lon] : found->second) nearest = std::min(nearest, arcDegrees(nation.latitude, nation.longitude, lat, lon));
    EXPECT_LT(nearest, 20.0) << nation.alpha2;
    ++checked;
  }
  // Nations without a zone are skipped silently, so this floor keeps the test from passing when
  // the codes fail to match at all.
  EXPECT_GT(checked, 240);
}

TEST(PosixLocales, EveryRowNamesAKnownLanguageAndNation) {
  for (const PosixLocaleId& row : posixLocaleTable()) {
    EXPECT_FALSE(languageNameFromLcid(row.lcid).empty()) << row.name;
    const PosixLocaleName name = splitPosixLocale(row.name);
    EXPECT_NE(nationByAlpha2(name.territory), nullptr) << row.name;
    // A round trip: the row's name, taken apart and looked up again, must lead back to its own
    // lcid, so a modifier that picks another row would show up here.
    EXPECT_EQ(lcidFromPosixLocale(name), row.lcid) << row.name;
  }
  const PosixLocaleName parts = splitPosixLocale("sr_RS.UTF-8@latin");
  EXPECT_EQ(parts.language, "sr");
  EXPECT_EQ(parts.territory, "RS");
  EXPECT_EQ(parts.modifier, "latin");
}

}  // namespace
}  // namespace quarix
