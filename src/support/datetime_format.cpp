// Calendar seconds as text: the 33 styles and the picture strings they use.
//
// A picture is made of runs of one format letter, quoted literal text
// ('...', with '' for a quote) and other characters copied as they are.
// Date letters: d (day), dd, ddd (day abbreviation), dddd (day name), M, MM,
// MMM, MMMM, y (year of the century), yy, yyyy. Time letters: h, hh (12-hour
// clock), H, HH, m, mm, s, ss, t (first letter of AM/PM), tt.

#include <array>
#include <atomic>
#include <limits>

#include "support/datetime.h"
#include "support/datetime_locale.h"

namespace quarix {

namespace {

// Says where each half of a style comes from. Picture uses the text in the style's own row, the
// Locale values take the picture from the locale during the call, and None leaves that half out.
enum class DatePart { None, Picture, LocaleShort, LocaleLong };
enum class TimePart { None, Picture, Locale };

// A picture field is read only when the part before it is Picture, so rows that follow the locale
// leave it empty. The views in the table point at string literals, which live as long as the
// process.
struct StyleRule {
  DatePart date;
  std::u16string_view datePicture;
  TimePart time;
  std::u16string_view timePicture;
};

constexpr StyleRule datePicture(std::u16string_view picture) {
  return {DatePart::Picture, picture, TimePart::None, {}};
}
constexpr StyleRule dateAndTimePictures(std::u16string_view date, std::u16string_view time) {
  return {DatePart::Picture, date, TimePart::Picture, time};
}
constexpr StyleRule timePicture(std::u16string_view picture) {
  return {DatePart::None, {}, TimePart::Picture, picture};
}

// The style number is the index, so rows must keep their places. A fixed picture still takes its
// names from the locale: style 1 can give "Monday, May 6, 2024" under 0x0409 and "Montag, Mai 6,
// 2024" under 0x0407.
constexpr std::array<StyleRule, 33> kStyles = {{
    datePicture(u"M/d/yyyy"),                            // 0
    datePicture(u"dddd, MMMM d, yyyy"),                  // 1
    datePicture(u"MMMM d, yyyy"),                        // 2
    datePicture(u"M/d/yy"),                              // 3
    datePicture(u"yyyy-MM-dd"),                          // 4
    datePicture(u"d-MMM-yy"),                            // 5
    datePicture(u"M.d.yyyy"),                            // 6
    datePicture(u"MMM. d, yy"),                          // 7
    datePicture(u"MMMM d yyyy"),                         // 8
    datePicture(u"MMMM yy"),                             // 9
    datePicture(u"MMM-yy"),                              // 10
    dateAndTimePictures(u"M/d/yyyy", u"hh:mm tt"),       // 11
    dateAndTimePictures(u"M/d/yyyy", u"hh:mm:ss tt"),    // 12
    timePicture(u"hh:mm:ss tt"),                         // 13
    timePicture(u"HH:mm"),                               // 14
    timePicture(u"HH:mm:ss"),                            // 15
    datePicture(u"d/M/yyyy"),                            // 16
    datePicture(u"dddd, d MMMM, yyyy"),                  // 17
    datePicture(u"d MMMM, yyyy"),                        // 18
    datePicture(u"d/M/yy"),                              // 19
    datePicture(u"d.M.yyyy"),                            // 20
    datePicture(u"d MMM. yy"),                           // 21
    datePicture(u"d MMMM yyyy"),                         // 22
    dateAndTimePictures(u"d/M/yyyy", u"hh:mm tt"),       // 23
    dateAndTimePictures(u"d/M/yyyy", u"hh:mm:ss tt"),    // 24
    {DatePart::LocaleShort, {}, TimePart::Locale, {}},   // 25
    {DatePart::LocaleLong, {}, TimePart::Locale, {}},    // 26
    datePicture(u"ddd, MMMM d"),                         // 27
    timePicture(u"hh:mm tt"),                            // 28
    {DatePart::LocaleShort, {}, TimePart::None, {}},     // 29
    {DatePart::LocaleLong, {}, TimePart::None, {}},      // 30
    datePicture(u"dddd"),                                // 31
    datePicture(u"ddd"),                                 // 32
}};

// The largest year a date record holds.
constexpr int32_t kLastFormattableYear = 30827;

// Used when the caller names no locale. It is atomic so that one thread may change it while others
// format.
std::atomic<int32_t> processLocaleId{0x0409};

// Digits come out lowest first, so each goes in front of those before it, and the do loop gives
// "0" for zero. Padding never cuts: with two digits asked for, 7 gives "07" and 2024 stays "2024".
// The value must not be negative, as its remainders would be negative too.
void appendNumber(std::u16string& out, int64_t value, int minimumDigits) {
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value > 0);
  while (static_cast<int>(digits.size()) < minimumDigits) digits.insert(digits.begin(), u'0');
  out += digits;
}

// Walks a picture: literal text goes to out, each run of a format letter to
// the handler with the letter and the run's length.
template <typename RunHandler>
void expandPicture(std::u16string& out, std::u16string_view picture, std::u16string_view letters,
                   RunHandler handleRun) {
  size_t i = 0;
  while (i < picture.size()) {
    const char16_t unit = picture[i];
    // Format letters lose their meaning inside quotes. Text without a closing quote runs to the
    // end of the picture.
    if (unit == u'\'') {
      ++i;
      while (i < picture.size()) {
        if (picture[i] == u'\'') {
          // A doubled quote adds one quote and the literal goes on: 'o''clock' gives o'clock. The
          // bound is tested first, so a quote at the very end closes the text.
          if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
            out += u'\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out += picture[i++];
      }
      continue;
    }
    // The caller chooses the letters and case counts, so an H in a date picture is copied like
    // punctuation.
    if (letters.find(unit) == std::u16string_view::npos) {
      out += unit;
      ++i;
      continue;
    }
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == unit) ++run;
    handleRun(unit, static_cast<int>(run));
    i += run;
  }
}

// The month must be 1 to 12 and dayOfWeek 0 to 6 with Sunday as 0, because both index the name
// arrays without a check.
void appendDate(std::u16string& out, std::u16string_view picture, const CivilDate& date, int32_t dayOfWeek,
                const DateTimeLocale& locale) {
  const auto month = static_cast<size_t>(date.month - 1);
  const auto weekday = static_cast<size_t>(dayOfWeek);
  expandPicture(out, picture, u"dMy", [&](char16_t letter, int run) {
    switch (letter) {
      case u'd':
        // One or two letters give the number, padded to the run's length; three give the
        // abbreviation and four or more the full name. Months follow the same steps.
        if (run <= 2) appendNumber(out, date.day, run);
        else out += (run == 3) ? locale.dayAbbreviations[weekday] : locale.dayNames[weekday];
        break;
      case u'M':
        if (run <= 2) appendNumber(out, date.month, run);
        else out += (run == 3) ? locale.monthAbbreviations[month] : locale.monthNames[month];
        break;
      default:  // 'y'
        // For the year 2005, y gives "5", yy gives "05" and a longer run gives "2005".
        if (run <= 2) appendNumber(out, date.year % 100, run);
        else appendNumber(out, date.year, 4);
        break;
    }
  });
}

void appendTime(std::u16string& out, std::u16string_view picture, const TimeOfDay& time,
                const DateTimeLocale& locale) {
  const std::u16string_view designator = time.hours < 12 ? locale.amDesignator : locale.pmDesignator;
  // Hours 0 and 12 both show as 12, and 13 shows as 1.
  const int32_t twelveHour = (time.hours % 12 == 0) ? 12 : time.hours % 12;
  expandPicture(out, picture, u"hHmst", [&](char16_t letter, int run) {
    const int digits = run >= 2 ? 2 : 1;
    switch (letter) {
      case u'h': appendNumber(out, twelveHour, digits); break;
      case u'H': appendNumber(out, time.hours, digits); break;
      case u'm': appendNumber(out, time.minutes, digits); break;
      case u's': appendNumber(out, time.seconds, digits); break;
      default:  // 't'
        out += (run == 1) ? designator.substr(0, 1) : designator;
        break;
    }
  });
}

std::u16string_view datePictureOf(const StyleRule& rule, const DateTimeLocale& locale) {
  switch (rule.date) {
    case DatePart::Picture: return rule.datePicture;
    case DatePart::LocaleShort: return locale.shortDatePicture;
    case DatePart::LocaleLong: return locale.longDatePicture;
    case DatePart::None: break;
  }
  return {};
}

}  // namespace

// Any id is stored unchecked. One without data of its own formats as 0x0409, though dateTimeLocale
// still returns the id given here.
void setDateTimeLocale(int32_t localeId) { processLocaleId.store(localeId); }

int32_t dateTimeLocale() { return processLocaleId.load(); }

std::u16string formatDateTime(int64_t calendarSeconds, int32_t style) {
  // The process locale is read once and passed on, so a change during the call cannot mix two
  // locales in one text.
  return formatDateTime(calendarSeconds, style, dateTimeLocale());
}

std::u16string formatDateTime(int64_t calendarSeconds, int32_t style, int32_t localeId) {
  if (calendarSeconds < 0 || style < 0 || style >= static_cast<int32_t>(kStyles.size())) return u"";
  const StyleRule& rule = kStyles[static_cast<size_t>(style)];
  const DateTimeLocale& locale = dateTimeLocaleData(localeId);

  std::u16string text;
  const int64_t dayNumber = calendarSeconds / kSecondsPerDay;
  // Day 0 counts as no date: 3661 seconds in style 12 gives "01:01:01 AM" alone, and a style with
  // only a date gives an empty string. The upper bound keeps the cast to 32 bits exact.
  if (rule.date != DatePart::None && dayNumber > 0 && dayNumber <= std::numeric_limits<int32_t>::max()) {
    const CivilDate date = civilFromDays(static_cast<int32_t>(dayNumber));
    // A date past what the date record holds cannot be formatted: the time follows alone.
    if (date.year <= kLastFormattableYear) {
      // The remainder by seven serves as the weekday, so day numbers divisible by 7 are Sundays.
      appendDate(text, datePictureOf(rule, locale), date, static_cast<int32_t>(dayNumber % 7), locale);
    }
  }
  if (rule.time != TimePart::None) {
    // The space goes in only when a date was written, so a time on its own has no leading blank.
    if (!text.empty()) text += u' ';
    const std::u16string_view picture = rule.time == TimePart::Picture ? rule.timePicture : locale.timePicture;
    appendTime(text, picture, splitSecondsOfDay(static_cast<int32_t>(calendarSeconds % kSecondsPerDay)),
               locale);
  }
  return text;
}

}  // namespace quarix
