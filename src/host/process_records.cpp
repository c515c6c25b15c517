#include "host/process_records.h"

#include <cstring>

#include "script/type_code.h"
#include "host/quarix_context.h"
#include "objects/system/system_record.h"
#include "assets/asset_cache.h"
#include "net/http/http_common.h"
#include "script/script_string.h"
#include "support/memory.h"
#include "window/script/window_record.h"

namespace quarix {
namespace {

void initHeader(ObjectHeaderLayout& header, TypeCode type) {
  header.nameRef = -1;
  header.layer = nullptr;
  header.type = type;
}

SystemRecord* processSystemRecord() { return static_cast<SystemRecord*>(quarixContext().systemRecord); }

// The caches and the downloader read their settings from SYSTEM at each use,
// so scripts may change them while loads run.
AssetCacheTuning tuningFromSystem() {
  const SystemRecord* system = processSystemRecord();
  if (system == nullptr) return {};
  return {system->tuning.reclaimInFrames, system->tuning.asyncDelayBetweenRequests,
          system->tuning.asyncDelayWhenEmpty};
}

net::HttpProxySettings proxyFromSystem() {
  const SystemRecord* system = processSystemRecord();
  if (system == nullptr) return {};
  return {toUtf8OrEmpty(system->proxy), system->proxyPort, toUtf8OrEmpty(system->proxyUser),
          toUtf8OrEmpty(system->proxyPassword)};
}

void adoptProxyIntoSystem(const std::string& host, int32_t port) {
  SystemRecord* system = processSystemRecord();
  if (system == nullptr) return;
  system->proxy = scriptStringFromStdString(host);
  system->proxyPort = port;
}

// WINDOW exists before any program: the first program's layout of the
// class is the struct's, and the record keeps its defaults until a script
// changes them.
void initWindowRecord(QuarixContext& context) {
  if (context.windowRecord != nullptr) return;
  auto* window = static_cast<WindowRecord*>(gcMallocUncollectable(sizeof(WindowRecord)));
  if (window == nullptr) return;
  std::memset(static_cast<void*>(window), 0, sizeof(WindowRecord));
  initHeader(window->header, kClassWindow);
  initWindowObject(window);
  context.windowRecord = window;
  setProcessWindowRecord(window);
}

}  // namespace

void initProcessRecords(QuarixContext& context) {
  if (context.systemRecord != nullptr) return;
  // The collector scans the record (it holds script strings) but never
  // frees it: it lives as long as the process.
  auto* system = static_cast<SystemRecord*>(gcMallocUncollectable(sizeof(SystemRecord)));
  if (system == nullptr) return;
  std::memset(static_cast<void*>(system), 0, sizeof(SystemRecord));
  initHeader(system->header, kClassSystem);
  initHeader(system->localeInfo.header, kClassObject);
  initHeader(system->tuning.header, kClassObject);
  initHeader(system->state.header, kClassObject);
  SystemStartup startup;
  startup.executablePath = context.programPath;
  startup.workingDirectory = context.workingDirectory;
  startup.version = context.versionText;
  initSystem(system, startup);
  context.systemRecord = system;
  setAssetCacheTuningSource(tuningFromSystem);
  net::setHttpProxySource(proxyFromSystem);
  net::setHttpProxyTarget(adoptProxyIntoSystem);
  initWindowRecord(context);
}

}  // namespace quarix
