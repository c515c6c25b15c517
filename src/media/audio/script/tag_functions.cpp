// The Declarer of the global functions "get_tags", "get_album_art" and
// "is_drm_protected": they read a sound file without playing it.
#include <string>

#include "assets/file_cache.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/native_binder.h"
#include "media/audio/tags/asf_protection.h"
#include "media/audio/tags/audio_tags.h"
#include "objects/core/map_support.h"
#include "script/script_string.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {

// Texts are trimmed; one of white space only is kept as null.
MapHandle* getTags(ScriptString* name) {
  MapHandle* map = nullptr;
  for (const AudioTag& tag : readAudioTags(toUtf8OrEmpty(name))) {
    ScriptString* key = scriptStringFromStdString(tag.key);
    ScriptString* value = scriptStringFromStdString(tag.value);
    static_cast<MapCell*>(strIndexCreate(&map, kTypeString, key))->pointer = value != nullptr ? trimString(value) : nullptr;
  }
  return map;
}

// The picture goes into the file cache under the name given back, where an
// image object finds it; nothing is written to disk.
ScriptString* getAlbumArt(ScriptString* name) {
  const std::string file = toUtf8OrEmpty(name);
  std::optional<AlbumArt> art = readAlbumArt(file);
  if (!art) return nullptr;
  const std::string stored = albumArtBase(file) + art->suffix;
  FileCachePointer entry = getOrCreateFileEntry(utf8StringToWide(stored));
  if (!entry) return nullptr;
  entry->assign(art->bytes.data(), static_cast<uint32_t>(art->bytes.size()), -1);
  entry->setPurgeable(false);
  entry->setState(kEntryLoaded);
  return scriptStringFromStdString(stored);
}

bool isDrmProtected(ScriptString* name) { return isAsfFileProtected(toUtf8OrEmpty(name)); }

TypeDescriptor* declareTagFunctions(Declarations& types) {
  NativeBinder bind(types);
  bind.global<&getTags>("get_tags", returns(types.mapTypeOf(kTypeString)));
  bind.global<&getAlbumArt>("get_album_art");
  bind.global<&isDrmProtected>("is_drm_protected");
  return nullptr;
}

const DeclarerRegistrar tagFunctionsRegistrar("globals:audio_tags", declareTagFunctions);

}  // namespace
}  // namespace quarix
