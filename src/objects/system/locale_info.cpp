/*
 * Fills a locale record with the user's language and nation, taken from environment variables. The
 * variants ending in From accept any reader, and the others pass the process environment. An id is
 * stored in the record first, and the read functions then derive the remaining fields from it.
 */
#include "objects/system/locale_info.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "objects/system/locale_names.h"
#include "objects/system/nation_table.h"
#include "script/script_string.h"
#include "support/locale_ids.h"

namespace quarix {
namespace {

constexpr std::string_view kDefaultLocale = "en_US";
constexpr std::array<std::string_view, 3> kUsUnitTerritories = {"US", "LR", "MM"};

const char* readProcessEnvironment(const char* name) { return std::getenv(name); }

std::string_view valueOf(EnvironmentReader read, const char* name) {
  const char* value = read(name);
  return value ? std::string_view(value) : std::string_view();
}

// The first set variable of the list, with the C locale read as en_US.
std::string_view localeValue(EnvironmentReader read, std::initializer_list<const char*> names) {
  std::string_view value;
  for (const char* name : names) {
    value = valueOf(read, name);
    if (!value.empty()) break;
  }
  // The encoding and modifier are cut off only for this test: "C.UTF-8" counts as "C" and gives
  // en_US, while "de_DE.UTF-8" is returned whole.
  const std::string_view base = value.substr(0, value.find_first_of(".@"));
  if (base.empty() || base == "C" || base == "POSIX") return kDefaultLocale;
  return value;
}

// An empty or unknown territory counts as metric.
bool measuresMetric(std::string_view territory) {
  for (std::string_view usUnits : kUsUnitTerritories) {
    if (territory == usUnits) return false;
  }
  return true;
}

}  // namespace

UserLocale userLocale(EnvironmentReader read) {
  UserLocale user{};
  const PosixLocaleName locale = splitPosixLocale(localeValue(read, {"LC_ALL", "LANG"}));
  user.lcid = lcidFromPosixLocale(locale);
  const Nation* nation = nationByAlpha2(locale.territory);
  user.geoId = nation ? nation->geoId : 0;
  // Looked up separately: with LC_ALL unset, LANG=de_DE and LC_MEASUREMENT=en_US give a German
  // language but U.S. units.
  user.metric = measuresMetric(splitPosixLocale(localeValue(read, {"LC_ALL", "LC_MEASUREMENT", "LANG"})).territory);
  return user;
}

void localeInfoReadLanguageFrom(LocaleInfoRecord* info, EnvironmentReader read) {
  if (!info) return;
  info->friendlyName = scriptStringFromStdString(languageNameFromLcid(info->lcid));
  // The user's own locale measures as the user set it; any other locale as
  // its territory does.
  const UserLocale user = userLocale(read);
  info->isMetric = info->lcid == user.lcid ? user.metric : measuresMetric(territoryOfLcid(info->lcid));
}

void localeInfoReadLanguage(LocaleInfoRecord* info) { localeInfoReadLanguageFrom(info, readProcessEnvironment); }

void localeInfoReadGeo(LocaleInfoRecord* info) {
  if (!info) return;
  const Nation* nation = nationByGeoId(info->geoId);
  // The id itself and the language fields stay as they were.
  if (!nation) {
    info->friendlyName = nullptr;
    info->latitude = info->longitude = 0;
    info->iso2 = info->iso3 = info->location = nullptr;
    return;
  }
  info->friendlyName = scriptStringFromUtf8(nation->name);
  info->latitude = nation->latitude;
  info->longitude = nation->longitude;
  info->iso2 = scriptStringFromStdString(nation->alpha2);
  info->iso3 = scriptStringFromStdString(nation->alpha3);
  // Nations without an official name repeat the short one.
  info->location = scriptStringFromUtf8(nation->officialName ? nation->officialName : nation->name);
}

void initLocaleInfoFrom(LocaleInfoRecord* info, EnvironmentReader read) {
  if (!info) return;
  // Each id must be set before its read function runs. Both functions write friendlyName, so the
  // nation's name, or null for an unknown nation, is what remains.
  const UserLocale user = userLocale(read);
  info->lcid = user.lcid;
  localeInfoReadLanguageFrom(info, read);
  info->geoId = user.geoId;
  localeInfoReadGeo(info);
}

void initLocaleInfo(LocaleInfoRecord* info) { initLocaleInfoFrom(info, readProcessEnvironment); }

void localeInfoDestroy(LocaleInfoRecord*) {}

}  // namespace quarix
