#include "host/process_records.h"

#include <cstring>

#include "script/type_code.h"
#include "host/quarix_context.h"
#include "objects/system/system_record.h"
#include "support/memory.h"

namespace quarix {
namespace {

void initHeader(ObjectHeaderLayout& header, TypeCode type) {
  header.nameRef = -1;
  header.layer = nullptr;
  header.type = type;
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
}

}  // namespace quarix
