// datetime and time_unix natives: day-number arithmetic against <chrono>,
// fields, conversions and the zone styles under fixed time zones.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "objects/time/datetime_natives.h"
#include "support/datetime.h"

namespace quarix {
namespace {

namespace chr = std::chrono;

// Day number (0001-01-01 = 1) by the standard library's civil calendar.
int64_t referenceDayNumber(int year, unsigned month, unsigned day) {
  // Counts days from 0001-01-01 and adds 1, so that date is day 1 and the day before it,
  // 0000-12-31, is day 0.
  const chr::sys_days epoch{chr::year{1} / chr::January / 1};
  const chr::sys_days date{chr::year{year} / chr::month{month} / chr::day{day}};
  return (date - epoch).count() + 1;
}

// Switches the process to a given time zone for one scope and puts the former setting back at its
// end. TZ belongs to the whole process, so a zone left behind would change the results of later
// tests.
class ZoneScope {
public:
  explicit ZoneScope(const char* zone) {
    const char* old = std::getenv("TZ");
    // Remembers whether TZ was set at all, since an unset variable must be unset again. The text
    // is copied because setenv may invalidate the pointer from getenv.
    hadOld_ = old != nullptr;
    if (hadOld_) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    if (hadOld_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // The C library keeps its own zone data, and tzset makes it read the restored variable.
    tzset();
  }

private:
  bool hadOld_ = false;
  std::string old_;
};

TEST(DayNumbers, MatchTheProlepticCalendar) {
  struct Case {
    int year;
    unsigned month, day;
  };
  // Picks leap days, century years, the ends of the range and two dates before year 1, where day
  // numbers reach zero and below.
  const Case cases[] = {{1, 1, 1}, {1, 12, 31}, {4, 2, 29}, {100, 3, 1}, {400, 2, 29}, {1582, 10, 4},
                        {1970, 1, 1}, {1999, 12, 31}, {2000, 2, 29}, {2010, 1, 1}, {2038, 1, 19},
                        {9999, 12, 31}, {0, 12, 31}, {-1, 1, 1}};
  for (const Case& c : cases) {
    const int64_t expected = referenceDayNumber(c.year, c.month, c.day);
    EXPECT_EQ(dayNumberOf(c.year, c.month, c.day), expected) << c.year << "-" << c.month << "-" << c.day;
    int64_t year;
    int32_t month, day;
    // Converts the number back, so both directions are checked against the same date.
    civilOfDayNumber(expected, &year, &month, &day);
    EXPECT_EQ(year, c.year);
    EXPECT_EQ(month, static_cast<int32_t>(c.month));
    EXPECT_EQ(day, static_cast<int32_t>(c.day));
    if (c.year >= 1) {
      EXPECT_EQ(expected, daysFromCivil(c.year, static_cast<int32_t>(c.month), static_cast<int32_t>(c.day)))
          << "agrees with the support library in its range";
    }
  }
}

TEST(DatetimeNatives, FieldsAndConstruction) {
  const int64_t newYear2010 = datetimeDate(2010, 1, 1);
  // 2010-01-01 is day 733773, and 733773 * 86400 seconds gives this value. Day 1 therefore starts
  // at 86400, not at 0.
  EXPECT_EQ(newYear2010, 63397987200);
  EXPECT_EQ(datetimeWeekday(newYear2010), 5);
  EXPECT_EQ(datetimeYearday(newYear2010), 1);
  EXPECT_EQ(datetimeYearday(datetimeDate(2010, 12, 31)), 365);
  EXPECT_EQ(datetimeDate(1, 1, 1), 86400);
  EXPECT_EQ(datetimeWeekday(86400), 1);
  // Hours beyond 23 are not wrapped: 25 * 3600 = 90000. Added to a date, they carry into the next
  // day at 1 o'clock.
  EXPECT_EQ(datetimeTime(25, 0, 0), 90000);
  const int64_t later = newYear2010 + datetimeTime(25, 0, 0);
  EXPECT_EQ(datetimeHour(later), 1);
  EXPECT_EQ(datetimeDay(later), 2);
  const int64_t moment = datetimeDate(2024, 2, 29) + datetimeTime(13, 14, 15);
  EXPECT_EQ(datetimeYear(moment), 2024);
  EXPECT_EQ(datetimeMonth(moment), 2);
  EXPECT_EQ(datetimeDay(moment), 29);
  EXPECT_EQ(datetimeHour(moment), 13);
  EXPECT_EQ(datetimeMinute(moment), 14);
  EXPECT_EQ(datetimeSecond(moment), 15);
}

TEST(DatetimeNatives, MonthsOutsideTheYearAreNormalisedAndDayZeroIsDefined) {
  struct Case {
    int32_t year, month, day;
    int32_t expectYear, expectMonth, expectDay;
    const char* why;
  };
  const Case cases[] = {
      {2010, 13, 1, 2011, 1, 1, "month 13 is January of the next year"},
      {2010, 0, 15, 2009, 12, 15, "month 0 is December of the year before"},
      {2010, -11, 1, 2009, 1, 1, "month -11"},
      {2010, 25, 1, 2012, 1, 1, "two years on"},
      {2010, 3, 0, 2010, 2, 28, "day 0 is the last day of the month before"},
      {1, 1, 0, 0, 12, 31, "day number 0 is 0000-12-31"},
  };
  // Each case is built from out-of-range parts and read back through the field natives, which must
  // show the normalised date.
  for (const Case& c : cases) {
    const int64_t d = datetimeDate(c.year, c.month, c.day);
    EXPECT_EQ(datetimeYear(d), c.expectYear) << c.why;
    EXPECT_EQ(datetimeMonth(d), c.expectMonth) << c.why;
    EXPECT_EQ(datetimeDay(d), c.expectDay) << c.why;
  }
  EXPECT_EQ(datetimeDate(1, 1, 0), 0);
}

TEST(DatetimeNatives, TextVarAndTypeConversions) {
  EXPECT_EQ(datetimeFromString(scriptStringFromUtf8("63397987200")), datetimeDate(2010, 1, 1));
  EXPECT_EQ(datetimeFromString(nullptr), 0);
  EXPECT_EQ(toUtf8OrEmpty(datetimeTypeOf(0)), "datetime");
  EXPECT_EQ(toUtf8OrEmpty(timeUnixTypeOf(0)), "time_unix");
  VAR* box = datetimeToVar(63397987200);
  // Boxes carry their own type codes, -46 for datetime and -45 for time_unix below, so the two
  // kinds can be told apart although both hold an integer.
  EXPECT_EQ(box->type, -46);
  EXPECT_EQ(datetimeFromVar(box), 63397987200);
  EXPECT_EQ(timeUnixToVar(5)->type, -45);
  EXPECT_EQ(stringView(datetimeToString(63397987200)), formatDateTime(63397987200, 24));
}

// The offset must come from the date being converted, not from the current season: Berlin is one
// hour ahead of UTC in January and two in July. Format 33 gives the zone's name and 34 its offset.
TEST(DatetimeZones, LocalConversionsUseTheRulesOfTheDateItself) {
  ZoneScope zone("Europe/Berlin");
  const int64_t january = datetimeDate(2010, 1, 15) + datetimeTime(12, 0, 0);
  const int64_t july = datetimeDate(2010, 7, 15) + datetimeTime(12, 0, 0);
  EXPECT_EQ(datetimeTimeT(january), 1263553200);  // 11:00 UTC
  EXPECT_EQ(datetimeTimeT(july), 1279188000);     // 10:00 UTC
  EXPECT_EQ(datetimeToTimeUnix(july), datetimeTimeT(july));
  EXPECT_EQ(datetimeFromTimeUnix(1279188000), july);
  // The same clock reading taken as UTC is 7200 seconds later than the local reading, which is
  // Berlin's summer offset.
  EXPECT_EQ(datetimeTimeTGmt(july), 1279195200) << "read as UTC";
  EXPECT_EQ(toUtf8OrEmpty(datetimeFormat(january, 33)), "CET");
  EXPECT_EQ(toUtf8OrEmpty(datetimeFormat(july, 33)), "CEST");
  EXPECT_EQ(toUtf8OrEmpty(datetimeFormat(january, 34)), "GMT +1:00");
  EXPECT_EQ(toUtf8OrEmpty(datetimeFormat(july, 34)), "GMT +2:00");
}

// An offset of minus half an hour has 0 as its hour part, and 0 carries no sign, so the minus must
// be taken from the whole offset. In a POSIX TZ string a positive number means west of Greenwich,
// so "XYZ0:30" is -0:30.
TEST(DatetimeZones, OffsetTextKeepsTheSignOfPartHours) {
  struct Case {
    const char* zone;
    const char* offset;
  };
  const Case cases[] = {
      {"Asia/Kolkata", "GMT +5:30"},
      {"America/St_Johns", "GMT -3:30"},  // January: standard time
      {"UTC", "GMT +0:00"},
      {"XYZ0:30", "GMT -0:30"},           // half an hour west
  };
  const int64_t january = datetimeDate(2010, 1, 15) + datetimeTime(12, 0, 0);
  for (const Case& c : cases) {
    // Built anew in each round, so the former zone is back before the next case starts.
    ZoneScope zone(c.zone);
    EXPECT_EQ(toUtf8OrEmpty(datetimeFormat(january, 34)), c.offset) << c.zone;
  }
  ZoneScope zone("America/St_Johns");
  EXPECT_EQ(toUtf8OrEmpty(datetimeFormat(datetimeDate(2010, 7, 15), 34)), "GMT -2:30");
}

// Year days count from 0 here, whereas datetimeYearday starts at 1. So 1970-01-01 gives 0, and
// 2010-07-15, the 196th day of its year, gives 195.
TEST(TimeUnixNatives, UtcFieldsAtAnyRange) {
  EXPECT_EQ(timeUnixYear(0), 1970);
  EXPECT_EQ(timeUnixMonth(0), 1);
  EXPECT_EQ(timeUnixDay(0), 1);
  EXPECT_EQ(timeUnixWeekday(0), 4);
  EXPECT_EQ(timeUnixYearday(0), 0);
  EXPECT_EQ(toUtf8OrEmpty(timeUnixFormat(0, 33)), "GMT");
  EXPECT_EQ(toUtf8OrEmpty(timeUnixFormat(0, 34)), "GMT +0:00");
  // Negative times must round down to the earlier day and year, not towards zero.
  const int64_t beforeEpoch = -1;  // 1969-12-31 23:59:59
  EXPECT_EQ(timeUnixYear(beforeEpoch), 1969);
  EXPECT_EQ(timeUnixDay(beforeEpoch), 31);
  EXPECT_EQ(timeUnixHour(beforeEpoch), 23);
  EXPECT_EQ(timeUnixSecond(beforeEpoch), 59);
  EXPECT_EQ(timeUnixWeekday(beforeEpoch), 3);
  EXPECT_EQ(timeUnixYearday(beforeEpoch), 364);
  const int64_t t = 1279195200 + 3723;  // 2010-07-15 13:02:03
  EXPECT_EQ(timeUnixYear(t), 2010);
  EXPECT_EQ(timeUnixMonth(t), 7);
  EXPECT_EQ(timeUnixHour(t), 13);
  EXPECT_EQ(timeUnixMinute(t), 2);
  EXPECT_EQ(timeUnixSecond(t), 3);
  EXPECT_EQ(timeUnixYearday(t), 195);
  timeUnixYear(INT64_MAX);  // no crash at the ends of the range
  timeUnixYear(INT64_MIN);
  // 46923 is 13:02:03 in seconds: 46800 + 120 + 3.
  EXPECT_EQ(stringView(timeUnixToString(t)), formatDateTime(datetimeDate(2010, 7, 15) + 46923, 24));
}

TEST(DatetimeClocks, NowAndTodayAgree) {
  ZoneScope zone("Asia/Kolkata");
  const int64_t now = datetimeNow();
  const int64_t nowGmt = datetimeNowGmt();
  // Kolkata is 5:30 ahead of UTC all year, which is 19800 seconds. The tolerance allows for the
  // clock moving between the two calls.
  EXPECT_NEAR(static_cast<double>(now - nowGmt), 19800.0, 2.0);
  EXPECT_EQ(datetimeToday() % 86400, 0);
  EXPECT_LE(datetimeToday(), now);
  // Integer division drops the time of day, and multiplying back gives midnight UTC.
  EXPECT_EQ(datetimeTodayGmt(), nowGmt / 86400 * 86400);
}

}  // namespace
}  // namespace quarix
