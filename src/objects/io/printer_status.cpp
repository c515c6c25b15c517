/*
 * Boils a queue's reasons, state and jobs down to one status text. Each reason of the queue is
 * mapped to a flag, and the flags are all gathered before one is chosen, so the order of the
 * reasons does not matter. The jobs are looked at only when no flag is set, in the order given,
 * and "Ready" is left when neither step gives a text.
 */
#include "objects/io/printer_status.h"

#include <string_view>

namespace quarix {

namespace {

// The reason without its severity suffix: "media-jam-error" is "media-jam".
std::string_view reasonStem(std::string_view reason) {
  // At most one suffix is cut, and the strict size test leaves a reason that is nothing but a
  // suffix whole.
  for (std::string_view suffix : {"-error", "-warning", "-report"}) {
    if (reason.size() > suffix.size() && reason.substr(reason.size() - suffix.size()) == suffix) {
      return reason.substr(0, reason.size() - suffix.size());
    }
  }
  return reason;
}

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The order is the priority: printerStatusText reports the lowest flag set. The values also index
// kFlagTexts, so both lists must change together.
enum Flag { kPaperJam, kPaperOut, kPaperProblem, kOutputBinFull, kOutOfMemory, kOffline, kDoorOpen, kError, kFlagCount };

// In the order scripts are told about them.
constexpr const char* kFlagTexts[kFlagCount] = {
    "PRINTER_STATUS_PAPER_JAM",       "PRINTER_STATUS_PAPER_OUT",     "PRINTER_STATUS_PAPER_PROBLEM",
    "PRINTER_STATUS_OUTPUT_BIN_FULL", "PRINTER_STATUS_OUT_OF_MEMORY", "PRINTER_STATUS_OFFLINE",
    "PRINTER_STATUS_DOOR_OPEN",       "PRINTER_STATUS_ERROR",
};

struct ReasonFlag {
  std::string_view stem;
  Flag flag;
};
constexpr ReasonFlag kReasonFlags[] = {
    {"media-jam", kPaperJam},         {"media-empty", kPaperOut},   {"media-needed", kPaperOut},
    {"output-area-full", kOutputBinFull}, {"spool-area-full", kOutOfMemory}, {"offline", kOffline},
    {"door-open", kDoorOpen},
};

// -1 for a reason that says nothing scripts are told about.
int flagOfReason(std::string_view reason) {
  const std::string_view stem = reasonStem(reason);
  for (const ReasonFlag& row : kReasonFlags) {
    if (stem == row.stem) return row.flag;
  }
  // Comes after the table: "media-jam-error" has already given kPaperJam, while
  // "media-low-warning" ends here as kPaperProblem.
  if (stem.substr(0, 6) == "media-") return kPaperProblem;
  // Tests the whole reason, since the stem has lost its severity.
  if (endsWith(reason, "-error")) return kError;
  return -1;
}

const char* jobText(const platform::PrintJobFacts& job) {
  // A stopped job counts as an error even without reasons, but a more telling cause found below
  // wins over it.
  bool offline = false, paperOut = false, blocked = false, error = job.state == platform::kJobStopped;
  for (const std::string& reason : job.reasons) {
    const std::string_view stem = reasonStem(reason);
    if (stem == "printer-stopped" || stem.find("offline") != std::string_view::npos) offline = true;
    if (stem == "media-empty" || stem == "media-needed") paperOut = true;
    if (stem == "resources-are-not-ready" || stem == "printer-stopped-partly") blocked = true;
    if (endsWith(reason, "-error")) error = true;
  }
  if (offline) return "JOB_STATUS_OFFLINE";
  if (paperOut) return "JOB_STATUS_PAPEROUT";
  if (blocked) return "JOB_STATUS_BLOCKED_DEVQ";
  if (error) return "JOB_STATUS_ERROR";
  return nullptr;
}

}  // namespace

std::string printerStatusText(const platform::PrinterFacts& facts) {
  bool flags[kFlagCount] = {};
  for (const std::string& reason : facts.reasons) {
    const int flag = flagOfReason(reason);
    if (flag >= 0) flags[flag] = true;
  }
  // A stopped queue takes no work, as an offline printer does not.
  if (facts.state == platform::kPrinterStopped) flags[kOffline] = true;
  for (int flag = 0; flag < kFlagCount; ++flag) {
    if (flags[flag]) return kFlagTexts[flag];
  }
  for (const platform::PrintJobFacts& job : facts.jobs) {
    // Jobs in other states are passed over; a processing job without trouble gives null and the
    // search goes on.
    if (job.state != platform::kJobProcessing && job.state != platform::kJobStopped) continue;
    if (const char* text = jobText(job)) return text;
  }
  return "Ready";
}

}  // namespace quarix
