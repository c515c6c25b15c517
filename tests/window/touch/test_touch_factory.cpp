// The "touch" option: which source is made, in which order "auto" tries
// them, and that unknown or unavailable sources give none.
#include <gtest/gtest.h>

#include "window/touch/touch_factory.h"

namespace quarix {
namespace {

// Carries nothing but a name, by which a test can tell whose maker was used.
class NamedSource : public TouchManager {
public:
  explicit NamedSource(std::string name) : name_(std::move(name)) {}
  std::string name() const override { return name_; }

private:
  std::string name_;
};

// The maker notes its name before it looks at availability, so failed attempts show up in tried
// too. The lambda copies the two pointers, not what they point to: the vector must outlive each
// call of the maker.
TouchSourceMaker source(const char* name, bool available, std::vector<std::string>* tried) {
  return [=]() -> std::unique_ptr<TouchManager> {
    tried->push_back(name);
    if (!available) return nullptr;
    return std::make_unique<NamedSource>(name);
  };
}

// The expected names are the labels given to the makers below, not the option texts, so
// "avago-hid" gives "avago". With system and nextwindow-dll unavailable, "auto" has to pass over
// two failures before it succeeds.
TEST(TouchFactory, OptionsChooseTheirSource) {
  struct Case {
    const char* option;
    const char* expected;  // null: no manager
    const char* why;
  };
  const Case cases[] = {
      {"none", nullptr, "none makes nothing"},
      {"tuio", "tuio", "named"},
      {"TUIO", "tuio", "compared without case"},
      {"avago-hid", "avago", "a named HID source"},
      {"irtouch-dll", nullptr, "a named source that cannot be made"},
      {"auto", "nextwindow-hid", "auto: the first that can be made"},
      {"kinect", nullptr, "unknown values make nothing"},
      {"", nullptr, "empty makes nothing"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> tried;
    TouchSourceMakers makers;
    makers.system = source("system", false, &tried);
    makers.nextWindowDll = source("nextwindow-dll", false, &tried);
    makers.nextWindowHid = source("nextwindow-hid", true, &tried);
    makers.avagoHid = source("avago", true, &tried);
    makers.irTouchDll = source("irtouch", false, &tried);
    makers.tuio = source("tuio", true, &tried);
    auto manager = createTouchManager(c.option, makers);
    if (c.expected == nullptr) {
      EXPECT_EQ(manager, nullptr) << c.why;
    } else {
      // ASSERT, because the next line dereferences the manager.
      ASSERT_NE(manager, nullptr) << c.why;
      EXPECT_EQ(manager->name(), c.expected) << c.why;
    }
  }
}

// Only tuio could be made here, so a null result shows that "auto" did not fall back on it.
// Comparing the whole list also catches a source that is asked twice.
TEST(TouchFactory, AutoTriesTheFiveSourcesInOrderAndNeverTuio) {
  std::vector<std::string> tried;
  TouchSourceMakers makers;
  makers.system = source("system", false, &tried);
  makers.nextWindowDll = source("nextwindow-dll", false, &tried);
  makers.nextWindowHid = source("nextwindow-hid", false, &tried);
  makers.avagoHid = source("avago", false, &tried);
  makers.irTouchDll = source("irtouch", false, &tried);
  makers.tuio = source("tuio", true, &tried);
  EXPECT_EQ(createTouchManager("auto", makers), nullptr);
  EXPECT_EQ(tried, (std::vector<std::string>{"system", "nextwindow-dll", "nextwindow-hid", "avago", "irtouch"}));
}

TEST(TouchFactory, SourcesWithoutAMakerGiveNone) {
  // No maker is set, so "auto" must step over the unset ones instead of calling them.
  EXPECT_EQ(createTouchManager("auto", TouchSourceMakers{}), nullptr);
  EXPECT_EQ(createTouchManager("windows-7", TouchSourceMakers{}), nullptr);
}

}  // namespace
}  // namespace quarix
