/*
 * Connects script objects to packages, each record keeping at most one hold on a Qvx. Setting the
 * filename gives up the old hold, then mounts the existing file or starts an empty package. The
 * editing methods do nothing while no package is open, and their changes stay in memory until
 * write is called. Thumbnail and keyword calls describe the resource added last.
 */
#include "assets/script/qvxfile_natives.h"

#include <cstdarg>
#include <ctime>
#include <string>
#include <vector>

#include "assets/file_cache.h"
#include "objects/core/map_support.h"
#include "objects/core/object_natives.h"
#include "support/log.h"
#include "support/paths.h"

namespace quarix {
namespace {

bool isOpen(const QvxFileRecord* file) { return file != nullptr && file->qvx != nullptr; }

std::u16string slashed(const ScriptString* text) { return toForwardSlashes(toWideOrEmpty(text)); }

// The file cache's entry of a file, read afresh when an earlier try failed
// (the file may have been written since).
FileCachePointer loadedFile(const std::u16string& path) {
  FileCachePointer entry = getOrCreateFileEntry(path);
  // The failed entry has to leave the cache first, or the second lookup would return it again.
  if (entry->state() > kEntryLoaded) {
    fileCache().remove(path);
    entry = getOrCreateFileEntry(path);
  }
  return entry->load() ? entry : nullptr;
}

void closeHeld(QvxFileRecord* file) {
  if (!isOpen(file)) return;
  // Other holders (the start package, a package path, other objects) keep theirs.
  releasePackage(file->qvx);
  // Cleared so that a second close does not release the same hold twice.
  file->qvx = nullptr;
}

}  // namespace

void qvxfileInit(QvxFileRecord* file) {
  if (file == nullptr) return;
  initObjectHeader(file);
  // The fields must be null before the filename is first set, because that hook releases whatever
  // package it finds in the record.
  file->filename = nullptr;
  file->key = nullptr;
  file->qvx = nullptr;
}

// A package left open when its object is collected stays open.
void qvxfileDestroy(QvxFileRecord*) {}

// Runs with the new name already in the record. An empty name only closes the current package.
void qvxfileOnSetFilename(QvxFileRecord* file) {
  if (file == nullptr) return;
  closeHeld(file);
  if (isEmptyString(file->filename)) return;
  const std::u16string name = slashed(file->filename);
  if (FileCachePointer entry = loadedFile(name)) {
    entry->setPurgeable(false);  // the package reads these bytes while it is open
    // Names are prefixed with the package path, and the cache entry is passed along as owner of
    // the bytes. If the file cannot be parsed, the result is null and the object stays closed,
    // without an empty package in its place.
    file->qvx = openPackage(name, entry->data(), entry->size(), true, entry);
    return;
  }
  // A new package is not put on the mounted list, so lookups do not see it. The hold taken next is
  // the one closeHeld gives back.
  file->qvx = new Qvx(name);
  holdPackage(file->qvx);
}

void qvxfileAddFileSource(QvxFileRecord* file, ScriptString* path) {
  if (!isOpen(file) || isEmptyString(path)) return;
  file->qvx->addSource(slashed(path));
}

void qvxfileAddResource(QvxFileRecord* file, int32_t flags, ScriptString* name) {
  logPrintf(kLogInfo, "Adding %s.", toUtf8OrEmpty(name).c_str());
  if (!isOpen(file) || isEmptyString(name)) return;
  file->qvx->addPackageResourceFromFile(static_cast<uint32_t>(flags), slashed(name));
}

// The bytes are read from path and stored under name. A file that cannot be loaded adds nothing,
// while qvxfileAddResource still lists the name.
void qvxfileAddResourceFile(QvxFileRecord* file, int32_t flags, ScriptString* name, ScriptString* path) {
  logPrintf(kLogInfo, "Adding %s (as %s).", toUtf8OrEmpty(name).c_str(), toUtf8OrEmpty(path).c_str());
  if (!isOpen(file) || isEmptyString(name) || isEmptyString(path)) return;
  FileCachePointer entry = loadedFile(slashed(path));
  if (entry == nullptr) {
    logPrintf(kLogWarning, "resource '%s' not found.", toUtf8OrEmpty(path).c_str());
    return;
  }
  file->qvx->addPackageResource(static_cast<uint32_t>(flags), toWideOrEmpty(name), entry->data(), entry->size(),
                                entry->stamp());
}

void qvxfileAddResourceString(QvxFileRecord* file, int32_t flags, ScriptString* name, ScriptString* text) {
  if (!isOpen(file) || isEmptyString(name)) return;
  // The package copies these bytes, so the local string may go at the end of the call. The stamp
  // is the current time, as there is no file to take one from.
  const std::string bytes = toUtf8OrEmpty(text);
  file->qvx->addPackageResource(static_cast<uint32_t>(flags), toWideOrEmpty(name),
                                reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                static_cast<int64_t>(std::time(nullptr)));
}

void qvxfileAddResourceFrom(QvxFileRecord*, int32_t, ScriptString*, void*) {
  logPrintf(kLogInfo, "%s", "not implemented");
}

void qvxfileDoThumbnail(QvxFileRecord* file, ScriptString* name) {
  if (!isOpen(file)) return;
  file->qvx->setThumbnail(toWideOrEmpty(name));
}

void qvxfileDoKeyword(QvxFileRecord* file, ScriptString* keyword) {
  if (!isOpen(file) || isEmptyString(keyword)) return;
  file->qvx->addKeyword(toWideOrEmpty(keyword));
}

void qvxfileDoKeywords(int32_t count, ...) {
  if (count <= 0) return;
  va_list values;
  va_start(values, count);
  auto* file = va_arg(values, QvxFileRecord*);
  // Starts at 1 because the count includes the receiver: a count of 3 means the receiver and two
  // keywords.
  for (int32_t index = 1; index < count; ++index) qvxfileDoKeyword(file, va_arg(values, ScriptString*));
  va_end(values);
}

void qvxfileDoNoKeywords(QvxFileRecord*) {}

void qvxfileRemoveResource(QvxFileRecord* file, ScriptString* name) {
  if (!isOpen(file) || isEmptyString(name)) return;
  file->qvx->removePackageResource(toWideOrEmpty(name));
}

void qvxfileWrite(QvxFileRecord* file) {
  if (!isOpen(file)) return;
  if (!file->qvx->writePackage()) {
    logPrintf(kLogWarning, "qvxfile: '%s' could not be written.", toUtf8OrEmpty(file->filename).c_str());
    return;
  }
  // The next read of the file sees what was written; a mounted copy keeps its bytes.
  fileCache().remove(file->qvx->path());
}

// Does not write, so additions not yet saved are lost if this was the last hold.
void qvxfileClose(QvxFileRecord* file) { closeHeld(file); }

// Returns null when no package is open, and the full keys otherwise.
MapHandle* qvxfileManifest(QvxFileRecord* file) {
  if (!isOpen(file)) return nullptr;
  std::vector<ScriptString*> keys;
  for (const std::u16string& key : file->qvx->manifestKeys()) keys.push_back(scriptStringFromWide(key));
  return stringList(keys);
}

}  // namespace quarix
