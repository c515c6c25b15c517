#include "support/datetime.h"

#include <array>
#include <ctime>
#include <limits>

#include "support/log.h"

namespace quarix {

namespace {

constexpr int32_t kDaysPer400Years = 146097;
constexpr int32_t kDaysPer100Years = 36524;
constexpr int32_t kDaysPer4Years = 1461;
constexpr int32_t kDaysPerYear = 365;

constexpr std::array<int32_t, 12> kMonthLengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::array<int32_t, 12> kDaysBeforeMonth = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool isValidMonth(int32_t month) { return month >= 1 && month <= 12; }

// Days before the month within its year.
int32_t daysBeforeMonth(int32_t month, bool leap) {
  return kDaysBeforeMonth[static_cast<size_t>(month - 1)] + ((leap && month > 2) ? 1 : 0);
}

int64_t calendarSecondsOf(const std::tm& broken) {
  const int64_t day = daysFromCivil(broken.tm_year + 1900, broken.tm_mon + 1, broken.tm_mday);
  return day * kSecondsPerDay + secondsOfDay(broken.tm_hour, broken.tm_min, broken.tm_sec);
}

}  // namespace

bool isLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t daysInMonth(int32_t year, int32_t month) {
  if (!isValidMonth(month)) {
    logPrintf(kLogWarning, "daysInMonth: month %d is out of range.", month);
    return 0;
  }
  return (month == 2 && isLeapYear(year)) ? 29 : kMonthLengths[static_cast<size_t>(month - 1)];
}

int32_t daysBeforeYear(int32_t year) {
  if (year < 1) return -366;
  const int64_t y = year - 1;
  return static_cast<int32_t>(365 * y + y / 4 - y / 100 + y / 400);
}

int32_t daysFromCivil(int32_t year, int32_t month, int32_t day) {
  if (!isValidMonth(month)) {
    logPrintf(kLogWarning, "daysFromCivil: month %d is out of range.", month);
    return 0;
  }
  const int64_t days = int64_t{daysBeforeMonth(month, isLeapYear(year))} + daysBeforeYear(year) + day;
  return static_cast<int32_t>(days);
}

CivilDate civilFromDays(int32_t dayNumber) {
  if (dayNumber < 1) {
    logPrintf(kLogWarning, "civilFromDays: day number %d lies before 0001-01-01.", dayNumber);
    return CivilDate{};
  }
  const int32_t n = dayNumber - 1;
  const int32_t r = n % kDaysPer400Years;
  const int32_t centuries = r / kDaysPer100Years;                      // 0 to 4
  const int32_t quads = (r % kDaysPer100Years) / kDaysPer4Years;       // 0 to 24
  const int32_t base = n / kDaysPer400Years * 400 + 100 * centuries + 4 * quads;
  const int32_t dayOfQuad = r % kDaysPer100Years % kDaysPer4Years;
  const int32_t years = dayOfQuad / kDaysPerYear;                      // 0 to 4

  // The fourth year of a group or the fourth century of a cycle can only be
  // reached by the extra day that closes a leap year.
  if (years == 4 || centuries == 4) return CivilDate{base + years, 12, 31};

  CivilDate date;
  date.year = base + years + 1;
  const bool leap = years == 3 && (quads != 24 || centuries == 3);
  const int32_t dayOfYear = dayOfQuad % kDaysPerYear;
  int32_t month = (dayOfYear + 50) / 32;  // the month or the one after it
  int32_t start = daysBeforeMonth(month, leap);
  if (start > dayOfYear) {
    --month;
    start = daysBeforeMonth(month, leap);
  }
  date.month = month;
  date.day = dayOfYear - start + 1;
  return date;
}

int32_t secondsOfDay(int32_t hours, int32_t minutes, int32_t seconds) {
  return static_cast<int32_t>(int64_t{hours} * 3600 + int64_t{minutes} * 60 + seconds);
}

TimeOfDay splitSecondsOfDay(int32_t seconds) {
  const int32_t withinHour = seconds % 86400 % 3600;
  return TimeOfDay{seconds / 3600, withinHour / 60, withinHour % 60};
}

int64_t calendarSecondsFromLocalTime(const int64_t* time) {
  if (time == nullptr) return 0;
  const std::time_t value = static_cast<std::time_t>(*time);
  // localtime_r need not look at TZ again; mktime does. Both conversions
  // must see the same zone.
  tzset();
  std::tm broken{};
  if (localtime_r(&value, &broken) == nullptr) return 0;
  return calendarSecondsOf(broken);
}

int64_t calendarSecondsFromUtcTime(const int64_t* time) {
  if (time == nullptr) return 0;
  const std::time_t value = static_cast<std::time_t>(*time);
  std::tm broken{};
  if (gmtime_r(&value, &broken) == nullptr) return 0;
  return calendarSecondsOf(broken);
}

int64_t timeFromCalendarSeconds(int64_t calendarSeconds) {
  const int64_t dayNumber = calendarSeconds / kSecondsPerDay;
  const auto daySeconds = static_cast<int32_t>(calendarSeconds % kSecondsPerDay);
  if (dayNumber > std::numeric_limits<int32_t>::max() || dayNumber < std::numeric_limits<int32_t>::min()) {
    logPrintf(kLogWarning, "timeFromCalendarSeconds: %lld is out of range.",
              static_cast<long long>(calendarSeconds));
    return -1;
  }

  std::tm broken{};
  if (dayNumber >= 1) {
    const CivilDate date = civilFromDays(static_cast<int32_t>(dayNumber));
    broken.tm_year = date.year - 1900;
    broken.tm_mon = date.month - 1;
    broken.tm_mday = date.day;
  } else {
    // Before 0001-01-01 (a bare time of day, for one): counted back from
    // that date, which the C library normalises.
    broken.tm_year = 1 - 1900;
    broken.tm_mon = 0;
    broken.tm_mday = static_cast<int>(dayNumber);
  }
  const TimeOfDay time = splitSecondsOfDay(daySeconds);
  broken.tm_hour = time.hours;
  broken.tm_min = time.minutes;
  broken.tm_sec = time.seconds;
  // Whether daylight saving applies is a property of the date converted,
  // not of today: let the C library decide.
  broken.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&broken));
}

}  // namespace quarix
