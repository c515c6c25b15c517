// Printers: the print system's queues, their state as the texts scripts
// know, and raw text printed as one document.
#include "objects/io/io_natives.h"
#include "objects/io/io_paths.h"
#include "objects/io/printer_status.h"
#include "support/log.h"
#include "support/service_registry.h"

namespace quarix {

namespace {

// An installed service takes precedence, and the system's printers are the fallback.
platform::Printers& printers() {
  platform::Printers* installed = services().find<platform::Printers>();
  return installed ? *installed : platform::systemPrinters();
}

}  // namespace

// Having no default printer is logged and returned as null.
ScriptString* ioDefaultPrinter(IoRecord*) {
  const std::optional<std::string> name = printers().defaultPrinter();
  if (!name) {
    logPrintf(kLogWarning, "%s", "GetDefaultPrinterW failed.");
    return nullptr;
  }
  return scriptStringFromStdString(*name);
}

// The handle stays null when there are no printers.
MapHandle* ioEnumPrinters(IoRecord*) {
  MapHandle* list = nullptr;
  for (const std::string& name : printers().printerNames()) appendString(&list, scriptStringFromStdString(name));
  return list;
}

// A failed query gives null without a log line; otherwise the facts are turned into text by
// printerStatusText.
ScriptString* ioPrinterStatus(IoRecord*, ScriptString* printer) {
  platform::PrinterFacts facts;
  if (!printers().queryPrinter(pathToUtf8(stringView(printer)), &facts)) return nullptr;
  return scriptStringFromStdString(printerStatusText(facts));
}

// The text is handed over as UTF-8 bytes under a fixed document title, and the result is
// printRaw's own.
bool ioPrintString(IoRecord*, ScriptString* printer, ScriptString* text) {
  return printers().printRaw(pathToUtf8(stringView(printer)), "My Document", toUtf8OrEmpty(text));
}

}  // namespace quarix
