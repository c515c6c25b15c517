/*
 * Compiles, links and feeds one GLSL program through GL entry points loaded at run time. Each
 * compiled text is attached to a program made on first use, and link() must follow before a new
 * shader takes effect. link() also rebuilds the table of active uniforms, which setParameter()
 * searches by interned lower-case name and kind. GL sets uniforms on the program in use, so bind()
 * comes before the setters and the sampler calls. Where shader objects are missing, calls return
 * -1 or do nothing.
 */
#include "renderers/opengl/glsl_shader.h"

#include <array>
#include <vector>

#include "renderers/opengl/gl_api.h"
#include "renderers/renderer_environment.h"
#include "scene3d/records/mesh_component.h"
#include "support/log.h"

namespace quarix {

namespace {

struct UniformKind {
  GLenum type;
  int32_t kind;
  const char* logText;
};

// Pairs a GL uniform type with the parameter kind that can set it. A type that is not listed, such
// as a sampler or an integer, keeps kind 0 in its entry.
constexpr std::array<UniformKind, 7> kUniformKinds = {{
    {GL_FLOAT, kParameterFloat1, "uniform_float %s"},
    {GL_FLOAT_VEC2, kParameterFloat2, "uniform_float2 %s"},
    {GL_FLOAT_VEC3, kParameterFloat3, "uniform_float3 %s"},
    {GL_FLOAT_VEC4, kParameterFloat4, "uniform_float4 %s"},
    {GL_FLOAT_MAT2, kParameterMatrix2, "uniform_matrix2 %s"},
    {GL_FLOAT_MAT3, kParameterMatrix3, "uniform_matrix3 %s"},
    {GL_FLOAT_MAT4, kParameterMatrix4, "uniform_matrix4 %s"},
}};

// The code calls the core entry points, not the ARB ones, so the extension flag alone is not
// enough: the loaded function pointer must be there too.
bool shaderObjects() { return GLEW_ARB_shader_objects != 0 && glCreateProgram != nullptr; }

std::string lowerCased(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string shaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // GL counts the terminating zero in the length. For an empty log it reports 0, and the one-byte
  // buffer still gives a valid empty string.
  std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
  glGetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
  return text.data();
}

std::string programLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
  glGetProgramInfoLog(program, static_cast<GLsizei>(text.size()), nullptr, text.data());
  return text.data();
}

}  // namespace

int32_t shaderNameId(const std::string& name) { return rendererEnvironment().intern(lowerCased(name)); }

GLSLShader::~GLSLShader() {
  // GL returns no version string when no context is current. Deleting would then have nothing to
  // act on, so the names are simply dropped.
  if (!shaderObjects() || glGetString(GL_VERSION) == nullptr) return;
  // A shader that is still attached is only marked for deletion here; GL frees it once the program
  // goes.
  if (vertexShader_ != 0) glDeleteShader(vertexShader_);
  if (fragmentShader_ != 0) glDeleteShader(fragmentShader_);
  if (program != 0) glDeleteProgram(program);
}

// A recompiled text replaces the earlier shader of its kind, so the program
// never holds two of one kind.
int GLSLShader::compile(uint32_t type, const std::string& text, uint32_t& attached) {
  if (text.empty()) return -1;
  // The program is made with the first text that is not empty, and later compilations share it.
  if (program == 0) program = glCreateProgram();
  const GLuint shader = glCreateShader(type);
  const char* source = text.c_str();
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  // On failure only the new shader is deleted. The earlier one stays attached and `attached` keeps
  // its name, so a bad text does not disturb what was there.
  if (compiled != GL_TRUE) {
    logPrintf(kLogWarning, "GLSL %s shader compilation failed, %s", type == GL_VERTEX_SHADER ? "Vertex" : "Fragment",
              shaderLog(shader).c_str());
    glDeleteShader(shader);
    return -1;
  }
  if (attached != 0) {
    glDetachShader(program, attached);
    glDeleteShader(attached);
  }
  glAttachShader(program, shader);
  attached = shader;
  return 0;
}

int GLSLShader::compileVertexProgram(const std::string& text) {
  if (!shaderObjects() || !GLEW_ARB_vertex_shader) return -1;
  return compile(GL_VERTEX_SHADER, text, vertexShader_);
}

int GLSLShader::compileFragmentProgram(const std::string& text) {
  if (!shaderObjects() || !GLEW_ARB_fragment_shader) return -1;
  return compile(GL_FRAGMENT_SHADER, text, fragmentShader_);
}

int GLSLShader::link() {
  if (!shaderObjects() || program == 0) return -1;
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    logPrintf(kLogWarning, "GLSL shader link failed, %s", programLog(program).c_str());
    return -1;
  }
  // A link can give uniforms new locations, so entries from an earlier link must not survive. A
  // failed link returns above and leaves the old table in place.
  uniforms.clear();
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  if (count == 0) return 0;
  GLint longest = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
  if (longest <= 0) {
    logPrintf(kLogWarning, "%s", "failed to retrieve uniform information");
    return -1;
  }
  std::vector<char> name(static_cast<size_t>(longest) + 1, '\0');
  for (GLint i = 0; i < count; ++i) {
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), nullptr, &size, &type,
                       name.data());
    UniformEntry entry;
    // The id is made from the lower-cased name, so parameters match in any case. The location
    // query below needs the exact spelling, because GLSL names are case-sensitive.
    entry.nameId = shaderNameId(name.data());
    for (const UniformKind& kind : kUniformKinds) {
      if (kind.type != type) continue;
      entry.kind = kind.kind;
      logPrintf(kLogInfo, kind.logText, name.data());
    }
    entry.location = glGetUniformLocation(program, name.data());
    uniforms.push_back(entry);
  }
  if (GLEW_ARB_vertex_shader) {
    tangentLocation = glGetAttribLocation(program, "tangent");
    binormalLocation = glGetAttribLocation(program, "binormal");
  }
  return 0;
}

int GLSLShader::bind() {
  if (!shaderObjects()) return -1;
  if (hasVertexProgram || hasFragmentProgram) glUseProgram(program);
  return 0;
}

int GLSLShader::unbind() {
  if (!shaderObjects()) return -1;
  if (hasVertexProgram || hasFragmentProgram) glUseProgram(0);
  return 0;
}

// Name and kind must both match: a three-float parameter does not set a vec4 uniform of the same
// name. A parameter without a match is dropped silently, and the search stops at the first hit.
// Matrices go untransposed, so their values are read column by column.
void GLSLShader::setParameter(const ShaderParameter& parameter) {
  if (!shaderObjects()) return;
  for (const UniformEntry& entry : uniforms) {
    if (entry.nameId != parameter.nameId || entry.kind != parameter.kind) continue;
    const float* v = parameter.values;
    switch (parameter.kind) {
      case kParameterFloat1: glUniform1fv(entry.location, 1, v); break;
      case kParameterFloat2: glUniform2fv(entry.location, 1, v); break;
      case kParameterFloat3: glUniform3fv(entry.location, 1, v); break;
      case kParameterFloat4: glUniform4fv(entry.location, 1, v); break;
      case kParameterMatrix2: glUniformMatrix2fv(entry.location, 1, GL_FALSE, v); break;
      case kParameterMatrix3: glUniformMatrix3fv(entry.location, 1, GL_FALSE, v); break;
      case kParameterMatrix4: glUniformMatrix4fv(entry.location, 1, GL_FALSE, v); break;
      default: break;
    }
    return;
  }
}

// Both stages live in one linked program with one uniform table, so the two setters do the same
// thing.
void GLSLShader::setVertexParameter(const ShaderParameter& parameter) { setParameter(parameter); }
void GLSLShader::setFragmentParameter(const ShaderParameter& parameter) { setParameter(parameter); }

// Gives the samplers units 0, 1 and 2 in the order of the list. A name the program does not use
// yields location -1, which GL ignores.
void GLSLShader::bindSamplers() {
  constexpr const char* kSamplers[] = {"DIFFUSE_MAP", "AMBIENT_MAP", "BUMP_MAP"};
  for (GLint unit = 0; unit < 3; ++unit) glUniform1i(glGetUniformLocation(program, kSamplers[unit]), unit);
}

void GLSLShader::bindVertexSamplers() {
  if (!shaderObjects() || program == 0) return;
  bindSamplers();
}

void GLSLShader::bindFragmentSamplers() {
  if (!shaderObjects() || program == 0) return;
  bindSamplers();
  const GLint extent = glGetUniformLocation(program, "DIFFUSE_EXTENT");
  if (extent >= 0) glUniform4f(extent, diffuseExtent.x, diffuseExtent.y, diffuseExtent.z, diffuseExtent.w);
  const GLint eye = glGetUniformLocation(program, "eye_pos");
  if (eye >= 0) glUniform3f(eye, eyePosition.x, eyePosition.y, eyePosition.z);
}

int GLSLShader::enableTangentAttributes(const MeshComponent& component) {
  if (!shaderObjects() || !GLEW_ARB_vertex_shader) return -1;
  const char* base = reinterpret_cast<const char*>(component.vertices);
  const struct {
    int32_t location;
    size_t offset;
  } attributes[] = {{tangentLocation, offsetof(Vertex, tangent)}, {binormalLocation, offsetof(Vertex, binormal)}};
  for (const auto& attribute : attributes) {
    // A location of -1 means the linked program has no such active attribute. Cast to unsigned it
    // would become a huge index, so it is skipped.
    if (attribute.location < 0) continue;
    const auto location = static_cast<GLuint>(attribute.location);
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), base + attribute.offset);
  }
  return 0;
}

int GLSLShader::disableTangentAttributes() {
  if (!shaderObjects()) return -1;
  if (tangentLocation >= 0) glDisableVertexAttribArray(static_cast<GLuint>(tangentLocation));
  if (binormalLocation >= 0) glDisableVertexAttribArray(static_cast<GLuint>(binormalLocation));
  return 0;
}

}  // namespace quarix
