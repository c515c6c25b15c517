/*
 * Keeps registry-style keys and typed values in a SQLite file. Each script-facing call splits its
 * path with parseRegistryPath, then opens its own connection through openStore, which also creates
 * a missing file and its tables, so even a read can create the store. Writes go through
 * registryStoreValue, which adds the key rows and the value in one transaction. Reads check the
 * key, fetch the typed bytes and turn them into text in valueText.
 */
#include "objects/files/registry_natives.h"

#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <sqlite3.h>

#include "platform/user_folders.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/text_encoding.h"

namespace quarix {

namespace {

constexpr const char* kRootNames[] = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS", "HKEY_CURRENT_CONFIG",
};

// NOCASE on the key and name columns makes the primary keys treat "App" and "app" as one row; root
// has no such collation, which fits its exact comparison. IF NOT EXISTS lets openStore run this on
// every open.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS registry_keys ("
    " root TEXT NOT NULL, path TEXT NOT NULL COLLATE NOCASE, parent TEXT NOT NULL COLLATE NOCASE,"
    " name TEXT NOT NULL, PRIMARY KEY (root, path));"
    "CREATE TABLE IF NOT EXISTS registry_values ("
    " root TEXT NOT NULL, key_path TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE,"
    " type INTEGER NOT NULL, data BLOB, PRIMARY KEY (root, key_path, name));";

// sqlite3_close refuses to close while statements are alive, so a Database must be declared before
// the Statements made from it: locals are destroyed in reverse order.
struct DatabaseCloser {
  void operator()(sqlite3* database) const { sqlite3_close(database); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Engines on the same account write the store at once: a writer waits
// this long for the others before it gives up (and says so).
constexpr int kBusyMilliseconds = 30000;

// The store holds what applications keep for their user: only that user
// may read it. Made private when created; an existing one is left alone.
void createPrivateStore(const std::string& file) {
  const size_t slash = file.rfind('/');
  if (slash != std::string::npos) {
    const std::string folder = file.substr(0, slash);
    struct stat status{};
    if (::stat(folder.c_str(), &status) != 0) {
      makeParentDirectories(detail::pathFromUtf8(file));
      ::chmod(folder.c_str(), 0700);
    }
  }
  // Created here rather than by SQLite, so the file is limited to mode 0600 from the start. O_EXCL
  // makes this fail when the file exists, which needs no handling: sqlite3_open_v2 opens it next.
  // SQLite takes an empty file as a new database.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}

Database openStore() {
  const std::string file = registryStorePath();
  if (file.empty()) return nullptr;
  createPrivateStore(file);
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // A failed open may still hand back a handle, which supplies the message and has to be closed.
    // Closing a null one does nothing.
    logPrintf(kLogWarning, "registry: cannot open '%s': %s", file.c_str(), raw ? sqlite3_errmsg(raw) : "out of memory");
    sqlite3_close(raw);
    return nullptr;
  }
  Database database(raw);
  // Set before the schema runs, since creating the tables may already have to wait for another
  // writer.
  sqlite3_busy_timeout(raw, kBusyMilliseconds);
  if (sqlite3_exec(raw, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    logPrintf(kLogWarning, "registry: cannot prepare '%s': %s", file.c_str(), sqlite3_errmsg(raw));
    return nullptr;
  }
  return database;
}

// Prepares a statement and binds its texts in order.
Statement prepare(sqlite3* database, const char* sql, std::initializer_list<std::string_view> texts) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(database, sql, -1, &raw, nullptr) != SQLITE_OK) return nullptr;
  Statement statement(raw);
  int index = 1;
  for (std::string_view text : texts) {
    // SQLITE_TRANSIENT makes SQLite copy each text, so callers may pass temporaries. Parameters
    // count from 1: three texts fill ?1 to ?3, and higher ones are left for the caller to bind.
    sqlite3_bind_text(raw, index++, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  return statement;
}

bool keyExists(sqlite3* database, const RegistryPath& path) {
  if (path.key.empty()) return true;  // the root key itself
  Statement statement = prepare(database, "SELECT 1 FROM registry_keys WHERE root = ?1 AND path = ?2", {path.root, path.key});
  return statement && sqlite3_step(statement.get()) == SQLITE_ROW;
}

// Creates the key and every parent, as creating a key does.
bool createKeys(sqlite3* database, const RegistryPath& path) {
  size_t end = 0;
  // For "Soft\App" the first pass stops at 4 and inserts "Soft" with an empty parent; the second
  // stops at 8 and inserts "Soft\App" with parent "Soft" and name "App". Searching from end + 1
  // relies on a key without a leading backslash. An empty key runs no pass and succeeds.
  while (end < path.key.size()) {
    end = path.key.find('\\', end + 1);
    if (end == std::string::npos) end = path.key.size();
    const std::string key = path.key.substr(0, end);
    const size_t slash = key.rfind('\\');
    const std::string parent = slash == std::string::npos ? std::string() : key.substr(0, slash);
    const std::string name = slash == std::string::npos ? key : key.substr(slash + 1);
    Statement statement = prepare(database,
                                  "INSERT OR IGNORE INTO registry_keys (root, path, parent, name) VALUES (?1, ?2, ?3, ?4)",
                                  {path.root, key, parent, name});
    // IGNORE leaves an existing row alone and still ends in SQLITE_DONE, so a key keeps the
    // spelling it was first created with.
    if (!statement || sqlite3_step(statement.get()) != SQLITE_DONE) return false;
  }
  return true;
}

std::string littleEndianUtf16(std::u16string_view text) {
  std::string bytes;
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  bytes.append(2, '\0');  // the terminating zero
  return bytes;
}

std::u16string unitsOf(const std::string& bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return units;
}

template <typename T>
T littleEndianNumber(const std::string& bytes) {
  // Missing high bytes count as zero and bytes beyond the size of T are ignored. For int32, 01 02
  // gives 0x0201 = 513, and FF FF FF FF becomes -1 in the cast.
  uint64_t value = 0;
  for (size_t i = 0; i < sizeof(T) && i < bytes.size(); ++i) {
    value |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  }
  return static_cast<T>(value);
}

ScriptString* valueText(int32_t type, const std::string& data, std::u16string_view path) {
  switch (type) {
    case kRegistrySz:
    case kRegistryExpandSz: {
      const std::u16string units = unitsOf(data);
      // Without a zero unit, find gives npos and the whole text is kept. Expandable text comes
      // back as stored, with nothing expanded.
      return scriptStringFromWide(std::u16string_view(units).substr(0, units.find(u'\0')));
    }
    case kRegistryDword:
      return scriptStringFromInt32(littleEndianNumber<int32_t>(data));
    case kRegistryQword:
      return scriptStringFromInt64(littleEndianNumber<int64_t>(data));
    case kRegistryMultiSz: {
      // The units of "one", 0, "two", 0, 0 come out as "one" and "two" joined by a newline. The
      // search text below needs its explicit length, because a plain literal would end at its
      // first zero.
      std::u16string units = unitsOf(data);
      // The final double zero ends the text; each zero before it separates.
      const size_t end = units.find(std::u16string_view(u"\0\0", 2));
      if (end != std::u16string::npos) units.resize(end);
      while (!units.empty() && units.back() == u'\0') units.pop_back();
      for (char16_t& unit : units) {
        if (unit == u'\0') unit = u'\n';
      }
      return scriptStringFromWide(units);
    }
    default:
      logPrintf(kLogWarning, "Unsupported type for registry key '%s'", wideStringToUtf8(path).c_str());
      return nullptr;
  }
}

bool parsedPath(const ScriptString* path, RegistryPath* parsed) { return parseRegistryPath(stringView(path), parsed); }

}  // namespace

// "HKEY_CURRENT_USER\Soft\App\Name" gives the key "Soft\App" and the value "Name". Only two
// adjacent backslashes after the root leave the key empty, which means the root itself. parsed is
// untouched when the path is refused.
bool parseRegistryPath(std::u16string_view path, RegistryPath* parsed) {
  const size_t first = path.find(u'\\');
  const size_t last = path.rfind(u'\\');
  if (first == std::u16string_view::npos || first == last) {
    logPrintf(kLogWarning, "Invalid registry key '%s'.", wideStringToUtf8(path).c_str());
    return false;
  }
  const std::string root = wideStringToUtf8(path.substr(0, first));
  bool known = false;
  for (const char* name : kRootNames) known = known || root == name;
  if (!known) {
    logPrintf(kLogWarning, "Invalid registry key '%s'", wideStringToUtf8(path).c_str());
    return false;
  }
  parsed->root = root;
  parsed->value = wideStringToUtf8(path.substr(last + 1));
  // The sub-key's components without empty ones, joined by single backslashes.
  const std::string subKey = wideStringToUtf8(path.substr(first + 1, last - first - 1));
  parsed->key.clear();
  size_t begin = 0;
  // An empty piece has end equal to begin and is skipped: "a\\b" yields "a", nothing, then "b",
  // joined as "a\b".
  while (begin <= subKey.size()) {
    size_t end = subKey.find('\\', begin);
    if (end == std::string::npos) end = subKey.size();
    if (end > begin) {
      if (!parsed->key.empty()) parsed->key += '\\';
      parsed->key += subKey.substr(begin, end - begin);
    }
    begin = end + 1;
  }
  return true;
}

std::string registryStorePath() {
  const std::string config = platform::userConfigFolder();
  return config.empty() ? std::string() : config + "/quarix/registry.sqlite3";
}

namespace {

// Must run inside the caller's transaction; returning finalizes the statement before COMMIT.
// REPLACE swaps the whole row, so the value takes the new type, data and spelling of its name.
bool storeInTransaction(sqlite3* database, const RegistryPath& path, int32_t type, std::string_view bytes) {
  if (!createKeys(database, path)) return false;
  Statement statement = prepare(database,
                                "INSERT OR REPLACE INTO registry_values (root, key_path, name, type, data) "
                                "VALUES (?1, ?2, ?3, ?4, ?5)",
                                {path.root, path.key, path.value});
  if (!statement) return false;
  sqlite3_bind_int(statement.get(), 4, type);
  sqlite3_bind_blob(statement.get(), 5, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  return sqlite3_step(statement.get()) == SQLITE_DONE;
}

}  // namespace

bool registryStoreValue(const RegistryPath& path, int32_t type, std::string_view bytes) {
  Database database = openStore();
  if (!database) return false;
  sqlite3* db = database.get();
  // The keys and the value land together or not at all; the write lock is
  // taken first, so a busy store waits here instead of failing midway.
  bool stored = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
                storeInTransaction(db, path, type, bytes) &&
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!stored) {
    // Logged before the rollback, whose own result would replace the error message. If BEGIN
    // itself failed there is nothing to roll back, and that second error is ignored.
    logPrintf(kLogWarning, "registry: cannot write '%s': %s", path.value.c_str(), sqlite3_errmsg(db));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return stored;
}

bool registryWriteString(const ScriptString* path, const ScriptString* text) {
  RegistryPath parsed;
  if (!parsedPath(path, &parsed)) return false;
  return registryStoreValue(parsed, kRegistrySz, littleEndianUtf16(stringView(text)));
}

bool registryWriteNumber(const ScriptString* path, int32_t number) {
  RegistryPath parsed;
  if (!parsedPath(path, &parsed)) return false;
  std::string bytes(4, '\0');
  // Lowest byte first, as littleEndianNumber expects: 258 is stored as 02 01 00 00 and -1 as four
  // FF bytes.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((static_cast<uint32_t>(number) >> (8 * i)) & 0xFF);
  return registryStoreValue(parsed, kRegistryDword, bytes);
}

ScriptString* registryRead(const ScriptString* path) {
  RegistryPath parsed;
  if (!parsedPath(path, &parsed)) return nullptr;
  Database database = openStore();
  if (!database || !keyExists(database.get(), parsed)) return nullptr;
  Statement statement = prepare(database.get(),
                                "SELECT type, data FROM registry_values WHERE root = ?1 AND key_path = ?2 AND name = ?3",
                                {parsed.root, parsed.key, parsed.value});
  if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW) return nullptr;
  const int32_t type = sqlite3_column_int(statement.get(), 0);
  const auto* blob = static_cast<const char*>(sqlite3_column_blob(statement.get(), 1));
  // SQLite gives a null pointer for an empty blob, hence the fallback. The bytes are copied
  // because the pointer is valid only while the statement stays on this row.
  const std::string data = blob ? std::string(blob, static_cast<size_t>(sqlite3_column_bytes(statement.get(), 1))) : "";
  return valueText(type, data, stringView(path));
}

// The value name at the end of the path is ignored, so "HKEY_CURRENT_USER\Soft\" lists the key
// "Soft". Sub-keys come first, then values, each group sorted without regard to ASCII case. The
// list stays null when the key holds nothing, the same result as for a missing key.
MapHandle* registryEnum(const ScriptString* path) {
  RegistryPath parsed;
  if (!parsedPath(path, &parsed)) return nullptr;
  Database database = openStore();
  if (!database || !keyExists(database.get(), parsed)) return nullptr;
  MapHandle* list = nullptr;
  Statement keys = prepare(database.get(),
                           "SELECT name FROM registry_keys WHERE root = ?1 AND parent = ?2 ORDER BY name COLLATE NOCASE",
                           {parsed.root, parsed.key});
  while (keys && sqlite3_step(keys.get()) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(keys.get(), 0));
    // The added backslash tells a sub-key from a value in the one list. The name is copied because
    // SQLite's text lasts only until the next step.
    appendString(&list, scriptStringFromStdString(std::string(name ? name : "") + "\\"));
  }
  Statement values = prepare(database.get(),
                             "SELECT name FROM registry_values WHERE root = ?1 AND key_path = ?2 ORDER BY name COLLATE NOCASE",
                             {parsed.root, parsed.key});
  while (values && sqlite3_step(values.get()) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(values.get(), 0));
    // The unnamed default value lists as an empty name.
    ScriptString* text = newScriptString();
    text->assign(utf8CStringToWide(name));
    appendString(&list, text);
  }
  return list;
}

}  // namespace quarix
