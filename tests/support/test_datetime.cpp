/*
 * Checks calendar arithmetic, time zone conversion and date formatting against std::chrono and
 * tables of expected text. A moment is one 64-bit count: the day number, where 1 is 0001-01-01,
 * times the seconds in a day, plus the seconds since midnight. The calendar tests establish the
 * day numbers that the later tests use to build their input. The time zone and the default locale
 * belong to the whole process, so tests that change them put them back.
 */
#include "support/datetime.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "../common/temp_dir.h"
#include "support/log.h"
#include "support/paths.h"

namespace quarix {
namespace {

namespace chr = std::chrono;

// Gives UTF-8, so expected texts can be plain char strings with accented letters written as their
// bytes.
std::string narrow(std::u16string_view text) { return detail::pathToUtf8(text); }

// Day number of 1970-01-01, the epoch of std::chrono::sys_days.
constexpr int32_t kUnixEpochDay = 719163;

// Day 719163 becomes offset 0, which is 1970-01-01; day 1 becomes -719162, which is 0001-01-01.
chr::year_month_day chronoDate(int32_t dayNumber) {
  return chr::year_month_day{chr::sys_days{chr::days{dayNumber - kUnixEpochDay}}};
}

// Built from the functions under test, so a wrong result from daysFromCivil shows up in the
// formatting tests too. The day number is widened before multiplying: 1970-01-01 already gives
// 719163 x 86400 = 62135683200, far past 32 bits.
int64_t calendarSeconds(int year, int month, int day, int hours, int minutes, int seconds) {
  return int64_t{daysFromCivil(year, month, day)} * kSecondsPerDay + secondsOfDay(hours, minutes, seconds);
}

// Uses chrono alone, which makes it an independent reference for the conversions. Like time_t, it
// counts no leap seconds.
int64_t unixTime(int year, unsigned month, unsigned day, int hours, int minutes) {
  const chr::sys_days date{chr::year{year} / chr::month{month} / chr::day{day}};
  const chr::sys_seconds moment = date + chr::hours{hours} + chr::minutes{minutes};
  return moment.time_since_epoch().count();
}

// Checks both directions: civilFromDays against chrono, then daysFromCivil back to the same
// number. A failed ASSERT leaves only this function, so the caller's loop goes on to the next day.
void expectSameDate(int32_t dayNumber) {
  const chr::year_month_day expected = chronoDate(dayNumber);
  const CivilDate date = civilFromDays(dayNumber);
  ASSERT_EQ(date.year, static_cast<int>(expected.year())) << "day " << dayNumber;
  ASSERT_EQ(date.month, static_cast<int>(static_cast<unsigned>(expected.month()))) << "day " << dayNumber;
  ASSERT_EQ(date.day, static_cast<int>(static_cast<unsigned>(expected.day()))) << "day " << dayNumber;
  ASSERT_EQ(daysFromCivil(date.year, date.month, date.day), dayNumber);
}

TEST(Calendar, DayNumbersAgreeWithChronoOverWholeCycles) {
  // Days in 400 Gregorian years: 400 x 365 plus 97 leap days, as 100 - 4 + 1 years are leap. The
  // calendar repeats after that.
  constexpr int32_t kCycle = 146097;
  // The first two 400-year cycles, and the one from 1601 to 2000.
  for (int32_t day = 1; day <= 2 * kCycle; ++day) expectSameDate(day);
  const int32_t from1601 = daysFromCivil(1601, 1, 1);
  for (int32_t day = from1601; day < from1601 + kCycle; ++day) expectSameDate(day);
}

TEST(Calendar, YearAndMonthTablesAgreeWithChrono) {
  for (int year = 1; year <= 2400; ++year) {
    // Days before a year are one less than the number of its 1 January, so year 1 gives 0.
    ASSERT_EQ(daysBeforeYear(year), daysFromCivil(year, 1, 1) - 1) << year;
    ASSERT_EQ(isLeapYear(year), chr::year{year}.is_leap()) << year;
    for (unsigned month = 1; month <= 12; ++month) {
      const chr::year_month_day_last last{chr::year{year} / chr::month{month} / chr::last};
      ASSERT_EQ(daysInMonth(year, static_cast<int32_t>(month)), static_cast<int>(static_cast<unsigned>(last.day())))
          << year << "-" << month;
    }
  }
}

TEST(Calendar, TellingDays) {
  EXPECT_EQ(daysFromCivil(1, 1, 1), 1);
  EXPECT_EQ(daysFromCivil(2000, 3, 1) - daysFromCivil(2000, 2, 28), 2) << "2000 is a leap year";
  EXPECT_EQ(daysFromCivil(1900, 3, 1) - daysFromCivil(1900, 2, 28), 1) << "1900 is not";
  EXPECT_EQ(daysFromCivil(1970, 1, 1), kUnixEpochDay);
  EXPECT_EQ(daysFromCivil(2024, 1, 32), daysFromCivil(2024, 2, 1)) << "day 32 runs into the next month";
  // Year 0 counts as a leap year of 366 days before day 1, and earlier years stop at the same
  // value instead of going lower.
  EXPECT_EQ(daysBeforeYear(0), -366);
  EXPECT_EQ(daysBeforeYear(-5), -366);

  // Day 146097 is the 366th day of year 400. It is the day on which a plain division by the cycle
  // or year length would slip into year 401.
  const CivilDate lastOfCycle = civilFromDays(146097);
  EXPECT_EQ(lastOfCycle.year, 400);
  EXPECT_EQ(lastOfCycle.month, 12);
  EXPECT_EQ(lastOfCycle.day, 31);
}

TEST(Calendar, OutOfRangeInputIsLoggedNotFollowed) {
  test::TempDir temp;
  setLogFilePath(temp.file("log.txt"));
  EXPECT_EQ(daysFromCivil(2024, 13, 1), 0);
  EXPECT_EQ(daysInMonth(2024, 0), 0);
  // Day 0 is the nearest value below the valid range; the result is an all-zero date rather than a
  // date in an earlier year.
  const CivilDate before = civilFromDays(0);
  EXPECT_EQ(before.year, 0);
  EXPECT_EQ(before.month, 0);
  // The log is pointed away from the temporary file before that file is read and its folder goes
  // out of scope.
  setLogFilePath("");
  EXPECT_EQ(test::readFile(temp.file("log.txt")),
            "warning: daysFromCivil: month 13 is out of range.\n"
            "warning: daysInMonth: month 0 is out of range.\n"
            "warning: civilFromDays: day number 0 lies before 0001-01-01.\n");
}

TEST(Calendar, SecondsOfTheDay) {
  EXPECT_EQ(secondsOfDay(23, 59, 59), 86399);
  struct Row {
    int32_t seconds, hours, minutes, rest;
  };
  // 3661 is 3600 + 60 + 1, one of each unit; 45296 is 12 x 3600 + 34 x 60 + 56, with a different
  // value in each field so that swapped fields show.
  const Row rows[] = {{0, 0, 0, 0}, {3661, 1, 1, 1}, {86399, 23, 59, 59}, {45296, 12, 34, 56}};
  for (const Row& row : rows) {
    const TimeOfDay time = splitSecondsOfDay(row.seconds);
    EXPECT_EQ(time.hours, row.hours) << row.seconds;
    EXPECT_EQ(time.minutes, row.minutes) << row.seconds;
    EXPECT_EQ(time.seconds, row.rest) << row.seconds;
  }
}

TEST(Calendar, UtcConversion) {
  const int64_t epoch = 0;
  EXPECT_EQ(calendarSecondsFromUtcTime(&epoch), int64_t{kUnixEpochDay} * kSecondsPerDay);
  // unixTime takes no seconds, so 30 are added afterwards. The moment lies in the last minute of a
  // leap day.
  const int64_t moment = unixTime(2024, 2, 29, 23, 59) + 30;
  EXPECT_EQ(calendarSecondsFromUtcTime(&moment), calendarSeconds(2024, 2, 29, 23, 59, 30));
  // A null pointer yields 0, the same value as midnight on day number 0.
  EXPECT_EQ(calendarSecondsFromUtcTime(nullptr), 0);
  EXPECT_EQ(calendarSecondsFromLocalTime(nullptr), 0);
}

// Runs a test in a fixed time zone and puts the old one back.
class TimeZone : public ::testing::Test {
protected:
  // Runs even when an assertion has ended the test early, so later tests see the old zone. tzset
  // makes the C library read TZ again after the change.
  void TearDown() override {
    if (saved_) ::setenv("TZ", saved_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  // Changes the zone of the whole process until TearDown.
  void use(const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
  }

private:
  // Initialised when the fixture is built, before a test can call use. The text is copied because
  // setenv may invalidate the pointer that getenv gave, and nullopt keeps an unset variable apart
  // from an empty one.
  std::optional<std::string> saved_ = std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};

TEST_F(TimeZone, LocalWallClockAndBack) {
  struct Row {
    const char* zone;
    int64_t utc;
    const char* expected;  // style 4, then style 15
    const char* why;
  };
  // The rows cover both sides of summer time, offsets that are not whole hours, and shifts over a
  // year's end each way: 20:00 plus 5:30 is 01:30 on 1 January, 02:00 minus 3:30 is 22:30 on 31
  // December.
  const Row rows[] = {
      {"Europe/Berlin", unixTime(2024, 1, 15, 12, 0), "2024-01-15 13:00:00", "winter, UTC+1"},
      {"Europe/Berlin", unixTime(2024, 7, 15, 12, 0), "2024-07-15 14:00:00", "summer, UTC+2"},
      {"Asia/Kolkata", unixTime(2024, 7, 15, 12, 0), "2024-07-15 17:30:00", "half-hour offset"},
      {"Asia/Kolkata", unixTime(2024, 12, 31, 20, 0), "2025-01-01 01:30:00", "into the next year"},
      {"America/St_Johns", unixTime(2024, 1, 15, 12, 0), "2024-01-15 08:30:00", "winter, UTC-3:30"},
      {"America/St_Johns", unixTime(2024, 7, 15, 12, 0), "2024-07-15 09:30:00", "summer, UTC-2:30"},
      {"America/St_Johns", unixTime(2024, 1, 1, 2, 0), "2023-12-31 22:30:00", "back into the old year"},
  };
  for (const Row& row : rows) {
    use(row.zone);
    const int64_t local = calendarSecondsFromLocalTime(&row.utc);
    // The locale is fixed, so only the zone can alter the text.
    EXPECT_EQ(narrow(formatDateTime(local, 4, 0x0409) + u" " + formatDateTime(local, 15, 0x0409)), row.expected)
        << row.zone << ": " << row.why;
    // Summer and winter dates both come back exactly, whatever today's offset is.
    EXPECT_EQ(timeFromCalendarSeconds(local), row.utc) << row.zone << ": " << row.why;
  }
}

TEST_F(TimeZone, LocalTimeBeforeTheFirstDay) {
  use("UTC");
  // 3600 is 01:00 on day number 0. The expected value takes 01:00 on day 1 from chrono and steps
  // back one day; in UTC no offset enters into it.
  EXPECT_EQ(timeFromCalendarSeconds(3600), unixTime(1, 1, 1, 1, 0) - kSecondsPerDay)
      << "day number 0 is the day before 0001-01-01";
  EXPECT_EQ(timeFromCalendarSeconds(calendarSeconds(1970, 1, 1, 0, 0, 0)), 0);
}

constexpr int32_t kUnitedStates = 0x0409;
constexpr int32_t kGermany = 0x0407;
constexpr int32_t kFrance = 0x040c;
constexpr int32_t kUnitedKingdom = 0x0809;

// The moment is chosen to tell styles apart: day 5 and month 3 show order and padding, hour 14
// separates the 12-hour from the 24-hour clock, and minute 7 and second 9 need a leading zero.
TEST(FormatDateTime, EveryStyleInEnglish) {
  // Tuesday, 5 March 2024, 14:07:09.
  const int64_t moment = calendarSeconds(2024, 3, 5, 14, 7, 9);
  // The index is the style number, so an entry moved or left out shifts all the styles after it.
  const char* const expected[33] = {
      "3/5/2024",                            // 0
      "Tuesday, March 5, 2024",              // 1
      "March 5, 2024",                       // 2
      "3/5/24",                              // 3
      "2024-03-05",                          // 4
      "5-Mar-24",                            // 5
      "3.5.2024",                            // 6
      "Mar. 5, 24",                          // 7
      "March 5 2024",                        // 8
      "March 24",                            // 9
      "Mar-24",                              // 10
      "3/5/2024 02:07 PM",                   // 11
      "3/5/2024 02:07:09 PM",                // 12
      "02:07:09 PM",                         // 13
      "14:07",                               // 14
      "14:07:09",                            // 15
      "5/3/2024",                            // 16
      "Tuesday, 5 March, 2024",              // 17
      "5 March, 2024",                       // 18
      "5/3/24",                              // 19
      "5.3.2024",                            // 20
      "5 Mar. 24",                           // 21
      "5 March 2024",                        // 22
      "5/3/2024 02:07 PM",                   // 23
      "5/3/2024 02:07:09 PM",                // 24
      "3/5/2024 2:07:09 PM",                 // 25
      "Tuesday, March 5, 2024 2:07:09 PM",   // 26
      "Tue, March 5",                        // 27
      "02:07 PM",                            // 28
      "3/5/2024",                            // 29
      "Tuesday, March 5, 2024",              // 30
      "Tuesday",                             // 31
      "Tue",                                 // 32
  };
  for (int32_t style = 0; style < 33; ++style) {
    EXPECT_EQ(narrow(formatDateTime(moment, style, kUnitedStates)), expected[style]) << "style " << style;
  }
}

TEST(FormatDateTime, LocaleStylesFollowTheLocale) {
  const int64_t moment = calendarSeconds(2024, 3, 5, 14, 7, 9);
  struct Row {
    int32_t locale;
    int32_t style;
    const char* expected;
    const char* why;
  };
  // German March is spelled with the two UTF-8 bytes C3 A4. A hex escape runs on over any hex
  // digits after it; here the r that follows ends it.
  const Row rows[] = {
      {kGermany, 25, "05.03.2024 14:07:09", "short date and time"},
      {kGermany, 26, "Dienstag, 5. M\xC3\xA4rz 2024 14:07:09", "long date and time"},
      {kGermany, 29, "05.03.2024", "short date"},
      {kGermany, 30, "Dienstag, 5. M\xC3\xA4rz 2024", "long date"},
      {kGermany, 4, "2024-03-05", "ISO dates do not depend on the locale"},
      {kGermany, 5, "5-Mrz-24", "fixed pictures take the locale's names"},
      {kFrance, 1, "mardi, mars 5, 2024", "names from the locale"},
      {kFrance, 30, "mardi 5 mars 2024", "long date"},
      {kUnitedKingdom, 25, "05/03/2024 14:07:09", "short date and time"},
      {0x0411, 29, "3/5/2024", "a locale without data of its own formats as 0x0409"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(narrow(formatDateTime(moment, row.style, row.locale)), row.expected)
        << std::hex << row.locale << " style " << std::dec << row.style << ": " << row.why;
  }
}

TEST(FormatDateTime, ProcessLocale) {
  const int64_t moment = calendarSeconds(2024, 3, 5, 14, 7, 9);
  // The call without a locale argument uses this process-wide setting. The checks below are
  // EXPECT, not ASSERT, so that a failure still reaches the line that restores it.
  const int32_t saved = dateTimeLocale();
  EXPECT_EQ(saved, kUnitedStates);
  setDateTimeLocale(kGermany);
  EXPECT_EQ(narrow(formatDateTime(moment, 29)), "05.03.2024");
  setDateTimeLocale(saved);
  EXPECT_EQ(narrow(formatDateTime(moment, 29)), "3/5/2024");
}

TEST(FormatDateTime, EdgesOfTheRange) {
  struct Row {
    int64_t seconds;
    int32_t style;
    const char* expected;
    const char* why;
  };
  // 1800 is half past midnight on day number 0, which has no date to print, so only the time parts
  // remain. Styles 33 and -1 lie just outside 0 to 32. Year 40000 still yields its time, whereas 2
  // to the power 62 gives a day number near 5 x 10^13 and no text at all.
  const Row rows[] = {
      {1800, 11, "12:30 AM", "day number 0: only the time, no leading space"},
      {1800, 0, "", "day number 0 with a date-only style"},
      {1800, 15, "00:30:00", "a bare time"},
      {-1, 15, "", "negative seconds"},
      {calendarSeconds(2024, 3, 5, 0, 0, 0), 33, "", "style 33"},
      {calendarSeconds(2024, 3, 5, 0, 0, 0), -1, "", "style -1"},
      {calendarSeconds(2024, 3, 5, 0, 0, 0), 28, "12:00 AM", "midnight on the 12-hour clock"},
      {calendarSeconds(2024, 3, 5, 12, 0, 0), 28, "12:00 PM", "noon"},
      {calendarSeconds(2024, 3, 5, 23, 59, 0), 28, "11:59 PM", "last minute"},
      {calendarSeconds(5, 1, 9, 0, 0, 0), 4, "0005-01-09", "a four-digit year"},
      {calendarSeconds(2009, 1, 9, 0, 0, 0), 3, "1/9/09", "a two-digit year"},
      {calendarSeconds(40000, 1, 1, 6, 5, 0), 11, "06:05 AM", "a year past the date record: time alone"},
      {int64_t{1} << 62, 4, "", "a day number past 32 bits"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(narrow(formatDateTime(row.seconds, row.style, kUnitedStates)), row.expected) << row.why;
  }
}

TEST(FormatDateTime, WeekdaysAgreeWithChrono) {
  // Sunday comes first because c_encoding counts from 0 for Sunday to 6 for Saturday.
  const char* const names[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const int32_t start = daysFromCivil(1, 1, 1);
  // A step of 13 moves the weekday back by one each time, as 13 = 2 x 7 - 1, so all seven names
  // come up in turn over the 231 days sampled.
  for (int32_t day = start; day < start + 3000; day += 13) {
    const unsigned weekday = chr::weekday{chr::sys_days{chr::days{day - kUnixEpochDay}}}.c_encoding();
    EXPECT_EQ(narrow(formatDateTime(int64_t{day} * kSecondsPerDay, 32, kUnitedStates)), names[weekday]) << day;
  }
}

}  // namespace
}  // namespace quarix
