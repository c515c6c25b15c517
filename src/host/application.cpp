#include "host/application.h"

#include <cstdlib>
#include <strings.h>

#include "host/quarix_context.h"
#include "support/file_cache.h"
#include "support/log.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {

bool isWindowless(const std::string& renderer) {
  return strcasecmp(renderer.c_str(), "null") == 0 || strcasecmp(renderer.c_str(), "none") == 0;
}

// Reads the start script through the file cache; -1 when it cannot be read.
int loadMainProgram(const std::u16string& path) {
  FileCachePointer entry = getOrCreateFileEntry(path);
  entry->setPurgeable(false);
  if (!entry->load()) {
    if (entry->state() == kEntryCannotOpen) logPrintf(kLogError, "file '%s' not found.", wideStringToUtf8(path).c_str());
    return -1;
  }
  logPrintf(kLogError, "%s", "scripts cannot be compiled by this build yet.");
  return -1;
}

}  // namespace

void runApplication() {
  QuarixContext& context = quarixContext();
  if (!isWindowless(context.rendererOption)) {
    logPrintf(kLogError, "%s", "no window system in this build: run with --renderer=null.");
    std::exit(255);
  }
  if (loadMainProgram(context.scriptPath) < 0) std::exit(255);
}

}  // namespace quarix
