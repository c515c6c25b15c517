#pragma once
// The print system's queues: their names, the default one, a queue's state
// with its reasons and its unfinished jobs, and raw documents sent to one.
// The system's service asks the print server (its address from the usual
// environment); the null one knows no printers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarix::platform {

// The print server's state numbers for queues and jobs.
inline constexpr int32_t kPrinterIdle = 3;
inline constexpr int32_t kPrinterProcessing = 4;
inline constexpr int32_t kPrinterStopped = 5;
inline constexpr int32_t kJobProcessing = 5;
inline constexpr int32_t kJobStopped = 6;

struct PrintJobFacts {
  int32_t state = 0;
  std::vector<std::string> reasons;
};

struct PrinterFacts {
  int32_t state = 0;
  std::vector<std::string> reasons;  // "media-jam-error", "offline-report", ...
  std::vector<PrintJobFacts> jobs;   // the queue's unfinished jobs
};

class Printers {
public:
  virtual ~Printers() = default;
  virtual std::optional<std::string> defaultPrinter() = 0;
  virtual std::vector<std::string> printerNames() = 0;
  // False when the queue is unknown or the server does not answer.
  virtual bool queryPrinter(const std::string& name, PrinterFacts* facts) = 0;
  // One document of that title, its bytes passed through unfiltered; true
  // when the server took all of it.
  virtual bool printRaw(const std::string& name, const std::string& title, std::string_view bytes) = 0;
};

Printers& systemPrinters();
Printers& nullPrinters();

}  // namespace quarix::platform
