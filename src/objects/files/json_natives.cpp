/*
 * Parses a JSON text with JsonCpp and walks the tree depth first, putting one boxed var into a
 * script map for each scalar it meets. flatten carries the path down through the recursion and
 * store files the finished box under it. The map handle starts as null, so a document without
 * scalars, such as {}, gives null with no warning.
 */
#include "objects/files/json_natives.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "support/log.h"
#include "script/var.h"

namespace quarix {

namespace {

// The cell takes the box pointer itself, not a copy, so the caller must not destroy the box
// afterwards.
void store(MapHandle** map, const std::string& path, VAR* value) {
  ScriptString* key = scriptStringFromStdString(path);
  auto* cell = static_cast<MapCell*>(strIndexCreate(map, kTypeVar, key));
  cell->pointer = value;
  releaseScriptString(key);  // the entry keys on its own copy
}

VAR* stringBox(ScriptString* text) {
  VAR* box = newBoxedVar(kTypeString);
  box->payload.integer = 0;
  box->payload.string = text;
  return box;
}

VAR* numberBox(const Json::Value& value) {
  // Integers JsonCpp holds as int or uint keep their type when they fit;
  // reals and wider integers become real64.
  const bool integral = value.type() == Json::intValue || value.type() == Json::uintValue;
  // 3000000000 does not fit int32 and becomes uint32; -3000000000 fits neither and becomes real64.
  // The type is tested as well because JsonCpp's isInt also accepts a real such as 2.0, which must
  // stay real64.
  if (integral && value.isInt()) {
    VAR* box = newBoxedVar(kTypeInt32);
    writePayload<int32_t>(*box, value.asInt());
    return box;
  }
  if (integral && value.isUInt()) {
    VAR* box = newBoxedVar(kTypeUint32);
    writePayload<uint32_t>(*box, value.asUInt());
    return box;
  }
  VAR* box = newBoxedVar(kTypeReal64);
  writePayload<double>(*box, value.asDouble());
  return box;
}

void flatten(MapHandle** map, const Json::Value& value, const std::string& path) {
  switch (value.type()) {
    case Json::nullValue:
      // JSON null becomes a string box without a string, so its key still appears in the map.
      store(map, path, stringBox(nullptr));
      return;
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
      store(map, path, numberBox(value));
      return;
    case Json::stringValue:
      store(map, path, stringBox(scriptStringFromStdString(value.asString())));
      return;
    case Json::booleanValue: {
      VAR* box = newBoxedVar(kTypeBool);
      writePayload<uint8_t>(*box, value.asBool() ? 1 : 0);
      store(map, path, box);
      return;
    }
    case Json::arrayValue:
      // An empty array or object stores nothing, not even its own path.
      for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
        flatten(map, value[i], path + "[" + std::to_string(static_cast<int32_t>(i)) + "]");
      }
      return;
    case Json::objectValue: {
      std::vector<std::string> names = value.getMemberNames();
      std::sort(names.begin(), names.end());  // ascending byte order
      // The dot is left out at the root: {"a":[{"b":1}]} stores 1 under "a[0].b".
      for (const std::string& name : names) flatten(map, value[name], path.empty() ? name : path + "." + name);
      return;
    }
  }
}

}  // namespace

MapHandle* jsonNative(const ScriptString* text) {
  const std::string utf8 = toUtf8OrEmpty(text);
  Json::CharReaderBuilder builder;
  // The classic reader's features: comments skipped, any root value, no
  // trailing commas; and a nesting limit so deep documents fail cleanly.
  builder["collectComments"] = false;
  builder["allowComments"] = true;
  builder["strictRoot"] = false;
  builder["allowTrailingCommas"] = false;
  builder["stackLimit"] = kJsonNestingLimit;
  // JsonCpp throws when the nesting limit is passed instead of returning false, so both ways of
  // failing must end in a warning and a null result.
  try {
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(utf8.data(), utf8.data() + utf8.size(), &root, &errors)) {
      logPrintf(kLogWarning, "failed to parse json str: %s", errors.c_str());
      return nullptr;
    }
    MapHandle* map = nullptr;
    flatten(&map, root, std::string());
    return map;
  } catch (const std::exception& error) {
    logPrintf(kLogWarning, "failed to parse json str: %s", error.what());
    return nullptr;
  }
}

}  // namespace quarix
