#pragma once
// Where a texture file that a model file names is looked for: beside the
// model file, the name taken relative to the model's folder.

#include <optional>
#include <string>
#include <string_view>

namespace quarix {

// The path of the texture: the name with every '\' turned into '/', its "."
// steps dropped and its ".." steps applied, joined to the folder of the
// model file. None, logged with the caller's name, for a name that is
// absolute (a leading '/', a drive or another ':') or whose ".." steps
// leave the model's folder. When no file of that spelling exists on disk
// but one whose steps differ from it only in ASCII case does, that one is
// taken (names written on systems that ignore case). A path that exists
// nowhere on disk is given as it is: the file cache also looks in packages.
std::optional<std::u16string> modelTexturePath(const std::u16string& modelName, std::u16string_view textureName,
                                               const char* caller);

}  // namespace quarix
