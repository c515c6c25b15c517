/*
 * Translates between language names such as "German (Germany)" and Windows locale ids, in both
 * directions, from one constant table. A check at compile time makes sure that no name and no id
 * occurs twice, so each direction undoes the other. The first lookup in either direction builds
 * two maps from the table, and later lookups share them without changing them. Callers that want
 * the rows themselves get a pointer to the table, which does not involve the maps. Nothing here
 * reports an error: an unknown name gives 0 and an unknown id an empty string.
 */
#include "support/locale_ids.h"

#include <array>
#include <map>

namespace quarix {
namespace {

// LCID = sub-language << 10 | primary language, sort order 0.
constexpr std::array<LocaleId, kLocaleIdCount> kLocaleIds{{
    {"Afrikaans (South Africa)", 0x0436},
    {"Albanian (Albania)", 0x041c},
    {"Alsatian (France)", 0x0484},
    {"Amharic (Ethiopia)", 0x045e},
    {"Arabic (Algeria)", 0x1401},
    {"Arabic (Bahrain)", 0x3c01},
    {"Arabic (Egypt)", 0x0c01},
    {"Arabic (Iraq)", 0x0801},
    {"Arabic (Jordan)", 0x2c01},
    {"Arabic (Kuwait)", 0x3401},
    {"Arabic (Lebanon)", 0x3001},
    {"Arabic (Libya)", 0x1001},
    {"Arabic (Morocco)", 0x1801},
    {"Arabic (Oman)", 0x2001},
    {"Arabic (Qatar)", 0x4001},
    {"Arabic (Saudi Arabia)", 0x0401},
    {"Arabic (Syria)", 0x2801},
    {"Arabic (Tunisia)", 0x1c01},
    {"Arabic (U.A.E.)", 0x3801},
    {"Arabic (Yemen)", 0x2401},
    {"Armenian (Armenia)", 0x042b},
    {"Assamese (India)", 0x044d},
    {"Azeri (Azerbaijan, Cyrillic)", 0x082c},
    {"Azeri (Azerbaijan, Latin)", 0x042c},
    {"Bashkir (Russia)", 0x046d},
    {"Basque (Basque)", 0x042d},
    {"Belarusian (Belarus)", 0x0423},
    {"Bengali (India)", 0x0445},
    {"Bosnian (Bosnia and Herzegovina, Cyrillic)", 0x201a},
    {"Bosnian (Bosnia and Herzegovina, Latin)", 0x141a},
    {"Breton (France)", 0x047e},
    {"Bulgarian (Bulgaria)", 0x0402},
    {"Catalan (Catalan)", 0x0403},
    {"Chinese (Hong Kong SAR, PRC)", 0x0c04},
    {"Chinese (Macao SAR)", 0x1404},
    {"Chinese (PRC)", 0x0804},
    {"Chinese (Singapore)", 0x1004},
    {"Chinese (Taiwan)", 0x0404},
    {"Croatian (Bosnia and Herzegovina, Latin)", 0x101a},
    {"Croatian (Croatia)", 0x041a},
    {"Czech (Czech Republic)", 0x0405},
    {"Danish (Denmark)", 0x0406},
    {"Dari (Afghanistan)", 0x048c},
    {"Divehi (Maldives)", 0x0465},
    {"Dutch (Belgium)", 0x0813},
    {"Dutch (Netherlands)", 0x0413},
    {"English (Australia)", 0x0c09},
    {"English (Belize)", 0x2809},
    {"English (Canada)", 0x1009},
    {"English (Caribbean)", 0x2409},
    {"English (India)", 0x4009},
    {"English (Ireland)", 0x1809},
    {"English (Jamaica)", 0x2009},
    {"English (Malaysia)", 0x4409},
    {"English (New Zealand)", 0x1409},
    {"English (Philippines)", 0x3409},
    {"English (Singapore)", 0x4809},
    {"English (South Africa)", 0x1c09},
    {"English (Trinidad and Tobago)", 0x2c09},
    {"English (United Kingdom)", 0x0809},
    {"English (United States)", 0x0409},
    {"English (Zimbabwe)", 0x3009},
    {"Estonian (Estonia)", 0x0425},
    {"Faroese (Faroe Islands)", 0x0438},
    {"Filipino (Philippines)", 0x0464},
    {"Finnish (Finland)", 0x040b},
    {"French (Belgium)", 0x080c},
    {"French (Canada)", 0x0c0c},
    {"French (France)", 0x040c},
    {"French (Luxembourg)", 0x140c},
    {"French (Monaco)", 0x180c},
    {"French (Switzerland)", 0x100c},
    {"Frisian (Netherlands)", 0x0462},
    {"Galician (Spain)", 0x0456},
    {"Georgian (Georgia)", 0x0437},
    {"German (Austria)", 0x0c07},
    {"German (Germany)", 0x0407},
    {"German (Liechtenstein)", 0x1407},
    {"German (Luxembourg)", 0x1007},
    {"German (Switzerland)", 0x0807},
    {"Greek (Greece)", 0x0408},
    {"Greenlandic (Greenland)", 0x046f},
    {"Gujarati (India)", 0x0447},
    {"Hausa (Nigeria, Latin)", 0x0468},
    {"Hebrew (Israel)", 0x040d},
    {"Hindi (India)", 0x0439},
    {"Hungarian (Hungary)", 0x040e},
    {"Icelandic (Iceland)", 0x040f},
    {"Igbo (Nigeria)", 0x0470},
    {"Indonesian (Indonesia)", 0x0421},
    {"Inuktitut (Canada, Latin)", 0x085d},
    {"Inuktitut (Canada, Syllabics)", 0x045d},
    {"Irish (Ireland)", 0x083c},
    {"Italian (Italy)", 0x0410},
    {"Italian (Switzerland)", 0x0810},
    {"Japanese (Japan)", 0x0411},
    {"Kannada (India)", 0x044b},
    {"Kazakh (Kazakhstan)", 0x043f},
    {"Khmer (Cambodia)", 0x0453},
    {"K'iche (Guatemala)", 0x0486},
    {"Kinyarwanda (Rwanda)", 0x0487},
    {"Konkani (India)", 0x0457},
    {"Korean (Johab)", 0x0812},
    {"Korean (Korea)", 0x0412},
    {"Kyrgyz (Kyrgyzstan)", 0x0440},
    {"Lao (Lao PDR)", 0x0454},
    {"Latvian (Latvia)", 0x0426},
    {"Lithuanian (Lithuania)", 0x0427},
    {"Lower Sorbian (Germany)", 0x082e},
    {"Luxembourgish (Luxembourg)", 0x046e},
    {"Macedonian (Macedonia, FYROM)", 0x042f},
    {"Malay (Brunei Darussalam)", 0x083e},
    {"Malay (Malaysia)", 0x043e},
    {"Malayalam (India)", 0x044c},
    {"Maltese (Malta)", 0x043a},
    {"Maori (New Zealand)", 0x0481},
    {"Mapudungun (Chile)", 0x047a},
    {"Marathi (India)", 0x044e},
    {"Mohawk (Canada)", 0x047c},
    {"Mongolian (Mongolia)", 0x0450},
    {"Mongolian (PRC)", 0x0850},
    {"Nepali (Nepal)", 0x0461},
    {"Norwegian (Bokmal, Norway)", 0x0414},
    {"Norwegian (Nynorsk, Norway)", 0x0814},
    {"Occitan (France)", 0x0482},
    {"Oriya (India)", 0x0448},
    {"Pashto (Afghanistan)", 0x0463},
    {"Persian (Iran)", 0x0429},
    {"Polish (Poland)", 0x0415},
    {"Portuguese (Brazil)", 0x0416},
    {"Portuguese (Portugal)", 0x0816},
    {"Punjabi (India)", 0x0446},
    {"Quechua (Bolivia)", 0x046b},
    {"Quechua (Ecuador)", 0x086b},
    {"Quechua (Peru)", 0x0c6b},
    {"Romanian (Romania)", 0x0418},
    {"Romansh (Switzerland)", 0x0417},
    {"Russian (Russia)", 0x0419},
    {"Sami (Inari, Finland)", 0x243b},
    {"Sami (Lule, Norway)", 0x103b},
    {"Sami (Lule, Sweden)", 0x143b},
    {"Sami (Northern, Finland)", 0x0c3b},
    {"Sami (Northern, Norway)", 0x043b},
    {"Sami (Northern, Sweden)", 0x083b},
    {"Sami (Skolt, Finland)", 0x203b},
    {"Sami (Southern, Norway)", 0x183b},
    {"Sami (Southern, Sweden)", 0x1c3b},
    {"Sanskrit (India)", 0x044f},
    {"Serbian (Bosnia and Herzegovina, Cyrillic)", 0x1c1a},
    {"Serbian (Bosnia and Herzegovina, Latin)", 0x181a},
    {"Serbian (Serbia and Montenegro, Cyrillic)", 0x0c1a},
    {"Serbian (Serbia and Montenegro, Latin)", 0x081a},
    {"Sesotho sa Leboa/Northern Sotho (South Africa)", 0x046c},
    {"Setswana/Tswana (South Africa)", 0x0432},
    {"Sinhala (Sri Lanka)", 0x045b},
    {"Slovak (Slovakia)", 0x041b},
    {"Slovenian (Slovenia)", 0x0424},
    {"Spanish (Argentina)", 0x2c0a},
    {"Spanish (Bolivia)", 0x400a},
    {"Spanish (Chile)", 0x340a},
    {"Spanish (Colombia)", 0x240a},
    {"Spanish (Costa Rica)", 0x140a},
    {"Spanish (Dominican Republic)", 0x1c0a},
    {"Spanish (Ecuador)", 0x300a},
    {"Spanish (El Salvador)", 0x440a},
    {"Spanish (Guatemala)", 0x100a},
    {"Spanish (Honduras)", 0x480a},
    {"Spanish (Mexico)", 0x080a},
    {"Spanish (Nicaragua)", 0x4c0a},
    {"Spanish (Panama)", 0x180a},
    {"Spanish (Paraguay)", 0x3c0a},
    {"Spanish (Peru)", 0x280a},
    {"Spanish (Puerto Rico)", 0x500a},
    {"Spanish (Spain)", 0x0c0a},
    {"Spanish (United States)", 0x540a},
    {"Spanish (Uruguay)", 0x380a},
    {"Spanish (Venezuela)", 0x200a},
    {"Swahili (Kenya)", 0x0441},
    {"Swedish (Finland)", 0x081d},
    {"Swedish (Sweden)", 0x041d},
    {"Syriac (Syria)", 0x045a},
    {"Tajik (Tajikistan)", 0x0428},
    {"Tamazight (Algeria, Latin)", 0x085f},
    {"Tamil (India)", 0x0449},
    {"Tatar (Russia)", 0x0444},
    {"Telugu (India)", 0x044a},
    {"Thai (Thailand)", 0x041e},
    {"Tibetan (Bhutan)", 0x0851},
    {"Tibetan (PRC)", 0x0451},
    {"Turkish (Turkey)", 0x041f},
    {"Turkmen (Turkmenistan)", 0x0442},
    {"Uighur (PRC)", 0x0480},
    {"Ukrainian (Ukraine)", 0x0422},
    {"Upper Sorbian (Germany)", 0x042e},
    {"Urdu (India)", 0x0820},
    {"Urdu (Pakistan)", 0x0420},
    {"Uzbek (Uzbekistan, Cyrillic)", 0x0843},
    {"Uzbek (Uzbekistan, Latin)", 0x0443},
    {"Vietnamese (Vietnam)", 0x042a},
    {"Welsh (United Kingdom)", 0x0452},
    {"Wolof (Senegal)", 0x0488},
    {"Xhosa/isiXhosa (South Africa)", 0x0434},
    {"Yakut (Russia)", 0x0485},
    {"Yi (PRC)", 0x0478},
    {"Yoruba (Nigeria)", 0x046a},
    {"Zulu/isiZulu (South Africa)", 0x0435},
}};

// Compares each pair of rows once, which is quadratic but costs nothing at run time because it
// runs in the compiler. It also notices two or more rows left out of the initialiser, since the
// array would fill them with equal empty rows.
constexpr bool namesAndIdsAreUnique() {
  for (size_t a = 0; a < kLocaleIds.size(); ++a) {
    // Starting after a keeps a row from being compared with itself, which would always look like a
    // duplicate.
    for (size_t b = a + 1; b < kLocaleIds.size(); ++b) {
      // Either match is enough to fail. The two Serbian rows for Bosnia and Herzegovina, for
      // example, differ in name only by the script, and their ids 0x1c1a and 0x181a must differ as
      // well.
      if (kLocaleIds[a].name == kLocaleIds[b].name || kLocaleIds[a].lcid == kLocaleIds[b].lcid) return false;
    }
  }
  return true;
}
// A new row that repeats a name or an id stops the build here. Without this the maps would drop
// the repeated entry silently, and a name could lead to an id that leads back to another name.
static_assert(namesAndIdsAreUnique(), "the locale table must be one-to-one");

// The same rows keyed both ways, so that either lookup takes logarithmic time instead of a walk
// through the table. The maps hold views and not copies of the names, which works because the text
// they point at belongs to the constant table and outlives them.
struct LocaleMaps {
  std::map<std::string_view, int32_t> lcidByName;
  std::map<int32_t, std::string_view> nameByLcid;

  LocaleMaps() {
    for (const LocaleId& row : kLocaleIds) {
      // emplace keeps the first entry for a key and ignores a later one, so both maps end up with
      // one entry per row only because the keys are unique.
      lcidByName.emplace(row.name, row.lcid);
      nameByLcid.emplace(row.lcid, row.name);
    }
  }
};

// Built on first use; the static's initialisation is thread-safe.
const LocaleMaps& localeMaps() {
  // Being local, the maps are also ready for a lookup made while other static objects are still
  // being set up. They are const once built, so threads can search them at the same time without a
  // lock.
  static const LocaleMaps maps;
  return maps;
}

}  // namespace

// Points at the first of kLocaleIdCount rows. No row marks the end, so a caller must stop at that
// count. The rows are in table order, which is not the order of the ids, and the pointer stays
// valid for the life of the process.
const LocaleId* localeIdTable() { return kLocaleIds.data(); }

// The whole name must match, with its region, spaces and capitals: "German (Germany)" gives
// 0x0407, while "German" and "german (germany)" both give 0.
int32_t lcidFromLanguageName(std::string_view name) {
  const auto& byName = localeMaps().lcidByName;
  // The map's keys are views too, so the search compares text in place and needs no temporary
  // string.
  auto found = byName.find(name);
  // 0 can stand for "not found" because no row of the table uses it as an id.
  return found == byName.end() ? 0 : found->second;
}

// Needs the complete id, sub-language included. 0x0809 is sub-language 2 (2 << 10 = 0x0800) with
// primary language 0x09 and gives "English (United Kingdom)"; the bare 0x0009 gives an empty
// string, and so does an id with a sort order in its upper bits, such as 0x10407.
std::string languageNameFromLcid(int32_t lcid) {
  const auto& byLcid = localeMaps().nameByLcid;
  auto found = byLcid.find(lcid);
  // The name is copied into a string of the caller's own, so the result does not depend on the
  // table.
  return found == byLcid.end() ? std::string() : std::string(found->second);
}

}  // namespace quarix
