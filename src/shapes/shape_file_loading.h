#pragma once
// Loading a shape file by name: its bytes through the file cache, read now
// on the calling thread (any thread: nothing here touches a script object or
// the renderer). A name of another extension is a model file, which the
// caller loads through the model cache instead.

#include <optional>
#include <string>

#include "shapes/shape_file.h"

namespace quarix {

// True for the extensions ".b2d" and ".bz2", in any case.
bool isShapeFileName(const std::u16string& name);

// The file's draws; none when the file cannot be loaded, is not a shape
// file, cannot be uncompressed or cannot be read, each logged once per call
// with the name.
std::optional<ShapeFileDrawing> loadShapeFile(const std::u16string& name);

}  // namespace quarix
