// A kept program's unit started a second time, in another process, from
// the part manifest its first start stored: no part is built as IR (the
// part dump stays empty), the stored machine code runs, and a function that
// turns hot is still recompiled, from the bitcode the manifest keeps.
//
// The first start is this test's executable run again with
// kFirstStartVariable set: the JIT is made once per process.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <llvm/AsmParser/Parser.h>
#include <llvm/IR/Module.h>
#include <llvm/Support/SourceMgr.h>

#include "compiler/cache/code_cache_marks.h"
#include "compiler/jit/jit.h"
#include "compiler/tiers/tiering.h"

extern char** environ;

namespace quarix {
namespace {

constexpr const char* kFirstStartVariable = "QUARIX_TEST_FIRST_START";

// `start` runs once (it is split off as a part of its own); `work` loops,
// so it is compiled cheaply first and recompiled when it turns hot (at its
// first call: the threshold is 1).
constexpr const char* kProgram = R"(
define i64 @work(i64 %n) #0 {
entry:
  br label %loop
loop:
  %i = phi i64 [ 0, %entry ], [ %next, %loop ]
  %acc = phi i64 [ 0, %entry ], [ %sum, %loop ]
  %square = mul i64 %i, %i
  %sum = add i64 %acc, %square
  %next = add i64 %i, 1
  %done = icmp eq i64 %next, %n
  br i1 %done, label %exit, label %loop
exit:
  ret i64 %sum
}

define i64 @start(i64 %n) #0 {
entry:
  %sum = call i64 @work(i64 %n)
  %result = add i64 %sum, 1
  ret i64 %result
}

attributes #0 = { "quarix-optimize" }
)";

constexpr int64_t kTurns = 200000;

int64_t expected(int64_t n) {
  int64_t sum = 0;
  for (int64_t i = 0; i < n; ++i) sum += i * i;
  return sum + 1;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One start of the program against the cache in `folder`: true when it
// printed what it should, and its functions were swapped to their hot
// versions.
struct Start {
  int64_t first = 0;
  int64_t again = 0;
  size_t swapped = 0;
};

Start startProgram(const std::string& folder) {
  setenv("QUARIX_TIERING", "1", 1);
  Jit::setCodeCacheFolder(folder);
  Jit& jit = Jit::instance();
  Start start;
  llvm::orc::JITDylib* dylib = jit.createLayerDylib();
  EXPECT_NE(dylib, nullptr);
  if (dylib == nullptr) return start;
  llvm::SMDiagnostic error;
  // The JIT borrows a kept program's module: it lives to the end.
  static std::unique_ptr<llvm::Module> module = llvm::parseAssemblyString(kProgram, error, jit.context());
  EXPECT_NE(module, nullptr) << error.getMessage().str();
  if (module == nullptr) return start;
  module->setDataLayout(jit.dataLayout());
  module->setTargetTriple(jit.targetTriple().str());
  markProgramKey(*module, "a kept test program");
  EXPECT_NE(jit.addSharedModule(*dylib, *module), nullptr);
  auto* entry = reinterpret_cast<int64_t (*)(int64_t)>(jit.lookup(*dylib, "start"));
  EXPECT_NE(entry, nullptr);
  if (entry == nullptr) return start;
  start.first = entry(kTurns);
  Tiering::waitUntilIdle();
  start.again = entry(kTurns);
  start.swapped = Tiering::swappedCount();
  return start;
}

bool isManifest(const std::filesystem::path& path) {
  const std::string bytes = readAll(path.string());
  constexpr size_t kHeader = 88;  // the store's header (see code_cache_entry.h)
  return bytes.size() > kHeader && bytes.compare(kHeader, 8, "QXPART\r\n") == 0;
}

TEST(PartManifestReplay, ASecondStartBuildsNoPartAndStillRecompilesHotCode) {
  if (const char* folder = std::getenv(kFirstStartVariable); folder != nullptr) {
    // The first start, in a process of its own.
    const Start start = startProgram(folder);
    EXPECT_EQ(start.first, expected(kTurns));
    EXPECT_EQ(start.again, expected(kTurns));
    EXPECT_GE(start.swapped, 1u);
    return;
  }
  const std::filesystem::path work =
      std::filesystem::temp_directory_path() / ("quarix_manifest_replay_" + std::to_string(::getpid()));
  std::filesystem::remove_all(work);
  std::filesystem::create_directories(work);
  const std::string folder = (work / "cache").string();
  const std::string firstDump = (work / "first.ll").string();
  const std::string secondDump = (work / "second.ll").string();

  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=PartManifestReplay.*";
  std::string firstVariable = std::string(kFirstStartVariable) + "=" + folder;
  std::string dumpVariable = "QUARIX_PART_DUMP=" + firstDump;
  std::vector<char*> arguments{self.data(), filter.data(), nullptr};
  std::vector<char*> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) environment.push_back(*variable);
  environment.push_back(firstVariable.data());
  environment.push_back(dumpVariable.data());
  environment.push_back(nullptr);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, arguments.data(), environment.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first start failed";
  EXPECT_NE(readAll(firstDump).find("define"), std::string::npos) << "the first start built its parts";
  bool manifest = false;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) manifest = manifest || isManifest(entry.path());
  EXPECT_TRUE(manifest) << "the first start stored a part manifest";

  setenv("QUARIX_PART_DUMP", secondDump.c_str(), 1);
  const Start start = startProgram(folder);
  EXPECT_EQ(start.first, expected(kTurns));
  EXPECT_EQ(start.again, expected(kTurns));
  EXPECT_GE(start.swapped, 1u) << "the hot function was recompiled from the stored bitcode";
  EXPECT_EQ(readAll(secondDump), "") << "the second start built no part";
  std::filesystem::remove_all(work);
}

}  // namespace
}  // namespace quarix
