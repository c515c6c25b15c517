/*
 * Stores program texts; a changed flag, once raised, stays raised here even if the same text
 * follows.
 */
#include "renderers/shader.h"

namespace quarix {

void Shader::setVertexSource(const std::string& text) {
  if (text != vertexSource) vertexSourceChanged = true;
  vertexSource = text;
}

void Shader::setFragmentSource(const std::string& text) {
  if (text != fragmentSource) fragmentSourceChanged = true;
  fragmentSource = text;
}

}  // namespace quarix
