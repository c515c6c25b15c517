// The material, light and mesh-component records the renderers read.
#include <gtest/gtest.h>

#include "scene3d/records/light.h"
#include "scene3d/records/material.h"
#include "scene3d/mesh_components.h"

namespace quarix {
namespace {

// The packed colours keep alpha in the low byte, so 0x000000FF is opaque black, not zero. The flag
// checks join several fields in one expression, so a failure says that some flag is wrong but not
// which one.
TEST(MaterialRecord, Defaults) {
  Material m;
  initMaterial(m);
  EXPECT_EQ(m.ambient, 0x333333FFu);
  EXPECT_EQ(m.diffuse, 0xCCCCCCFFu);
  EXPECT_EQ(m.specular, 0x000000FFu);
  EXPECT_EQ(m.emissive, 0x000000FFu);
  EXPECT_FLOAT_EQ(m.transparentAlphaRef, 1.0f);
  EXPECT_TRUE(m.gouraudShading && m.lighting && m.zbuffer && m.zwriteEnable && m.bilinearFilter);
  EXPECT_FALSE(m.backfaceCulling || m.trilinearFilter || m.anisotropicFilter || m.normalizeNormals ||
               m.additiveColor || m.transparentAlphaChannel);
  for (const TextureRecord& slot : m.texture) {
    EXPECT_EQ(slot.texture, nullptr);
    EXPECT_FLOAT_EQ(slot.scale.y, 1.0f);
    EXPECT_FLOAT_EQ(slot.translate.x, 0.0f);
  }
}

// The source is changed in two places that a partial copy would miss: a field in the header and a
// field of one texture slot.
TEST(MaterialRecord, CopyTakesTheHeaderToo) {
  Material source;
  initMaterial(source);
  // The address is made up. It is only copied and compared here and must not be dereferenced.
  source.header.layer = reinterpret_cast<void*>(0x1234);
  source.texture[3].lodBias = 2.5f;
  Material destination;
  initMaterial(destination);
  copyMaterial(destination, source);
  EXPECT_EQ(destination.header.layer, source.header.layer);
  EXPECT_FLOAT_EQ(destination.texture[3].lodBias, 2.5f);
}

TEST(MeshComponentRecord, NewComponentHasWhiteZeroVertices) {
  // The second argument is the vertex count, which the loop below relies on when it reads vertices
  // 0 to 3.
  MeshComponent* component = createMeshComponent(kPrimitiveTriangles, 4, 6);
  ASSERT_NE(component, nullptr);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(component->vertices[i].diffuse, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(component->vertices[i].position.x, 0.0f);
  }
  EXPECT_EQ(component->material.diffuse, 0xCCCCCCFFu);
  EXPECT_EQ(component->vbo, nullptr);
  EXPECT_FALSE(component->staticBuffers);
  // The caller owns the component and hands it back here, so its fields must be read before this
  // call.
  destroyMeshComponent(component);
  // A negative vertex count is refused with null, so there is nothing to destroy afterwards.
  EXPECT_EQ(createMeshComponent(kPrimitiveTriangles, -1, 0), nullptr);
}

TEST(LightRecord, DirectionalDefaults) {
  Light light;
  initLightDirectional(light);
  EXPECT_EQ(light.members.lightType, kLightDirectional);
  EXPECT_FLOAT_EQ(light.members.linearAttenuation, 10.0f);
  EXPECT_FLOAT_EQ(light.members.falloffAngle, 180.0f);
  EXPECT_TRUE(light.members.castShadows);
  EXPECT_TRUE(light.placement.world.identity);
}

}  // namespace
}  // namespace quarix
