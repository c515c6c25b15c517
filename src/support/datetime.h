#pragma once
// Dates and times of the script types datetime and time_unix.
//
// A datetime holds calendar seconds: day number x 86400 + seconds of the
// day, where the day number counts days of the proleptic Gregorian
// calendar with 0001-01-01 as day 1. A time_unix holds seconds since
// 1970-01-01 00:00:00 UTC.

#include <cstdint>
#include <string>

namespace quarix {

struct CivilDate {
  int32_t year = 0;
  int32_t month = 0;  // 1 to 12
  int32_t day = 0;    // 1 to 31
};

struct TimeOfDay {
  int32_t hours = 0;
  int32_t minutes = 0;
  int32_t seconds = 0;
};

inline constexpr int64_t kSecondsPerDay = 86400;

bool isLeapYear(int32_t year);
// The month's length (29 for February of a leap year); 0, after a log line,
// for a month outside 1 to 12.
int32_t daysInMonth(int32_t year, int32_t month);
// Days from 0001-01-01 to 1 January of the year; -366 for years before 1.
int32_t daysBeforeYear(int32_t year);
// The day number of a date. The day is not range-checked (day 32 runs into
// the next month); a month outside 1 to 12 gives 0 after a log line.
int32_t daysFromCivil(int32_t year, int32_t month, int32_t day);
// The date of a day number; all zero, after a log line, before day 1.
CivilDate civilFromDays(int32_t dayNumber);

int32_t secondsOfDay(int32_t hours, int32_t minutes, int32_t seconds);
// hours = seconds / 3600; minutes and seconds from the rest within the day.
TimeOfDay splitSecondsOfDay(int32_t seconds);

// The local (or UTC) date and time of a time_unix value as calendar
// seconds; 0 for a null pointer or a time the C library cannot convert.
int64_t calendarSecondsFromLocalTime(const int64_t* time);
int64_t calendarSecondsFromUtcTime(const int64_t* time);
// The time_unix value of calendar seconds read as local wall-clock time;
// the C library decides whether daylight saving applies on that date.
// -1 when the value cannot be converted.
int64_t timeFromCalendarSeconds(int64_t calendarSeconds);

// The text of calendar seconds in one of the styles 0 to 32, in the locale
// of the given Windows locale id (LCID); "" for negative seconds or any
// other style. The date part is left out for day number 0.
std::u16string formatDateTime(int64_t calendarSeconds, int32_t style, int32_t localeId);
// The same in the process's date locale (setDateTimeLocale).
std::u16string formatDateTime(int64_t calendarSeconds, int32_t style);

// The locale id that formatDateTime uses: the SYSTEM object's locale
// information sets it at start-up and when the regional settings change.
// Until then it is 0x0409. Ids without locale data of their own format as 0x0409.
void setDateTimeLocale(int32_t localeId);
int32_t dateTimeLocale();

}  // namespace quarix
