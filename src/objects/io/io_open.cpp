// "open": a program (an ELF image or a "#!" script) is started with the
// parameters as its words; anything else goes to the desktop's opener,
// xdg-open. Neither path passes through a shell. Failures are reported in
// the shell's error numbers, whose texts scripts know.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "objects/io/command_line_words.h"
#include "objects/io/io_natives.h"
#include "objects/io/io_paths.h"
#include "platform/child_process.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/service_registry.h"
#include "support/url.h"

namespace quarix {

namespace {

// These values travel between the helpers below and serve as keys into kShellMessages; shellOpen
// turns them into the 0 or -1 that scripts receive.
constexpr int32_t kShellSuccess = 33;  // above 32 is success
constexpr int32_t kFileNotFound = 2;
constexpr int32_t kPathNotFound = 3;
constexpr int32_t kAccessDenied = 5;
constexpr int32_t kNotEnoughMemory = 8;
constexpr int32_t kBadExecutable = 11;
constexpr int32_t kNoAssociation = 31;
constexpr int32_t kUnknown = -1;

struct ShellMessage {
  int32_t result;
  const char* text;
};
constexpr ShellMessage kShellMessages[] = {
    {0, "io.open failed, the operating system is out of memory or resources."},
    {2, "io.open failed, the specified file was not found."},
    {3, "io.open failed, the specified path was not found."},
    {5, "io.open failed, the operating system denied access to the specified file."},
    {8, "io.open failed, there was not enough memory to complete the operation."},
    {11, "io.open failed, the .exe file is invalid (non-Microsoft Win32 .exe or error in .exe image)."},
    {26, "io.open failed, a sharing violation occurred."},
    {27, "io.open failed, the file name association is incomplete or invalid."},
    {28, "io.open failed, the DDE transaction could not be completed because the request timed out."},
    {29, "io.open failed, the DDE transaction failed."},
    {30, "io.open failed, the Dynamic Data Exchange (DDE) transaction could not be completed because other DDE "
         "transactions were being processed."},
    {31, "io.open failed, there is no application associated with the given file name extension. This error will "
         "also be returned if you attempt to print a file that is not printable."},
    {32, "io.open failed, the specified dynamic-link library (DLL) was not found."},
};

// A result without a row, such as kUnknown, gets the general text, so a new code still logs
// something.
const char* shellMessage(int32_t result) {
  for (const ShellMessage& message : kShellMessages) {
    if (message.result == result) return message.text;
  }
  return "io.open failed, unknown error.";
}

// How long the opener is given to report a failure before it counts as started.
constexpr int32_t kOpenerVerdictMs = 2000;

// The opener's exit codes that are failures, as shell results.
struct OpenerExit {
  int32_t code;
  int32_t result;
};
// An exit code that is not listed here, 0 among them, is treated as success by startOpener.
constexpr OpenerExit kOpenerExits[] = {{1, kUnknown}, {2, kFileNotFound}, {3, kNoAssociation}, {4, kNoAssociation}};

// An installed service takes precedence over the system one. The lookup is repeated at each use,
// including on the reaper's thread, so an installed service must stay valid while children are
// still being waited for.
platform::ChildProcesses& childProcesses() {
  platform::ChildProcesses* installed = services().find<platform::ChildProcesses>();
  return installed ? *installed : platform::systemChildProcesses();
}

// Expects a non-zero error number; callers deal with 0, meaning started, before they get here.
int32_t resultOfErrno(int error) {
  switch (error) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EACCES:
    case EPERM: return kAccessDenied;
    case ENOMEM: return kNotEnoughMemory;
    case ENOEXEC: return kBadExecutable;
    default: return kUnknown;
  }
}

// The shell's checks of a file before it is opened.
int32_t checkFile(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    // Here stat was refused by a folder on the way to the file, so whether the file exists is not
    // known.
    if (errno == EACCES) return kAccessDenied;
    // The parent decides which error is reported: for a missing "docs/a.txt" the result is 2 if
    // "docs" exists and 3 if it does not.
    const std::string parent = pathToUtf8(dirName(pathFromUtf8(path)));
    return ::access(parent.c_str(), F_OK) == 0 ? kFileNotFound : kPathNotFound;
  }
  // Directories pass without read permission and are left to the opener; other entries must be
  // readable.
  if (::access(path.c_str(), R_OK) != 0 && !S_ISDIR(status.st_mode)) return kAccessDenied;
  return kShellSuccess;
}

// Both the execute permission and a known header are needed. A script without the permission, or
// an executable text file without "#!", goes to the desktop's opener instead.
bool isProgram(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || ::access(path.c_str(), X_OK) != 0) {
    return false;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char magic[4] = {};
  // A short file leaves got below 4, so the length is tested with each signature: two bytes are
  // enough for "#!", while ELF needs all four.
  const ssize_t got = ::read(fd, magic, sizeof magic);
  ::close(fd);
  if (got >= 4 && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F') return true;
  return got >= 2 && magic[0] == '#' && magic[1] == '!';
}

// A path the spawner must not look up in PATH, nor a child read as an option.
std::string asLocalPath(const std::string& path) {
  // A slash stops the PATH search and a leading "./" hides a dash: "tool" becomes "./tool",
  // "-x/run" becomes "./-x/run", and "/usr/bin/env" stays as it is.
  if (path.find('/') != std::string::npos && path[0] != '-') return path;
  return "./" + path;
}

// A child that outlives the verdict is still waited for, so it leaves no zombie.
void reapLater(platform::Child child) {
  // The thread is detached and holds its own copy of the child, so nothing here may refer to the
  // caller's stack. The wait comes before closeChild because closing needs the same handle.
  std::thread([child]() mutable {
    platform::ChildProcesses& children = childProcesses();
    children.wait(child, -1, nullptr);
    children.closeChild(&child);
  }).detach();
}

// The path becomes argv[0] and each parsed word one further argument, so spaces inside a word
// survive. Success means that the program started; its exit code is not examined.
int32_t startProgram(const std::string& path, ScriptString* parameters) {
  platform::ChildStart start;
  start.argv.push_back(asLocalPath(path));
  for (const std::u16string& word : splitArguments(stringView(parameters))) start.argv.push_back(pathToUtf8(word));
  platform::Child child;
  const int failure = childProcesses().start(start, &child);
  if (failure != 0) return resultOfErrno(failure);
  reapLater(child);
  return kShellSuccess;
}

int32_t startOpener(const std::string& target) {
  platform::ChildStart start;
  // The target is one argument of its own, so spaces and quotes in it need no escaping.
  start.argv = {"xdg-open", target};
  platform::Child child;
  const int failure = childProcesses().start(start, &child);
  // The program being started is xdg-open, so ENOENT means the opener itself was not found.
  // Reporting it as a missing file would blame the target.
  if (failure == ENOENT) return kNoAssociation;
  if (failure != 0) return resultOfErrno(failure);
  int32_t exitCode = 0;
  const platform::ChildWait waited = childProcesses().wait(child, kOpenerVerdictMs, &exitCode);
  // An opener still running after 2000 ms counts as started. The child then belongs to the reaper,
  // so this path must not close it; the paths below close it here.
  if (waited == platform::ChildWait::running) {
    reapLater(child);
    return kShellSuccess;
  }
  childProcesses().closeChild(&child);
  if (waited == platform::ChildWait::failed) return kUnknown;
  for (const OpenerExit& exit : kOpenerExits) {
    if (exit.code == exitCode) return exit.result;
  }
  return kShellSuccess;
}

// The detailed result reaches only the log; scripts get 0 or -1. Parameters are used when the file
// is a program and ignored for URLs and documents.
int32_t shellOpen(ScriptString* file, ScriptString* parameters) {
  if (isEmptyString(file)) return -1;
  const std::u16string name(stringView(file));
  int32_t result = kShellSuccess;
  // URLs skip checkFile, which would look for them on disk and report them missing.
  if (isUrl(name)) {
    result = startOpener(pathToUtf8(name));
  } else {
    const std::string path = pathToUtf8(name);
    result = checkFile(path);
    if (result == kShellSuccess) {
      // xdg-open would read a target such as "-notes.txt" as an option, so it is passed as
      // "./-notes.txt".
      result = isProgram(path) ? startProgram(path, parameters) : startOpener(path[0] == '-' ? "./" + path : path);
    }
  }
  if (result > 32) return 0;
  logPrintf(kLogWarning, "%s", shellMessage(result));
  return -1;
}

}  // namespace

int32_t ioOpen(IoRecord*, ScriptString* file) { return shellOpen(file, nullptr); }
int32_t ioOpenWith(IoRecord*, ScriptString* file, ScriptString* parameters) { return shellOpen(file, parameters); }

}  // namespace quarix
