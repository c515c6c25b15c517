/*
 * Implements the script natives for two kinds of second count. A datetime counts calendar seconds
 * from a day numbering in which 1970-01-01 is day 719163, and "now" is taken in local time; a
 * time_unix counts seconds from 1970 in UTC. Conversions between them go through the local time
 * zone, except for the GMT variants, which only shift by a constant. Year, month and day come from
 * one pair of integer algorithms, daysFromEpoch and its inverse civilFromEpochDays, so both kinds
 * agree on the calendar.
 */
#include "objects/time/datetime_natives.h"

#include <cstdio>
#include <ctime>
#include <limits>

#include "script/type_code.h"
#include "objects/values/color.h"
#include "support/datetime.h"
#include "support/log.h"

namespace quarix {

namespace {

// Day number of 1970-01-01.
constexpr int64_t kUnixEpochDay = 719163;
// These two styles are answered in this file, before formatDateTime is reached, because they ask
// for the zone and not for the date.
constexpr int32_t kStyleZoneName = 33;
constexpr int32_t kStyleZoneOffset = 34;

// C++ division rounds toward zero, which would put negative years and days in the wrong cycle.
// floorDivide(-1, 400) gives -1, where -1 / 400 gives 0. The divisor must not be zero.
int64_t floorDivide(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1970-01-01 of a civil date (the era algorithm: 400-year
// cycles of 146097 days, March-based years).
int64_t daysFromEpoch(int64_t year, int64_t month, int64_t day) {
  // January and February count as the end of the previous year, which puts the leap day last and
  // keeps it out of the month formula.
  year -= month <= 2 ? 1 : 0;
  const int64_t era = floorDivide(year, 400);
  const int64_t yearOfEra = year - era * 400;
  const int64_t shiftedMonth = month > 2 ? month - 3 : month + 9;
  // Yields the days before each month counted from March: 0 for March, 31 for April, 61 for May
  // and 306 for January.
  const int64_t dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

struct Fields {
  int64_t year;
  int32_t month, day;
};

// Inverse of daysFromEpoch, with the same shift of 719468 days.
Fields civilFromEpochDays(int64_t days) {
  days += 719468;
  const int64_t era = floorDivide(days, 146097);
  const int64_t dayOfEra = days - era * 146097;
  // Removes the leap days before dividing by 365. On the last day of a cycle, 146096 - 100 + 4 - 1
  // = 145999 gives year 399; plain division would give 400.
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const auto day = static_cast<int32_t>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const auto month = static_cast<int32_t>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  return Fields{yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

Fields fieldsOfDatetime(int64_t d) { return civilFromEpochDays(d / kSecondsPerDay - kUnixEpochDay); }

// A 64-bit second count can reach years beyond int32_t, so these stop at the limit and don't wrap.
int32_t clampToInt32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// A time_unix value as UTC calendar seconds, by arithmetic: no range limit
// of the C library's breakdown.
int64_t utcCalendarSeconds(int64_t t) {
  constexpr int64_t kOffset = kUnixEpochDay * kSecondsPerDay;
  // The limit is tested by subtraction, since adding first could overflow a signed value.
  if (t > std::numeric_limits<int64_t>::max() - kOffset) return std::numeric_limits<int64_t>::max();
  return t + kOffset;
}

// The local breakdown of the moment that the date-time d names; the
// current moment when d cannot be converted.
std::tm localBreakdownOn(int64_t d) {
  std::time_t moment = static_cast<std::time_t>(timeFromCalendarSeconds(d));
  std::tm broken{};
  // POSIX doesn't require localtime_r to read the zone setting, so it is loaded explicitly.
  tzset();
  if (localtime_r(&moment, &broken) == nullptr) {
    moment = std::time(nullptr);
    localtime_r(&moment, &broken);
  }
  return broken;
}

ScriptString* textOf(const std::string& text) { return scriptStringFromStdString(text); }

int64_t currentTime() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace

// Months outside 1 to 12 carry into the year: month 14 of 2023 becomes February 2024, and month 0
// becomes December of the year before. The year is adjusted first because it needs the original
// month. Days carry too, so January 32 is February 1.
int64_t dayNumberOf(int64_t year, int64_t month, int64_t day) {
  year += floorDivide(month - 1, 12);
  month -= floorDivide(month - 1, 12) * 12;
  return daysFromEpoch(year, month, day) + kUnixEpochDay;
}

// All three output pointers must be valid.
void civilOfDayNumber(int64_t dayNumber, int64_t* year, int32_t* month, int32_t* day) {
  const Fields f = civilFromEpochDays(dayNumber - kUnixEpochDay);
  *year = f.year;
  *month = f.month;
  *day = f.day;
}

// Looks up the zone for the given date, so the name can differ between summer and winter.
std::string zoneNameOn(int64_t d) {
  const std::tm broken = localBreakdownOn(d);
  return broken.tm_zone ? broken.tm_zone : "";
}

std::string zoneOffsetTextOn(int64_t d) {
  const long offset = localBreakdownOn(d).tm_gmtoff;
  // The sign is printed separately because whole hours can be zero: -1800 seconds becomes "GMT
  // -0:30".
  const long magnitude = offset < 0 ? -offset : offset;
  char text[32];
  std::snprintf(text, sizeof text, "GMT %c%ld:%02ld", offset < 0 ? '-' : '+', magnitude / 3600,
                magnitude % 3600 / 60);
  return text;
}

ScriptString* datetimeFormat(int64_t d, int32_t style) {
  if (style == kStyleZoneName) return textOf(zoneNameOn(d));
  if (style == kStyleZoneOffset) return textOf(zoneOffsetTextOn(d));
  return scriptStringFromWide(formatDateTime(d, style));
}

ScriptString* datetimeToString(int64_t d) { return scriptStringFromWide(formatDateTime(d, 24)); }
ScriptString* datetimeTypeOf(int64_t) { return textOf("datetime"); }
// No date text is parsed here, so this does not reverse datetimeToString.
int64_t datetimeFromString(const ScriptString* text) { return stringToInt64(text); }

VAR* datetimeToVar(int64_t d) {
  VAR* box = newBoxedVar(kTypeDatetime);
  writePayload<int64_t>(*box, d);
  return box;
}

int64_t datetimeFromVar(const VAR* box) { return varNumberAsInt64(box); }
int64_t datetimeToTimeUnix(int64_t d) { return timeFromCalendarSeconds(d); }
int64_t datetimeFromTimeUnix(int64_t t) { return calendarSecondsFromLocalTime(&t); }

void datetimeAssign(int64_t* target, int64_t d) {
  if (!target) {
    logPrintf(kLogError, "datetime aS: null target");
    return;
  }
  *target = d;
}

int64_t datetimeNow() {
  const int64_t now = currentTime();
  return calendarSecondsFromLocalTime(&now);
}

// Differs from datetimeNow by the local zone offset.
int64_t datetimeNowGmt() { return utcCalendarSeconds(currentTime()); }

int32_t datetimeYear(int64_t d) { return clampToInt32(fieldsOfDatetime(d).year); }
int32_t datetimeMonth(int64_t d) { return fieldsOfDatetime(d).month; }
int32_t datetimeDay(int64_t d) { return fieldsOfDatetime(d).day; }
int32_t datetimeHour(int64_t d) { return static_cast<int32_t>(d % kSecondsPerDay / 3600); }
int32_t datetimeMinute(int64_t d) { return static_cast<int32_t>(d % 3600 / 60); }
int32_t datetimeSecond(int64_t d) { return static_cast<int32_t>(d % 60); }
// Day 719163 leaves 4 when divided by 7, and it was a Thursday, so Sunday is 0.
int32_t datetimeWeekday(int64_t d) { return static_cast<int32_t>(d / kSecondsPerDay % 7); }

// Counts from 1: January 1 gives 1.
int32_t datetimeYearday(int64_t d) {
  const int64_t dayNumber = d / kSecondsPerDay;
  return clampToInt32(dayNumber - dayNumberOf(fieldsOfDatetime(d).year, 1, 1) + 1);
}

int64_t datetimeDate(int32_t year, int32_t month, int32_t day) {
  return dayNumberOf(year, month, day) * kSecondsPerDay;
}

// Widened before multiplying, since an hour above 596523 would overflow 32 bits. Values aren't
// range-checked, so 25 hours gives 90000.
int64_t datetimeTime(int32_t hour, int32_t minute, int32_t second) {
  return int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
}

// Dividing and multiplying back drops the time of day, leaving midnight.
int64_t datetimeToday() { return datetimeNow() / kSecondsPerDay * kSecondsPerDay; }
int64_t datetimeTodayGmt() { return datetimeNowGmt() / kSecondsPerDay * kSecondsPerDay; }
int64_t datetimeTimeT(int64_t d) { return timeFromCalendarSeconds(d); }

int64_t datetimeTimeTGmt(int64_t d) {
  constexpr int64_t kOffset = kUnixEpochDay * kSecondsPerDay;
  // Guards the low end, as utcCalendarSeconds guards the high end.
  if (d < std::numeric_limits<int64_t>::min() + kOffset) return std::numeric_limits<int64_t>::min();
  return d - kOffset;
}

// A time_unix is shown in UTC, so the zone texts are constants in the form zoneOffsetTextOn
// prints.
ScriptString* timeUnixFormat(int64_t t, int32_t style) {
  if (style == kStyleZoneName) return textOf("GMT");
  if (style == kStyleZoneOffset) return textOf("GMT +0:00");
  return scriptStringFromWide(formatDateTime(utcCalendarSeconds(t), style));
}

ScriptString* timeUnixToString(int64_t t) { return timeUnixFormat(t, 24); }
ScriptString* timeUnixTypeOf(int64_t) { return textOf("time_unix"); }
int64_t timeUnixFromString(const ScriptString* text) { return stringToInt64(text); }

VAR* timeUnixToVar(int64_t t) {
  VAR* box = newBoxedVar(kTypeTimeUnix);
  writePayload<int64_t>(*box, t);
  return box;
}

int64_t timeUnixFromVar(const VAR* box) { return varNumberAsInt64(box); }
int64_t timeUnixFromInt64(int64_t value) { return value; }

void timeUnixAssign(int64_t* target, int64_t t) {
  if (!target) {
    logPrintf(kLogError, "time_unix aS: null target");
    return;
  }
  *target = t;
}

namespace {

// Moments before 1970 are negative, so both helpers round down: -1 is day -1 with second 86399,
// which reads as 1969-12-31 23:59:59.
Fields utcFields(int64_t t) { return civilFromEpochDays(floorDivide(t, kSecondsPerDay)); }
int64_t utcSecondOfDay(int64_t t) { return t - floorDivide(t, kSecondsPerDay) * kSecondsPerDay; }

}  // namespace

int32_t timeUnixYear(int64_t t) { return clampToInt32(utcFields(t).year); }
int32_t timeUnixMonth(int64_t t) { return utcFields(t).month; }
int32_t timeUnixDay(int64_t t) { return utcFields(t).day; }
int32_t timeUnixHour(int64_t t) { return static_cast<int32_t>(utcSecondOfDay(t) / 3600); }
int32_t timeUnixMinute(int64_t t) { return static_cast<int32_t>(utcSecondOfDay(t) % 3600 / 60); }
int32_t timeUnixSecond(int64_t t) { return static_cast<int32_t>(utcSecondOfDay(t) % 60); }

int32_t timeUnixWeekday(int64_t t) {
  // 1970-01-01 was a Thursday.
  const int64_t days = floorDivide(t, kSecondsPerDay);
  // The remainder can be negative, so 7 is added and reduced again: day -5 gives -1, then 6, a
  // Saturday.
  return static_cast<int32_t>(((days + 4) % 7 + 7) % 7);
}

// Counts from 0, unlike datetimeYearday: January 1 gives 0.
int32_t timeUnixYearday(int64_t t) {
  const int64_t days = floorDivide(t, kSecondsPerDay);
  return clampToInt32(days - daysFromEpoch(utcFields(t).year, 1, 1));
}

}  // namespace quarix
