// The IRTouch source on a stand-in library of the tests (same entry
// points, loaded from a folder as from the script's): it is found only
// where the library is, starts the device, and the first contact of its
// frames drives the pointer (down at its centre, moves, up when lost) in
// pixels of 16/65536 of the screen per unit; a second contact does not.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>

#include "window/touch/irtouch_library_source.h"

namespace quarix {
namespace {

class RecordingInjector : public PointerInjector {
public:
  explicit RecordingInjector(std::string& log) : log_(log) {}
  void moveTo(int32_t x, int32_t y) override { log_ += "move " + std::to_string(x) + "," + std::to_string(y) + ";"; }
  void leftButton(bool press) override { log_ += press ? "press;" : "release;"; }
  int32_t screenWidth() const override { return 1280; }
  int32_t screenHeight() const override { return 1024; }

private:
  std::string& log_;
};

struct Record {
  int16_t left, top, right, bottom;
  uint8_t rest[20];
};
static_assert(sizeof(Record) == 28);

TEST(IrTouchLibrarySource, PixelsAreSixteenthsOfTheScreensParts) {
  EXPECT_EQ(irTouchPixel(0, 1280), 0);
  EXPECT_EQ(irTouchPixel(4096, 1280), 1280) << "4096 units span the screen";
  EXPECT_EQ(irTouchPixel(120, 1280), 37) << "cut toward zero";
  EXPECT_EQ(irTouchPixel(32767, 65535), 524264) << "no overflow on a large screen";
}

TEST(IrTouchLibrarySource, TheLibraryInTheFolderDrivesThePointer) {
  std::string log;
  EXPECT_EQ(makeIrTouchLibrarySource("/nonexistent", std::make_unique<RecordingInjector>(log)), nullptr);
  auto source = makeIrTouchLibrarySource(QUARIX_IRTOUCH_TEST_FOLDER, std::make_unique<RecordingInjector>(log));
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->name(), "_touch_irtouch_dll");
  EXPECT_EQ(source->setMode(2), -1) << "mode 1 only";

  const std::string path = std::string(QUARIX_IRTOUCH_TEST_FOLDER) + "/" + kIrTouchLibraryName;
  void* library = dlopen(path.c_str(), RTLD_NOW);
  ASSERT_NE(library, nullptr);
  auto started = reinterpret_cast<int (*)()>(dlsym(library, "TestStarted"));
  auto feed = reinterpret_cast<void (*)(const Record*, int)>(dlsym(library, "TestFrame"));
  ASSERT_TRUE(started != nullptr && feed != nullptr);
  EXPECT_EQ(started(), 11) << "StartComDevice(1, 1)";

  Record records[3] = {};
  records[0] = {100, 200, 140, 260, {}};
  feed(records, 1);
  records[0] = {110, 200, 150, 260, {}};
  records[1] = {2000, 2000, 2010, 2010, {}};
  feed(records, 2);
  records[2] = {3000, 3000, 3010, 3010, {}};
  feed(records, 3);
  feed(records, 0);
  feed(nullptr, 1);
  EXPECT_EQ(log, "move 37,57;press;move 40,57;move 40,57;release;")
      << "the second contact drives nothing, a third record is cut, an empty frame lifts";
  dlclose(library);
}

}  // namespace
}  // namespace quarix
