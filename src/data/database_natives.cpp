#include "data/database_natives.h"

#include <sqlite3.h>

#include <climits>
#include <string>
#include <vector>

#include <gc/gc_allocator.h>

#include "data/sqlite_statements.h"
#include "objects/core/map_support.h"
#include "objects/core/object_natives.h"
#include "script/var.h"
#include "support/log.h"
#include "support/memory.h"

namespace quarix {
namespace {

constexpr uint32_t kDefaultTimeoutSeconds = 30;
constexpr const char* kTablesQuery =
    "SELECT name FROM sqlite_master WHERE type IN ('table','view') UNION ALL "
    "SELECT name FROM sqlite_temp_master WHERE type IN ('table','view') ORDER BY 1";

sqlite3* connectionOf(const SqliteDatabaseRecord* database) { return static_cast<sqlite3*>(database->connection); }

int busyMilliseconds(uint32_t seconds) {
  const uint64_t milliseconds = static_cast<uint64_t>(seconds) * 1000;
  return milliseconds > INT_MAX ? INT_MAX : static_cast<int>(milliseconds);
}

// Opened on first use; null when there is nothing to open or it failed.
sqlite3* openedConnection(SqliteDatabaseRecord* database) {
  if (database->connection == nullptr) sqliteDatabaseOpen(database);
  return connectionOf(database);
}

VAR* integerBox(int64_t value) {
  if (value >= INT32_MIN && value <= INT32_MAX) {
    VAR* box = newBoxedVar(kTypeInt32);
    box->payload.integer = 0;
    writePayload<int32_t>(*box, static_cast<int32_t>(value));
    return box;
  }
  VAR* box = newBoxedVar(kTypeInt64);
  writePayload<int64_t>(*box, value);
  return box;
}

VAR* stringBox(ScriptString* text) {
  VAR* box = newBoxedVar(kTypeString);
  box->payload.integer = 0;
  box->payload.string = text;
  return box;
}

ScriptString* columnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  if (text == nullptr) return nullptr;
  return scriptStringFromStdString(std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(statement, column))));
}

// The column's value as a var by its storage type; null for a blob.
VAR* columnValue(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return integerBox(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: {
      VAR* box = newBoxedVar(kTypeReal64);
      writePayload<double>(*box, sqlite3_column_double(statement, column));
      return box;
    }
    case SQLITE_TEXT: return stringBox(columnText(statement, column));
    case SQLITE_NULL: return stringBox(nullptr);
    default: return nullptr;
  }
}

// The rows of one call. The column names become map keys once per
// statement, not once per row, and every row keys on those same strings.
class RowCollector {
public:
  void collect(sqlite3_stmt* statement) {
    auto* row = static_cast<MapHandle**>(i32IndexCreate(&rows, kNestedMapElement, rowCount_++));
    for (int column = 0; column < static_cast<int>(keys_.size()); ++column) {
      VAR* value = columnValue(statement, column);
      if (value == nullptr) {
        const char* name = sqlite3_column_name(statement, column);
        logPrintf(kLogWarning, "Unsupported type for column '%s'", name ? name : "");
        continue;
      }
      auto* cell = static_cast<MapCell*>(strIndexCreateOnSharedKey(row, kTypeVar, keys_[static_cast<size_t>(column)]));
      cell->pointer = value;
    }
    // A row of blobs only is still a row.
    if (*row == nullptr) mapCreate(row, kTypeVar);
  }

  // Before each statement's rows. The names of an earlier statement belong
  // to its rows now: they are never released or changed.
  void nameColumns(sqlite3_stmt* statement) {
    keys_.clear();
    const int columns = sqlite3_column_count(statement);
    for (int column = 0; column < columns; ++column) keys_.push_back(scriptStringFromUtf8(sqlite3_column_name(statement, column)));
  }

  MapHandle* rows = nullptr;

private:
  int32_t rowCount_ = 0;
  // Held where the collector sees them.
  std::vector<ScriptString*, gc_allocator<ScriptString*>> keys_;
};

MapHandle* selectRows(SqliteDatabaseRecord* database, const std::string& sql, const MapHandle* parameters) {
  sqlite3* connection = openedConnection(database);
  if (connection == nullptr) return nullptr;
  RowCollector collector;
  StatementRun run;
  run.connection = connection;
  run.sql = sql;
  run.timeoutSeconds = database->base.timeout;
  run.parameters = parameters;
  run.mode = StatementMode::collect;
  // Nearly all that a select allocates is its result, which stays: a
  // collection while the rows grow would free next to nothing.
  const CollectionPause pause;
  run.onStatement = [&](sqlite3_stmt* statement) { collector.nameColumns(statement); };
  run.onRow = [&](sqlite3_stmt* statement) { collector.collect(statement); };
  if (!runStatements(run)) return nullptr;
  return collector.rows;
}

void execute(SqliteDatabaseRecord* database, const std::string& sql, const MapHandle* parameters) {
  sqlite3* connection = openedConnection(database);
  if (connection == nullptr) return;
  StatementRun run;
  run.connection = connection;
  run.sql = sql;
  run.timeoutSeconds = database->base.timeout;
  run.parameters = parameters;
  run.mode = StatementMode::execute;
  runStatements(run);
}

}  // namespace

void databaseInit(DatabaseRecord* database) {
  if (database == nullptr) return;
  initObjectHeader(database);
  database->timeout = kDefaultTimeoutSeconds;
}

void databaseDestroy(DatabaseRecord*) {}

void sqliteDatabaseInit(SqliteDatabaseRecord* database) {
  if (database == nullptr) return;
  databaseInit(&database->base);
  database->filename = nullptr;
  database->connection = nullptr;
}

// A collected object used to keep its connection (and the file's locks)
// until the process ended.
void sqliteDatabaseDestroy(SqliteDatabaseRecord* database) { sqliteDatabaseClose(database); }

void sqliteDatabaseOpen(SqliteDatabaseRecord* database) {
  if (database == nullptr || isEmptyString(database->filename)) return;
  // Opening again replaces the connection; the earlier one is closed, not leaked.
  sqliteDatabaseClose(database);
  const std::string path = toUtf8OrEmpty(database->filename);
  sqlite3* connection = nullptr;
  const int result = sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (result != SQLITE_OK) {
    logPrintf(kLogError, "unable to open '%s': %s.", path.c_str(),
              connection ? sqlite3_errmsg(connection) : sqlite3_errstr(result));
    // The handle of a failed open is good for nothing but its message.
    sqlite3_close(connection);
    return;
  }
  sqlite3_busy_timeout(connection, busyMilliseconds(database->base.timeout));
  database->connection = connection;
}

void sqliteDatabaseClose(SqliteDatabaseRecord* database) {
  if (database == nullptr || database->connection == nullptr) return;
  sqlite3_close_v2(connectionOf(database));
  database->connection = nullptr;
}

void sqliteDatabaseExec(SqliteDatabaseRecord* database, ScriptString* sql) {
  sqliteDatabaseExecBound(database, sql, nullptr);
}

void sqliteDatabaseExecBound(SqliteDatabaseRecord* database, ScriptString* sql, MapHandle* parameters) {
  if (database == nullptr) return;
  execute(database, toUtf8OrEmpty(sql), parameters);
}

MapHandle* sqliteDatabaseSelect(SqliteDatabaseRecord* database, ScriptString* sql) {
  return sqliteDatabaseSelectBound(database, sql, nullptr);
}

MapHandle* sqliteDatabaseSelectBound(SqliteDatabaseRecord* database, ScriptString* sql, MapHandle* parameters) {
  if (database == nullptr) return nullptr;
  return selectRows(database, toUtf8OrEmpty(sql), parameters);
}

MapHandle* sqliteDatabaseTables(SqliteDatabaseRecord* database) {
  if (database == nullptr) return nullptr;
  sqlite3* connection = openedConnection(database);
  if (connection == nullptr) return nullptr;
  MapHandle* names = nullptr;
  StatementRun run;
  run.connection = connection;
  run.sql = kTablesQuery;
  run.timeoutSeconds = database->base.timeout;
  run.mode = StatementMode::collect;
  run.onRow = [&](sqlite3_stmt* statement) { appendString(&names, columnText(statement, 0)); };
  if (!runStatements(run)) return nullptr;
  return names;
}

void mysqlDatabaseInit(MysqlDatabaseRecord* database) {
  if (database == nullptr) return;
  databaseInit(&database->base);
  database->host = database->user = database->password = database->db = nullptr;
  database->port = 0;
}

void mysqlDatabaseDestroy(MysqlDatabaseRecord*) {}
void mysqlDatabaseNothing(MysqlDatabaseRecord*) {}
void mysqlDatabaseExec(MysqlDatabaseRecord*, ScriptString*) {}
MapHandle* mysqlDatabaseTables(MysqlDatabaseRecord*) { return nullptr; }

}  // namespace quarix
