/*
 * Turns the text of the touch option into a touch source, using a table that pairs each option
 * name with a member of the caller's maker record. A matching name calls that one maker, while
 * "auto" walks the leading rows until a maker returns an object.
 */
#include "window/touch/touch_factory.h"

#include <strings.h>

#include <string>

namespace quarix {
namespace {

using MakerField = TouchSourceMaker TouchSourceMakers::*;

struct NamedSource {
  const char* option;
  MakerField maker;
};

// "auto" tries the first five in this order; "tuio" only when named.
constexpr NamedSource kSources[] = {
    {"windows-7", &TouchSourceMakers::system},
    {"nextwindow-dll", &TouchSourceMakers::nextWindowDll},
    {"nextwindow-hid", &TouchSourceMakers::nextWindowHid},
    {"avago-hid", &TouchSourceMakers::avagoHid},
    {"irtouch-dll", &TouchSourceMakers::irTouchDll},
    {"tuio", &TouchSourceMakers::tuio},
};
// The number of leading kSources rows that "auto" tries, so a new automatic row must go above
// "tuio" and raise it.
constexpr size_t kAutoSources = 5;

std::unique_ptr<TouchManager> make(const TouchSourceMakers& makers, MakerField field) {
  const TouchSourceMaker& maker = makers.*field;
  // Calling an empty std::function throws, so an unset maker counts as a source that cannot be
  // made.
  return maker ? maker() : nullptr;
}

}  // namespace

std::unique_ptr<TouchManager> createTouchManager(std::string_view option, const TouchSourceMakers& makers) {
  const std::string value(option);
  if (strcasecmp(value.c_str(), "auto") == 0) {
    for (size_t i = 0; i < kAutoSources; ++i) {
      if (auto manager = make(makers, kSources[i].maker)) return manager;
    }
    return nullptr;
  }
  for (const NamedSource& source : kSources) {
    if (strcasecmp(value.c_str(), source.option) == 0) return make(makers, source.maker);
  }
  return nullptr;
}

}  // namespace quarix
