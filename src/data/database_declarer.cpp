// The Declarers of DATABASE, database_mysql and database_sqlite.

#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "data/database_natives.h"

namespace quarix {
namespace {

// Both derived declarers call this for their parent, so it may run before or after its own
// registration is used. The cache lookup comes first so that a repeat call for the same
// declarations returns the descriptor already made.
TypeDescriptor* declareDatabase(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* database = types.declareClass("DATABASE", types.typeDescriptor(kClassObject));
  types.declareProperty(database, "timeout", kTypeUint32, nullptr, nullptr);
  NativeBinder bind(types, database);
  bind.constructor<&databaseInit>();
  bind.destructor<&databaseDestroy>();
  return cache.keep(types, database);
}

TypeDescriptor* declareMysqlDatabase(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  // MysqlDatabaseRecord starts with a DatabaseRecord, matching this parent; the properties below
  // follow its remaining fields in order and type.
  TypeDescriptor* mysql = types.declareClass("database_mysql", declareDatabase(types));
  types.declareProperty(mysql, "host", kTypeString, nullptr, nullptr);
  types.declareProperty(mysql, "user", kTypeString, nullptr, nullptr);
  types.declareProperty(mysql, "password", kTypeString, nullptr, nullptr);
  types.declareProperty(mysql, "db", kTypeString, nullptr, nullptr);
  types.declareProperty(mysql, "port", kTypeInt32, nullptr, nullptr);
  NativeBinder bind(types, mysql);
  bind.constructor<&mysqlDatabaseInit>();
  bind.destructor<&mysqlDatabaseDestroy>();
  // One empty native serves both names; "exec" ignores its text and "tables" returns null.
  bind.method<&mysqlDatabaseNothing>("open");
  bind.method<&mysqlDatabaseNothing>("close");
  bind.method<&mysqlDatabaseExec>("exec");
  bind.method<&mysqlDatabaseTables>("tables", returns(types.mapTypeOf(kTypeString)));
  return cache.keep(types, mysql);
}

TypeDescriptor* declareSqliteDatabase(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* sqlite = types.declareClass("database_sqlite", declareDatabase(types));
  types.declareProperty(sqlite, "filename", kTypeString, nullptr, nullptr);
  // The record's connection field: null while closed, otherwise the sqlite3 handle that the
  // natives cast it back to.
  types.declareProperty(sqlite, "SQLITE_DB", kTypeUntypedPointer, nullptr, nullptr);
  const TypeCode mapOfVar = types.mapTypeOf(kTypeVar);
  // Rows keyed by number from 0, each a map from column name to var: "SELECT 5 AS a" gives
  // rows[0]["a"] holding an int32 5.
  const TypeCode rows = types.mapTypeOf(mapOfVar);
  NativeBinder bind(types, sqlite);
  bind.constructor<&sqliteDatabaseInit>();
  bind.destructor<&sqliteDatabaseDestroy>();
  bind.method<&sqliteDatabaseOpen>("open");
  bind.method<&sqliteDatabaseClose>("close");
  bind.method<&sqliteDatabaseExec>("exec");
  // Overload of "exec" with a map of values to bind. A MapHandle pointer does not carry its
  // element type in C++, so the type is spelled out here, as it is for the results below.
  bind.method<&sqliteDatabaseExecBound>("exec", params(mapOfVar));
  bind.method<&sqliteDatabaseSelect>("select", returns(rows));
  bind.method<&sqliteDatabaseSelectBound>("select", returns(rows), params(mapOfVar));
  bind.method<&sqliteDatabaseTables>("tables", returns(types.mapTypeOf(kTypeString)));
  return cache.keep(types, sqlite);
}

// Built during static initialisation. The order of the three does not matter, since each derived
// declarer obtains its parent itself.
const DeclarerRegistrar databaseRegistrar("DATABASE", declareDatabase);
const DeclarerRegistrar mysqlRegistrar("database_mysql", declareMysqlDatabase);
const DeclarerRegistrar sqliteRegistrar("database_sqlite", declareSqliteDatabase);

}  // namespace
}  // namespace quarix
