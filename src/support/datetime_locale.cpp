/*
 * Holds the built-in locale data for date and time formatting as compile-time constants and finds
 * a record by its id. A lookup walks a short pointer list and returns a reference to a constant,
 * so callers may keep it for the life of the process. New data needs both a record and an entry in
 * that list.
 */
#include "support/datetime_locale.h"

namespace quarix {

namespace {

constexpr DateTimeLocale kEnglishUnitedStates = {
    0x0409,
    {u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August", u"September",
     u"October", u"November", u"December"},
    {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"},
    {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"},
    {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"},
    u"AM",
    u"PM",
    u"M/d/yyyy",
    u"dddd, MMMM d, yyyy",
    u"h:mm:ss tt",
};

// Shares the name arrays of the United States record, which must therefore be defined first. Only
// the pictures differ: 5 March 2024 is "05/03/2024" here and "3/5/2024" there.
constexpr DateTimeLocale kEnglishUnitedKingdom = {
    0x0809,
    kEnglishUnitedStates.monthNames,
    kEnglishUnitedStates.monthAbbreviations,
    kEnglishUnitedStates.dayNames,
    kEnglishUnitedStates.dayAbbreviations,
    u"AM",
    u"PM",
    u"dd/MM/yyyy",
    u"dd MMMM yyyy",
    u"HH:mm:ss",
};

// The values follow the field order of DateTimeLocale, and both name lists of days must begin with
// Sunday.
constexpr DateTimeLocale kGermanGermany = {
    0x0407,
    {u"Januar", u"Februar", u"M\u00e4rz", u"April", u"Mai", u"Juni", u"Juli", u"August", u"September",
     u"Oktober", u"November", u"Dezember"},
    {u"Jan", u"Feb", u"Mrz", u"Apr", u"Mai", u"Jun", u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez"},
    {u"Sonntag", u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag"},
    {u"So", u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa"},
    u"AM",
    u"PM",
    u"dd.MM.yyyy",
    u"dddd, d. MMMM yyyy",
    u"HH:mm:ss",
};

constexpr DateTimeLocale kFrenchFrance = {
    0x040c,
    {u"janvier", u"f\u00e9vrier", u"mars", u"avril", u"mai", u"juin", u"juillet", u"ao\u00fbt",
     u"septembre", u"octobre", u"novembre", u"d\u00e9cembre"},
    {u"janv.", u"f\u00e9vr.", u"mars", u"avr.", u"mai", u"juin", u"juil.", u"ao\u00fbt", u"sept.",
     u"oct.", u"nov.", u"d\u00e9c."},
    {u"dimanche", u"lundi", u"mardi", u"mercredi", u"jeudi", u"vendredi", u"samedi"},
    {u"dim.", u"lun.", u"mar.", u"mer.", u"jeu.", u"ven.", u"sam."},
    u"AM",
    u"PM",
    u"dd/MM/yyyy",
    u"dddd d MMMM yyyy",
    u"HH:mm:ss",
};

constexpr const DateTimeLocale* kLocales[] = {&kEnglishUnitedStates, &kEnglishUnitedKingdom, &kGermanGermany,
                                              &kFrenchFrance};

}  // namespace

const DateTimeLocale& dateTimeLocaleData(int32_t localeId) {
  // Only an exact id matches: 0x0c07 does not find the German record at 0x0407 and gets the
  // fallback.
  for (const DateTimeLocale* locale : kLocales) {
    if (locale->localeId == localeId) return *locale;
  }
  return kEnglishUnitedStates;
}

}  // namespace quarix
