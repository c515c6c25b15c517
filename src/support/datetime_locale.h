#pragma once
// The names and pictures that date and time formatting takes from a locale.

#include <array>
#include <cstdint>
#include <string_view>

namespace quarix {

struct DateTimeLocale {
  int32_t localeId;
  std::array<std::u16string_view, 12> monthNames;
  std::array<std::u16string_view, 12> monthAbbreviations;
  std::array<std::u16string_view, 7> dayNames;  // Sunday first
  std::array<std::u16string_view, 7> dayAbbreviations;
  std::u16string_view amDesignator;
  std::u16string_view pmDesignator;
  std::u16string_view shortDatePicture;
  std::u16string_view longDatePicture;
  std::u16string_view timePicture;
};

// The data of the locale id; the data of 0x0409 for an id without its own.
const DateTimeLocale& dateTimeLocaleData(int32_t localeId);

}  // namespace quarix
