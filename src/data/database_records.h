#pragma once
// The records of the database classes: DATABASE (the busy time-out),
// database_sqlite (a SQLite file) and database_mysql (declared, inert).

#include <cstddef>
#include <cstdint>

#include "script/record_layouts.h"
#include "script/script_string.h"

namespace quarix {

struct DatabaseRecord {
  ObjectHeaderLayout header;
  uint32_t timeout;  // "timeout": busy time-out in seconds
};

struct SqliteDatabaseRecord {
  DatabaseRecord base;
  ScriptString* filename;  // "filename"
  void* connection;        // "SQLITE_DB": the open sqlite3 connection, or null
};
static_assert(offsetof(SqliteDatabaseRecord, filename) == sizeof(DatabaseRecord));

struct MysqlDatabaseRecord {
  DatabaseRecord base;
  ScriptString* host;      // "host"
  ScriptString* user;      // "user"
  ScriptString* password;  // "password"
  ScriptString* db;        // "db"
  int32_t port;            // "port"
};
static_assert(offsetof(MysqlDatabaseRecord, host) == sizeof(DatabaseRecord));

}  // namespace quarix
