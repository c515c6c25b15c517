#pragma once
// Binding a map of var to a prepared statement: integer key k binds the
// positional parameter k + 1 ("?"), string key s binds ":s". Keys a
// statement does not name are left out; values bind by their var type.

struct sqlite3_stmt;

namespace quarix {

struct MapHandle;

// False (logged) when a value has a type that SQL cannot hold.
bool bindParameters(sqlite3_stmt* statement, const MapHandle* parameters);

}  // namespace quarix
