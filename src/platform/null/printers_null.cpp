/*
 * A printer service without printers: there is no default, the name list is empty, and queries and
 * raw printing fail without touching the caller's facts.
 */
#include "platform/printers.h"

namespace quarix::platform {

namespace {

class NullPrinters final : public Printers {
public:
  std::optional<std::string> defaultPrinter() override { return std::nullopt; }
  std::vector<std::string> printerNames() override { return {}; }
  bool queryPrinter(const std::string&, PrinterFacts*) override { return false; }
  bool printRaw(const std::string&, const std::string&, std::string_view) override { return false; }
};

}  // namespace

Printers& nullPrinters() {
  static NullPrinters service;
  return service;
}

}  // namespace quarix::platform
