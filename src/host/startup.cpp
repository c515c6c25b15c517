#include "host/startup.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "compiler/codegen/types.h"
#include "compiler/tiers/tiering.h"
#include "host/fault_guard.h"
#include "host/application.h"
#include "host/command_line.h"
#include "host/engine_natives.h"
#include "host/llvm_options.h"
#include "host/process_records.h"
#include "host/quarix_context.h"
#include "host/renderer_services.h"
#include "host/quarix_layer.h"
#include "support/clock.h"
#include "assets/file_cache.h"
#include "net/ipc/ipc.h"
#include "support/log.h"
#include "support/memory.h"
#include "support/paths.h"
#include "support/process_info.h"
#include "support/text_encoding.h"
#include "support/thread_slots.h"
#include "support/url.h"

namespace quarix {
namespace {

std::u16string currentDirectory() {
  std::vector<char> buffer(4096);
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return {};
  return toForwardSlashes(utf8CStringToWide(buffer.data()));
}

bool fileExists(const char* name) {
  struct stat status{};
  return ::stat(name, &status) == 0;
}

void recordProcessFacts(QuarixContext& context, const std::vector<std::string>& words) {
  context.programPath = toForwardSlashes(utf8StringToWide(words.empty() ? std::string() : words[0]));
  for (const std::string& word : words) context.arguments.push_back(utf8StringToWide(word));
  context.workingDirectory = currentDirectory();
  context.versionText = fileVersionString();
}

void applyOptions(QuarixContext& context, const CommandLineOptions& options) {
  for (const std::string& refusal : options.refusals) std::fprintf(stderr, "%s\n", refusal.c_str());
  // The engine moves into the script's folder later: a relative log path
  // means the folder it was started in.
  std::string output = options.output;
  if (!output.empty() && output.front() != '/') {
    if (char* here = ::getcwd(nullptr, 0)) {
      output = std::string(here) + "/" + output;
      std::free(here);
    }
  }
  setLogFilePath(output);
  context.rendererOption = options.renderer;
  context.compilePath = options.compile;
  context.touchOption = options.touch;
  context.fullscreen = options.fullscreen;
  context.vsync = options.vsync;
  context.fsaa = options.fsaa;
  context.notFast = options.notFast;
}

// The start script: the first word after the options, else "start.qvx" when
// it exists here, else "start.q". The process moves into the script's folder.
std::u16string resolveStartScript(const std::vector<std::string>& words, const CommandLineOptions& options) {
  std::string argument = scriptPathArgument(words, options);
  std::u16string path = !argument.empty() ? toForwardSlashes(utf8StringToWide(argument))
                        : fileExists("start.qvx") ? std::u16string(u"start.qvx")
                                                  : std::u16string(u"start.q");
  if (isUrl(path)) return path;
  std::u16string folder = dirName(path);
  if (setCurrentDirectory(folder) != 0) {
    logPrintf(kLogWarning, "Unable to change to directory '%s', errno=%d", wideStringToUtf8(folder).c_str(), errno);
    return path;
  }
  return baseName(path);
}

// The runtime natives that the built-in declarations bind by address.
bool isPackagePath(const std::u16string& path) {
  const char16_t* extension = fileExtension(path);
  if (extension == nullptr) return false;
  std::string text = wideStringToUtf8(extension);
  return strcasecmp(text.c_str(), ".qvx") == 0 || strcasecmp(text.c_str(), ".qvd") == 0;
}

}  // namespace

int runEngine(int argc, char** argv) {
  std::vector<std::string> words(argv, argv + argc);
  initThreadSlots();
  currentMilliseconds();  // fixes the clock's origin for the process
  gcInit();
  QuarixContext& context = createContext();
  installBuiltinNatives();
  recordProcessFacts(context, words);

  CommandLineOptions options = parseCommandLine(words);
  applyOptions(context, options);
  initProcessRecords(context);
  installRendererEnvironment(context);
  installUnixIpcTransport();

  logPrintf(kLogInfo, "%s version %s", "glimmerdesk", wideStringToUtf8(context.versionText).c_str());
  applyLlvmOptions(llvmArguments(words.empty() ? std::string() : words[0], options), !options.notFast);
  applyCodeCacheSetting();
  context.scriptPath = resolveStartScript(words, options);

  if (isPackagePath(context.scriptPath)) {
    // The package's own start script runs, never a "start.q" lying beside it.
    if (!mountStartPackage(context.scriptPath)) {
      logPrintf(kLogError, "package '%s' cannot be opened.", wideStringToUtf8(context.scriptPath).c_str());
      return 255;
    }
    context.scriptPath = u"start.q";
  }

  installFaultGuard(wideStringToUtf8(context.scriptPath));
  runApplication();
  // A program that ended while its hot loop was being optimised keeps that
  // version for its next run; half a second at most.
  Tiering::finishForExit(std::chrono::milliseconds(500));
  freeThreadSlots();
  return 0;
}

}  // namespace quarix
