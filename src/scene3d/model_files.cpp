/*
 * Routes loading and saving by file extension, compared in lower case: the engine's own format is
 * read from the bytes handed in, while other extensions load through the import library and cannot
 * be saved.
 */
#include "scene3d/model_files.h"

#include "scene3d/assimp_import.h"
#include "scene3d/bz3.h"
#include "support/log.h"
#include "support/paths.h"

namespace quarix {
namespace {

bool isOwnFormat(const char16_t* extension) {
  const std::u16string lowered = toLowerPath(extension);
  return lowered == u".bz3" || lowered == u".b3d";
}

}  // namespace

Model* loadModelFile(const std::u16string& name, const uint8_t* data, uint32_t size) {
  const char16_t* extension = fileExtension(name);
  if (extension == nullptr) return nullptr;
  if (isOwnFormat(extension)) return readBz3Model(name, data, size);
  // The importer gets only the name; data and size go unused here.
  return loadModelAssimp(name);
}

int saveModelFile(const std::u16string& name, const Model& model) {
  const char16_t* extension = fileExtension(name);
  if (extension == nullptr) return 0;
  if (isOwnFormat(extension)) return writeBz3Model(name, model);
  logPrintf(kLogInfo, "not supported.");
  return -1;
}

}  // namespace quarix
