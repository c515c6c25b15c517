// MESH_2D and MESH_3D: objects that show a Model, normals made on a private
// copy of it, saving it, and the skin transform.
#include <numbers>

#include "objects/values/matrix_ops.h"
#include "scene/mesh_records.h"
#include "scene/visobj_natives.h"
#include "scene3d/model.h"
#include "scene3d/model_files.h"
#include "support/log.h"

namespace quarix {

namespace {

// The parts both classes share.
struct MeshView {
  VisobjRecord* object;
  // References, so that assigning through the view changes the record itself although the view is
  // passed by value.
  Model*& model;
  Model*& ownModel;
  Vec3& native;
};

// The two records nest their VisobjRecord at different depths, four bases down in MESH_2D and two
// in MESH_3D; these overloads hide that from the shared code.
MeshView view(Mesh2dRecord* mesh) { return {&mesh->base.base.base.base, mesh->model, mesh->ownModel, mesh->base.native}; }
MeshView view(Mesh3dRecord* mesh) { return {&mesh->base.base, mesh->model, mesh->ownModel, mesh->base.native}; }

void destroyMesh(MeshView mesh) {
  destroyVisobj(mesh.object);
  // Compared before the delete, so that MODEL is not left pointing at the freed copy; a model of
  // another owner keeps its pointer.
  if (mesh.model == mesh.ownModel) mesh.model = nullptr;
  delete mesh.ownModel;
  mesh.ownModel = nullptr;
}

void calcNormals(MeshView mesh, bool smooth) {
  if (mesh.model == nullptr) return;
  // The shown components belong to the model about to be replaced or reworked, so they are
  // released first and taken up again on both ways out.
  visobjReleaseMeshComponents(mesh.object);
  // With MODEL A and no own model, the first call shows and owns a copy B; the next call finds the
  // two equal and reworks B. If a script then sets MODEL to C, C is copied and B deleted.
  if (mesh.model != mesh.ownModel) {
    // The copy shares the source's materials and textures: the source (a
    // cached model, or one a script object holds) outlives this object.
    Model* copy = mesh.model->clone();
    if (copy == nullptr) {
      logPrintf(kLogError, "calc_normals: the model could not be copied");
      visobjUseModelComponents(mesh.object, mesh.model);
      return;
    }
    // The old copy goes only once the new one exists, so a failed clone leaves both pointers as
    // they were.
    delete mesh.ownModel;
    mesh.model = mesh.ownModel = copy;
  }
  mesh.model->expandIndexedVertices();
  mesh.model->calcFlatNormals();
  if (smooth) mesh.model->calcSmoothNormals();
  visobjUseModelComponents(mesh.object, mesh.model);
  mesh.native = mesh.model->size;
}

void saveAs(const Model* model, const ScriptString* name) {
  if (model == nullptr || isEmptyString(name)) return;
  saveModelFile(toWideOrEmpty(name), *model);
}

void initMeshMembers(bool& smoothed, bool& tangents, bool& binormals, bool& culling) {
  smoothed = true;
  tangents = binormals = false;
  culling = true;
}

// The new transform m acts on a point before the skin does; the matrix
// functions transform column vectors, so that is skin := skin . m.
void applyBeforeSkin(Mat4& skin, Mat4& m) {
  Mat4 result{};
  // The product needs its own matrix, since skin is also an input. With a skin that moves x by 10
  // and an m that scales by 2, x = 1 becomes 2 and then 12, not 22.
  mat4::product(skin, m, result);
  mat4::assign(skin, result);
}

// A placeholder callback that draws on nothing; the model classes install their own after calling
// initMesh2d or initMesh3d.
int32_t renderNothing(VisobjRecord*) { return 0; }

}  // namespace

void initMesh2d(Mesh2dRecord* mesh) {
  if (mesh == nullptr) return;
  initVisobjCameraAnd3d(&mesh->base);
  mesh->model = mesh->ownModel = nullptr;
  initMeshMembers(mesh->isSmoothed, mesh->needTangents, mesh->needBinormals, mesh->backfaceCulling);
  mesh->base.base.base.base.renderCallback = &renderNothing;
}

void initMesh3d(Mesh3dRecord* mesh) {
  if (mesh == nullptr) return;
  initVisobj3d(&mesh->base);
  mesh->model = mesh->ownModel = nullptr;
  mat4::setIdentity(mesh->skin);
  initMeshMembers(mesh->isSmoothed, mesh->needTangents, mesh->needBinormals, mesh->backfaceCulling);
  mesh->base.base.renderCallback = &renderNothing;
}

void destroyMesh2d(Mesh2dRecord* mesh) {
  if (mesh != nullptr) destroyMesh(view(mesh));
}
void destroyMesh3d(Mesh3dRecord* mesh) {
  if (mesh != nullptr) destroyMesh(view(mesh));
}

void mesh2dCalcNormals(Mesh2dRecord* mesh) {
  if (mesh != nullptr) calcNormals(view(mesh), true);
}
void mesh3dCalcNormals(Mesh3dRecord* mesh) {
  if (mesh != nullptr) calcNormals(view(mesh), true);
}
void mesh3dCalcFaceNormals(Mesh3dRecord* mesh) {
  if (mesh != nullptr) calcNormals(view(mesh), false);
}

void mesh2dSaveAs(Mesh2dRecord* mesh, const ScriptString* name) {
  if (mesh != nullptr) saveAs(mesh->model, name);
}
void mesh3dSaveAs(Mesh3dRecord* mesh, const ScriptString* name) {
  if (mesh != nullptr) saveAs(mesh->model, name);
}

void mesh3dRotateXyz(Mesh3dRecord* mesh, float x, float y, float z) {
  if (mesh == nullptr) return;
  // Scripts give degrees and setRotation gets radians: 90 becomes about 1.5708.
  constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;
  Mat4 rotation{};
  mat4::setIdentity(rotation);
  mat4::setRotation(rotation, x * kRadians, y * kRadians, z * kRadians);
  applyBeforeSkin(mesh->skin, rotation);
}

void mesh3dScaleXyz(Mesh3dRecord* mesh, float x, float y, float z) {
  if (mesh == nullptr) return;
  Mat4 scale{};
  mat4::setIdentity(scale);
  scale.m[0] = x;
  scale.m[5] = y;
  scale.m[10] = z;
  // The diagonal was written directly, so the flag has to be cleared by hand to stop the matrix
  // from passing as the identity.
  scale.identity = false;
  applyBeforeSkin(mesh->skin, scale);
}

}  // namespace quarix
