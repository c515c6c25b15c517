// OpenGLRenderer: textures, their uploads and mipmaps, render targets and
// reading pixels back.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "images/primitives/pixel_primitives.h"
#include "renderers/opengl/gl_api.h"
#include "renderers/opengl/opengl_renderer.h"
#include "renderers/opengl/opengl_texture.h"
#include "renderers/opengl/texture_filters.h"
#include "support/log.h"

namespace quarix {

namespace {

// Manages textures from creation to deletion, along with drawing into them and reading them back.
// textureCreate makes the GL object and textureRecreate gives it empty storage; the two update
// calls then fill it, and smaller levels come from GL, from buildSoftwareMipmaps or from the
// caller. Render targets draw through a framebuffer object, or into the back buffer with a copy
// afterwards. Calls that change or read pixels flush first, so that quads already gathered are
// drawn with the old contents. The uploads work on unit 0 and then put back the texture recorded
// there, because applyUnit binds again only when told of a change.
struct GlFormat {
  GLenum data;
  GLint internal;
};

// By image type 1..4: one channel, RGB, BGR, RGBA.
constexpr GlFormat kFormats[] = {
    {GL_ALPHA, GL_ALPHA8},
    {GL_RGB, GL_RGB},
    {GL_BGR, 3},
    {GL_RGBA, GL_RGBA},
};

// The smallest level of a mipmapped texture: its 1 × 1 one.
int32_t lastLevelOf(int32_t width, int32_t height) {
  // Only the longer side counts, as the shorter one stays at 1 once it gets there: 256 × 64 gives
  // 8, and 5 × 3 gives 2 (5, 2, 1).
  int32_t level = 0;
  for (int32_t side = std::max(width, height); side > 1; side /= 2) ++level;
  return level;
}

// Guards the index into kFormats: types start at 1, so type 4 reads entry 3.
bool validFormat(int32_t format) { return format >= kImageOneChannel && format <= static_cast<int32_t>(kImageRgba); }

struct StatusText {
  GLenum status;
  const char* text;
};

constexpr StatusText kFramebufferStatusTexts[] = {
    {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT, "FBO has one or several incomplete image attachments."},
    {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT, "FBO missing an image attachment."},
    {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT, "FBO has one or several image attachments with different dimensions."},
    {GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT, "FBO has one or several image attachments with different internal formats."},
    {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT, "FBO has invalid draw buffer."},
    {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT, "FBO has invalid read buffer."},
    {GL_FRAMEBUFFER_UNSUPPORTED_EXT, "FBO format unsupported."},
};

// A status the table does not list still gets a general text, so the result can be logged without
// a null check.
const char* framebufferStatusText(GLenum status) {
  for (const StatusText& entry : kFramebufferStatusTexts)
    if (entry.status == status) return entry.text;
  return "FBO unknown error.";
}

}  // namespace

// Returns null for an unknown format, an unusable size or a missing context. The new texture has
// storage but no defined pixels until the first upload.
Texture* OpenGLRenderer::textureCreate(int32_t format, int32_t flags, int32_t width, int32_t height) {
  if (!validFormat(format) || !ready_) return nullptr;
  if (width <= 0 || height <= 0 || width > maxTextureSize_ || height > maxTextureSize_) {
    logPrintf(kLogError, "OpenGLRenderer::textureCreate: unusable size %dx%d", width, height);
    return nullptr;
  }
  logPrintf(21, "%s:%d", "OpenGLRenderer::textureCreate", __LINE__);
  auto* texture = new OpenGLTexture(format, flags, width, height);
  texture->dataFormat = kFormats[format - 1].data;
  texture->internalFormat = static_cast<uint32_t>(kFormats[format - 1].internal);
  glGenTextures(1, &texture->textureId);
  if (textureRecreate(texture) != 0) {
    textureDrop(texture);
    delete texture;
    return nullptr;
  }
  // Counted only once the storage exists; textureDrop takes the same byteSize off again.
  ++textureCount;
  textureBytes += texture->byteSize;
  logPrintf(20, "texture created (%d texture(s) now using %dK)", textureCount, textureBytes / 1024);
  return texture;
}

// Null pixels reserve the storage and leave its contents undefined. The texture must be bound on
// the active unit, with its two formats already set.
void OpenGLRenderer::specifyLevelZero(OpenGLTexture& texture, const void* pixels) {
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(texture.internalFormat), texture.width, texture.height, 0,
               texture.dataFormat, GL_UNSIGNED_BYTE, pixels);
}

// Storage for every level the texture samples, without pixels. GL makes
// no mipmaps meanwhile: made from storage that holds nothing yet they would
// be thrown away at the first upload, and making them takes longer than
// any upload (a quarter of a second for 2048 × 2048 on a software
// rasteriser).
void OpenGLRenderer::specifyEmptyLevels(OpenGLTexture& texture) {
  if (GLEW_SGIS_generate_mipmap) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_FALSE);
  specifyLevelZero(texture, nullptr);
  if ((texture.flags & kTextureMipmaps) == 0) return;
  int32_t width = texture.width;
  int32_t height = texture.height;
  // The sides halve rounding down, as GL expects of a complete chain: 8 × 2 is followed by 4 × 1,
  // 2 × 1 and 1 × 1. With a level missing, a filter that reads mipmaps would treat the texture as
  // incomplete.
  for (GLint index = 1; width > 1 || height > 1; ++index) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    glTexImage2D(GL_TEXTURE_2D, index, static_cast<GLint>(texture.internalFormat), width, height, 0,
                 texture.dataFormat, GL_UNSIGNED_BYTE, nullptr);
  }
}

// Keeps the texture's GL name but specifies its storage anew, so the old pixels are lost and have
// to be uploaded again.
int OpenGLRenderer::textureRecreate(Texture* base) {
  // Whatever was gathered drawing from the old pixels is drawn first.
  flush();
  logPrintf(21, "%s:%d", "OpenGLRenderer::textureRecreate", __LINE__);
  if (base == nullptr || !validFormat(base->format) || !ready_) return -1;
  auto& texture = static_cast<OpenGLTexture&>(*base);
  activeUnit(0);
  // Wider than a GL name, so that -1 can mean that the binding is not known; 0 is a real binding,
  // that of no texture.
  const int64_t previous = boundTextures_[0];
  bindTexture(0, texture.textureId);
  const bool mipmaps = (texture.flags & kTextureMipmaps) != 0;
  // Decided here and then kept with the texture, so useSoftwareMipmaps has no effect on an
  // existing texture until it is recreated.
  texture.hardwareMipmaps = mipmaps && GLEW_SGIS_generate_mipmap && !softwareMipmapsOnly_;
  // The filters come first: drivers size the storage by whether the
  // minification filter reads mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? kBaseUnitMipmapFilter : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, 3);
  specifyEmptyLevels(texture);
  // Switched on only after the empty levels are in place, so the first upload to level 0 fills the
  // others.
  if (texture.hardwareMipmaps) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);
  if (previous >= 0 && previous != texture.textureId) bindTexture(0, static_cast<uint32_t>(previous));
  return 0;
}

// Frees the GL objects but not the Texture itself, which the caller still has to delete. Without a
// context it returns before touching the totals.
int OpenGLRenderer::textureDrop(Texture* base) {
  flush();
  logPrintf(21, "%s:%d", "OpenGLRenderer::textureDrop", __LINE__);
  if (base == nullptr || !ready_) return -1;
  auto& texture = static_cast<OpenGLTexture&>(*base);
  // GL may give a deleted name to a new texture. A record still holding the old name would then
  // make the new texture look bound already.
  for (int64_t& bound : boundTextures_)
    if (bound == texture.textureId) bound = -1;
  // Must come before the deletions, as leaving the target still uses its framebuffer or copies
  // into its texture.
  if (renderTarget_ == base) setRenderTarget(nullptr);
  if (texture.textureId != 0) glDeleteTextures(1, &texture.textureId);
  texture.textureId = 0;
  // The framebuffer calls may be used only where the extension was found.
  if (framebufferObjects_) {
    if (texture.framebuffer != 0) glDeleteFramebuffersEXT(1, &texture.framebuffer);
    if (texture.depthBuffer != 0) glDeleteRenderbuffersEXT(1, &texture.depthBuffer);
    texture.framebuffer = 0;
    texture.depthBuffer = 0;
  }
  --textureCount;
  textureBytes -= texture.byteSize;
  logPrintf(20, "texture dropped (%d texture(s) now using %dK)", textureCount, textureBytes / 1024);
  return 0;
}

// Replaces a rectangle of level 0 and brings the smaller levels up to date, through GL or
// buildSoftwareMipmaps. The pixels must be in the layout of the texture's dataFormat, one byte for
// each channel.
int OpenGLRenderer::textureUpdateRect(Texture* base, int32_t x, int32_t y, int32_t width, int32_t height,
                                      const void* pixels) {
  flush();
  logPrintf(21, "%s:%d", "OpenGLRenderer::textureUpdateRect", __LINE__);
  if (base == nullptr || pixels == nullptr || !ready_) return -1;
  auto& texture = static_cast<OpenGLTexture&>(*base);
  // The rectangle may touch the far edges but not pass them: in a texture 64 wide, x 60 with width
  // 4 is accepted and width 5 is refused.
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > texture.width || y + height > texture.height) {
    logPrintf(kLogError, "OpenGLRenderer::textureUpdateRect: rectangle %d,%d %dx%d outside the %dx%d texture", x, y,
              width, height, texture.width, texture.height);
    return -1;
  }
  texture.dirty = false;
  activeUnit(0);
  const int64_t previous = boundTextures_[0];
  bindTexture(0, texture.textureId);
  // A full rectangle specifies the level anew, so nothing of the old image has to be kept.
  if (x == 0 && y == 0 && width == texture.width && height == texture.height)
    specifyLevelZero(texture, pixels);
  else
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, texture.dataFormat, GL_UNSIGNED_BYTE, pixels);
  // Has to run before the old binding returns, since it reads and writes whatever is bound on unit
  // 0. It rebuilds the whole chain even for a small rectangle.
  buildSoftwareMipmaps(texture);
  if (previous >= 0 && previous != texture.textureId) bindTexture(0, static_cast<uint32_t>(previous));
  return 0;
}

// Writes one level and leaves the others alone, so a caller that changes level 0 this way must
// supply the smaller levels too.
int OpenGLRenderer::textureUpdateLevel(Texture* base, int32_t level, int32_t x, int32_t y, int32_t width,
                                       int32_t height, const void* pixels) {
  flush();
  logPrintf(21, "%s:%d", "OpenGLRenderer::textureUpdateLevel", __LINE__);
  if (base == nullptr || pixels == nullptr || !ready_) return -1;
  auto& texture = static_cast<OpenGLTexture&>(*base);
  const bool levelExists = level == 0 || (level > 0 && (texture.flags & kTextureMipmaps) != 0 &&
                                          level <= lastLevelOf(texture.width, texture.height));
  // A side that shifts down to 0 counts as 1: level 3 of a 256 × 4 texture is 32 × 1. The shift is
  // made only for a level that exists, as a negative or very large count would be undefined.
  const int32_t levelWidth = levelExists ? std::max(1, texture.width >> level) : 0;
  const int32_t levelHeight = levelExists ? std::max(1, texture.height >> level) : 0;
  if (!levelExists || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > levelWidth ||
      y + height > levelHeight) {
    logPrintf(kLogError,
              "OpenGLRenderer::textureUpdateLevel: rectangle %d,%d %dx%d outside level %d of the %dx%d texture", x, y,
              width, height, level, texture.width, texture.height);
    return -1;
  }
  texture.dirty = false;
  activeUnit(0);
  const int64_t previous = boundTextures_[0];
  bindTexture(0, texture.textureId);
  // Made from level 0, mipmaps would be made again for every piece.
  if (texture.hardwareMipmaps) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_FALSE);
  glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, texture.dataFormat, GL_UNSIGNED_BYTE, pixels);
  // Switching this on makes nothing by itself: GL builds the levels at the next change to level 0,
  // so the ones uploaded here stay.
  if (texture.hardwareMipmaps) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);
  if (previous >= 0 && previous != texture.textureId) bindTexture(0, static_cast<uint32_t>(previous));
  return 0;
}

// Levels 1 and up halved from the level before, down to 1 × 1, when GL does
// not make them itself. The texture is bound on unit 0.
void OpenGLRenderer::buildSoftwareMipmaps(OpenGLTexture& texture) {
  if ((texture.flags & kTextureMipmaps) == 0 || texture.hardwareMipmaps) return;
  if (texture.width <= 1 && texture.height <= 1) return;
  const int32_t channels = texture.bytesPerPixel;
  std::vector<uint8_t> level(static_cast<size_t>(texture.width) * texture.height * channels);
  // As large as level 0, so each smaller level fits and the two buffers can trade places without
  // growing. For 8 × 4 RGBA both have 128 bytes, and the first halved level uses 32.
  std::vector<uint8_t> next(level.size());
  // Read back from GL because the last upload may have covered only a part, and the rest of level
  // 0 is not at hand here.
  glGetTexImage(GL_TEXTURE_2D, 0, texture.dataFormat, GL_UNSIGNED_BYTE, level.data());
  int32_t width = texture.width;
  int32_t height = texture.height;
  for (GLint index = 1; width > 1 || height > 1; ++index) {
    const int32_t halfWidth = width > 1 ? width / 2 : 1;
    const int32_t halfHeight = height > 1 ? height / 2 : 1;
    resize(level.data(), width, height, width * channels, channels, next.data(), halfWidth, halfHeight,
           halfWidth * channels, kInterpolationNearest);
    glTexImage2D(GL_TEXTURE_2D, index, static_cast<GLint>(texture.internalFormat), halfWidth, halfHeight, 0,
                 texture.dataFormat, GL_UNSIGNED_BYTE, next.data());
    // The level just made becomes the source of the next one.
    std::swap(level, next);
    width = halfWidth;
    height = halfHeight;
  }
}

// The framebuffer of a render target, made the first time it is set; an
// incomplete one is reported and replaced by copying the back buffer.
void OpenGLRenderer::setUpRenderTarget(OpenGLTexture& target) {
  activeUnit(0);
  glEnable(GL_TEXTURE_2D);
  bindTexture(0, target.textureId);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Drawing fills level 0 only, so the filter must not read smaller levels that would hold old or
  // undefined pixels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  // Without framebuffer objects the target's framebuffer stays 0, which tells endRenderTarget to
  // copy instead.
  if (framebufferObjects_) {
    glGenRenderbuffersEXT(1, &target.depthBuffer);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, target.depthBuffer);
    // The depth buffer takes the size of the texture, because this extension wants attachments of
    // equal dimensions.
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, target.width, target.height);
    glGenFramebuffersEXT(1, &target.framebuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target.framebuffer);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, target.textureId, 0);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, target.depthBuffer);
    const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    // Back to the window's framebuffer whatever the result; setRenderTarget binds the new one if
    // it was kept.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE_EXT) {
      logPrintf(kLogInfo, "%s", framebufferStatusText(status));
      glDeleteFramebuffersEXT(1, &target.framebuffer);
      glDeleteRenderbuffersEXT(1, &target.depthBuffer);
      target.framebuffer = 0;
      target.depthBuffer = 0;
    }
  }
  // Set after a failure as well, so an incomplete framebuffer is reported once and not built again
  // each time the target is set.
  target.renderTargetReady = true;
}

// Finishes the target held in renderTarget_, which must not be null. With a framebuffer the pixels
// are already in the texture, and unbinding is enough.
void OpenGLRenderer::endRenderTarget() {
  auto& previous = static_cast<OpenGLTexture&>(*renderTarget_);
  if (previous.framebuffer != 0 && framebufferObjects_) {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    return;
  }
  activeUnit(0);
  bindTexture(0, previous.textureId);
  // Copies from the lower left corner of the back buffer, so the target's image must have been
  // drawn there at the texture's own size.
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, previous.width, previous.height);
}

int OpenGLRenderer::setRenderTarget(Texture* target) {
  // The gathered quads belong to the old target and must reach it before the switch.
  flush();
  if (!ready_) return -1;
  // The steps below change bindings behind the state cache, so the next draw has to send
  // everything again.
  raiseAllDirty();
  colorMask = -1;
  bindArrayBuffer(0);
  // Whatever GL holds, every array ends up disabled and recorded so.
  forgetBindingCaches();
  clientArrays_.fill(true);
  for (int array = kVertexArray; array <= kColorArray; ++array) disableClientArray(static_cast<ClientArray>(array));
  forgetBindingCaches();
  // Before renderTarget_ changes, as endRenderTarget finds the old target there. Going straight
  // from one target to another therefore finishes the first one properly.
  if (renderTarget_ != nullptr) endRenderTarget();
  renderTarget_ = target;
  if (target == nullptr) return 0;
  auto& texture = static_cast<OpenGLTexture&>(*target);
  if (!texture.renderTargetReady) setUpRenderTarget(texture);
  // With framebuffer 0, drawing goes to the back buffer and reaches the texture only when the
  // target is left.
  if (texture.framebuffer != 0) glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, texture.framebuffer);
  depthWrite = true;
  depthDirty = true;
  return 0;
}

// Copies a rectangle of level 0 into out, with no gaps between rows; out must have room for width
// × height × bytesPerPixel bytes.
int OpenGLRenderer::readTexturePixels(Texture* base, int32_t x, int32_t y, int32_t width, int32_t height, void* out) {
  flush();
  if (base == nullptr || out == nullptr || !ready_) return -1;
  auto& texture = static_cast<OpenGLTexture&>(*base);
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > texture.width || y + height > texture.height) {
    logPrintf(kLogError, "OpenGLRenderer::readTexturePixels: rectangle %d,%d %dx%d outside the %dx%d texture", x, y,
              width, height, texture.width, texture.height);
    return -1;
  }
  activeUnit(0);
  glEnable(GL_TEXTURE_2D);
  bindTexture(0, texture.textureId);
  const size_t pixelBytes = static_cast<size_t>(texture.bytesPerPixel);
  const size_t rowBytes = static_cast<size_t>(texture.width) * pixelBytes;
  // glGetTexImage returns only whole levels, so the full image is fetched first and the rectangle
  // cut out of it.
  std::vector<uint8_t> whole(rowBytes * static_cast<size_t>(texture.height));
  glGetTexImage(GL_TEXTURE_2D, 0, texture.dataFormat, GL_UNSIGNED_BYTE, whole.data());
  // GL keeps the bottom row first; so does the output.
  auto* target = static_cast<uint8_t*>(out);
  const size_t copyBytes = static_cast<size_t>(width) * pixelBytes;
  // In an RGBA texture 64 wide a row has 256 bytes, so for x 2 and y 3 the first copy starts at
  // byte 3 × 256 + 2 × 4 = 776.
  for (int32_t row = 0; row < height; ++row)
    std::memcpy(target + static_cast<size_t>(row) * copyBytes,
                whole.data() + static_cast<size_t>(y + row) * rowBytes + static_cast<size_t>(x) * pixelBytes, copyBytes);
  return 0;
}

void OpenGLRenderer::forgetTexture(const Texture* texture) {
  NullRenderer::forgetTexture(texture);
  // Only the pointer is dropped, with no copy and no unbinding, so a later setRenderTarget does
  // not touch a texture that may be gone.
  if (renderTarget_ == texture) renderTarget_ = nullptr;
}

}  // namespace quarix
