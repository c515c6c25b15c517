// What the print server says of a queue, turned into the status texts
// scripts know: the first flag in their order wins, severity suffixes do not
// matter, a stopped queue is offline, and only printing jobs in trouble
// speak when the queue itself is fine.
#include <gtest/gtest.h>

#include "objects/io/printer_status.h"

namespace quarix {
namespace {

using platform::PrinterFacts;
using platform::PrintJobFacts;

TEST(PrinterStatus, QueueReasonsInOrder) {
  struct Row {
    int32_t state;
    std::vector<std::string> reasons;
    const char* text;
  };
  const Row rows[] = {
      {platform::kPrinterIdle, {}, "Ready"},
      {platform::kPrinterIdle, {"none"}, "Ready"},
      {platform::kPrinterIdle, {"media-jam-error"}, "PRINTER_STATUS_PAPER_JAM"},
      {platform::kPrinterIdle, {"media-empty-warning"}, "PRINTER_STATUS_PAPER_OUT"},
      {platform::kPrinterIdle, {"media-needed"}, "PRINTER_STATUS_PAPER_OUT"},
      {platform::kPrinterIdle, {"media-low-report"}, "PRINTER_STATUS_PAPER_PROBLEM"},
      {platform::kPrinterIdle, {"output-area-full-warning"}, "PRINTER_STATUS_OUTPUT_BIN_FULL"},
      {platform::kPrinterIdle, {"spool-area-full"}, "PRINTER_STATUS_OUT_OF_MEMORY"},
      {platform::kPrinterIdle, {"offline-report"}, "PRINTER_STATUS_OFFLINE"},
      {platform::kPrinterStopped, {"paused"}, "PRINTER_STATUS_OFFLINE"},
      {platform::kPrinterIdle, {"door-open-error"}, "PRINTER_STATUS_DOOR_OPEN"},
      {platform::kPrinterIdle, {"toner-empty-error"}, "PRINTER_STATUS_ERROR"},
      {platform::kPrinterIdle, {"toner-low-warning"}, "Ready"},
      {platform::kPrinterIdle, {"door-open-error", "offline-report", "media-jam"}, "PRINTER_STATUS_PAPER_JAM"},
      {platform::kPrinterStopped, {"door-open-error"}, "PRINTER_STATUS_OFFLINE"},
  };
  for (const Row& row : rows) {
    PrinterFacts facts;
    facts.state = row.state;
    facts.reasons = row.reasons;
    EXPECT_EQ(printerStatusText(facts), row.text) << (row.reasons.empty() ? "" : row.reasons.front());
  }
}

TEST(PrinterStatus, PrintingJobsInTrouble) {
  struct Row {
    std::vector<PrintJobFacts> jobs;
    const char* text;
  };
  const Row rows[] = {
      {{{platform::kJobProcessing, {"job-printing"}}}, "Ready"},
      {{{3, {"printer-stopped"}}}, "Ready"},  // pending, not printing
      {{{platform::kJobProcessing, {"printer-stopped"}}}, "JOB_STATUS_OFFLINE"},
      {{{platform::kJobProcessing, {"media-empty-error"}}}, "JOB_STATUS_PAPEROUT"},  // paper before error
      {{{platform::kJobProcessing, {"media-empty"}}}, "JOB_STATUS_PAPEROUT"},
      {{{platform::kJobProcessing, {"resources-are-not-ready"}}}, "JOB_STATUS_BLOCKED_DEVQ"},
      {{{platform::kJobStopped, {}}}, "JOB_STATUS_ERROR"},
      {{{platform::kJobProcessing, {}}, {platform::kJobProcessing, {"printer-stopped"}}}, "JOB_STATUS_OFFLINE"},
  };
  for (const Row& row : rows) {
    PrinterFacts facts;
    facts.state = platform::kPrinterProcessing;
    facts.jobs = row.jobs;
    EXPECT_EQ(printerStatusText(facts), row.text) << row.text;
  }
}

}  // namespace
}  // namespace quarix
