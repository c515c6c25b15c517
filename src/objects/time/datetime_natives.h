#pragma once
// The natives of datetime (calendar seconds in local wall-clock terms:
// day number x 86400 + seconds of the day, 0001-01-01 being day 1) and
// time_unix (seconds since 1970-01-01 00:00:00 UTC).

#include <cstdint>

#include "script/script_string.h"
#include "script/var.h"

namespace quarix {

// Proleptic Gregorian arithmetic for every day number and year: day 0 is
// 0000-12-31, and the month of `dayNumberOf` is normalised into the year
// (month 13 is January of the next year, month 0 December of the one before).
int64_t dayNumberOf(int64_t year, int64_t month, int64_t day);
void civilOfDayNumber(int64_t dayNumber, int64_t* year, int32_t* month, int32_t* day);

// datetime
ScriptString* datetimeFormat(int64_t d, int32_t style);   // "format"
ScriptString* datetimeToString(int64_t d);                // "to": style 24
ScriptString* datetimeTypeOf(int64_t d);                  // "typeof"
int64_t datetimeFromString(const ScriptString* text);     // "to" from string
VAR* datetimeToVar(int64_t d);                            // "to" var
int64_t datetimeFromVar(const VAR* box);                  // "to" from var
int64_t datetimeToTimeUnix(int64_t d);                    // "to" time_unix: d read as local time
int64_t datetimeFromTimeUnix(int64_t t);                  // "to" from time_unix: local breakdown
void datetimeAssign(int64_t* target, int64_t d);          // "aS"
int64_t datetimeNow();                                    // "now"
int64_t datetimeNowGmt();                                 // "now_gmt"
int32_t datetimeYear(int64_t d);                          // "year"
int32_t datetimeMonth(int64_t d);                         // "month"
int32_t datetimeDay(int64_t d);                           // "day"
int32_t datetimeHour(int64_t d);                          // "hour"
int32_t datetimeMinute(int64_t d);                        // "minute"
int32_t datetimeSecond(int64_t d);                        // "second"
int32_t datetimeWeekday(int64_t d);                       // "weekday": 0 Sunday
int32_t datetimeYearday(int64_t d);                       // "yearday": 1 for 1 January
int64_t datetimeDate(int32_t year, int32_t month, int32_t day);        // "date"
int64_t datetimeTime(int32_t hour, int32_t minute, int32_t second);    // "time"
int64_t datetimeToday();                                  // "today"
int64_t datetimeTodayGmt();                               // "today_gmt"
int64_t datetimeTimeT(int64_t d);                         // "time_t": d read as local time
int64_t datetimeTimeTGmt(int64_t d);                      // "time_t_gmt": d read as UTC

// time_unix
ScriptString* timeUnixFormat(int64_t t, int32_t style);   // "format"
ScriptString* timeUnixToString(int64_t t);                // "to": style 24 of the UTC time
ScriptString* timeUnixTypeOf(int64_t t);                  // "typeof"
int64_t timeUnixFromString(const ScriptString* text);     // "to" from string
VAR* timeUnixToVar(int64_t t);                            // "to" var
int64_t timeUnixFromVar(const VAR* box);                  // "to" from var
int64_t timeUnixFromInt64(int64_t value);                 // "to" from int64
void timeUnixAssign(int64_t* target, int64_t t);          // "aS"
int32_t timeUnixYear(int64_t t);                          // UTC fields
int32_t timeUnixMonth(int64_t t);
int32_t timeUnixDay(int64_t t);
int32_t timeUnixHour(int64_t t);
int32_t timeUnixMinute(int64_t t);
int32_t timeUnixSecond(int64_t t);
int32_t timeUnixWeekday(int64_t t);                       // 0 Sunday
int32_t timeUnixYearday(int64_t t);                       // 0 for 1 January

// Style 33: the local zone's name on the date-time d; style 34: its offset
// from UTC on that date, "GMT +5:30", "GMT -0:30".
std::string zoneNameOn(int64_t d);
std::string zoneOffsetTextOn(int64_t d);

}  // namespace quarix
