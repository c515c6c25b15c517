#pragma once
// English locale names as scripts see them ("Afrikaans (South Africa)") and
// the Windows locale identifiers (LCIDs) they stand for. The table is
// one-to-one; lookups are exact and case-sensitive.

#include <cstdint>
#include <string>
#include <string_view>

namespace quarix {

struct LocaleId {
  std::string_view name;
  int32_t lcid;
};

inline constexpr int kLocaleIdCount = 206;

// Every pair, in the table's order.
const LocaleId* localeIdTable();

// The LCID of the name; 0 when the name is not in the table.
int32_t lcidFromLanguageName(std::string_view name);
// The name of the LCID; "" when the LCID is not in the table.
std::string languageNameFromLcid(int32_t lcid);

}  // namespace quarix
