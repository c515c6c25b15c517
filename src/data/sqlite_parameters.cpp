#include "data/sqlite_parameters.h"

#include <sqlite3.h>

#include <cstring>
#include <string>

#include "objects/core/map_support.h"
#include "script/var.h"
#include "support/log.h"

namespace quarix {
namespace {

// SQLite copies bound texts (SQLITE_TRANSIENT), so the script's strings may
// change or go once binding is done.
int bindString(sqlite3_stmt* statement, int index, const ScriptString* text) {
  if (text == nullptr) return sqlite3_bind_null(statement, index);
  const std::string utf8 = toUtf8OrEmpty(text);
  return sqlite3_bind_text(statement, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

// SQLITE_MISMATCH stands for a var type that has no SQL counterpart.
int bindVar(sqlite3_stmt* statement, int index, const VAR& box) {
  const VAR* value = &box;
  switch (value->type) {
    case kTypeBool: return sqlite3_bind_int(statement, index, readPayload<bool>(*value) ? 1 : 0);
    case kTypeInt8: return sqlite3_bind_int(statement, index, readPayload<int8_t>(*value));
    case kTypeUint8: return sqlite3_bind_int(statement, index, readPayload<uint8_t>(*value));
    case kTypeInt16: return sqlite3_bind_int(statement, index, readPayload<int16_t>(*value));
    case kTypeUint16: return sqlite3_bind_int(statement, index, readPayload<uint16_t>(*value));
    case kTypeInt32: return sqlite3_bind_int(statement, index, readPayload<int32_t>(*value));
    case kTypeUint32: return sqlite3_bind_int64(statement, index, readPayload<uint32_t>(*value));
    case kTypeInt64: return sqlite3_bind_int64(statement, index, readPayload<int64_t>(*value));
    case kTypeUint64: {
      // Above INT64_MAX SQLite has no integer to hold it: it goes as a real.
      const uint64_t number = readPayload<uint64_t>(*value);
      if (number > static_cast<uint64_t>(INT64_MAX)) {
        return sqlite3_bind_double(statement, index, static_cast<double>(number));
      }
      return sqlite3_bind_int64(statement, index, static_cast<int64_t>(number));
    }
    case kTypeReal32: return sqlite3_bind_double(statement, index, readPayload<float>(*value));
    case kTypeReal64: return sqlite3_bind_double(statement, index, readPayload<double>(*value));
    case kTypeString: return bindString(statement, index, value->payload.string);
    default: return SQLITE_MISMATCH;
  }
}

// A map of var holds boxes; a map of a plain type (int32 m[]) holds the
// value itself in the cell, which reads as a var of the element's type.
VAR valueOf(const MapHandle* map, const MapCell& cell) {
  if (map->elementType == kTypeVar) {
    const auto* box = static_cast<const VAR*>(cell.pointer);
    if (box != nullptr) return *box;
    VAR none{};
    none.type = kTypeString;
    none.payload.string = nullptr;
    return none;
  }
  VAR value{};
  value.type = map->elementType;
  std::memcpy(&value.payload, &cell, sizeof(value.payload));
  return value;
}

bool reportBindFailure(sqlite3_stmt* statement, int result, const std::string& key) {
  if (result == SQLITE_OK) return true;
  if (result == SQLITE_MISMATCH) {
    logPrintf(kLogError, "unable to bind parameter '%s': its type has no SQL value", key.c_str());
  } else {
    logPrintf(kLogError, "unable to bind parameter '%s': %s", key.c_str(), sqlite3_errmsg(sqlite3_db_handle(statement)));
  }
  return false;
}

}  // namespace

bool bindParameters(sqlite3_stmt* statement, const MapHandle* parameters) {
  if (parameters == nullptr) return true;
  const int count = sqlite3_bind_parameter_count(statement);
  if (count == 0) return true;
  if (parameters->integerMap != nullptr) {
    for (const auto& [key, cell] : *parameters->integerMap) {
      if (key < 0 || key >= count) continue;
      if (!reportBindFailure(statement, bindVar(statement, key + 1, valueOf(parameters, cell)), std::to_string(key))) return false;
    }
  }
  if (parameters->stringMap != nullptr) {
    for (const auto& [key, cell] : *parameters->stringMap) {
      const std::string name = toUtf8OrEmpty(key);
      const int index = sqlite3_bind_parameter_index(statement, (":" + name).c_str());
      if (index == 0) continue;
      if (!reportBindFailure(statement, bindVar(statement, index, valueOf(parameters, cell)), name)) return false;
    }
  }
  return true;
}

}  // namespace quarix
