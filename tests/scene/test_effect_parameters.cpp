// What an effect hands its shader: the pass texts of the technique that
// matches the renderer in use, and one parameter record per uniform child,
// rebuilt from the children each time. Also the compiled layouts of the
// family's records.
#include <gtest/gtest.h>

#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>

#include <map>
#include <string>
#include <vector>

#include "compiler/jit/jit.h"
#include "compiler/codegen/types.h"
#include "scene/effect_declarer.h"
#include "scene/effect_natives.h"
#include "types/record_offsets.h"

namespace quarix {

namespace {

// A tree of records given by hand: parent to its children in order.
class TableTree final : public EffectChildren {
public:
  // A record that was not entered has no children, so tests list only the parents that matter to
  // them. find() is used because operator[] would add an empty entry.
  std::vector<EffectChild> childrenOf(const void* record) override {
    auto found = children.find(record);
    return found != children.end() ? found->second : std::vector<EffectChild>{};
  }
  // Keyed by address alone, so anything with an address can act as a record.
  std::map<const void*, std::vector<EffectChild>> children;
};

ScriptString* text(const char* utf8) { return scriptStringFromUtf8(utf8); }

// Holds one record of each sort that the tests put together into trees, so that no script has to
// be compiled.
class EffectParametersTest : public ::testing::Test {
protected:
  void SetUp() override {
    initTechnique(&glsl);
    glsl.profile = kProfileGlsl;
    initTechnique(&fx10);
    // This technique carries its program whole in fxProgram, whereas the glsl one gets its texts
    // from a pass.
    fx10.profile = kProfileFx10;
    fx10.fxProgram = text("whole effect");
    initPass(&first);
    first.vertexProgram = text("first vertex");
    first.fragmentProgram = text("first fragment");
    initPass(&second);
    second.vertexProgram = text("second vertex");
    initUniformFloat3(&named);
    named.data = {1.0f, 2.0f, 3.0f};
    initUniformFloat(&unnamed);
    unnamed.data = 0.5f;
    // Left without data, to show what a uniform with no value of its own hands over.
    initUniform(&plain);
  }

  // The defaults describe a child without a name, which a test below expects to find unchanged in
  // the shader's record.
  EffectChild child(const void* record, EffectChildKind kind, int32_t nameId = -1, const char* name = "(null)") {
    return {record, kind, nameId, name};
  }

  // Works on the fixture's one shader, so a second call in a test shows whether old records are
  // replaced or added to.
  void collect(ShadingRenderer renderer) { collectEffectParameters(shader, &effect, tree, renderer); }

  // Just its address is used, as the key of the root in the tree, so an int will do.
  int effect = 0;
  TechniqueRecord glsl{}, fx10{};
  PassRecord first{}, second{};
  UniformFloat3Record named{};
  UniformFloatRecord unnamed{};
  UniformRecord plain{};
  TableTree tree;
  // Keeps the texts and parameter lists it is given, with flags that tell whether a text was set
  // at all.
  NullShader shader;
};

TEST_F(EffectParametersTest, OnlyTheTechniqueOfTheRendererInUseHandsOverItsTexts) {
  // Both techniques are offered, so the renderer argument alone decides between them.
  tree.children[&effect] = {child(&glsl, EffectChildKind::technique), child(&fx10, EffectChildKind::technique)};
  // The pass comes after another child of the technique; the second pass is never used.
  tree.children[&glsl] = {child(&named, EffectChildKind::uniform), child(&first, EffectChildKind::pass),
                          child(&second, EffectChildKind::pass)};
  collect(ShadingRenderer::openGl);
  EXPECT_EQ(shader.vertexSource, "first vertex");
  EXPECT_EQ(shader.fragmentSource, "first fragment");

  // A new shader, so that texts from the OpenGL call cannot pass for results of this one.
  NullShader direct3d10;
  collectEffectParameters(direct3d10, &effect, tree, ShadingRenderer::direct3d10);
  EXPECT_EQ(direct3d10.vertexSource, "");
  // The whole program goes over as the fragment text with an empty vertex text, and the technique
  // needs no pass for it.
  EXPECT_EQ(direct3d10.fragmentSource, "whole effect");

  NullShader none;
  collectEffectParameters(none, &effect, tree, ShadingRenderer::none);
  // No technique matches, so neither text is set. The flags show this, where an empty string could
  // also mean that an empty text was set.
  EXPECT_FALSE(none.vertexSourceChanged || none.fragmentSourceChanged);
}

TEST_F(EffectParametersTest, ATechniqueWithoutAPassOrWithNullTextsHandsOverEmptyOrNothing) {
  PassRecord empty{};
  initPass(&empty);
  // The technique matches but has no children, and without a pass the shader keeps what it had.
  tree.children[&effect] = {child(&glsl, EffectChildKind::technique)};
  collect(ShadingRenderer::openGl);
  EXPECT_FALSE(shader.vertexSourceChanged);
  tree.children[&glsl] = {child(&empty, EffectChildKind::pass)};
  // An earlier text makes the difference visible: a pass whose text is null overwrites it with an
  // empty string.
  shader.setVertexSource("old");
  collect(ShadingRenderer::openGl);
  EXPECT_EQ(shader.vertexSource, "");
}

TEST_F(EffectParametersTest, UniformsBecomeRecordsInBothListsInChildOrder) {
  // 0x10005 is 65541; its low 16 bits are 5, the register expected below.
  named.base.reg = 0x10005;  // only the low 16 bits travel
  tree.children[&effect] = {child(&named, EffectChildKind::uniform, 7, "tint"),
                            child(&unnamed, EffectChildKind::uniform),
                            child(&plain, EffectChildKind::uniform, 7, "tint"),
                            child(&second, EffectChildKind::other)};
  collect(ShadingRenderer::openGl);
  // Four children give three records, because the one of kind other is passed over.
  ASSERT_EQ(shader.vertexParameters.size(), 3u);
  ASSERT_EQ(shader.fragmentParameters.size(), 3u);
  EXPECT_TRUE(shader.textureParameters.empty());

  const ShaderParameter& three = shader.vertexParameters[0];
  // The kind is the number of floats, and for this uniform the register count is the same 3.
  EXPECT_EQ(three.kind, 3);
  EXPECT_EQ(three.nameId, 7);
  EXPECT_EQ(three.name, "tint");
  EXPECT_EQ(three.reg, 5);
  EXPECT_EQ(three.regCount, 3);
  EXPECT_EQ(three.values[0], 1.0f);
  EXPECT_EQ(three.values[2], 3.0f);
  // The value behind the uniform's own three is zero.
  EXPECT_EQ(three.values[3], 0.0f);

  // Read from the fragment list, so that both lists are seen to follow the order of the children.
  const ShaderParameter& one = shader.fragmentParameters[1];
  EXPECT_EQ(one.kind, 1);
  EXPECT_EQ(one.nameId, -1);
  EXPECT_EQ(one.name, "(null)");
  EXPECT_EQ(one.values[0], 0.5f);

  // A plain UNIFORM has kind 0 and no values; same-named uniforms both reach the shader.
  EXPECT_EQ(shader.vertexParameters[2].kind, 0);
  EXPECT_EQ(shader.vertexParameters[2].values[0], 0.0f);
  EXPECT_EQ(shader.fragmentParameters[2].name, "tint");

  // The lists are rebuilt, not appended to.
  tree.children[&effect].pop_back();
  // The two removals take away the child of kind other and the plain uniform, leaving two. Had the
  // lists been appended to, the first call's three records would make it 5.
  tree.children[&effect].pop_back();
  collect(ShadingRenderer::openGl);
  EXPECT_EQ(shader.vertexParameters.size(), 2u);
}

TEST_F(EffectParametersTest, TextureUniformsCarryTheRendererTextureOrNull) {
  UniformTextureRecord withTexture{}, withoutTexture{};
  initUniformTexture(&withTexture);
  initUniformTexture(&withoutTexture);
  TextureRecord texture{};
  auto* rendererTexture = reinterpret_cast<Texture*>(&texture);  // only compared, never used
  // The record wraps the renderer's texture, and it is this inner pointer that must arrive in the
  // parameter.
  texture.texture = rendererTexture;
  withTexture.texture = &texture;
  tree.children[&effect] = {child(&withTexture, EffectChildKind::uniformTexture, 3, "picture"),
                            child(&withoutTexture, EffectChildKind::uniformTexture)};
  collect(ShadingRenderer::openGl);
  ASSERT_EQ(shader.textureParameters.size(), 2u);
  // Texture uniforms go into a list of their own and not into the lists of values as well.
  EXPECT_TRUE(shader.vertexParameters.empty());
  EXPECT_EQ(shader.textureParameters[0].kind, kParameterTexture);
  EXPECT_EQ(shader.textureParameters[0].texture, rendererTexture);
  EXPECT_EQ(shader.textureParameters[0].name, "picture");
  // A uniform with no texture still gets its record, with a null pointer, so it keeps its place in
  // the list.
  EXPECT_EQ(shader.textureParameters[1].texture, nullptr);
}

TEST(EffectRecords, UniformInitialisersPointAtTheirOwnData) {
  UniformFloat4Record four{};
  initUniformFloat4(&four);
  EXPECT_EQ(four.base.quarixType, 4);
  EXPECT_EQ(four.base.regCount, 4);
  // The base points into the same record, so a plain copy of an initialised record would still
  // point at the data of the one it was copied from.
  EXPECT_EQ(four.base.data, &four.data.x);
  UniformRecord plain{};
  initUniform(&plain);
  // The plain uniform has no data to point at, which goes with its type 0.
  EXPECT_EQ(plain.data, nullptr);
  EXPECT_EQ(plain.quarixType, 0);
  TechniqueRecord technique{};
  initTechnique(&technique);
  techniqueOnSetDirty(&technique);
  EXPECT_TRUE(technique.dirty);
  // Without the host's shading service an effect has no shader.
  EffectRecord effect{};
  initEffect(&effect);
  // The null shader is also what the next call has to cope with: it must return without using it.
  EXPECT_EQ(effect.shader, nullptr);
  collectEffectParameters(&effect);  // left alone
}

// Builds the compiler's types anew for a test, laid out far enough for offsets and sizes to be
// read.
class EffectLayoutTest : public ::testing::Test {
protected:
  void SetUp() override {
    types.beginModule("effects");
    types.pushScope();
    types.declareBuiltinTypes();
    types.layoutPendingClasses(true);
  }

  Types types;
};

TEST_F(EffectLayoutTest, RecordsMatchTheCompiledLayouts) {
  // One row checks one member's offset and, along with it, the size of the whole record.
  struct Case {
    TypeDescriptor* owner;
    const char* member;
    size_t offset;
    size_t size;
  };
  // The declare functions run while the table is built, and some are called more than once. A
  // repeated call must also give a descriptor whose body is complete.
  const Case cases[] = {
      {declareEffect(types), "SHADER", offsetof(EffectRecord, shader), sizeof(EffectRecord)},
      {declareTechnique(types), "fx_program", offsetof(TechniqueRecord, fxProgram), sizeof(TechniqueRecord)},
      {declareTechnique(types), "DIRTY", offsetof(TechniqueRecord, dirty), sizeof(TechniqueRecord)},
      {declarePass(types), "geometry_program", offsetof(PassRecord, geometryProgram), sizeof(PassRecord)},
      {declarePass(types), "DIRTY", offsetof(PassRecord, dirty), sizeof(PassRecord)},
      {declareUniform(types), "QuarixType", offsetof(UniformRecord, quarixType), sizeof(UniformRecord)},
      {declareUniform(types), "DATAP", offsetof(UniformRecord, data), sizeof(UniformRecord)},
      {declareUniformFloat(types), "data", offsetof(UniformFloatRecord, data), sizeof(UniformFloatRecord)},
      {declareUniformFloat2(types), "data", offsetof(UniformFloat2Record, data), sizeof(UniformFloat2Record)},
      {declareUniformFloat3(types), "data", offsetof(UniformFloat3Record, data), sizeof(UniformFloat3Record)},
      {declareUniformFloat4(types), "data", offsetof(UniformFloat4Record, data), sizeof(UniformFloat4Record)},
      {declareUniformTexture(types), "texture", offsetof(UniformTextureRecord, texture), sizeof(UniformTextureRecord)},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.owner, nullptr) << c.member;
    // An opaque struct has no body and so neither offsets nor a size. The test stops here because
    // the questions below would have no answer.
    ASSERT_FALSE(llvm::cast<llvm::StructType>(c.owner->llvmType)->isOpaque()) << c.owner->name;
    EXPECT_EQ(test::memberOffset(c.owner, c.member), static_cast<int64_t>(c.offset)) << c.owner->name << "." << c.member;
    EXPECT_EQ(types.typeSize(c.owner->code), c.size) << c.owner->name;
  }
  const TypeDescriptor* technique = declareTechnique(types);
  // The constants are checked by position as well as by name: asm is the second and glsl the
  // third. The count is an ASSERT because the next lines index the list.
  ASSERT_EQ(technique->constants.size(), 5u);
  EXPECT_EQ(technique->constants[1]->name, "asm");
  EXPECT_EQ(technique->constants[2]->name, "glsl");
}

}  // namespace

}  // namespace quarix
