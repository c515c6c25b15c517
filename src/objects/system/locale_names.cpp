/*
 * Translates between POSIX locale names and Windows LCIDs over one constant table. A locale value
 * first goes through splitPosixLocale, and lcidFromPosixLocale joins the parts again, without the
 * codeset, into a key for the table. Lookup by name is a binary search, so the rows must stay in
 * byte order. The way back, from LCID to territory, scans the rows from the start, because the
 * LCIDs are in no order and some occur twice.
 */
#include "objects/system/locale_names.h"

#include <algorithm>
#include <array>
#include <string>

namespace quarix {
namespace {

// Sorted by name. Every LCID is one the English locale names know.
constexpr std::array kPosixLocales = std::to_array<PosixLocaleId>({
    {"af_ZA", 0x0436},  {"am_ET", 0x045e},  {"ar_AE", 0x3801},  {"ar_BH", 0x3c01},  {"ar_DZ", 0x1401},
    {"ar_EG", 0x0c01},  {"ar_IQ", 0x0801},  {"ar_JO", 0x2c01},  {"ar_KW", 0x3401},  {"ar_LB", 0x3001},
    {"ar_LY", 0x1001},  {"ar_MA", 0x1801},  {"ar_OM", 0x2001},  {"ar_QA", 0x4001},  {"ar_SA", 0x0401},
    {"ar_SY", 0x2801},  {"ar_TN", 0x1c01},  {"ar_YE", 0x2401},  {"arn_CL", 0x047a}, {"as_IN", 0x044d},
    {"az_AZ", 0x042c},  {"az_AZ@cyrillic", 0x082c}, {"ba_RU", 0x046d}, {"be_BY", 0x0423}, {"bg_BG", 0x0402},
    {"bn_IN", 0x0445},  {"bo_BT", 0x0851},  {"bo_CN", 0x0451},  {"br_FR", 0x047e},  {"bs_BA", 0x141a},
    {"bs_BA@cyrillic", 0x201a}, {"ca_ES", 0x0403}, {"cs_CZ", 0x0405}, {"cy_GB", 0x0452}, {"da_DK", 0x0406},
    {"de_AT", 0x0c07},  {"de_CH", 0x0807},  {"de_DE", 0x0407},  {"de_LI", 0x1407},  {"de_LU", 0x1007},
    {"dsb_DE", 0x082e}, {"dv_MV", 0x0465},  {"el_GR", 0x0408},  {"en_AU", 0x0c09},  {"en_BZ", 0x2809},
    {"en_CA", 0x1009},  {"en_GB", 0x0809},  {"en_IE", 0x1809},  {"en_IN", 0x4009},  {"en_JM", 0x2009},
    {"en_MY", 0x4409},  {"en_NZ", 0x1409},  {"en_PH", 0x3409},  {"en_SG", 0x4809},  {"en_TT", 0x2c09},
    {"en_US", 0x0409},  {"en_ZA", 0x1c09},  {"en_ZW", 0x3009},  {"es_AR", 0x2c0a},  {"es_BO", 0x400a},
    {"es_CL", 0x340a},  {"es_CO", 0x240a},  {"es_CR", 0x140a},  {"es_DO", 0x1c0a},  {"es_EC", 0x300a},
    {"es_ES", 0x0c0a},  {"es_GT", 0x100a},  {"es_HN", 0x480a},  {"es_MX", 0x080a},  {"es_NI", 0x4c0a},
    {"es_PA", 0x180a},  {"es_PE", 0x280a},  {"es_PR", 0x500a},  {"es_PY", 0x3c0a},  {"es_SV", 0x440a},
    {"es_US", 0x540a},  {"es_UY", 0x380a},  {"es_VE", 0x200a},  {"et_EE", 0x0425},  {"eu_ES", 0x042d},
    {"fa_IR", 0x0429},  {"fi_FI", 0x040b},  {"fil_PH", 0x0464}, {"fo_FO", 0x0438},  {"fr_BE", 0x080c},
    {"fr_CA", 0x0c0c},  {"fr_CH", 0x100c},  {"fr_FR", 0x040c},  {"fr_LU", 0x140c},  {"fr_MC", 0x180c},
    {"fy_NL", 0x0462},  {"ga_IE", 0x083c},  {"gl_ES", 0x0456},  {"gsw_FR", 0x0484}, {"gu_IN", 0x0447},
    {"ha_NG", 0x0468},  {"he_IL", 0x040d},  {"hi_IN", 0x0439},  {"hr_BA", 0x101a},  {"hr_HR", 0x041a},
    {"hsb_DE", 0x042e}, {"hu_HU", 0x040e},  {"hy_AM", 0x042b},  {"id_ID", 0x0421},  {"ig_NG", 0x0470},
    {"ii_CN", 0x0478},  {"is_IS", 0x040f},  {"it_CH", 0x0810},  {"it_IT", 0x0410},  {"iu_CA", 0x045d},
    {"iu_CA@latin", 0x085d}, {"ja_JP", 0x0411}, {"ka_GE", 0x0437}, {"kk_KZ", 0x043f}, {"kl_GL", 0x046f},
    {"km_KH", 0x0453},  {"kn_IN", 0x044b},  {"ko_KR", 0x0412},  {"kok_IN", 0x0457}, {"ky_KG", 0x0440},
    {"lb_LU", 0x046e},  {"lo_LA", 0x0454},  {"lt_LT", 0x0427},  {"lv_LV", 0x0426},  {"mi_NZ", 0x0481},
    {"mk_MK", 0x042f},  {"ml_IN", 0x044c},  {"mn_CN", 0x0850},  {"mn_MN", 0x0450},  {"moh_CA", 0x047c},
    {"mr_IN", 0x044e},  {"ms_BN", 0x083e},  {"ms_MY", 0x043e},  {"mt_MT", 0x043a},  {"nb_NO", 0x0414},
    {"ne_NP", 0x0461},  {"nl_BE", 0x0813},  {"nl_NL", 0x0413},  {"nn_NO", 0x0814},  {"nso_ZA", 0x046c},
    {"oc_FR", 0x0482},  {"or_IN", 0x0448},  {"pa_IN", 0x0446},  {"pl_PL", 0x0415},  {"prs_AF", 0x048c},
    {"ps_AF", 0x0463},  {"pt_BR", 0x0416},  {"pt_PT", 0x0816},  {"quc_GT", 0x0486}, {"quz_BO", 0x046b},
    {"quz_EC", 0x086b}, {"quz_PE", 0x0c6b}, {"rm_CH", 0x0417},  {"ro_RO", 0x0418},  {"ru_RU", 0x0419},
    {"rw_RW", 0x0487},  {"sa_IN", 0x044f},  {"sah_RU", 0x0485}, {"se_FI", 0x0c3b},  {"se_NO", 0x043b},
    {"se_SE", 0x083b},  {"si_LK", 0x045b},  {"sk_SK", 0x041b},  {"sl_SI", 0x0424},  {"sma_NO", 0x183b},
    {"sma_SE", 0x1c3b}, {"smj_NO", 0x103b}, {"smj_SE", 0x143b}, {"smn_FI", 0x243b}, {"sms_FI", 0x203b},
    {"sq_AL", 0x041c},  {"sr_BA", 0x1c1a},  {"sr_BA@latin", 0x181a}, {"sr_ME", 0x0c1a}, {"sr_ME@latin", 0x081a},
    {"sr_RS", 0x0c1a},  {"sr_RS@latin", 0x081a}, {"sv_FI", 0x081d}, {"sv_SE", 0x041d}, {"sw_KE", 0x0441},
    {"syr_SY", 0x045a}, {"ta_IN", 0x0449},  {"te_IN", 0x044a},  {"tg_TJ", 0x0428},  {"th_TH", 0x041e},
    {"tk_TM", 0x0442},  {"tn_ZA", 0x0432},  {"tr_TR", 0x041f},  {"tt_RU", 0x0444},  {"tzm_DZ", 0x085f},
    {"ug_CN", 0x0480},  {"uk_UA", 0x0422},  {"ur_IN", 0x0820},  {"ur_PK", 0x0420},  {"uz_UZ", 0x0443},
    {"uz_UZ@cyrillic", 0x0843}, {"vi_VN", 0x042a}, {"wo_SN", 0x0488}, {"xh_ZA", 0x0434}, {"yo_NG", 0x046a},
    {"zh_CN", 0x0804},  {"zh_HK", 0x0c04},  {"zh_MO", 0x1404},  {"zh_SG", 0x1004},  {"zh_TW", 0x0404},
    {"zu_ZA", 0x0435},
});

// The strict comparison also rejects a name listed twice. Order is by character code, not by
// language: '_' comes before the lowercase letters, so "ar_YE" stands before "arn_CL", and a plain
// name stands before the same name with a modifier.
constexpr bool sortedByName() {
  for (size_t k = 1; k < kPosixLocales.size(); ++k) {
    if (!(kPosixLocales[k - 1].name < kPosixLocales[k].name)) return false;
  }
  return true;
}
// A row added in the wrong place stops the build here, where otherwise lookup could miss names at
// run time.
static_assert(sortedByName(), "the lookup searches by halves");

// Returns 0 for a name that is not listed. No row has the LCID 0, so callers can use the result as
// a condition.
int32_t lookup(std::string_view name) {
  const auto found = std::lower_bound(kPosixLocales.begin(), kPosixLocales.end(), name,
                                      [](const PosixLocaleId& row, std::string_view key) { return row.name < key; });
  // The search gives the first row not less than the name, which can be a neighbour or the end.
  // "de_BE" lands on "de_CH", and the comparison turns that into 0.
  return found != kPosixLocales.end() && found->name == name ? found->lcid : 0;
}

}  // namespace

// The span covers a constant with static storage, so it stays valid for the whole run.
std::span<const PosixLocaleId> posixLocaleTable() { return kPosixLocales; }

// The parts are views into the characters of the value and must not outlive them.
// "de_DE.UTF-8@euro" gives the modifier "euro", then shrinks to "de_DE.UTF-8" and "de_DE", and
// ends as "de" and "DE".
PosixLocaleName splitPosixLocale(std::string_view value) {
  PosixLocaleName name;
  // The modifier comes off first, so a dot inside it is not taken for the start of the codeset.
  const size_t at = value.find('@');
  if (at != std::string_view::npos) {
    name.modifier = value.substr(at + 1);
    value = value.substr(0, at);
  }
  // Without a dot, find gives npos and substr keeps the whole value.
  value = value.substr(0, value.find('.'));
  const size_t underscore = value.find('_');
  // A value without an underscore, such as "C", becomes the language alone. Its territory stays
  // empty, and lcidFromPosixLocale then answers 0.
  name.language = value.substr(0, underscore);
  if (underscore != std::string_view::npos) name.territory = value.substr(underscore + 1);
  return name;
}

int32_t lcidFromPosixLocale(const PosixLocaleName& name) {
  if (name.language.empty() || name.territory.empty()) return 0;
  std::string key(name.language);
  key += '_';
  key += name.territory;
  if (!name.modifier.empty()) {
    // A listed modifier decides the script: "sr_RS@latin" gives 0x081a, while "sr_RS" gives
    // 0x0c1a. A modifier that is not listed is dropped, so "de_DE@euro" falls through to "de_DE"
    // and 0x0407.
    if (const int32_t lcid = lookup(key + "@" + std::string(name.modifier))) return lcid;
  }
  return lookup(key);
}

// Where two rows share an LCID, the first by name answers: 0x0c1a gives "ME" from "sr_ME" and does
// not reach "sr_RS". The view points into the table's own text and stays valid.
std::string_view territoryOfLcid(int32_t lcid) {
  for (const PosixLocaleId& row : kPosixLocales) {
    if (row.lcid != lcid) continue;
    // The modifier is cut before the territory is taken, so 0x181a goes from "sr_BA@latin" to
    // "sr_BA" to "BA". The next line relies on an underscore in each row's name.
    const std::string_view name = row.name.substr(0, row.name.find('@'));
    return name.substr(name.find('_') + 1);
  }
  return {};
}

}  // namespace quarix
