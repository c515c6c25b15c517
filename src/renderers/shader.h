#pragma once
// The renderer side of an effect: vertex and fragment program texts, the
// parameters the effect hands over before each draw, and the operations to
// compile, link, bind and feed them. `NullShader` is the do-nothing base of
// the real kinds.

#include <cstdint>
#include <string>
#include <vector>

namespace quarix {

struct MeshComponent;
class Texture;

// Kinds of a shader parameter.
enum ShaderParameterKind : int32_t {
  kParameterFloat1 = 1,
  kParameterFloat2 = 2,
  kParameterFloat3 = 3,
  kParameterFloat4 = 4,
  kParameterMatrix2 = 5,
  kParameterMatrix3 = 6,
  kParameterMatrix4 = 7,
  kParameterTexture = 9,
};

struct ShaderParameter {
  int32_t kind = 0;
  int32_t nameId = -1;
  int16_t reg = 0;
  int16_t regCount = 0;
  float values[16] = {};
  std::string name;
  Texture* texture = nullptr;
};

class Shader {
public:
  virtual ~Shader() = default;
  virtual int compileVertexProgram(const std::string& /*text*/) { return -1; }
  virtual int compileFragmentProgram(const std::string& /*text*/) { return -1; }
  virtual int link() { return -1; }
  virtual int bind() { return -1; }
  virtual int unbind() { return -1; }
  virtual void setVertexParameter(const ShaderParameter& /*parameter*/) {}
  virtual void setFragmentParameter(const ShaderParameter& /*parameter*/) {}
  virtual void bindVertexSamplers() {}
  virtual void bindFragmentSamplers() {}
  virtual int enableTangentAttributes(const MeshComponent& /*component*/) { return -1; }
  virtual int disableTangentAttributes() { return -1; }
  // A text different from the stored one marks it changed.
  void setVertexSource(const std::string& text);
  void setFragmentSource(const std::string& text);

  std::vector<ShaderParameter> vertexParameters;
  std::vector<ShaderParameter> fragmentParameters;
  std::vector<ShaderParameter> textureParameters;
  std::string vertexSource;
  std::string fragmentSource;
  bool hasVertexProgram = false;
  bool hasFragmentProgram = false;
  bool vertexSourceChanged = false;
  bool fragmentSourceChanged = false;
};

class NullShader : public Shader {
public:
  int compileVertexProgram(const std::string& /*text*/) override { return 0; }
  int compileFragmentProgram(const std::string& /*text*/) override { return 0; }
  int link() override { return 0; }
  int bind() override { return 0; }
  int unbind() override { return 0; }
  int enableTangentAttributes(const MeshComponent& /*component*/) override { return 0; }
  int disableTangentAttributes() override { return 0; }
};

// The script class `effect`: its first member is the shader it owns.
struct EffectRecord {
  void* header[3];
  Shader* shader;
};

}  // namespace quarix
