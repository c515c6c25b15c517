#pragma once
// The locale_info class: the user's language (LCID, its English name, the
// measurement system) and nation (GEOID, names, ISO codes, centre point),
// read from the POSIX locale variables.

#include <cstdint>
#include <string>

#include "objects/system/system_record.h"

namespace quarix {

// Reads one environment variable; null or "" counts as unset.
using EnvironmentReader = const char* (*)(const char* name);

struct UserLocale {
  int32_t lcid;           // 0 when the language and territory are not listed
  int32_t geoId;          // 0 for an unknown territory
  bool metric;
};

// The language and nation come from LC_ALL, else LANG; the measurement
// system from LC_ALL, else LC_MEASUREMENT, else LANG. An unset value, "C"
// and "POSIX" stand for en_US. Only US, LR and MM measure in U.S. units.
UserLocale userLocale(EnvironmentReader read);

// Constructor: the user's LCID with its language, then the user's nation.
void initLocaleInfo(LocaleInfoRecord* info);
void initLocaleInfoFrom(LocaleInfoRecord* info, EnvironmentReader read);
// "friendly_name" and "is_metric" from "LCID".
void localeInfoReadLanguage(LocaleInfoRecord* info);
void localeInfoReadLanguageFrom(LocaleInfoRecord* info, EnvironmentReader read);
// "friendly_name", the coordinates, the ISO codes and "location" from
// "GEOID"; an unknown id clears them.
void localeInfoReadGeo(LocaleInfoRecord* info);
void localeInfoDestroy(LocaleInfoRecord* info);

}  // namespace quarix
