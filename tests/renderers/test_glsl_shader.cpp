// GLSL shaders: compile, link, the uniform table, named parameters and
// recompiling.
#include <GL/glew.h>

#include "gl_test_fixture.h"
#include "renderers/opengl/glsl_shader.h"

namespace quarix {
namespace {

// Each test gives a GLSLShader its source texts, hangs it on a window-filling quad through an
// EffectRecord and draws. It then checks both the pixel in the middle and the shader's own state
// or the log. Setting a source compiles nothing visible to the test; the outcome is looked at
// after a draw. The fragment texts write plain colours, so a wrong uniform or a stale program
// shows up as a wrong colour.
constexpr const char* kVertexText = "void main() { gl_Position = ftransform(); }";
constexpr const char* kScaleText =
    "uniform vec4 Scale;\n"
    "uniform sampler2D DIFFUSE_MAP;\n"
    "void main() { gl_FragColor = Scale * texture2D(DIFFUSE_MAP, vec2(0.5)); }";
constexpr const char* kBlueText = "void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }";

class GlslShaderTest : public GlRendererTest {
protected:
  // The component keeps the addresses of the effect and the shader, so both must live as long as
  // it is drawn.
  MeshComponent* shaded(GLSLShader& shader, EffectRecord& effect) {
    effect.shader = &shader;
    MeshComponent* component = quad(0, 0, kWidth, kHeight);
    component->material.effect = &effect;
    return component;
  }
};

TEST_F(GlslShaderTest, NamedUniformIsSetWhateverItsCase) {
  GLSLShader shader;
  shader.setVertexSource(kVertexText);
  shader.setFragmentSource(kScaleText);
  ShaderParameter scale;
  scale.kind = kParameterFloat4;
  scale.nameId = shaderNameId("Scale");
  scale.name = "Scale";
  // The shader multiplies these by a texture sample, so green at full strength also requires the
  // sample to be white in that channel.
  scale.values[0] = 0.0f;
  scale.values[1] = 1.0f;
  scale.values[2] = 0.0f;
  scale.values[3] = 1.0f;
  shader.fragmentParameters.push_back(scale);
  EffectRecord effect{};
  MeshComponent* component = shaded(shader, effect);
  renderer_->beginFrame();
  draw(component);
  EXPECT_TRUE(shader.hasVertexProgram);
  EXPECT_TRUE(shader.hasFragmentProgram);
  // Besides the two declared here, the table holds the built-in matrices
  // the fixed-function transform reads.
  auto entryOf = [&](const char* name) {
    for (const UniformEntry& entry : shader.uniforms)
      if (entry.nameId == shaderNameId(name)) return entry;
    // No real entry has location -1, so a missing name fails the checks below.
    return UniformEntry{-1, -1, -1};
  };
  EXPECT_EQ(entryOf("scale").kind, kParameterFloat4);
  EXPECT_EQ(entryOf("diffuse_map").kind, 0) << "a sampler matches no parameter";
  EXPECT_GE(entryOf("diffuse_map").location, 0);
  EXPECT_TRUE(log_.contains("info: uniform_float4 Scale\n"));
  EXPECT_TRUE(near(pixel(64, 64), {0, 255, 0, 255}));
  EXPECT_EQ(shaderNameId("scale"), shaderNameId("SCALE"));
}

TEST_F(GlslShaderTest, RecompiledTextReplacesTheEarlierShader) {
  GLSLShader shader;
  shader.setVertexSource(kVertexText);
  shader.setFragmentSource(kScaleText);
  EffectRecord effect{};
  MeshComponent* component = shaded(shader, effect);
  renderer_->beginFrame();
  // Drawing with the first text makes the change below a replacement of a shader already in use.
  draw(component);
  shader.setFragmentSource(kBlueText);
  draw(component);
  EXPECT_FALSE(log_.contains("GLSL shader link failed")) << log_.text();
  EXPECT_TRUE(near(pixel(64, 64), {0, 0, 255, 255}));
  GLint attached = 0;
  glGetProgramiv(shader.program, GL_ATTACHED_SHADERS, &attached);
  // One vertex and one fragment shader; a replaced fragment shader left attached would make it
  // three.
  EXPECT_EQ(attached, 2);
}

TEST_F(GlslShaderTest, CompileFailuresAreLoggedAndLeaveNoProgram) {
  GLSLShader shader;
  EXPECT_EQ(shader.compileVertexProgram("void main() { this is not glsl }"), -1);
  EXPECT_TRUE(log_.contains("warning: GLSL Vertex shader compilation failed, ")) << log_.text();
  EXPECT_EQ(shader.compileFragmentProgram(""), -1) << "empty text";
  shader.setVertexSource("broken(");
  EffectRecord effect{};
  MeshComponent* component = shaded(shader, effect);
  renderer_->beginFrame();
  // The tint reads as red, green, blue, alpha from the top byte, so this is opaque red, a colour
  // that no shader here supplies.
  draw(component, 0xFF0000FF);
  EXPECT_FALSE(shader.hasVertexProgram);
  EXPECT_TRUE(near(pixel(64, 64), {255, 0, 0, 255})) << "drawn by the fixed pipeline";
}

TEST_F(GlslShaderTest, MatrixParameterIsUntransposedAndEyePositionArrives) {
  GLSLShader shader;
  shader.setVertexSource(kVertexText);
  shader.setFragmentSource(
      "uniform mat4 pick;\nuniform vec3 eye_pos;\n"
      "void main() { gl_FragColor = vec4((pick * vec4(1.0, 0.0, 0.0, 0.0)).xy, eye_pos.z, 1.0); }");
  ShaderParameter pick;
  pick.kind = kParameterMatrix4;
  // The name itself is left unset, so the parameter has to be matched by its id.
  pick.nameId = shaderNameId("pick");
  pick.values[1] = 1.0f;  // column 0, row 1: pick·x = (0, 1, 0, 0)
  shader.fragmentParameters.push_back(pick);
  // Only z is set, and the shader writes it to blue, apart from the matrix result in red and
  // green.
  renderer_->eyePosition = {0.0f, 0.0f, 1.0f};
  EffectRecord effect{};
  MeshComponent* component = shaded(shader, effect);
  renderer_->beginFrame();
  draw(component);
  // A transposed matrix would move the 1 out of the first column and leave green at 0, giving blue
  // instead of cyan.
  EXPECT_TRUE(near(pixel(64, 64), {0, 255, 255, 255}));
}

}  // namespace
}  // namespace quarix
