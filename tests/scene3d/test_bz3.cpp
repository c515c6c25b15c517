// The engine's own model files: round trips through the writer and the
// reader, the repairs the reader makes to damaged files, the texture names
// it resolves beside the model, the skeleton as a motion, and the seeds of
// the reader's fuzz target.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bz3_fixtures.h"
#include "common/temp_dir.h"
#include "log_capture.h"
#include "renderers/texture.h"
#include "scene3d/bz3.h"
#include "scene3d/bz3_sections.h"
#include "scene3d/mesh_components.h"
#include "scene3d/model_textures.h"
#include "support/memory.h"
#include "support/paths.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

// Stands in for the picture library: records the file names of the
// texture records made, and "loads" one by giving the slot a renderer
// texture of that name.
class FakeTextures final : public ModelTextureLoader, public ModelTextureRelease {
public:
  // The name is stored first, so the first record is cell 1, the second cell 2 and the 64th cell
  // 0. The pointer is a mere handle: its address tells load() which name it stands for, and
  // nothing here reads through it as a Texture2dRecord.
  Texture2dRecord* create(const std::u16string& fileName) override {
    names.push_back(detail::pathToUtf8(fileName));
    return reinterpret_cast<Texture2dRecord*>(&cells_[names.size() % kCells]);
  }
  void load(Texture2dRecord* texture, TextureRecord& slot) override {
    // The distance from the start of the array gives back the cell number that create() chose.
    const size_t cell = static_cast<size_t>(reinterpret_cast<Cell*>(texture) - cells_);
    // The slot gets a bare pointer, so the texture is kept here until the fixture goes, after the
    // models of the test body.
    pages_.push_back(std::make_unique<Texture>(kImageRgba, 0, 1, 1));
    // Undoes the shift of create(): cell 1 gives (1 + 63) % 64 = 0, the first name, and cell 0
    // gives 63. This holds for the first 64 names since the list was last cleared, so a test must
    // load a model's textures before it clears the names.
    pages_.back()->name = detail::pathFromUtf8(names[(cell + kCells - 1) % kCells]);
    slot.texture = pages_.back().get();
  }
  // Counts the calls and frees nothing, because the cells belong to this object.
  void release(Texture2dRecord*) override { ++released; }

  std::vector<std::string> names;
  int released = 0;

private:
  // Past this many names the cells repeat, and load() would give a later record the name of an
  // earlier one.
  static constexpr size_t kCells = 64;
  struct Cell {
    alignas(16) char bytes[16];
  };
  Cell cells_[kCells];
  std::vector<std::unique_ptr<Texture>> pages_;
};

class Bz3Test : public ::testing::Test {
protected:
  // The same fake serves as loader and as release. install() hands back the service it replaces,
  // which is kept for TearDown().
  void SetUp() override {
    gcInit();
    previousLoader_ = services().install<ModelTextureLoader>(&textures_);
    previousRelease_ = services().install<ModelTextureRelease>(&textures_);
  }
  // Must undo SetUp(), since the registry would otherwise point at a fake that dies with the
  // fixture. Models local to a test body are destroyed before this runs, so their releases still
  // reach the fake.
  void TearDown() override {
    services().install<ModelTextureLoader>(previousLoader_);
    services().install<ModelTextureRelease>(previousRelease_);
  }

  // The name opens no file: it is the path beside which texture names are looked up, and it
  // appears in log lines. The result is null for a refused file, and a Bz3ReadError passes through
  // to the test.
  std::unique_ptr<Model> read(const std::string& bytes, const std::u16string& name = u"model.bz3") {
    return std::unique_ptr<Model>(
        readBz3Model(name, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
  }
  // Reads the file back under the path it was written to, so its texture names resolve inside the
  // test's own folder.
  std::unique_ptr<Model> write(const Model& model) {
    const std::u16string path = detail::pathFromUtf8(dir.file("out.bz3"));
    EXPECT_EQ(writeBz3Model(path, model), 0);
    return read(test::readFile(dir.file("out.bz3")), path);
  }

  FakeTextures textures_;
  test::TempDir dir;
  test::LogCapture log;

private:
  ModelTextureLoader* previousLoader_ = nullptr;
  ModelTextureRelease* previousRelease_ = nullptr;
};

Vertex vertexAt(float x, float y, float z, Vec3 normal) {
  Vertex v{};
  v.position = {x, y, z};
  // Texture coordinates repeat x and y, so a mix-up of vertices shows in both.
  v.texcoord0 = {x, y};
  v.normal = normal;
  v.diffuse = 0xFFFFFFFFu;
  return v;
}

// Three triangles round vertex 0, its normal (0, 0, 1).
MeshComponent* addFan(Model& model, float z) {
  std::vector<Vertex> vertices = {vertexAt(0, 0, z, {0, 0, 1}), vertexAt(1, 0, z, {0, 0, 1}),
                                  vertexAt(0, 1, z, {0, 0, 1}), vertexAt(-1, 0, z, {0, 0, 1}),
                                  vertexAt(0, -1, z, {0, 0, 1})};
  // Vertex 0 is in three triangles, vertices 2 and 3 in two, vertices 1 and 4 in one. Normals
  // summed over the corners thus have z = 3, 2 and 1, which tells a sum from a normalised average.
  std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3, 0, 3, 4};
  return model.addComponent(vertices, indices, kPrimitiveTriangles);
}

TEST_F(Bz3Test, WrittenModelsReadBackWithTheirGeometryAndMaterials) {
  Model model;
  Material* first = model.addMaterial();
  Material* second = model.addMaterial();
  first->diffuse = 0x00FF00FFu;
  second->diffuse = 0x80FF40FFu;
  second->shininess = 12.5f;
  // The materials are assigned crosswise, the first fan to 1 and the second to 0, so a reader that
  // went by component order would fail.
  model.useMaterial(addFan(model, 0.0f), 1);
  model.useMaterial(addFan(model, 2.0f), 0);
  addFan(model, 4.0f);  // the default material

  std::unique_ptr<Model> back = write(model);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->components.size(), 3u);
  ASSERT_EQ(back->materials.size(), 2u);
  EXPECT_EQ(back->materials[1]->diffuse, 0x80FF40FFu);
  EXPECT_EQ(back->materials[1]->shininess, 12.5f);
  // Each component keeps the material it had, not the first of the list.
  EXPECT_EQ(back->components[0]->material.diffuse, 0x80FF40FFu);
  EXPECT_EQ(back->components[1]->material.diffuse, 0x00FF00FFu);
  EXPECT_EQ(back->components[2]->material.diffuse, 0xCCCCCCFFu) << "the default material";
  // The index must survive as well as the colours; -1 marks the component that was given no
  // material.
  EXPECT_EQ(back->componentMaterialIndex(back->components[0]), 1);
  EXPECT_EQ(back->componentMaterialIndex(back->components[2]), -1);
  EXPECT_TRUE(back->components[0]->material.backfaceCulling) << "the reader's flags";

  const MeshComponent& fan = *back->components[1];
  ASSERT_EQ(fan.vertexCount, 5);
  ASSERT_EQ(fan.indexCount, 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(fan.indices[i], model.components[1]->indices[i]);
  EXPECT_EQ(fan.vertices[3].position.x, -1.0f);
  EXPECT_EQ(fan.vertices[3].texcoord0.x, -1.0f);
  EXPECT_EQ(fan.vertices[3].position.z, 2.0f);
  EXPECT_EQ(fan.vertices[0].diffuse, 0xFFFFFFFFu);
  // Normals come back as the sum over the kept corners.
  EXPECT_EQ(fan.vertices[0].normal.z, 3.0f) << "shared by three triangles";
  EXPECT_EQ(fan.vertices[2].normal.z, 2.0f);
  EXPECT_EQ(fan.vertices[1].normal.z, 1.0f);
  // Bounds of each component and of the whole model.
  EXPECT_EQ(fan.centre.z, 2.0f);
  // native.x holds the extent of the component: x runs from -1 to 1.
  EXPECT_EQ(fan.native.x, 2.0f);
  EXPECT_EQ(back->size.x, 2.0f);
  // The three fans lie at z = 0, 2 and 4, so the model's box is 4 deep although each fan is flat.
  EXPECT_EQ(back->size.z, 4.0f);
  EXPECT_TRUE(back->boneNames.empty());
}

TEST_F(Bz3Test, TheWriterStoresWhatZlibCannotShrinkAndFillsTheHeader) {
  Model model;
  addFan(model, 0.0f);
  ASSERT_EQ(writeBz3Model(detail::pathFromUtf8(dir.file("fan.b3d")), model), 0);
  const std::string bytes = test::readFile(dir.file("fan.b3d"));
  ASSERT_GE(bytes.size(), 64u);
  Bz3Cursor cursor{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  EXPECT_EQ(bz3ReadU32(cursor), kBz3Magic);
  EXPECT_EQ(bz3ReadU32(cursor), kBz3Version);
  // The header's length covers the whole file, header included.
  EXPECT_EQ(bz3ReadU64(cursor), bytes.size());
  const uint32_t crc = bz3ReadU32(cursor);
  EXPECT_EQ(crc, 0xF3CC9091u) << "CRC-32 of bytes 24..63: four 0xFFFFFFFF words and six zero words";
  bz3Skip(cursor, 4);
  EXPECT_EQ(bz3ReadU32(cursor), 0xFFFFFFFFu);
  // The cursor stands at 28 after the word at 24, so 36 more bytes bring it to the first section
  // at 64.
  bz3Skip(cursor, 64 - 28);
  uint32_t flags[3] = {};
  for (uint32_t& f : flags) {
    const uint64_t length = bz3ReadU64(cursor);
    bz3ReadU32(cursor);
    f = bz3ReadU32(cursor);
    // The length includes the 16 header bytes just read, so what remains is the payload as stored.
    bz3Skip(cursor, static_cast<size_t>(length - 16));
  }
  // Three sections must end exactly at the end of the file: neither padding nor a fourth section
  // follows.
  EXPECT_EQ(cursor.left, 0u);
  EXPECT_EQ(flags[0], 1u) << "the components shrink";
  EXPECT_EQ(flags[2], 0u) << "six bytes of skeleton do not";
}

TEST_F(Bz3Test, WriteFailuresAreLoggedWithThePath) {
  Model model;
  // The folder does not exist, so opening the file fails before any byte is written.
  const std::string path = dir.file("missing/fan.bz3");
  EXPECT_EQ(writeBz3Model(detail::pathFromUtf8(path), model), -1);
  EXPECT_EQ(log.take(),
            std::vector<std::string>{"warning: Open '" + path + "' for writing failed, No such file or directory"});
  // This device opens normally and refuses the data with "no space left", which reaches the write
  // error rather than the open error. Systems without it skip the case.
  if (std::filesystem::exists("/dev/full")) {
    addFan(model, 0.0f);
    EXPECT_EQ(writeBz3Model(u"/dev/full", model), -1);
    EXPECT_EQ(log.take(), std::vector<std::string>{"warning: Write to '/dev/full' failed, No space left on device"});
  }
}

// Walks the components section of a written file to the weights of its
// first vertex.
std::vector<std::pair<uint16_t, float>> firstVertexWeights(const std::string& bytes) {
  // Goes through the section reader so that a compressed payload arrives uncompressed. The file
  // needs at least one component with at least one vertex, as the walk does not look at the counts
  // it passes.
  Bz3Sections sections;
  EXPECT_EQ(readBz3Sections(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                            1, sections),
            Bz3SectionsResult::kRead);
  Bz3Cursor c{sections.payloads[0].data(), sections.payloads[0].size()};
  bz3ReadU32(c);     // components
  bz3ReadString(c);  // name
  bz3Skip(c, 8);     // reserved, material
  bz3ReadU32(c);     // vertices
  // The vertex's leading word, then three floats of position and two of texture coordinates.
  bz3Skip(c, 4 + 20);
  // The count from the file sizes the vector, and the loop then fills the pairs in file order.
  std::vector<std::pair<uint16_t, float>> weights(bz3ReadU16(c));
  for (auto& [bone, weight] : weights) {
    bone = bz3ReadU16(c);
    weight = bz3ReadFloat(c);
  }
  return weights;
}

TEST_F(Bz3Test, BoneWeightsKeepTheirOrderThroughReadAndWrite) {
  test::Bz3File file = test::skinnedSample();
  std::unique_ptr<Model> model = read(file.bytes());
  ASSERT_NE(model, nullptr);
  // The file says "Root" and "Arm": the reader lowers the case of bone names.
  EXPECT_EQ(model->boneNames, (std::vector<std::u16string>{u"root", u"arm"}));
  // boneWeights is an untyped pointer to an array with one list head per vertex; the lists are
  // linked through next.
  const auto* heads = static_cast<BoneWeightLayout* const*>(model->components[0]->boneWeights);
  ASSERT_NE(heads, nullptr);
  const BoneWeightLayout* w = heads[1];
  ASSERT_NE(w, nullptr);
  // The file lists bone 1 with 0.25 before bone 0 with 0.75, and the list must keep that order.
  EXPECT_EQ(w->bone, 1);
  EXPECT_EQ(w->weight, 0.25f);
  ASSERT_NE(w->next, nullptr);
  EXPECT_EQ(w->next->bone, 0);
  EXPECT_EQ(w->next->next, nullptr);

  ASSERT_EQ(writeBz3Model(detail::pathFromUtf8(dir.file("skin.bz3")), *model), 0);
  const auto written = firstVertexWeights(test::readFile(dir.file("skin.bz3")));
  // Vertex 0 has the single weight {0, 1.0} in the sample.
  EXPECT_EQ(written, (std::vector<std::pair<uint16_t, float>>{{0, 1.0f}}));
  // Vertex 1's list, written in list order, read back in file order: a
  // clone of the model shares the lists.
  std::unique_ptr<Model> copy(model->clone());
  // Equal pointers mean that the clone did not copy the array, so a change made through one model
  // shows in the other.
  EXPECT_EQ(copy->components[0]->boneWeights, model->components[0]->boneWeights);
}

TEST_F(Bz3Test, DamagedFilesAreRefusedWithTheReadersTexts) {
  const test::Bz3File good = test::skinnedSample();
  const std::string bytes = good.bytes();
  // Starts from the good bytes on each call, so a case carries just its own damage.
  auto patched = [&](size_t at, std::initializer_list<uint8_t> values) {
    std::string copy = bytes;
    for (uint8_t v : values) copy[at++] = static_cast<char>(v);
    return copy;
  };
  // Offset 64 is the big-endian length of the first section. 15 is one less than a section header.
  // {0, 0, 0, 1, 0, 0, 0, 16} is 2^32 + 16, which would pass as 16 if the upper half were dropped.
  // The cut file keeps section 0 whole and 8 of the 16 bytes of the next header.
  struct Case {
    const char* why;
    std::string bytes;
    const char* logged;
  } const cases[] = {
      {"63 bytes", bytes.substr(0, 63), "warning: Corrupted bz3"},
      {"another magic", patched(0, {'b', 'z', '2', ' '}), "warning: Corrupted bz3"},
      {"no room for the second section header", bytes.substr(0, 64 + 16 + good.payloads[0].size() + 8),
       "warning: Corrupted bz3"},
      {"a section length below its header's", patched(64, {0, 0, 0, 0, 0, 0, 0, 15}), "warning: Corrupted bz3"},
      {"a section length of zero", patched(64, {0, 0, 0, 0, 0, 0, 0, 0}), "warning: Corrupted bz3"},
      {"a section longer than the file", patched(64, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}), "warning: Corrupted bz3"},
      {"a length of 4 GiB and more", patched(64, {0, 0, 0, 1, 0, 0, 0, 16}), "warning: Corrupted bz3"},
      {"a zlib section that is not zlib", patched(64 + 16, {0xFF, 0xFF, 0xFF, 0xFF}),
       "warning: Unable to uncompress bz3"},
  };
  for (const Case& c : cases) {
    // Empties the log, so the lines taken below belong to this case alone.
    log.take();
    EXPECT_EQ(read(c.bytes), nullptr) << c.why;
    const std::vector<std::string> lines = log.take();
    // Must stop the test here, because back() of an empty vector is undefined.
    ASSERT_FALSE(lines.empty()) << c.why;
    // Compares the last line, as the reader may log others before it gives up.
    EXPECT_EQ(lines.back(), c.logged) << c.why;
  }
  // The CRC fields are not compared: a wrong one still reads.
  EXPECT_NE(read(patched(16, {1, 2, 3, 4})), nullptr);
}

TEST_F(Bz3Test, CountsBeyondTheBytesLeftThrowBeforeAnythingIsMade) {
  // Puts the given components payload between well-formed materials and skeleton sections, so the
  // failure can come from nothing else.
  auto withComponents = [](Bz3Buffer payload) {
    test::Bz3File file;
    file.payloads[0] = std::move(payload);
    file.payloads[1] = test::materialsPayload({});
    file.payloads[2] = test::emptySkeleton();
    return file.bytes();
  };
  // One component up to its vertex count: an empty name, the reserved word and material 0. The
  // caller adds what follows, or leaves it out.
  auto header = [](uint32_t vertices) {
    Bz3Buffer out;
    bz3WriteU32(out, 1);
    bz3WriteString(out, "");
    bz3WriteU32(out, 0);
    bz3WriteU32(out, 0);
    bz3WriteU32(out, vertices);
    return out;
  };
  Bz3Buffer hugeComponents;
  bz3WriteU32(hugeComponents, 0xFFFFFFFFu);
  Bz3Buffer hugeVertices = header(0xFFFFFFFFu);
  // With no vertices the next word is the triangle count, here with no bytes behind it.
  Bz3Buffer hugeTriangles = header(0);
  bz3WriteU32(hugeTriangles, 0x40000000u);
  // One vertex is promised, but just its leading word and one float follow: 8 bytes where at least
  // 26 are needed.
  Bz3Buffer shortVertex = header(1);
  bz3WriteU32(shortVertex, 0);
  bz3WriteFloat(shortVertex, 1.0f);
  Bz3Buffer hugeWeights = header(1);
  // Six zero words are the vertex's leading word and its five floats, so the next value is the
  // weight count: 65535 weights with no bytes left.
  for (int i = 0; i < 6; ++i) bz3WriteU32(hugeWeights, 0);
  bz3WriteU16(hugeWeights, 0xFFFF);
  test::Bz3File hugeMaterials;
  hugeMaterials.payloads[0] = test::componentsPayload({});
  bz3WriteU32(hugeMaterials.payloads[1], 0x7FFFFFFFu);
  test::Bz3File hugeBones;
  hugeBones.payloads[0] = test::componentsPayload({});
  bz3WriteU16(hugeBones.payloads[2], kBz3SkeletonRelative);
  bz3WriteU32(hugeBones.payloads[2], 0xFFFFFFFFu);
  test::Bz3File hugeKeys;
  hugeKeys.payloads[0] = test::componentsPayload({});
  hugeKeys.payloads[2] = test::relativeSkeleton({test::Bz3Bone{"a", "", {}, {0, 0, 0, 1}, {}, {}}});
  // Drops the bone's two zero key counts, 4 bytes each, and writes a huge count of position keys
  // in their place.
  hugeKeys.payloads[2].resize(hugeKeys.payloads[2].size() - 8);
  bz3WriteU32(hugeKeys.payloads[2], 0x7FFFFFFFu);

  const std::pair<const char*, std::string> cases[] = {
      {"components", withComponents(hugeComponents)}, {"vertices", withComponents(hugeVertices)},
      {"triangles", withComponents(hugeTriangles)},   {"a vertex cut short", withComponents(shortVertex)},
      {"weights", withComponents(hugeWeights)},       {"materials", hugeMaterials.bytes()},
      {"bones", hugeBones.bytes()},                   {"keys", hugeKeys.bytes()},
  };
  for (const auto& [why, bytes] : cases) {
    try {
      read(bytes);
      // Reached when nothing was thrown, even if the result was null: these files must end in the
      // exception.
      ADD_FAILURE() << why << ": read";
    } catch (const Bz3ReadError& error) {
      EXPECT_STREQ(error.what(), "Read past EOF") << why;
    }
  }
}

TEST_F(Bz3Test, BadIndicesAndNumbersAreRepaired) {
  // The file below has a single material, so index 7 names none.
  test::Bz3Component c = test::quad(7);  // no material 7: the default one
  const Vec3 up{0, 0, 1};
  // Becomes vertex 4, which one of the triangles below uses.
  c.vertices.push_back({{std::nanf(""), 0, 0}, {0, 0}, {}});
  // The skeleton has two bones, 0 and 1, so 2 is the first index out of range.
  c.vertices[0].weights = {{2, 1.0f}, {1, 0.5f}};  // bone 2 is the bone count
  c.triangles.push_back({{3, up}, {3, up}, {1, up}});  // repeated
  c.triangles.push_back({{0, up}, {1, up}, {9, up}});  // past the vertices
  c.triangles.push_back({{0, up}, {1, up}, {4, up}});  // a corner at NaN
  // The position is good and just a normal is infinite, so this triangle must stay.
  c.triangles.push_back({{1, up}, {2, {std::numeric_limits<float>::infinity(), 0, 0}}, {3, up}});
  test::Bz3File file;
  file.payloads[0] = test::componentsPayload({c});
  file.payloads[1] = test::materialsPayload({test::Bz3Material{}});
  file.payloads[2] = test::relativeSkeleton({test::Bz3Bone{"a", "", {}, {0, 0, 0, 1}, {}, {}},
                                             test::Bz3Bone{"b", "a", {}, {0, 0, 0, 1}, {}, {}}});
  std::unique_ptr<Model> model = read(file.bytes());
  ASSERT_NE(model, nullptr);
  const MeshComponent& component = *model->components[0];
  // Two triangles of the quad and one more make 9 indices. The triangles with a repeated corner,
  // with index 9 and with vertex 4 are dropped.
  EXPECT_EQ(component.indexCount, 9) << "the quad's two triangles and the one with an infinite normal";
  EXPECT_EQ(component.material.diffuse, 0xCCCCCCFFu);
  EXPECT_EQ(model->componentMaterialIndex(&component), -1);
  // The vertex itself stays, with its NaN set to 0; removing it would renumber the others.
  EXPECT_EQ(component.vertices[4].position.x, 0.0f);
  // The quad's two triangles give 1 + 1; the third normal has z = 0 and its infinite x is set to
  // 0.
  EXPECT_EQ(component.vertices[2].normal.z, 2.0f) << "the infinite normal adds nothing";
  // The repaired vertex lies at x = 0, inside the quad's range of 0 to 1, so the box does not
  // grow.
  EXPECT_EQ(model->size.x, 1.0f);
  const auto* heads = static_cast<BoneWeightLayout* const*>(component.boneWeights);
  ASSERT_NE(heads[0], nullptr);
  EXPECT_EQ(heads[0]->bone, 1) << "the weight of bone 2 is dropped";
  // The dropped weight is unlinked from the list, leaving bone 1 as its sole entry.
  EXPECT_EQ(heads[0]->next, nullptr);
  // The two numbers are the NaN position and the infinite normal. Dropped weights and bad indices
  // are not counted.
  EXPECT_EQ(log.take().back(),
            "warning: readBz3Model('model.bz3'): 2 numbers were not finite: they were set to 0, and triangles at "
            "such a position dropped");
}

TEST_F(Bz3Test, SkeletonsOfNoBonesGiveNoNames) {
  // 7 stands for a kind the reader does not know; it is written with a bone count of 0.
  for (uint16_t kind : {kBz3SkeletonNone, uint16_t{7}}) {
    test::Bz3File file = test::skinnedSample();
    file.payloads[2] = test::emptySkeleton(kind);
    // The sample's skeleton was compressed and the new payload is plain, so the flag must go back
    // to 0 or the reader would try to uncompress it.
    file.flags[2] = 0;
    std::unique_ptr<Model> model = read(file.bytes());
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->boneNames.empty());
    // With no weight left the component has no array at all, rather than an array of empty lists.
    EXPECT_EQ(model->components[0]->boneWeights, nullptr) << "every weight names a bone the skeleton lacks";
  }
  test::Bz3File file = test::skinnedSample();
  // The section is still written, with a length of 16 for its bare header, and the reader takes it
  // as a skeleton without bones.
  file.payloads[2].clear();
  file.flags[2] = 0;
  std::unique_ptr<Model> model = read(file.bytes());
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->boneNames.empty());
}

TEST_F(Bz3Test, TextureNamesAreFoundBesideTheModel) {
  namespace fs = std::filesystem;
  fs::create_directories(dir.file("models/Maps"));
  // The content does not matter: the lookup needs the file to exist, and the fake loader opens
  // nothing.
  test::writeFile(dir.file("models/Wood.PNG"), "x");
  test::writeFile(dir.file("models/Maps/Stone.png"), "x");
  test::writeFile(dir.file("models/exact.png"), "x");
  // The folder x does not exist, so "x/.." has to be removed from the text before the disk is
  // searched. "Maps/../../secret.png" starts in a real folder but climbs one level above the
  // model, and is refused like the absolute, drive and server paths.
  struct Case {
    const char* written;
    const char* found;  // under models/, or null when refused
  } const cases[] = {
      {"exact.png", "exact.png"},
      {"wood.png", "Wood.PNG"},                // the case differs: the disk's spelling
      {"maps\\STONE.png", "Maps/Stone.png"},   // backslashes, and case in a folder too
      {"Maps/./x/../Stone.png", "Maps/Stone.png"},
      {"missing.png", "missing.png"},          // given as it is: it may be in a package
      {"../secret.png", nullptr},
      {"Maps/../../secret.png", nullptr},
      {"/etc/passwd", nullptr},
      {"C:\\textures\\wood.png", nullptr},
      {"\\\\server\\wood.png", nullptr},
  };
  const std::u16string modelName = detail::pathFromUtf8(dir.file("models/thing.bz3"));
  for (const Case& c : cases) {
    test::Bz3File file;
    test::Bz3Material material;
    material.maps[0] = c.written;
    file.payloads[0] = test::componentsPayload({test::quad(0)});
    file.payloads[1] = test::materialsPayload({material});
    file.payloads[2] = test::emptySkeleton();
    textures_.names.clear();
    log.take();
    std::unique_ptr<Model> model = read(file.bytes(), modelName);
    // A refused texture does not refuse the model: it loads without that map.
    ASSERT_NE(model, nullptr) << c.written;
    const std::vector<std::string> lines = log.take();
    if (c.found == nullptr) {
      // The refusal must come before a texture record is made.
      EXPECT_TRUE(textures_.names.empty()) << c.written;
      EXPECT_NE(lines.back().find("readBz3Model: the texture '"), std::string::npos) << lines.back();
      continue;
    }
    EXPECT_EQ(textures_.names, std::vector<std::string>{dir.file("models/") + c.found}) << c.written;
    // The log gives the name as the file spells it, not the path that was found.
    EXPECT_EQ(lines.back(), std::string("info: Using '") + c.written + "'");
  }
}

TEST_F(Bz3Test, Version10MaterialsHaveTwoMapsAndTexturesLoadIntoEveryUser) {
  test::Bz3Material material;
  material.maps[0] = "a.png";
  // The ambient and bump maps are set too, so the number of records shows how many names the
  // reader took.
  material.maps[1] = "b.png";
  material.maps[2] = "c.png";
  // The two versions differ in the material layout: 1.0 has no bump map, so the payload below is
  // written to match.
  for (uint32_t version : {0x00010000u, kBz3Version}) {
    test::Bz3File file;
    file.version = version;
    // Two components share material 0, and the third uses the default material.
    file.payloads[0] = test::componentsPayload({test::quad(0), test::quad(0), test::quad(-1)});
    file.payloads[1] = test::materialsPayload({material}, version == kBz3Version);
    file.payloads[2] = test::emptySkeleton();
    textures_.names.clear();
    std::unique_ptr<Model> model = read(file.bytes(), u"dir/m.bz3");
    ASSERT_NE(model, nullptr);
    const size_t maps = version == kBz3Version ? 3 : 2;
    // One record is made per map and not per component, although two components use the material.
    EXPECT_EQ(textures_.names.size(), maps);
    EXPECT_EQ(model->textures.size(), maps);
    EXPECT_TRUE(model->hasPendingTextures());
    EXPECT_EQ(model->components[0]->material.texture[0].texture, nullptr) << "not loaded on the reading thread";
    // Loading fills the slots of the materials and of the components' own copies of them.
    model->loadPendingTextures();
    EXPECT_FALSE(model->hasPendingTextures());
    ASSERT_NE(model->materials[0]->texture[0].texture, nullptr);
    EXPECT_EQ(model->materials[0]->texture[0].texture->name, u"dir/a.png");
    // Equal pointers: the components share the loaded texture instead of loading it again.
    EXPECT_EQ(model->components[1]->material.texture[1].texture, model->materials[0]->texture[1].texture);
    EXPECT_EQ(model->components[2]->material.texture[0].texture, nullptr) << "the default material";
    EXPECT_EQ(model->materials[0]->texture[2].texture != nullptr, maps == 3);

    // The writer names each slot's file by its base name.
    std::unique_ptr<Model> back = write(*model);
    ASSERT_NE(back, nullptr);
    // Reading the written file makes the same number of records again.
    EXPECT_EQ(textures_.names.size(), 2 * maps);
    // The folder "dir/" is gone from the name: the texture is looked for beside out.bz3.
    EXPECT_EQ(textures_.names.back(), dir.file(maps == 3 ? "c.png" : "b.png"));
  }
  // (2 + 3) maps, each made once by the first read and once by the read back, is 10. Both models
  // of a round end with the loop body, so their releases are counted by now.
  EXPECT_EQ(textures_.released, 10) << "each model released the texture records it made";
}

TEST_F(Bz3Test, EmptyAndMissingTexturesLogTheirLines) {
  test::Bz3File file;
  file.payloads[0] = test::componentsPayload({});
  file.payloads[1] = test::materialsPayload({test::Bz3Material{}});
  file.payloads[2] = test::emptySkeleton();
  log.take();
  std::unique_ptr<Model> model = read(file.bytes());
  ASSERT_NE(model, nullptr);
  // The whole list is compared, so a further line would fail: the empty ambient and bump maps are
  // passed over in silence.
  EXPECT_EQ(log.take(), (std::vector<std::string>{"info: Loading BZ3/B3D version 1.1", "info: No diffuse map for model"}));
  EXPECT_TRUE(model->components.empty());
  // Without components the size must be 0, not what is left of bounds that no vertex ever set.
  EXPECT_EQ(model->size.x, 0.0f);
}

// The skeleton section as a motion.
std::unique_ptr<Motion> readMotion(const std::string& bytes) {
  return std::unique_ptr<Motion>(
      readBz3Motion(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
}

TEST_F(Bz3Test, RelativeSkeletonsBecomeMotionsOfKind2) {
  test::Bz3File file = test::skinnedSample();
  // Together with the zlib flag below this payload could not be uncompressed, so a reader that
  // touched it would fail.
  file.payloads[0] = {0xFF, 0xFF};  // the motion reader never decodes the components
  file.flags[0] = 1;
  std::unique_ptr<Motion> motion = readMotion(file.bytes());
  ASSERT_NE(motion, nullptr);
  EXPECT_EQ(motion->kind, kMotionRelativeSkeleton);
  ASSERT_EQ(motion->bones.size(), 2u);
  const Bone& arm = *motion->bones[1];
  // Bone and parent names are both lowered, so the link between them still matches.
  EXPECT_EQ(stringView(arm.name), u"arm");
  EXPECT_EQ(stringView(arm.parentName), u"root");
  EXPECT_EQ(arm.position.x, 1.0f);
  ASSERT_EQ(arm.positionTrackCount, 2);
  EXPECT_EQ(arm.positionTrack[1].frame, 10);
  EXPECT_EQ(arm.positionTrack[1].value.y, 1.0f);
  // The length is the frame of the last key, here the arm's at 10.
  EXPECT_EQ(motion->length, 10.0f);
  EXPECT_EQ(stringView(motion->bones[0]->parentName), u"");
}

TEST_F(Bz3Test, AbsoluteSkeletonsSkipTheOptionalKeyValues) {
  Bz3Buffer skeleton;
  bz3WriteU16(skeleton, kBz3SkeletonAbsolute);
  bz3WriteU32(skeleton, 2);
  bz3WriteString(skeleton, "Hip");
  bz3WriteString(skeleton, "");
  // Form 0: the matrix, the rest values and the keys of the bone follow.
  bz3WriteU16(skeleton, 0);
  // 0, 5, 10 and 15 are the multiples of 5 below 16, the diagonal, which makes an identity matrix.
  for (int i = 0; i < 16; ++i) bz3WriteFloat(skeleton, i % 5 == 0 ? 1.0f : 0.0f);
  // The rest position (1, 2, 3), then the rest rotation as x, y, z, w.
  for (float f : {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f}) bz3WriteFloat(skeleton, f);
  bz3WriteU32(skeleton, 1);  // one position key, with flags 0b10101: three values to skip
  bz3WriteU32(skeleton, 24);
  bz3WriteU16(skeleton, 0x15);
  // The flags have three bits set, and each stands for one float before the value: the nines are
  // skipped and (4, 5, 6) is the position.
  for (float f : {9.0f, 9.0f, 9.0f, 4.0f, 5.0f, 6.0f}) bz3WriteFloat(skeleton, f);
  bz3WriteU32(skeleton, 0);  // rotation keys
  bz3WriteU32(skeleton, 1);  // scale keys
  bz3WriteU32(skeleton, 30);
  // No flags, so the value follows at once.
  bz3WriteU16(skeleton, 0);
  for (float f : {2.0f, 2.0f, 2.0f}) bz3WriteFloat(skeleton, f);
  bz3WriteString(skeleton, "Knee");
  bz3WriteString(skeleton, "Hip");
  bz3WriteU16(skeleton, 3);  // another form: only the names
  test::Bz3File file;
  file.payloads[0] = test::componentsPayload({});
  file.payloads[1] = test::materialsPayload({});
  file.payloads[2] = skeleton;
  std::unique_ptr<Motion> motion = readMotion(file.bytes());
  ASSERT_NE(motion, nullptr);
  EXPECT_EQ(motion->kind, kMotionAbsoluteSkeleton);
  ASSERT_EQ(motion->bones.size(), 2u);
  const Bone& hip = *motion->bones[0];
  EXPECT_EQ(hip.baseMatrix.m[15], 1.0f);
  EXPECT_EQ(hip.position.z, 3.0f);
  ASSERT_EQ(hip.positionTrackCount, 1);
  // 9 here would mean that the optional floats were read as the value.
  EXPECT_EQ(hip.positionTrack[0].value.x, 4.0f);
  EXPECT_EQ(hip.scaleTrackCount, 1);
  // The scale key at 30 is later than the position key at 24, so scale tracks count towards the
  // length too.
  EXPECT_EQ(motion->length, 30.0f);
  EXPECT_EQ(stringView(motion->bones[1]->name), u"knee");
  // A bone of another form is kept with its names and without keys, which leaves the order of the
  // bones unchanged.
  EXPECT_EQ(motion->bones[1]->positionTrackCount, 0);

  // The model reader takes the same bone names.
  std::unique_ptr<Model> model = read(file.bytes());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->boneNames, (std::vector<std::u16string>{u"hip", u"knee"}));
}

TEST_F(Bz3Test, SkeletonsOfOtherKindsGiveMotionsWithoutBones) {
  test::Bz3File file = test::skinnedSample();
  file.payloads[2] = test::emptySkeleton(kBz3SkeletonNone);
  file.flags[2] = 0;
  std::unique_ptr<Motion> motion = readMotion(file.bytes());
  ASSERT_NE(motion, nullptr);
  EXPECT_EQ(motion->kind, kMotionWithoutBones);
  EXPECT_TRUE(motion->bones.empty());
  // 70 bytes are the header and 6 bytes of the first section header. A broken layout gives null
  // and a log line, not an exception.
  EXPECT_EQ(readMotion(file.bytes().substr(0, 70)), nullptr);
  EXPECT_EQ(log.take().back(), "warning: Corrupted bz3");

  test::Bz3File nan = test::skinnedSample();
  nan.payloads[2] = test::relativeSkeleton({test::Bz3Bone{"a", "", {std::nanf(""), 0, 0}, {0, 0, 0, 1}, {}, {}}});
  nan.flags[2] = 0;
  // A number that is not finite makes the motion reader throw, unlike in a model's vertices and
  // normals, where it is set to 0.
  EXPECT_THROW(readMotion(nan.bytes()), Bz3ReadError);
}

// The fuzz target's seeds are these files: QUARIX_WRITE_MODEL_SEEDS=1
// rewrites them.
TEST_F(Bz3Test, FuzzSeedsAreTheFilesTheTestsWrite) {
  Model model;
  Material* material = model.addMaterial();
  material->diffuse = 0x80FF40FFu;
  model.useMaterial(addFan(model, 0.0f), 0);
  // Uses the default material, so the seed also holds a component with index -1.
  addFan(model, 1.0f);
  ASSERT_EQ(writeBz3Model(detail::pathFromUtf8(dir.file("written.bz3")), model), 0);
  test::Bz3File version10;
  version10.version = 0x00010000;
  version10.payloads[0] = test::componentsPayload({test::quad(0)});
  // false leaves out the bump map, as version 1.0 requires.
  version10.payloads[1] = test::materialsPayload({test::Bz3Material{}}, false);
  version10.payloads[2] = test::emptySkeleton(kBz3SkeletonNone);
  const std::pair<const char*, std::string> seeds[] = {
      {"written.bz3", test::readFile(dir.file("written.bz3"))},
      {"skinned.bz3", test::skinnedSample().bytes()},
      {"version10.b3d", version10.bytes()},
  };
  const std::string folder = QUARIX_MODEL_SEEDS;
  // Any value turns rewriting on, even an empty one, since just the variable's presence is tested.
  const bool rewrite = std::getenv("QUARIX_WRITE_MODEL_SEEDS") != nullptr;
  for (const auto& [name, bytes] : seeds) {
    const std::string path = folder + "/" + name;
    if (rewrite) test::writeFile(path, bytes);
    // Comes after the rewrite, so a rewriting run also checks what reached the disk. Two of the
    // seeds hold compressed sections, so a compressor that gives other bytes fails here until the
    // seeds are written again.
    EXPECT_EQ(test::readFile(path), bytes) << path << ": run with QUARIX_WRITE_MODEL_SEEDS=1";
    // A seed that the reader refused would lead the fuzzer no further than the first checks.
    EXPECT_NE(read(bytes), nullptr) << name;
  }
}

}  // namespace
}  // namespace quarix
