// Hot versions in the compiled-code cache: the optimised version tiering
// makes of a function is stored, a later unit of the same code takes it from
// the store (nothing new is written, the entry's time is renewed), and a
// damaged entry is compiled again and written whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "compiler/jit/jit.h"
#include "compiler/tiers/tiered_functions.h"
#include "compiler/tiers/tiering.h"
#include "tier_units.h"

namespace quarix {

extern "C" void tierWaitOnce() {}

namespace {

namespace fs = std::filesystem;

// Every call hot, and a cache of this process's own: both are read when
// the JIT is made, at the test's start.
std::string makeFolder() {
  setenv("QUARIX_TIERING", "1", 1);
  char pattern[] = "/tmp/quarix-tier-cache-XXXXXX";
  const char* made = mkdtemp(pattern);
  return made != nullptr ? std::string(made) + "/quarix" : "";
}
const std::string kFolder = makeFolder();

struct Entry {
  std::string bytes;
  int64_t modified = 0;
};

std::map<std::string, Entry> entries() {
  std::map<std::string, Entry> found;
  for (const auto& file : fs::directory_iterator(kFolder)) {
    std::ifstream in(file.path(), std::ios::binary);
    struct stat status{};
    ::stat(file.path().c_str(), &status);
    found[file.path().filename().string()] = {std::string(std::istreambuf_iterator<char>(in), {}), status.st_mtime};
  }
  return found;
}

void ageEntries() {
  const utimbuf old{978307200, 978307200};
  for (const auto& file : fs::directory_iterator(kFolder)) ::utime(file.path().c_str(), &old);
}

// A unit of the recursive function, called until its hot version is in.
void runFib() {
  Unit unit;
  FibEntry fib = fibRunHot(unit);
  ASSERT_NE(fib, nullptr);
  EXPECT_EQ(fib(27), 196418);
}

TEST(TieringCache, HotVersionsAreStoredAndTakenFromTheStore) {
  ASSERT_FALSE(kFolder.empty());
  Jit::setCodeCacheFolder(kFolder);
  ASSERT_NE(Jit::instance().codeCache(), nullptr);
  {
    Unit part = addUnit(kFibIr);
    ASSERT_NE(Jit::instance().lookup(*part.dylib, "fib"), nullptr);
  }
  const std::map<std::string, Entry> partOnly = entries();
  runFib();
  const std::map<std::string, Entry> stored = entries();
  ASSERT_EQ(stored.size(), partOnly.size() + 1) << "the hot version is stored beside the part";
  std::string hotEntry;
  for (const auto& [name, entry] : stored) {
    if (partOnly.count(name) == 0) hotEntry = name;
  }

  ageEntries();
  runFib();
  std::map<std::string, Entry> again = entries();
  EXPECT_EQ(again.size(), stored.size()) << "nothing new: the part and its hot version came from the store";
  EXPECT_GT(again[hotEntry].modified, 978307200) << "the hot version was read (a hit renews its time)";
  EXPECT_EQ(again[hotEntry].bytes, stored.at(hotEntry).bytes);

  const std::string& good = stored.at(hotEntry).bytes;
  const std::string damaged[] = {good.substr(0, good.size() / 2), "", good.substr(0, good.size() - 1) + "x"};
  for (const std::string& bytes : damaged) {
    SCOPED_TRACE(bytes.size());
    std::ofstream(kFolder + "/" + hotEntry, std::ios::binary | std::ios::trunc) << bytes;
    runFib();
    EXPECT_EQ(entries()[hotEntry].bytes, good) << "compiled again and written whole";
  }
  std::error_code ignored;
  fs::remove_all(fs::path(kFolder).parent_path(), ignored);
}

}  // namespace
}  // namespace quarix
