#include "data/sqlite_statements.h"

#include <sqlite3.h>

#include "data/sqlite_parameters.h"
#include "support/clock.h"
#include "support/log.h"

namespace quarix {
namespace {

constexpr uint32_t kBusyRetryMilliseconds = 10;

// Finalises the statement however the step loop is left.
struct PreparedStatement {
  sqlite3_stmt* handle = nullptr;
  PreparedStatement() = default;
  PreparedStatement(const PreparedStatement&) = delete;
  PreparedStatement& operator=(const PreparedStatement&) = delete;
  ~PreparedStatement() { sqlite3_finalize(handle); }
};

void logPrepareFailure(const StatementRun& run) {
  const char* message = sqlite3_errmsg(run.connection);
  if (run.mode == StatementMode::execute) {
    logPrintf(kLogError, "unable to execute statement(s): %s", message);
  } else {
    logPrintf(kLogError, "unable to execute prepare: %s", message);
  }
}

// A failed step used to pass unnoticed in "exec"; it now says why, with the
// text a failed preparation gives.
void logStepFailure(const StatementRun& run) {
  if (run.mode == StatementMode::execute) {
    logPrintf(kLogError, "unable to execute statement(s): %s", sqlite3_errmsg(run.connection));
  } else {
    logPrintf(kLogError, "error executing step statements");
  }
}

// SQLite's own busy handler waits first (the connection's busy time-out);
// the retries here stop once the statement has waited "timeout" seconds in
// all, so a database held locked by another process cannot hang the window
// thread for good.
bool stepToEnd(const StatementRun& run, sqlite3_stmt* statement) {
  const double started = elapsedMilliseconds();
  const double limit = static_cast<double>(run.timeoutSeconds) * 1000.0;
  for (;;) {
    const int result = sqlite3_step(statement);
    if (result == SQLITE_DONE) return true;
    if (result == SQLITE_ROW) {
      if (run.mode == StatementMode::collect && run.onRow) run.onRow(statement);
      continue;
    }
    if (result == SQLITE_BUSY) {
      if (run.mode == StatementMode::execute) logPrintf(kLogInfo, "database locked.");
      if (elapsedMilliseconds() - started < limit) {
        sleepMilliseconds(kBusyRetryMilliseconds);
        continue;
      }
    }
    logStepFailure(run);
    return false;
  }
}

}  // namespace

bool runStatements(const StatementRun& run) {
  if (run.connection == nullptr) return false;
  const char* next = run.sql.data();
  const char* const end = run.sql.data() + run.sql.size();
  while (next < end) {
    PreparedStatement statement;
    const char* tail = nullptr;
    const int prepared =
        sqlite3_prepare_v2(run.connection, next, static_cast<int>(end - next), &statement.handle, &tail);
    if (prepared != SQLITE_OK) {
      logPrepareFailure(run);
      return false;
    }
    if (tail == nullptr || tail <= next) tail = end;
    next = tail;
    // White space or a comment prepares to no statement.
    if (statement.handle == nullptr) continue;
    if (!bindParameters(statement.handle, run.parameters)) return false;
    if (run.onStatement) run.onStatement(statement.handle);
    if (!stepToEnd(run, statement.handle)) return false;
  }
  return true;
}

}  // namespace quarix
