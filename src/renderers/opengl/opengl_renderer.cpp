/*
 * Sets up a fixed-function OpenGL context on the window, then draws meshes and quad batches with
 * it. The constructor runs the set-up through construct(), and the result in ready_ decides
 * whether later calls draw or return early. A frame goes from beginFrame(), which sends pending
 * state and clears, through the draw calls to endFrame(), which swaps. Both draw paths bind their
 * buffers, set the client arrays and then call applyState(). Cached units, bindings and matrix
 * mode skip repeated GL calls, so a direct GL call that changes one of them must also keep its
 * cached value true.
 */
#include "renderers/opengl/opengl_renderer.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "objects/values/matrix_ops.h"
#include "renderers/null/quad_batch.h"
#include "renderers/null/texel_footprint.h"
#include "renderers/opengl/gl_api.h"
#include "renderers/opengl/gl_colour.h"
#include "renderers/opengl/glx_surface.h"
#include "renderers/opengl/texture_filters.h"
#include "renderers/opengl/texture_matrix.h"
#include "renderers/renderer_environment.h"
#include "renderers/texture.h"
#include "scene3d/records/mesh_component.h"
#include "support/log.h"
#include "window/window_manager.h"

namespace quarix {

namespace {

// The first format: 32 colour bits (8 per channel and alpha), at least one
// alpha, 16 depth and 1 stencil bit.
constexpr FramebufferRequest kFirstFormat{24, 1, 16, 1, 0};
// Antialiased formats keep a stencil bit: clipping needs it.
constexpr FramebufferRequest kMultisampleFormats[] = {{24, 8, 16, 1, 4}, {24, 8, 16, 1, 2}};

constexpr int32_t kVertexStride = static_cast<int32_t>(sizeof(Vertex));
constexpr int32_t kBatchStride = static_cast<int32_t>(sizeof(BatchVertex));

// The GL mode of a primitive type, and how many primitives a given number of indices makes.
struct PrimitiveMapping {
  GLenum mode;
  int32_t (*count)(int32_t indices);
};

// Indexed by a component's primitiveType, so the order of the rows matters. Six indices make 2
// triangles as a list but 4 as a strip or fan, since each index after the second adds one.
constexpr PrimitiveMapping kPrimitives[] = {
    {GL_POINTS, [](int32_t n) { return n; }},
    {GL_LINES, [](int32_t n) { return n / 2; }},
    {GL_LINE_STRIP, [](int32_t n) { return n - 1; }},
    {GL_TRIANGLES, [](int32_t n) { return n / 3; }},
    {GL_TRIANGLE_STRIP, [](int32_t n) { return n - 2; }},
    {GL_TRIANGLE_FAN, [](int32_t n) { return n - 2; }},
};

// GL may return null, from which a std::string must not be built, so callers get an empty text
// instead.
const char* glText(GLenum name) {
  const GLubyte* text = glGetString(name);
  return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

// The caches are reset before construct() because its set-up already binds through them. A failed
// set-up leaves the object alive with ready_ false.
OpenGLRenderer::OpenGLRenderer(WindowManager* windowManager_, RendererSwitches& switches)
    : NullRenderer(windowManager_) {
  forgetBindingCaches();
  ready_ = construct(switches);
}

OpenGLRenderer::~OpenGLRenderer() {
  // The buffer can be deleted only while this renderer's context is current. Resetting the surface
  // afterwards destroys the context, so the order must stay.
  if (batchBuffer_ != 0 && isReady()) glDeleteBuffers(1, &batchBuffer_);
  surface_.reset();
}

// The order is fixed by dependencies: a context must be current before GLEW can load entry points,
// and GLEW must be ready before the extension flags and the state set-up are used. Antialiasing
// comes before GLEW because it may replace the context.
bool OpenGLRenderer::construct(RendererSwitches& switches) {
  if (windowManager == nullptr) {
    logPrintf(kLogError, "%s", "unable to create a OpenGL device context.");
    return false;
  }
  surface_ = std::make_unique<GlxSurface>(*windowManager);
  if (!surface_->attach()) {
    logPrintf(kLogError, "%s", "unable to create a OpenGL device context.");
    return false;
  }
  if (!chooseFirstFormat()) return false;
  // The switch is cleared only when multisampling is unsupported. A failure after the old context
  // was released returns true and is caught by the isCurrent() test below.
  if (switches.fsaa && !enableMultisampling()) switches.fsaa = false;
  // Making the antialiased window or its context can fail after the first
  // context was given up; the failure is logged and nothing is drawn.
  if (!surface_->isCurrent()) return false;
  logRendererText();
  if (!initialiseGlew()) return false;
  GLint value = 0;
  glGetIntegerv(GL_MAX_LIGHTS, &value);
  maxLights = value;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
  maxTextureSize_ = value;
  multitexture_ = GLEW_ARB_multitexture != 0 || GLEW_VERSION_1_3 != 0;
  framebufferObjects_ = GLEW_EXT_framebuffer_object != 0;
  // Forgets everything cached so that the first bindings of the set-up really reach GL.
  forgetBindingCaches();
  renderTarget_ = nullptr;
  setDefaultState();
  setUpTextureUnits();
  setVerticalSync(switches);
  // The depth buffer starts undefined: the first frame clears it.
  depthDirty = true;
  return true;
}

// Tries a format with a stencil buffer first and falls back to the same format without one;
// stencilAvailable records which it was. The visual must be adopted before the context is made
// current, because that may replace the window.
bool OpenGLRenderer::chooseFirstFormat() {
  stencilAvailable = surface_->choose(kFirstFormat);
  if (!stencilAvailable) {
    logPrintf(kLogWarning, "%s", "cannot create a device with stencil buffer, disabling stencil buffer.");
    FramebufferRequest withoutStencil = kFirstFormat;
    withoutStencil.stencilBits = 0;
    if (!surface_->choose(withoutStencil)) {
      logPrintf(kLogError, "%s", "unable to find a suitable pixel format.");
      return false;
    }
  }
  if (!surface_->adoptVisual()) {
    logPrintf(kLogError, "%s", "unable to set the pixel format.");
    return false;
  }
  if (!surface_->createContext()) {
    logPrintf(kLogError, "%s", "unable to create a OpenGL rendering context.");
    return false;
  }
  if (!surface_->makeCurrent()) {
    logPrintf(kLogError, "%s", "unable to activate OpenGL rendering context.");
    return false;
  }
  return true;
}

// More than a query: the first format that matches, 4 samples before 2, stays selected in the
// surface for enableMultisampling() to adopt. If none matches, the earlier configuration remains.
bool OpenGLRenderer::isMultisampleSupported() {
  if (!surface_->hasExtension("GLX_ARB_multisample")) return false;
  for (const FramebufferRequest& request : kMultisampleFormats)
    if (surface_->choose(request)) return true;
  return false;
}

// The context is made again on a window with the multisampled visual. A
// failure here leaves no context: the renderer then draws nothing.
bool OpenGLRenderer::enableMultisampling() {
  if (!isMultisampleSupported()) {
    logPrintf(kLogWarning, "%s", "not supported by OpenGL, disabling full screen antialiasing.");
    return false;
  }
  surface_->releaseContext();
  if (!surface_->adoptVisual()) {
    logPrintf(kLogFatal, "%s", "couldn't create window.");
    return true;
  }
  if (!surface_->createContext()) {
    logPrintf(kLogError, "%s", "unable to create a OpenGL rendering context.");
    return true;
  }
  if (!surface_->makeCurrent()) logPrintf(kLogError, "%s", "unable to activate OpenGL rendering context.");
  return true;
}

void OpenGLRenderer::logRendererText() {
  std::string version = glText(GL_VERSION);
  // Keeps the version up to its first blank, so "x.y vendor text" becomes "x.y". Without a blank,
  // find() gives npos and the whole string is kept.
  version = version.substr(0, version.find(' '));
  rendererText_ = "OpenGL " + version + " " + glText(GL_RENDERER) + glText(GL_VENDOR);
  logPrintf(kLogInfo, "%s", rendererText_.c_str());
}

bool OpenGLRenderer::initialiseGlew() {
  GLenum status = GLEW_OK;
  {
    ScopedTimer timer("GLEW initialization");
    // Makes GLEW load every entry point it can find, even for extensions the driver does not list.
    // It must be set before glewInit().
    glewExperimental = GL_TRUE;
    status = glewInit();
  }
  if (status != GLEW_OK) {
    logPrintf(kLogError, "unable to initialize GLEW (%s).", reinterpret_cast<const char*>(glewGetErrorString(status)));
    return false;
  }
  logPrintf(kLogInfo, "GLEW %s", reinterpret_cast<const char*>(glewGetString(GLEW_VERSION)));
  return true;
}

void OpenGLRenderer::setDefaultState() {
  if (stencilAvailable) {
    glClearStencil(0);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  }
  glEnable(GL_POINT_SMOOTH);
  glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
  glEnable(GL_LINE_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  // Rows of pixels are taken as tightly packed. With GL's default of 4, a row of three RGB pixels
  // would count as 12 bytes instead of 9.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPointSize(5.0f);
  glClearDepth(1.0);
  // Lets a later draw at equal depth pass, so geometry can be drawn again over itself.
  glDepthFunc(GL_LEQUAL);
  glCullFace(GL_BACK);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  // The tracked material is chosen before tracking is enabled; otherwise the current colour would
  // briefly overwrite GL's default choice, ambient and diffuse. From here on the diffuse material
  // follows the vertex or current colour.
  glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
}

// Unit 3 holds the white texture and multiplies in the vertex (or lit)
// colour; unit 0 multiplies its texture by the constant (tint × diffuse).
void OpenGLRenderer::setUpTextureUnits() {
  const uint32_t white = 0xFFFFFFFF;
  glGenTextures(1, &whiteTexture_);
  singleStage_ = false;
  if (multitexture_) {
    // A texture unit takes part in combining only with texturing enabled and a complete texture
    // bound, hence the 1 by 1 white one. Its texel is not read by the combiner below.
    activeUnit(3);
    glEnable(GL_TEXTURE_2D);
    bindTexture(3, whiteTexture_);
  } else {
    bindTexture(0, whiteTexture_);
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (multitexture_) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_PRIMARY_COLOR);
    activeUnit(0);
  }
  // These settings apply to unit 0, which the branch above made active again. A constant of 0.5
  // and a texel of 0.8 give 0.4, which unit 3 then multiplies by the primary colour.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_CONSTANT);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_CONSTANT);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_TEXTURE);
}

// Tries the EXT call, which names the window, and then the MESA call, which acts on the current
// context. The interval is sent even when it is 0, so that a driver that synchronises by default
// is told not to. If neither is available, a requested vsync is cleared in the switches.
void OpenGLRenderer::setVerticalSync(RendererSwitches& switches) {
  auto* display = static_cast<Display*>(surface_->display());
  const int interval = switches.vsync ? 1 : 0;
  if (surface_->hasExtension("GLX_EXT_swap_control") && glXSwapIntervalEXT != nullptr) {
    glXSwapIntervalEXT(display, surface_->window(), interval);
    return;
  }
  if (surface_->hasExtension("GLX_MESA_swap_control") && glXSwapIntervalMESA != nullptr) {
    glXSwapIntervalMESA(static_cast<unsigned>(interval));
    return;
  }
  if (!switches.vsync) return;
  logPrintf(kLogInfo, "%s", "not supported by OpenGL, vertical sync disabled.");
  switches.vsync = false;
}

// Sets each cache to a value no real request has: -1 for units and textures, 0 for the matrix
// mode. The next request for each therefore goes through to GL.
void OpenGLRenderer::forgetBindingCaches() {
  activeUnit_ = -1;
  clientUnit_ = -1;
  boundTextures_.fill(-1);
  matrixMode_ = 0;
}

bool OpenGLRenderer::isReady() { return ready_ && surface_ && surface_->isCurrent(); }

// Puts the highest byte first in memory on any machine: 0x11223344 is stored as 11 22 33 44, and a
// colour array of four bytes reads 0x11 as red.
uint32_t OpenGLRenderer::toNativeColor(uint32_t color) { return htonl(color); }

// Draws and swaps one cleared frame before showing the window, so that it does not open on
// undefined contents.
int OpenGLRenderer::presentAndShow() {
  beginFrame();
  endFrame();
  if (windowManager != nullptr) windowManager->showWindow();
  return 0;
}

int OpenGLRenderer::beginFrame() {
  flush();
  primitiveCount = 0;
  if (!ready_) return -1;
  // Colours and viewport set between frames are only marked dirty and are sent here, before the
  // clear that uses the clear colour.
  if (isDirty(kDirtyClearColor)) {
    const auto c = colourFloats(clearColor);
    glClearColor(c[0], c[1], c[2], c[3]);
    setDirty(kDirtyClearColor, false);
  }
  if (isDirty(kDirtyAmbientColor)) {
    const auto c = colourFloats(ambientColor);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c.data());
    setDirty(kDirtyAmbientColor, false);
  }
  if (isDirty(kDirtyViewport)) {
    // GL wants a size rather than a second corner: x from 100 to 740 becomes a width of 640.
    glViewport(viewportX0, viewportY0, std::abs(viewportX1 - viewportX0), std::abs(viewportY1 - viewportY0));
    setDirty(kDirtyViewport, false);
  }
  // Depth is cleared only if something may have written to it since the last clear. As a masked
  // depth buffer would ignore glClear, the mask is opened for the moment of the clear.
  if (!depthDirty) {
    glClear(GL_COLOR_BUFFER_BIT);
    return 0;
  }
  if (!depthWrite) glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!depthWrite) glDepthMask(GL_FALSE);
  depthDirty = false;
  return 0;
}

int OpenGLRenderer::endFrame() {
  flush();
  if (!ready_) return -1;
  // While a render target is set, nothing is swapped and the frame is not counted.
  if (renderTarget_ != nullptr) return 0;
  if (GLEW_GREMEDY_frame_terminator) glFrameTerminatorGREMEDY();
  surface_->swapBuffers();
  // The swap flushes GL by itself, so counting towards the next flush starts again.
  verticesSinceFlush_ = 0;
  ++frameCount;
  return 0;
}

// Chooses the unit that texture binds and environment calls act on; clientUnit() does the same for
// texture coordinate arrays, which GL tracks separately.
void OpenGLRenderer::activeUnit(int32_t unit) {
  if (activeUnit_ == unit) return;
  if (multitexture_) glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  activeUnit_ = unit;
}

void OpenGLRenderer::clientUnit(int32_t unit) {
  if (clientUnit_ == unit || !multitexture_) return;
  glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  clientUnit_ = unit;
}

// Binds on the active unit, which must be `unit`.
void OpenGLRenderer::bindTexture(int32_t unit, uint32_t id) {
  if (boundTextures_[static_cast<size_t>(unit)] == static_cast<int64_t>(id)) return;
  glBindTexture(GL_TEXTURE_2D, id);
  boundTextures_[static_cast<size_t>(unit)] = id;
}

void OpenGLRenderer::matrixMode(uint32_t mode) {
  if (matrixMode_ == mode) return;
  glMatrixMode(mode);
  matrixMode_ = mode;
}

void OpenGLRenderer::bindArrayBuffer(uint32_t buffer) {
  if (arrayBuffer_ == buffer) return;
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  arrayBuffer_ = buffer;
}

namespace {

// Indexed by ClientArray. The four coordinate entries share one GL name, because the client unit
// tells them apart.
constexpr GLenum kClientArrayNames[] = {GL_VERTEX_ARRAY,        GL_NORMAL_ARRAY,        GL_TEXTURE_COORD_ARRAY,
                                        GL_TEXTURE_COORD_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_TEXTURE_COORD_ARRAY,
                                        GL_COLOR_ARRAY};

}  // namespace

// The pointer is taken relative to the array buffer bound at the time of the call, so the right
// buffer must be bound first. Enabling is cached, but the pointer is sent each time. Unit 3 needs
// no coordinates, and without multitexturing only unit 0 has an array.
void OpenGLRenderer::setClientArray(ClientArray array, int32_t stride, const void* pointer) {
  if (array == kTexCoord3) return;
  if (array >= kTexCoord0 && array <= kTexCoord2) {
    const int32_t unit = array - kTexCoord0;
    if (unit > 0 && !multitexture_) return;
    clientUnit(unit);
  }
  bool& enabled = clientArrays_[array];
  if (!enabled) {
    glEnableClientState(kClientArrayNames[array]);
    enabled = true;
  }
  switch (array) {
    case kVertexArray: glVertexPointer(3, GL_FLOAT, stride, pointer); break;
    case kNormalArray: glNormalPointer(GL_FLOAT, stride, pointer); break;
    case kColorArray: glColorPointer(4, GL_UNSIGNED_BYTE, stride, pointer); break;
    default: glTexCoordPointer(2, GL_FLOAT, stride, pointer); break;
  }
}

void OpenGLRenderer::disableClientArray(ClientArray array) {
  bool& enabled = clientArrays_[array];
  if (array == kTexCoord3 || !enabled) return;
  if (array >= kTexCoord0 && array <= kTexCoord2) {
    const int32_t unit = array - kTexCoord0;
    if (unit > 0 && !multitexture_) return;
    clientUnit(unit);
  }
  glDisableClientState(kClientArrayNames[array]);
  enabled = false;
  // After drawing from a colour array the current colour is undefined, and the diffuse material
  // follows it. Both flags are raised so that the material is not taken for up to date.
  if (array == kColorArray) {
    setDirty(kDirtyMaterialDiffuse);
    setDirty(kDirtyMaterial);
  }
}

// From the component's bound index buffer.
void OpenGLRenderer::drawElements(uint32_t mode, const MeshComponent& component) {
  glDrawElements(mode, component.indexCount, GL_UNSIGNED_SHORT, nullptr);
  countDrawnVertices(component.vertexCount);
}

// A frame of many vertices goes to the driver in parts. A software
// rasteriser starts on what it holds only at a flush: flushed once a full
// batch's worth has been drawn, its threads work on that part while this
// thread walks and issues the rest, instead of all of them waiting for the
// swap. (A flush mid-frame changes nothing drawn.)
void OpenGLRenderer::countDrawnVertices(int32_t vertices) {
  verticesSinceFlush_ += vertices;
  if (verticesSinceFlush_ < QuadBatch::kMaxVertices) return;
  glFlush();
  verticesSinceFlush_ = 0;
}

int OpenGLRenderer::drawMeshComponent(MeshComponent* component) {
  // Drawn after everything gathered before it, with its own matrices.
  flush();
  // Components without vertices or indices draw nothing.
  if (component == nullptr || component->vertexCount <= 0 || component->indexCount <= 0 ||
      component->vertices == nullptr || component->indices == nullptr)
    return 0;
  if (!ready_) return -1;
  if (GLEW_GREMEDY_string_marker) glStringMarkerGREMEDY(0, "drawMeshComponent");
  const int32_t type = component->primitiveType;
  // The type comes from the component and indexes the table, so a value outside it is refused
  // before anything is drawn or counted.
  if (type < 0 || type >= static_cast<int32_t>(std::size(kPrimitives))) return -1;
  const PrimitiveMapping& primitive = kPrimitives[type];
  primitiveCount += primitive.count(component->indexCount);

  setMaterial(component->material);
  const RendererEnvironment& environment = rendererEnvironment();
  // The override goes into the renderer's material after setMaterial(), which leaves the
  // component's own mode alone. The flags make sure the new mode is noticed.
  if (environment.showWireframe()) {
    material.renderMode = kRenderModeWireframe;
    setDirty(kDirtyRenderMode);
    setDirty(kDirtyMaterial);
  }

  // Must precede the array calls, which record offsets into the buffer bound here; it also binds
  // the index buffer that drawElements() reads from.
  bindMeshBuffers(*component);
  // Offsets into the bound buffer, passed where GL takes pointers.
  const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
  setClientArray(kVertexArray, kVertexStride, at(offsetof(Vertex, position)));
  const void* texcoords = at(offsetof(Vertex, texcoord0));
  for (int32_t unit = 0; unit < 3; ++unit) {
    const ClientArray array = static_cast<ClientArray>(kTexCoord0 + unit);
    if (material.texture[unit].texture != nullptr)
      setClientArray(array, kVertexStride, texcoords);
    else
      disableClientArray(array);
  }
  setClientArray(kNormalArray, kVertexStride, at(offsetof(Vertex, normal)));
  setClientArray(kColorArray, kVertexStride, at(offsetof(Vertex, diffuse)));

  // Comes after the arrays, since switching off the colour array can mark the material dirty.
  applyState();

  const int32_t renderMode = material.renderMode;
  if (renderMode == kRenderModeNormal || renderMode == kRenderModeWireframe) {
    drawElements(primitive.mode, *component);
  } else if (renderMode >= kRenderModeSolidWireframe && renderMode <= 8) {
    // The filled pass is pushed slightly back in depth, so that the lines drawn over the same
    // geometry win the depth test.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 4.0f);
    drawElements(primitive.mode, *component);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Both states are read back from GL, so that only what was on before is switched on again
    // after the line pass.
    const GLboolean texturing = glIsEnabled(GL_TEXTURE_2D);
    const GLboolean lighting = glIsEnabled(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    // With the array off, the single colour set below holds for every line.
    disableClientArray(kColorArray);
    const auto c = colourFloats(environment.debugColor());
    glColor4f(c[0], c[1], c[2], c[3]);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    drawElements(primitive.mode, *component);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (texturing) glEnable(GL_TEXTURE_2D);
    if (lighting) glEnable(GL_LIGHTING);
  }
  if (depthWrite) depthDirty = true;
  return 0;
}

// One draw for the whole batch from a vertex buffer filled anew each time;
// the arrays the batch does not carry (normals: nothing it draws is lit) are
// switched off and the next mesh switches them on again.
void OpenGLRenderer::drawBatch(const QuadBatch& batch) {
  if (!ready_) return;
  if (batchBuffer_ == 0) glGenBuffers(1, &batchBuffer_);
  bindArrayBuffer(batchBuffer_);
  // Replacing the whole storage lets the driver hand out fresh memory instead of waiting for draws
  // that still read the old contents.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.vertexCount()) * kBatchStride, batch.vertices(),
               GL_STREAM_DRAW);
  // Offsets into the bound buffer, passed where GL takes pointers.
  const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
  setClientArray(kVertexArray, kBatchStride, at(offsetof(BatchVertex, position)));
  for (int32_t unit = 0; unit < 3; ++unit) {
    const ClientArray array = static_cast<ClientArray>(kTexCoord0 + unit);
    if (material.texture[unit].texture != nullptr)
      setClientArray(array, kBatchStride, at(offsetof(BatchVertex, texcoord)));
    else
      disableClientArray(array);
  }
  disableClientArray(kNormalArray);
  setClientArray(kColorArray, kBatchStride, at(offsetof(BatchVertex, colour)));
  applyState();
  // Runs after applyState(), as the filter change acts on the texture bound to unit 0, which a
  // true result leaves active.
  const bool plainFilter = samplesBaseLevelOnly(batch);
  if (plainFilter) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  // The batch's indices are client memory, not a mesh's index buffer.
  bindElementBuffer(0);
  glDrawElements(GL_TRIANGLES, batch.indexCount(), GL_UNSIGNED_SHORT, batch.indices());
  // The filter belongs to the texture object, not to the draw, so it is put back for later uses of
  // the texture.
  if (plainFilter) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, kBaseUnitMipmapFilter);
  if (depthWrite) depthDirty = true;
  countDrawnVertices(batch.vertexCount());
}

// A mipmapped texture on unit 0 that no triangle of the batch shrinks, with
// no level-of-detail bias and no texture transform: the filter named for
// mipmaps would sample the base level linearly all the same. Leaves unit 0
// active.
bool OpenGLRenderer::samplesBaseLevelOnly(const QuadBatch& batch) {
  const TextureRecord& slot = material.texture[0];
  // A positive bias would push sampling to smaller levels even without shrinking, so it rules out
  // the shortcut.
  if (slot.texture == nullptr || !slot.hasMipmaps || slot.lodBias > 0.0f) return false;
  Mat4 transform{};
  buildTextureMatrix(slot.translate, slot.rotate, slot.scale, transform);
  if (!mat4::isIdentity(transform)) return false;
  GLint viewport[4] = {};
  // The viewport is read back from GL as x, y, width and height; the last two scale projected
  // triangles to pixels for comparison with the texture size.
  glGetIntegerv(GL_VIEWPORT, viewport);
  if (batchShrinksTexels(batch, projection, static_cast<float>(viewport[2]), static_cast<float>(viewport[3]),
                         static_cast<float>(slot.texture->width), static_cast<float>(slot.texture->height))) {
    return false;
  }
  activeUnit(0);
  return true;
}

}  // namespace quarix
