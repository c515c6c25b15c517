// Resources of other modules: the module's file is read, never loaded or
// run, and its resource directory walked by our own reader.
#include <cerrno>
#include <fstream>
#include <iterator>

#include "objects/core/text_encoders.h"
#include "objects/io/io_natives.h"
#include "objects/io/io_paths.h"
#include "objects/io/pe_resources.h"
#include "support/log.h"
#include "support/text_encoding.h"

namespace quarix {

namespace {

// The resource tree holds offsets into bytes rather than copies, so the two must stay together and
// bytes must not change while the tree is in use.
struct Module {
  std::string bytes;
  PeResources resources;
};

// The module's bytes and tree; a file that is missing or not a module
// logs the loader's line with the errno that says which.
std::optional<Module> loadModule(ScriptString* path) {
  const std::string name = pathToUtf8(stringView(path));
  std::ifstream in(name, std::ios::binary);
  // A file that exists but cannot be opened is reported as ENOENT too, since the stream does not
  // say why it failed.
  if (name.empty() || !in) {
    logErrorNumber(kLogWarning, "LoadLibrary", ENOENT);
    return std::nullopt;
  }
  Module module;
  // The whole file is kept in memory because the tree's offsets count from its first byte.
  module.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::string why;
  std::optional<PeResources> tree = readPeResources(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(module.bytes.data()), module.bytes.size()), &why);
  if (!tree) {
    logErrorNumber(kLogWarning, "LoadLibrary", ENOEXEC);
    return std::nullopt;
  }
  // A valid module without resources also gets here, with an empty tree, so its listings are null
  // without a warning.
  module.resources = std::move(*tree);
  return module;
}

// The returned view points into module.bytes and is valid only while that module lives, so callers
// keep the module in a local until they have converted the bytes.
std::optional<std::string_view> resourceBytes(const Module& module, ScriptString* type, ScriptString* name) {
  const std::optional<PeResourceData> data =
      findPeResource(module.resources, peResourceKeyOf(stringView(type)), peResourceKeyOf(stringView(name)));
  if (!data) return std::nullopt;
  // The reader has already checked this range against the file's size, so substr neither throws
  // nor shortens it.
  return std::string_view(module.bytes).substr(data->fileOffset, data->size);
}

}  // namespace

// Types with a numeric id are listed as "#16" and named ones by their name, the same form in which
// the other natives accept a type.
MapHandle* ioEnumResourceTypes(IoRecord*, ScriptString* module) {
  const std::optional<Module> loaded = loadModule(module);
  MapHandle* list = nullptr;
  if (!loaded) return list;
  for (const PeResourceType& type : loaded->resources.types) {
    appendString(&list, scriptStringFromWide(peResourceKeyText(type.key)));
  }
  return list;
}

MapHandle* ioEnumResourceNames(IoRecord*, ScriptString* module, ScriptString* type) {
  const std::optional<Module> loaded = loadModule(module);
  MapHandle* list = nullptr;
  if (!loaded) return list;
  const PeResourceKey wanted = peResourceKeyOf(stringView(type));
  for (const PeResourceType& typeNode : loaded->resources.types) {
    if (!peResourceKeyMatches(typeNode.key, wanted)) continue;
    for (const PeResourceName& name : typeNode.names) appendString(&list, scriptStringFromWide(peResourceKeyText(name.key)));
    // The first matching type node ends the search; a later node with the same key is not merged
    // in.
    break;
  }
  return list;
}

ScriptString* ioLoadResource(IoRecord*, ScriptString* module, ScriptString* type, ScriptString* name) {
  const std::optional<Module> loaded = loadModule(module);
  if (!loaded) return nullptr;
  const std::optional<std::string_view> bytes = resourceBytes(*loaded, type, name);
  return bytes ? scriptStringFromStdString(*bytes) : nullptr;
}

ScriptString* ioLoadUnicodeResource(IoRecord*, ScriptString* module, ScriptString* type, ScriptString* name) {
  const std::optional<Module> loaded = loadModule(module);
  if (!loaded) return nullptr;
  const std::optional<std::string_view> bytes = resourceBytes(*loaded, type, name);
  if (!bytes) return nullptr;
  // The division drops an odd last byte: 7 bytes make 3 units.
  std::u16string units(bytes->size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    // Units are stored low byte first, so 0x41 0x00 gives U+0041. The casts to uint8_t matter
    // where char is signed: without them a low byte of 0xE9 would extend to 0xFFE9.
    units[i] = static_cast<char16_t>(static_cast<uint8_t>((*bytes)[2 * i]) |
                                     (static_cast<uint8_t>((*bytes)[2 * i + 1]) << 8));
  }
  const std::u16string text = utf16ToWide(units.data(), units.size());
  // An empty text gives null, so a caller cannot tell it from a missing resource.
  return text.empty() ? nullptr : scriptStringFromWide(text);
}

// Base64 carries zero bytes and other values that have no place in script text, at the cost of
// four characters for each three bytes.
ScriptString* ioLoadBinaryResource(IoRecord*, ScriptString* module, ScriptString* type, ScriptString* name) {
  const std::optional<Module> loaded = loadModule(module);
  if (!loaded) return nullptr;
  const std::optional<std::string_view> bytes = resourceBytes(*loaded, type, name);
  return bytes ? scriptStringFromStdString(base64EncodeBytes(*bytes)) : nullptr;
}

}  // namespace quarix
