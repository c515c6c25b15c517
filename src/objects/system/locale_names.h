#pragma once
// POSIX locale names ("de_DE", "sr_RS@latin") and the Windows locale ids
// (LCIDs) they stand for.

#include <cstdint>
#include <span>
#include <string_view>

namespace quarix {

struct PosixLocaleId {
  std::string_view name;  // language_TERRITORY, then "@modifier" where the script differs
  int32_t lcid;
};

std::span<const PosixLocaleId> posixLocaleTable();

// The parts of a locale value such as "de_DE.UTF-8@euro".
struct PosixLocaleName {
  std::string_view language;
  std::string_view territory;
  std::string_view modifier;
};
PosixLocaleName splitPosixLocale(std::string_view value);

// The LCID of the language and territory (with the modifier when one is
// listed with it); 0 when the pair is not listed.
int32_t lcidFromPosixLocale(const PosixLocaleName& name);
// The territory listed for the LCID; "" when the LCID is not listed.
std::string_view territoryOfLcid(int32_t lcid);

}  // namespace quarix
