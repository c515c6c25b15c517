// Model files by extension, the model cache's entries, and imports through
// the import library of small OBJ, PLY and STL files the tests write, whose
// counts are compared with what the library's own tool ("assimp info")
// reports for them.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "assets/file_cache.h"
#include "assets/package.h"
#include "bz3_fixtures.h"
#include "common/outside_tools.h"
#include "common/temp_dir.h"
#include "log_capture.h"
#include "scene3d/assimp_import.h"
#include "scene3d/model_cache.h"
#include "scene3d/model_files.h"
#include "scene3d/model_textures.h"
#include "support/memory.h"
#include "support/paths.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

// The tests build their paths in UTF-8, while the model functions take UTF-16.
std::u16string wide(const std::string& path) { return detail::pathFromUtf8(path); }

// Records the file names of the texture records made, in place of the
// picture library.
class TextureNames final : public ModelTextureLoader, public ModelTextureRelease {
public:
  // Hands out the address of one of sixteen cells in turn, so up to sixteen records have different
  // addresses; after that they repeat. Nothing is allocated, which is why release has nothing to
  // do.
  Texture2dRecord* create(const std::u16string& fileName) override {
    names.push_back(detail::pathToUtf8(fileName));
    return reinterpret_cast<Texture2dRecord*>(&cells_[names.size() % 16]);
  }
  // Does nothing, so no picture is ever opened and the tests can name textures without writing
  // them.
  void load(Texture2dRecord*, TextureRecord&) override {}
  void release(Texture2dRecord*) override {}
  std::vector<std::string> names;

private:
  struct alignas(16) Cell {
    char bytes[16];
  };
  Cell cells_[16];
};

class ModelFilesTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { gcInit(); }
  void SetUp() override {
    // One object serves both interfaces, so a texture record goes back to the object that made it.
    // The earlier services are kept and put back in TearDown, before textures_ is destroyed.
    previousLoader_ = services().install<ModelTextureLoader>(&textures_);
    previousRelease_ = services().install<ModelTextureRelease>(&textures_);
  }
  void TearDown() override {
    services().install<ModelTextureLoader>(previousLoader_);
    services().install<ModelTextureRelease>(previousRelease_);
  }

  // Passes the path along with the file's bytes, because some readers use the bytes and others
  // open the path themselves. The bytes are gone once this returns, so the model must not depend
  // on them. The caller owns the result.
  std::unique_ptr<Model> load(const std::string& path) {
    const std::string bytes = test::readFile(path);
    return std::unique_ptr<Model>(
        loadModelFile(wide(path), reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
  }

  // Writes a file in the engine's format with one quad, which loads as 4 vertices and 6 indices.
  // The payload order is fixed: components, materials, skeleton. Returns the full path.
  std::string writeQuad(const std::string& name) {
    test::Bz3File file;
    file.payloads[0] = test::componentsPayload({test::quad(0)});
    file.payloads[1] = test::materialsPayload({test::Bz3Material{}});
    file.payloads[2] = test::emptySkeleton();
    test::writeFile(dir.file(name), file.bytes());
    return dir.file(name);
  }

  TextureNames textures_;
  test::TempDir dir;
  test::LogCapture log;

private:
  ModelTextureLoader* previousLoader_ = nullptr;
  ModelTextureRelease* previousRelease_ = nullptr;
};

// The reader is chosen from the extension without regard to case. A name without one gives null
// silently, and an extension nobody reads gives null and a single error.
TEST_F(ModelFilesTest, TheExtensionChoosesTheReader) {
  const std::string quad = writeQuad("quad.BZ3");
  std::unique_ptr<Model> own = load(quad);
  ASSERT_NE(own, nullptr) << "the engine's format in capitals";
  EXPECT_EQ(own->components.size(), 1u);
  // take() returns the lines gathered so far and empties the log, so each later check sees only
  // its own messages.
  log.take();

  EXPECT_EQ(loadModelFile(u"quad", nullptr, 0), nullptr);
  EXPECT_TRUE(log.take().empty()) << "a name without an extension is no file of any reader";

  // The importer opens the file itself: without one it fails, whatever the bytes.
  EXPECT_EQ(load(dir.file("missing.obj")), nullptr);
  std::vector<std::string> lines = log.take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "info: Loading model with assimp.");
  // Only the start is compared, since the rest of the message is the import library's own text.
  EXPECT_EQ(lines[1].rfind("error: ASSIMP failed: ", 0), 0u) << lines[1];

  test::writeFile(dir.file("notes.xyz1"), "not a model");
  EXPECT_EQ(load(dir.file("notes.xyz1")), nullptr);
  // The extension is turned down before the import begins: the line about loading with assimp is
  // missing.
  EXPECT_EQ(log.take(), std::vector<std::string>{"error: File type not supported for assimp loader."});
}

// Three outcomes: another format returns -1 and logs, a name without an extension returns 0 though
// nothing is written, and the engine's format is written and can be read back, here under a
// capital extension.
TEST_F(ModelFilesTest, OnlyTheEnginesFormatIsSaved) {
  std::unique_ptr<Model> model = load(writeQuad("quad.bz3"));
  ASSERT_NE(model, nullptr);
  log.take();
  EXPECT_EQ(saveModelFile(wide(dir.file("copy.obj")), *model), -1);
  EXPECT_EQ(log.take(), std::vector<std::string>{"info: not supported."});
  EXPECT_FALSE(isRegularFile(wide(dir.file("copy.obj"))));
  EXPECT_EQ(saveModelFile(wide(dir.file("copy")), *model), 0);
  EXPECT_FALSE(isRegularFile(wide(dir.file("copy")))) << "nothing is written without an extension";
  EXPECT_EQ(saveModelFile(wide(dir.file("copy.B3D")), *model), 0);
  std::unique_ptr<Model> back = load(dir.file("copy.B3D"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->components[0]->indexCount, 6);
}

// Follows an entry from new to loaded, then through each way of failing. Getting an entry doesn't
// load it, and load() does its work once: later calls repeat the first outcome, good or bad.
TEST_F(ModelFilesTest, CacheEntriesAreSharedLoadOnceAndKeepTheirFailures) {
  const std::u16string name = wide(writeQuad("shared.bz3"));
  ModelCachePointer entry = getModel(name);
  EXPECT_EQ(getModel(name), entry) << "one entry and one model per name";
  EXPECT_EQ(entry->state(), kEntryNew);
  EXPECT_EQ(entry->model(), nullptr);
  ASSERT_TRUE(entry->load());
  Model* model = entry->model();
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(entry->load());
  EXPECT_EQ(entry->model(), model);
  // Must return the model already held, and not read the file a second time. It also pins the
  // entry, so the cache may not purge it from then on.
  EXPECT_EQ(loadModelNow(name), model);
  EXPECT_FALSE(entry->purgeable()) << "loadModelNow pins the entry";

  test::writeFile(dir.file("garbled.bz3"), std::string(100, 'x'));
  test::writeFile(dir.file("plain.txt3"), "no model");
  // A package holding a model of each kind: the engine's own format is read
  // from the package's bytes; the importer opens files by path and finds none.
  {
    Qvx package(wide(dir.file("models.qvx")));
    const std::string quad = test::readFile(dir.file("shared.bz3"));
    const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    package.addPackageResource(0, u"Inside.bz3", reinterpret_cast<const uint8_t*>(quad.data()), quad.size(), 0);
    package.addPackageResource(0, u"inside.obj", reinterpret_cast<const uint8_t*>(obj.data()), obj.size(), 0);
    ASSERT_TRUE(package.writePackage());
  }
  // The path goes on past the package's file name to the resource inside it, as if the package
  // were a folder.
  ModelCachePointer packaged = getModel(wide(dir.file("models.qvx/Inside.bz3")));
  EXPECT_TRUE(packaged->load());
  EXPECT_EQ(packaged->model()->components.size(), 1u);

  // One way a load can fail. The two states differ in how far it got: kEntryCannotOpen when no
  // bytes could be read, kEntryDecodeFailed when there were bytes but no model came of them.
  struct Failure {
    const char* why;
    std::string path;
    int32_t state;
    std::vector<std::string> logged;  // '%' stands for the path
  };
  const Failure failures[] = {
      {"a missing file", dir.file("none.bz3"), kEntryCannotOpen,
       {"warning: ModelCacheEntry::load('%'): the file cannot be read"}},
      {"a missing file of another format", dir.file("none.obj"), kEntryCannotOpen,
       {"warning: ModelCacheEntry::load('%'): the file cannot be read"}},
      {"a damaged file", dir.file("garbled.bz3"), kEntryDecodeFailed,
       {"warning: Corrupted bz3", "warning: ModelCacheEntry::load('%'): no model was read"}},
      {"an extension the importer does not read", dir.file("plain.txt3"), kEntryDecodeFailed,
       {"error: File type not supported for assimp loader.", "warning: ModelCacheEntry::load('%'): no model was read"}},
  };
  for (const Failure& f : failures) {
    ModelCachePointer failed = getModel(wide(f.path));
    // Empties the log just before the load, so that only the lines of load() itself are compared.
    log.take();
    EXPECT_FALSE(failed->load()) << f.why;
    EXPECT_EQ(failed->state(), f.state) << f.why;
    EXPECT_EQ(failed->model(), nullptr) << f.why;
    std::vector<std::string> expected = f.logged;
    for (std::string& line : expected) {
      // Replaces the first mark only, which is enough because no expected line has more than one.
      if (const size_t mark = line.find('%'); mark != std::string::npos) line.replace(mark, 1, f.path);
    }
    EXPECT_EQ(log.take(), expected) << f.why;
    // The entry remembers its failure: the second call returns false without a single log line, so
    // the file wasn't tried again.
    EXPECT_FALSE(failed->load()) << f.why;
    EXPECT_TRUE(log.take().empty()) << f.why << ": not tried again";
  }
  ModelCachePointer importedFromPackage = getModel(wide(dir.file("models.qvx/inside.obj")));
  EXPECT_FALSE(importedFromPackage->load());
  // The state is decode failed and not cannot open: the cache could read the resource, but the
  // importer found no file under that path.
  EXPECT_EQ(importedFromPackage->state(), kEntryDecodeFailed);
}

TEST_F(ModelFilesTest, EntriesLoadOnTheCachesThread) {
  const std::u16string name = wide(writeQuad("later.bz3"));
  ModelCachePointer entry = getModel(name);
  // Returns false because the model isn't there yet; the call only hands the entry to the cache's
  // thread.
  EXPECT_FALSE(modelCache().loadAsync(entry));
  // Polls every 10 ms and gives up after 500 rounds, about five seconds, so a load that never
  // finishes fails the test instead of hanging it. A quick load ends the loop early.
  for (int i = 0; i < 500 && !entry->isLoaded(); ++i) usleep(10000);
  ASSERT_TRUE(entry->isLoaded());
  EXPECT_EQ(entry->model()->components[0]->vertexCount, 4);
}

// The counts "assimp info" gives for a file: its meshes' vertices and faces
// and its materials.
struct ToolCounts {
  // One pair per mesh in the tool's order: vertices first, then faces.
  std::vector<std::pair<int, int>> meshes;
  // Stays -1 when the output has no materials line, which no real count can equal, so the
  // comparison fails.
  int materials = -1;
};

ToolCounts toolCounts(const std::string& path) {
  ToolCounts counts;
  // The path goes into single quotes for the shell, so it must not contain one itself. Error
  // output is thrown away to leave only the report.
  const std::string output = test::runCommand("assimp info '" + path + "' 2>/dev/null");
  // Matches a mesh line such as "  0 (quad): [4 / 0 / 2 |" and captures the first and third
  // numbers, here 4 vertices and 2 faces. The middle number is skipped.
  const std::regex mesh(R"(^\s+\d+ \(.*\): \[(\d+) / \d+ / (\d+) \|)");
  const std::regex materials(R"(^Materials:\s+(\d+))");
  size_t at = 0;
  while (at < output.size()) {
    size_t end = output.find('\n', at);
    // The last line may lack a newline. It then ends with the output, and end + 1 stops the loop.
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(at, end - at);
    std::smatch match;
    if (std::regex_search(line, match, mesh)) counts.meshes.emplace_back(std::stoi(match[1]), std::stoi(match[2]));
    if (std::regex_search(line, match, materials)) counts.materials = std::stoi(match[1]);
    at = end + 1;
  }
  return counts;
}

// Compares the importer with the library's own command-line tool instead of with counts worked out
// by hand. The files cover two meshes with two materials, a fan that shares a vertex, and a format
// that stores each triangle's corners separately.
TEST_F(ModelFilesTest, ImportsHaveTheCountsTheLibrarysToolGives) {
  QUARIX_REQUIRE_TOOL("assimp");
  test::writeFile(dir.file("two.mtl"), "newmtl red\nKd 0.5 0.25 1.0\nnewmtl blue\nKd 0 0 1\n");
  test::writeFile(dir.file("two.obj"),
                  "mtllib two.mtl\n"
                  "o quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                  "usemtl red\nf 1/1 2/2 3/3 4/4\n"
                  "o tri\nv 0 0 1\nv 1 0 1\nv 0 1 1\nusemtl blue\nf 5 6 7\n");
  test::writeFile(dir.file("fan.ply"),
                  "ply\nformat ascii 1.0\nelement vertex 5\nproperty float x\nproperty float y\nproperty float z\n"
                  "element face 3\nproperty list uchar int vertex_indices\nend_header\n"
                  "0 0 0\n1 0 0\n0 1 0\n-1 0 0\n0 -1 0\n3 0 1 2\n3 0 2 3\n3 0 3 4\n");
  test::writeFile(dir.file("wedge.stl"),
                  "solid wedge\n"
                  "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n"
                  "facet normal 0 0 1\nouter loop\nvertex 1 0 0\nvertex 1 1 0\nvertex 0 1 0\nendloop\nendfacet\n"
                  "endsolid wedge\n");
  for (const char* name : {"two.obj", "fan.ply", "wedge.stl"}) {
    const std::string path = dir.file(name);
    const ToolCounts expected = toolCounts(path);
    // Without this a tool that failed to run would look like an importer that made too many
    // components.
    ASSERT_FALSE(expected.meshes.empty()) << name << ": the tool read nothing";
    std::unique_ptr<Model> model(loadModelAssimp(wide(path)));
    ASSERT_NE(model, nullptr) << name;
    ASSERT_EQ(model->components.size(), expected.meshes.size()) << name;
    for (size_t i = 0; i < expected.meshes.size(); ++i) {
      EXPECT_EQ(model->components[i]->vertexCount, expected.meshes[i].first) << name << " mesh " << i;
      // The tool counts faces and the component counts indices, so every face stands for three.
      // This includes the OBJ quad, which must arrive as two triangles.
      EXPECT_EQ(model->components[i]->indexCount, 3 * expected.meshes[i].second) << name << " mesh " << i;
      EXPECT_EQ(model->components[i]->primitiveType, kPrimitiveTriangles);
    }
    EXPECT_EQ(static_cast<int>(model->materials.size()), expected.materials) << name;
  }
}

// The first mesh has texture coordinates and maps and the second has neither, so anything carried
// over from one to the next would show. Both have vertex colours, written as three more numbers
// after each position.
TEST_F(ModelFilesTest, ImportedMaterialsColoursAndTextures) {
  test::writeFile(dir.file("look.mtl"),
                  "newmtl tinted\nKd 0.5 0.25 1.0\nmap_Kd Wood.png\nmap_Ka maps\\light.png\n"
                  "bump height.png\nnorm normal.png\nmap_Ks ../outside.png\n"
                  "newmtl bare\nKd 1 1 1\n");
  test::writeFile(dir.file("look.obj"),
                  "mtllib look.mtl\n"
                  "o a\nv 0 0 0 1 0.5 0\nv 1 0 0 1 0.5 0\nv 0 1 0 1 0.5 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
                  "usemtl tinted\nf 1/1 2/2 3/3\n"
                  "o b\nv 0 0 1 1 0.5 0\nv 1 0 1 1 0.5 0\nv 0 1 1 1 0.5 0\nusemtl bare\nf 4 5 6\n");
  std::unique_ptr<Model> model(loadModelAssimp(wide(dir.file("look.obj"))));
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->components.size(), 2u);
  const MeshComponent& tinted = *model->components[0];
  // Channels are scaled by 255 and cut off, not rounded: 0.5 gives 127.5 and so 0x7F, 0.25 gives
  // 63.75 and so 0x3F. The order is red, green, blue, alpha.
  EXPECT_EQ(tinted.material.diffuse, 0x7F3FFFFFu) << "(0.5, 0.25, 1.0), alpha always 255";
  EXPECT_TRUE(tinted.material.normalizeNormals);
  EXPECT_EQ(tinted.vertices[0].diffuse, 0xFF7F00FFu) << "vertex colour (1, 0.5, 0)";
  EXPECT_EQ(tinted.vertices[1].texcoord0.x, 1.0f);
  const MeshComponent& bare = *model->components[1];
  // Vertex 1 of the first mesh has 1.0 here, so a leftover value would be noticed.
  EXPECT_EQ(bare.vertices[1].texcoord0.x, 0.0f) << "no texture coordinates after a mesh that has them";
  EXPECT_EQ(bare.material.diffuse, 0xFFFFFFFFu);
  // The file gives no normals. The triangle lies flat in z, so a normal worked out from it must
  // point along z.
  EXPECT_NE(tinted.vertices[0].normal.z, 0.0f) << "smooth normals are made";
  // Diffuse, ambient, the normal map before the height map; the specular
  // map leaves the model's folder and is refused.
  EXPECT_EQ(textures_.names, (std::vector<std::string>{dir.file("Wood.png"), dir.file("maps/light.png"),
                                                         dir.file("normal.png")}));
  EXPECT_EQ(model->textures.size(), 3u) << "the model owns its texture records";
}

}  // namespace
}  // namespace quarix
