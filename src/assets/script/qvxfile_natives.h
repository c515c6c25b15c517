#pragma once
// The natives of the qvxfile script class: open (and mount) or start a
// package by setting its filename, add, describe and remove resources, list
// the manifest and write the file.

#include <cstddef>
#include <cstdint>

#include "assets/package.h"
#include "script/record_layouts.h"
#include "script/script_string.h"

namespace quarix {

struct MapHandle;

struct QvxFileRecord {
  ObjectHeaderLayout header;
  ScriptString* filename;  // "filename"
  ScriptString* key;       // "key", kept for scripts
  Qvx* qvx;                // "Qvx": one hold on the open package, or null
};
static_assert(offsetof(QvxFileRecord, filename) == sizeof(ObjectHeaderLayout));
static_assert(sizeof(QvxFileRecord) == sizeof(ObjectHeaderLayout) + 3 * sizeof(void*));

void qvxfileInit(QvxFileRecord* file);
void qvxfileDestroy(QvxFileRecord* file);
void qvxfileOnSetFilename(QvxFileRecord* file);
void qvxfileAddFileSource(QvxFileRecord* file, ScriptString* path);
void qvxfileAddResource(QvxFileRecord* file, int32_t flags, ScriptString* name);
void qvxfileAddResourceFile(QvxFileRecord* file, int32_t flags, ScriptString* name, ScriptString* path);
void qvxfileAddResourceString(QvxFileRecord* file, int32_t flags, ScriptString* name, ScriptString* text);
void qvxfileAddResourceFrom(QvxFileRecord* file, int32_t flags, ScriptString* name, void* object);
void qvxfileDoThumbnail(QvxFileRecord* file, ScriptString* name);
void qvxfileDoKeyword(QvxFileRecord* file, ScriptString* keyword);
// Variadic: the count of values (the receiver included), the receiver, then the keywords.
void qvxfileDoKeywords(int32_t count, ...);
void qvxfileDoNoKeywords(QvxFileRecord* file);
void qvxfileRemoveResource(QvxFileRecord* file, ScriptString* name);
void qvxfileWrite(QvxFileRecord* file);
void qvxfileClose(QvxFileRecord* file);
MapHandle* qvxfileManifest(QvxFileRecord* file);

}  // namespace quarix
