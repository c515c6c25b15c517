// The buffer objects a mesh component is drawn from. They hang on the
// component's device-buffer cell, are made on its first draw, and are filled
// again only when its arrays no longer match what they hold: a component
// that does not change costs no upload after its first frame, and one marked
// static is never compared at all.
#include <cstddef>

#include "renderers/opengl/gl_api.h"
#include "renderers/opengl/opengl_renderer.h"
#include "scene3d/records/mesh_component.h"
#include "support/content_digest.h"

namespace quarix {
namespace {

struct GlMeshBuffers {
  const OpenGLRenderer* owner = nullptr;  // buffer names belong to its context
  GLuint vertexBuffer = 0;
  GLuint indexBuffer = 0;
  int32_t vertexCount = 0;
  int32_t indexCount = 0;
  uint64_t digest = 0;
};

size_t vertexBytes(const MeshComponent& component) {
  return static_cast<size_t>(component.vertexCount) * sizeof(Vertex);
}

size_t indexBytes(const MeshComponent& component) {
  return static_cast<size_t>(component.indexCount) * sizeof(uint16_t);
}

uint64_t arraysDigest(const MeshComponent& component) {
  return contentDigest(component.indices, indexBytes(component),
                       contentDigest(component.vertices, vertexBytes(component)));
}

GlMeshBuffers* buffersOf(const MeshComponent& component) {
  return static_cast<GlMeshBuffers*>(component.deviceVertexBuffer);
}

}  // namespace

void OpenGLRenderer::bindElementBuffer(uint32_t buffer) {
  if (elementBuffer_ == buffer) return;
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
  elementBuffer_ = buffer;
}

void OpenGLRenderer::bindMeshBuffers(MeshComponent& component) {
  GlMeshBuffers* buffers = buffersOf(component);
  if (buffers != nullptr && buffers->owner != this) {
    // Made by a renderer that is gone: its names mean nothing here.
    delete buffers;
    buffers = nullptr;
  }
  if (buffers == nullptr) {
    buffers = new GlMeshBuffers;
    buffers->owner = this;
    glGenBuffers(1, &buffers->vertexBuffer);
    glGenBuffers(1, &buffers->indexBuffer);
    component.deviceVertexBuffer = buffers;
  }
  bindArrayBuffer(buffers->vertexBuffer);
  bindElementBuffer(buffers->indexBuffer);
  const bool resized = buffers->vertexCount != component.vertexCount || buffers->indexCount != component.indexCount;
  if (resized) {
    buffers->digest = arraysDigest(component);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes(component)), component.vertices,
                 component.staticBuffers ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes(component)), component.indices,
                 component.staticBuffers ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
    buffers->vertexCount = component.vertexCount;
    buffers->indexCount = component.indexCount;
    ++meshUploads_;
  } else if (!component.staticBuffers) {
    const uint64_t digest = arraysDigest(component);
    if (digest != buffers->digest) {
      buffers->digest = digest;
      glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes(component)), component.vertices);
      glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes(component)), component.indices);
      ++meshUploads_;
    }
  }
  // The holder a component's maker may give learns the vertex buffer's name.
  if (component.vbo != nullptr) *component.vbo = buffers->vertexBuffer;
}

int OpenGLRenderer::releaseMeshBuffers(MeshComponent* component) {
  if (component == nullptr) return 0;
  GlMeshBuffers* buffers = buffersOf(*component);
  if (buffers == nullptr) return 0;
  if (buffers->owner == this && isReady()) {
    if (arrayBuffer_ == buffers->vertexBuffer) bindArrayBuffer(0);
    if (elementBuffer_ == buffers->indexBuffer) bindElementBuffer(0);
    const GLuint names[] = {buffers->vertexBuffer, buffers->indexBuffer};
    glDeleteBuffers(2, names);
  }
  delete buffers;
  component->deviceVertexBuffer = nullptr;
  if (component->vbo != nullptr) *component->vbo = 0;
  return 0;
}

}  // namespace quarix
