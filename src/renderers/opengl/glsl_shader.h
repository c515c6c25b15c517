#pragma once
// GLSL programs for the OpenGL renderer: one program object with at most one
// vertex and one fragment shader, and the table of its active uniforms.

#include <cstdint>
#include <string>
#include <vector>

#include "objects/values/value_types.h"
#include "renderers/shader.h"

namespace quarix {

struct UniformEntry {
  int32_t kind = 0;  // 0: a type no parameter sets (samplers among them)
  int32_t nameId = -1;
  int32_t location = -1;
};

class GLSLShader : public Shader {
public:
  ~GLSLShader() override;
  int compileVertexProgram(const std::string& text) override;
  int compileFragmentProgram(const std::string& text) override;
  int link() override;
  int bind() override;
  int unbind() override;
  void setVertexParameter(const ShaderParameter& parameter) override;
  void setFragmentParameter(const ShaderParameter& parameter) override;
  void bindVertexSamplers() override;
  void bindFragmentSamplers() override;
  int enableTangentAttributes(const MeshComponent& component) override;
  int disableTangentAttributes() override;

  uint32_t program = 0;
  std::vector<UniformEntry> uniforms;
  int32_t tangentLocation = -1;
  int32_t binormalLocation = -1;
  Vec3 eyePosition{0.0f, 0.0f, 0.0f};  // written by the renderer
  Vec4 diffuseExtent{0.0f, 0.0f, 0.0f, 0.0f};

private:
  int compile(uint32_t type, const std::string& text, uint32_t& attached);
  void setParameter(const ShaderParameter& parameter);
  void bindSamplers();
  uint32_t vertexShader_ = 0;
  uint32_t fragmentShader_ = 0;
};

// The id a uniform or parameter name is matched by: the lower-cased name,
// interned.
int32_t shaderNameId(const std::string& name);

}  // namespace quarix
