#pragma once
// The nations a locale can name, by ISO 3166-1 two-letter code: the
// Windows geographical id (GEOID) that scripts see, the three-letter code,
// the English short and official names, and a centre point in degrees.

#include <cstdint>
#include <span>
#include <string_view>

namespace quarix {

struct Nation {
  std::string_view alpha2;
  std::string_view alpha3;
  int32_t geoId;
  float latitude;
  float longitude;
  const char* name;
  const char* officialName;  // null when the nation has none apart from its name
};

// Every nation, sorted by alpha2.
std::span<const Nation> nationTable();
const Nation* nationByAlpha2(std::string_view alpha2);
const Nation* nationByGeoId(int32_t geoId);

}  // namespace quarix
