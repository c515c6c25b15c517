// "sky_dome", a textured dome seen from inside behind a 3-D scene, and
// "world", which carries a gravity vector for scripts.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "scene/sky_dome_records.h"
#include "scene/visobj_natives.h"
#include "scene3d/mesh_components.h"
#include "scene3d/model_textures.h"
#include "scene3d/picture_textures.h"
#include "scene3d/sky_dome.h"
#include "support/log.h"
#include "support/service_registry.h"

namespace quarix {

namespace {

// Builds the sky dome's mesh lazily and sets up the defaults of both records. initSkyDome installs
// buildSkyDome as the render callback and leaves the object dirty, so the first draw makes the
// geometry, and later draws return at once until something sets dirty again. A rebuild clamps the
// parameters in the record, drops the old texture, has the shape cut into pieces, gets one mesh
// component per piece, then fills each one and gives it the unlit material and the picture. The
// dome holds its texture through the record's pointer, which is released on every rebuild and on
// destruction.
void releaseTexture(SkyDomeRecord& dome) {
  if (dome.texture == nullptr) return;
  if (ModelTextureRelease* release = services().find<ModelTextureRelease>()) release->release(dome.texture);
  dome.texture = nullptr;
}

// The object's components, one per piece, reused when a single one of the
// same counts is there already.
bool ownPieces(VisobjRecord& object, const SkyDomeShape& shape, const std::vector<SkyDomePiece>& pieces) {
  // A single piece can keep its component across rebuilds. Several pieces are always released and
  // made anew.
  if (pieces.size() == 1) {
    return visobjOwnSingleComponent(&object, kPrimitiveTriangles, pieces[0].vertexCount(shape),
                                    pieces[0].indexCount(shape)) != nullptr;
  }
  visobjReleaseMeshComponents(&object);
  auto** array = static_cast<MeshComponent**>(std::calloc(pieces.size(), sizeof(MeshComponent*)));
  if (array == nullptr) return false;
  object.meshComponents = array;
  // Set before the loop, so that a failure halfway releases the components made so far as the
  // object's own.
  object.ownsMeshComponents = true;
  for (const SkyDomePiece& piece : pieces) {
    MeshComponent* made = createMeshComponent(kPrimitiveTriangles, piece.vertexCount(shape), piece.indexCount(shape));
    if (made == nullptr) {
      visobjReleaseMeshComponents(&object);
      return false;
    }
    // The count grows only after a component exists, so it never covers an empty slot. Indexing by
    // it relies on the release above having left it at 0.
    array[object.meshComponentCount++] = made;
  }
  return true;
}

// Counts out of range are logged and brought within it: none below 1, and no
// more than the pieces can be made of.
int32_t segments(int32_t& value, int32_t most, const char* name) {
  if (value > most) {
    logPrintf(kLogWarning, "sky_dome: %s %d is more than %d segments; %d are used", name, value, most, most);
    value = most;
  }
  return value;
}

// With depth test and depth writes off, the dome neither hides behind nor blocks anything:
// whatever is drawn after it covers it, whatever the radius.
void makeUnlit(Material& material) {
  material.additiveColor = false;
  material.lighting = false;
  material.diffuse = 0xFFFFFFFF;
  material.zbuffer = false;
  material.zwriteEnable = false;
}

}  // namespace

void initSkyDome(SkyDomeRecord* dome) {
  if (dome == nullptr) return;
  initVisobj3d(&dome->base);
  dome->filename = nullptr;
  dome->nx = 30;
  dome->ny = 8;
  dome->radius = 1000.0f;
  dome->textureAmount = 1.0f;
  dome->sphereAmount = 1.0f;
  dome->texture = nullptr;
  dome->base.base.renderCallback = &buildSkyDome;
  // Built at its first draw, with the defaults if nothing is assigned.
  dome->base.base.dirty = true;
}

void destroySkyDome(SkyDomeRecord* dome) {
  if (dome == nullptr) return;
  visobjReleaseMeshComponents(&dome->base.base);
  releaseTexture(*dome);
}

int32_t buildSkyDome(VisobjRecord* object) {
  if (object == nullptr || !object->dirty) return 0;
  auto& dome = *reinterpret_cast<SkyDomeRecord*>(object);
  // Cleared before the work, so a build that fails below is not tried again, or logged again, on
  // each draw; it waits for the next change.
  object->dirty = false;
  dome.textureAmount = std::clamp(dome.textureAmount, 0.0f, 1.0f);
  dome.sphereAmount = std::clamp(dome.sphereAmount, 0.0f, 2.0f);
  releaseTexture(dome);
  if (dome.nx < 1 || dome.ny < 1) {
    logPrintf(kLogWarning, "sky_dome: nx %d and ny %d make no dome; both must be at least 1", dome.nx, dome.ny);
    visobjReleaseMeshComponents(object);
    dome.base.native = {0.0f, 0.0f, 0.0f};
    return 0;
  }
  // segments() writes the limit back into nx and ny, so scripts then read the counts really used.
  const SkyDomeShape shape{segments(dome.nx, kSkyDomeMaxAround, "nx"), segments(dome.ny, kSkyDomeMaxDown, "ny"),
                           dome.radius, dome.textureAmount, dome.sphereAmount};
  const std::vector<SkyDomePiece> pieces = skyDomePieces(shape);
  if (!ownPieces(*object, shape, pieces)) {
    logPrintf(kLogError, "sky_dome: out of memory for %d x %d segments", shape.around, shape.down);
    return 0;
  }
  PictureTextures* pictures = services().find<PictureTextures>();
  if (!isEmptyString(dome.filename) && pictures != nullptr) dome.texture = pictures->load(dome.filename);
  // The box is the full sphere's diameter on each axis: the default radius of 1000 gives 2000 x
  // 2000 x 2000, whatever sphere_amount is.
  const float side = 2.0f * dome.radius;
  for (size_t i = 0; i < pieces.size(); ++i) {
    MeshComponent& component = *object->meshComponents[i];
    fillSkyDomePiece(component, shape, pieces[i]);
    makeUnlit(component.material);
    component.centre = {0.0f, 0.0f, 0.0f};
    component.native = {side, side, side};
    if (dome.texture != nullptr) {
      // A texture_2d record begins with its texture slot.
      copyTextureRecord(component.material.texture[0], *reinterpret_cast<const TextureRecord*>(dome.texture));
    }
  }
  dome.base.native = {side, side, side};
  // Each rebuild overwrites an assigned size with the native one.
  dome.base.size = dome.base.native;
  return 0;
}

void initWorld(WorldRecord* world) {
  if (world == nullptr) return;
  initVisobj3d(&world->base);
  world->gravity = {0.0f, -9.81f, 0.0f};
}

}  // namespace quarix
