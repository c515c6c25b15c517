#pragma once
// The statement loop shared by database_sqlite's "exec", "select" and
// "tables": every statement of a text is prepared, bound, stepped to its end
// and finalised in turn.

#include <cstdint>
#include <functional>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace quarix {

struct MapHandle;

// "exec" discards rows and logs its own texts; "select" and "tables" hand
// every row to the caller.
enum class StatementMode { execute, collect };

struct StatementRun {
  sqlite3* connection = nullptr;
  std::string_view sql;             // UTF-8
  uint32_t timeoutSeconds = 0;      // how long a busy database is retried
  const MapHandle* parameters = nullptr;  // map of var, or null
  StatementMode mode = StatementMode::execute;
  std::function<void(sqlite3_stmt*)> onStatement;  // each prepared statement, before its rows
  std::function<void(sqlite3_stmt*)> onRow;
};

// False when a statement failed to prepare, bind or step (logged here);
// rows handed out before the failure are the caller's to drop.
bool runStatements(const StatementRun& run);

}  // namespace quarix
