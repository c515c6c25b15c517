// The process class on real children: command lines split by the Windows
// rules reach the program word for word (no shell ever reads them), in the
// folder asked for, with only descriptors 0 to 2; every end is reaped and
// reported; close stops a program that has no window; a running record
// survives its script dropping it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gc/gc.h>
#include <gtest/gtest.h>

#include "frame_pump.h"
#include "host/layer_messaging.h"
#include "objects/process/process_object.h"

namespace quarix::test {
namespace {

const std::string kProbe = QUARIX_PROCESS_PROBE;

class ProcessObjectTest : public ::testing::Test {
protected:
  void SetUp() override {
    installLayerMessaging();
    ::setenv("QUARIX_PROBE_DIR", work.path().c_str(), 1);
  }

  // Turns until the marker was printed `count` times; all that was printed.
  std::string turnUntilCount(const std::string& marker, size_t count, int seconds = 10) {
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    auto occurrences = [&] {
      size_t n = 0;
      for (size_t at = seen.find(marker); at != std::string::npos; at = seen.find(marker, at + 1)) ++n;
      return n;
    };
    while (occurrences() < count && std::chrono::steady_clock::now() < deadline) {
      seen += pump.turnUntilPrinted(marker, 1);
    }
    return seen;
  }

  ProcessRecord* record(const std::string& name) {
    return reinterpret_cast<ProcessRecord*>(const_cast<ScriptObject*>(pump.object(name)));
  }

  // The script's reading of a text file, so command lines need no quoting in the script.
  std::string commandFile(const std::string& name, const std::string& line) {
    writeFile(work.file(name), line);
    return "load_string(\"" + work.file(name) + "\")";
  }

  TempDir work;
  FramePump pump;
};

bool processGone(int32_t pid) {
  // Reaped: neither a live process nor a zombie is left under that id.
  return !std::filesystem::exists("/proc/" + std::to_string(pid));
}

TEST_F(ProcessObjectTest, CommandLinesArriveAsTheirWordsInTheFolderWithOnlyTheStandardDescriptors) {
  struct Row {
    std::string arguments;
    std::string words;
    const char* why;
  };
  const std::vector<Row> rows = {
      {R"(a "b c" d)", "[a][b c][d]", "quotes join words"},
      {R"("a\"b" x\y)", R"([a"b][x\y])", "an escaped quote; a lone backslash is literal"},
      {R"(a\\"b c" e)", R"([a\b c][e])", "two backslashes before a quote give one, the quote groups"},
      {R"x("$(touch made)" ";" "|")x", "[$(touch made)][;][|]", "no shell: nothing runs, nothing is special"},
      {R"("" x)", "[][x]", "an empty quoted word is a word"},
  };
  // Left open without close-on-exec on purpose: it must not reach the child.
  const int stray = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(stray, 3);
  std::string script;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string name = "p" + std::to_string(i);
    const std::string folder = work.file("d" + std::to_string(i));
    std::filesystem::create_directory(folder);
    script += "INSTANCE process " + name + "\nEND\n";
    script += "PRINTLN \"opened " + name + " \", " + name + ".open(" +
              commandFile("cmd" + std::to_string(i), "\"" + kProbe + "\" " + rows[i].arguments) + ", \"" + folder +
              "\"), \" \", " + name + ".state, \" \", " + name + ".pid\n";
  }
  script += "METHOD on_complete(process o)\nPRINTLN \"complete \", o.state, \" \", o.pid\nEND\n";
  ASSERT_TRUE(pump.load(script));
  pump.start();
  const std::string log = turnUntilCount("complete ", rows.size());
  // Each probe writes <pid>.out; its cwd line says which row it ran. The
  // script's own reading of pid races the child's end, which resets it.
  std::vector<int32_t> pids(rows.size(), 0);
  for (const auto& entry : std::filesystem::directory_iterator(work.path())) {
    if (entry.path().extension() != ".out") continue;
    const std::string report = readFile(entry.path().string());
    for (size_t i = 0; i < rows.size(); ++i) {
      if (report.find("\ncwd " + work.file("d" + std::to_string(i)) + "\n") != std::string::npos) {
        pids[i] = std::atoi(entry.path().stem().c_str());
      }
    }
  }
  ::close(stray);
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].why);
    EXPECT_NE(log.find("opened p" + std::to_string(i) + " 1 "), std::string::npos) << log;
    ASSERT_GT(pids[i], 0);
    const std::string report = readFile(work.file(std::to_string(pids[i]) + ".out"));
    EXPECT_EQ(report, rows[i].words + "\ncwd " + work.file("d" + std::to_string(i)) + "\nfds 0 1 2\n");
    const ProcessRecord* done = record("p" + std::to_string(i));
    EXPECT_EQ(done->state, kProcessIdle);
    EXPECT_EQ(done->pid, 0);
    EXPECT_EQ(done->processHandle, nullptr);
    EXPECT_EQ(done->threadHandle, nullptr);
    EXPECT_TRUE(processGone(pids[i])) << "left a zombie";
  }
  EXPECT_NE(log.find("complete 0 0"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(work.file("d3/made")));
}

TEST_F(ProcessObjectTest, RefusalsLeaveTheRecordIdle) {
  ASSERT_TRUE(pump.load(
      "INSTANCE process p\nEND\n"
      "PRINTLN \"idle \", p.close(), p.minimize(), p.restore(), p.maximize(), \" \", p.state\n"
      "p.key_press(0, 0)\n"
      "PRINTLN \"missing \", p.open(\"no-such-program-here --flag\"), \" \", p.state, \" \", p.pid\n"
      "PRINTLN \"empty \", p.open(\"\"), \" \", p.state\n"
      "PRINTLN \"no folder \", p.open(\"sleep 0\", \"/no/such/folder\"), \" \", p.state\n"
      "PRINTLN \"first \", p.open(\"sleep 30\"), \" \", p.state\n"
      "PRINTLN \"second \", p.open(\"sleep 0\"), \" \", p.state\n"
      "PRINTLN \"shown \", p.minimize(), p.state, p.maximize(), p.state, p.restore(), p.state\n"
      "PRINTLN \"closed \", p.close(), \" \", p.state\n"
      "METHOD on_complete(process o)\nPRINTLN \"complete \", o.state\nEND\n"));
  pump.start();
  const std::string log = pump.turnUntilPrinted("complete ");
  EXPECT_NE(log.find("idle 0000 0\n"), std::string::npos) << log;
  EXPECT_NE(log.find("missing 0 0 0\n"), std::string::npos) << log;
  EXPECT_NE(log.find("empty 0 0\n"), std::string::npos) << log;
  EXPECT_NE(log.find("no folder 0 0\n"), std::string::npos) << log;
  EXPECT_NE(log.find("first 1 1\n"), std::string::npos) << log;
  EXPECT_NE(log.find("second 0 1\n"), std::string::npos) << "one program per record\n" << log;
  EXPECT_NE(log.find("shown 121311\n"), std::string::npos) << "states change without a known window\n" << log;
  EXPECT_NE(log.find("closed 1 4\n"), std::string::npos) << log;
  EXPECT_NE(log.find("complete 0\n"), std::string::npos) << "a windowless sleeper ends on close\n" << log;
}

TEST_F(ProcessObjectTest, AProgramEndingByItselfStaysListedUntilClose) {
  const size_t before = processListSize();
  ASSERT_TRUE(pump.load("INSTANCE process p\nEND\nPRINTLN \"open \", p.open(\"true\")\n"
                        "METHOD on_complete(process o)\nPRINTLN \"complete \", o.state, \" \", o.close()\nEND\n"));
  pump.start();
  const std::string log = pump.turnUntilPrinted("complete ");
  EXPECT_NE(log.find("complete 0 0\n"), std::string::npos) << "close of an ended program is refused\n" << log;
  EXPECT_EQ(processListSize(), before + 1);
}

// The record of a running program is reachable only through the engine's
// own bookkeeping here; collections while it runs must not free it.
bool finalized = false;
void noteFinalized(void*, void*) { finalized = true; }

__attribute__((noinline)) void openUnreferenced(ScriptString* command) {
  auto* record = static_cast<ProcessRecord*>(GC_MALLOC(sizeof(ProcessRecord)));
  processInit(record);
  GC_register_finalizer_no_order(record, noteFinalized, nullptr, nullptr, nullptr);
  ASSERT_TRUE(openProcess(record, command, nullptr));
  ASSERT_TRUE(processClose(record));  // off the process list: only its completion thread holds it
}

TEST_F(ProcessObjectTest, ARunningRecordIsNotCollected) {
  ASSERT_TRUE(pump.load("PRINTLN \"ready\"\n"));
  // It outlives the polite signal that close sends.
  ScriptString* command = scriptStringFromUtf8("sh -c \"trap '' TERM; sleep 0.5\"");
  finalized = false;
  openUnreferenced(command);
  for (int i = 0; i < 5; ++i) {
    GC_gcollect();
    GC_invoke_finalizers();
  }
  EXPECT_FALSE(finalized) << "collected while its program ran";
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
}

}  // namespace
}  // namespace quarix::test
