/*
 * Declares the functions bound as constructors, destructors and methods of the three script
 * classes. The SQLite ones open the file on first use and run every statement in the text given;
 * those without parameters forward to the Bound forms with null.
 */
#pragma once
// The natives of DATABASE, database_sqlite and database_mysql.

#include "data/database_records.h"

namespace quarix {

struct MapHandle;

void databaseInit(DatabaseRecord* database);     // "timeout" 30 s
void databaseDestroy(DatabaseRecord* database);  // nothing

void sqliteDatabaseInit(SqliteDatabaseRecord* database);
void sqliteDatabaseDestroy(SqliteDatabaseRecord* database);  // closes an open connection
// Closes a connection already held first; an empty filename changes nothing, and a failed open is
// logged and leaves the connection null.
void sqliteDatabaseOpen(SqliteDatabaseRecord* database);
void sqliteDatabaseClose(SqliteDatabaseRecord* database);
void sqliteDatabaseExec(SqliteDatabaseRecord* database, ScriptString* sql);
void sqliteDatabaseExecBound(SqliteDatabaseRecord* database, ScriptString* sql, MapHandle* parameters);
MapHandle* sqliteDatabaseSelect(SqliteDatabaseRecord* database, ScriptString* sql);
// Null on failure, but also when no row came back.
MapHandle* sqliteDatabaseSelectBound(SqliteDatabaseRecord* database, ScriptString* sql, MapHandle* parameters);
MapHandle* sqliteDatabaseTables(SqliteDatabaseRecord* database);

// database_mysql keeps its interface and does nothing.
void mysqlDatabaseInit(MysqlDatabaseRecord* database);
void mysqlDatabaseDestroy(MysqlDatabaseRecord* database);
void mysqlDatabaseNothing(MysqlDatabaseRecord* database);
void mysqlDatabaseExec(MysqlDatabaseRecord* database, ScriptString* sql);
MapHandle* mysqlDatabaseTables(MysqlDatabaseRecord* database);

}  // namespace quarix
