/*
 * The fixture opens an X window, builds an OpenGLRenderer on it and installs both the environment
 * and the renderer as services for the length of one test. Tests make meshes with quad or grid,
 * draw them under a projection that maps units to pixels, and read the back buffer with pixel. The
 * window starts with the default visual and can be rebuilt when another one is asked for. TearDown
 * undoes the setup with the window outliving the renderer that points to it.
 */
#include "gl_test_fixture.h"

#include <GL/glew.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>

#include "support/service_registry.h"

namespace quarix {

namespace {

Display* asDisplay(void* display) { return static_cast<Display*>(display); }

}  // namespace

TestWindow::TestWindow(int32_t clientWidth, int32_t clientHeight)
    : WindowManager(0, 0, clientWidth, clientHeight, 0) {
  width = clientWidth;
  height = clientHeight;
  Display* display = XOpenDisplay(nullptr);
  // Without a connection the members stay null and zero, so opened() is false and SetUp stops with
  // a message.
  if (display == nullptr) return;
  display_ = display;
  screen_ = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen_);
  visualId_ = XVisualIDFromVisual(visual);
  window_ = XCreateSimpleWindow(display, RootWindow(display, screen_), 0, 0, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, 0, 0);
}

// The window and colormap belong to the connection, so they are released before it is closed.
TestWindow::~TestWindow() {
  destroyWindow();
  if (display_ != nullptr) XCloseDisplay(asDisplay(display_));
}

// Clearing both ids makes a second call harmless, as when recreateWithVisual fails to make a
// window and the destructor follows.
void TestWindow::destroyWindow() {
  if (display_ == nullptr) return;
  if (window_ != 0) XDestroyWindow(asDisplay(display_), window_);
  if (colormap_ != 0) XFreeColormap(asDisplay(display_), colormap_);
  window_ = 0;
  colormap_ = 0;
}

NativeSurface TestWindow::nativeSurface() const { return {display_, window_, screen_, visualId_}; }

int32_t TestWindow::recreateWithVisual(const NativeVisual& visual) {
  Display* display = asDisplay(display_);
  if (display == nullptr) return -1;
  XVisualInfo pattern{};
  pattern.visualid = visual.visualId;
  int count = 0;
  XVisualInfo* found = XGetVisualInfo(display, VisualIDMask, &pattern, &count);
  // The checks come before destroyWindow, so an unknown visual leaves the old window in place.
  if (found == nullptr || count == 0) return -1;
  destroyWindow();
  const Window root = RootWindow(display, screen_);
  // A window whose visual differs from its parent's needs a colormap made for that visual and a
  // border pixel of its own. Inheriting them from the root would make XCreateWindow fail with
  // BadMatch.
  colormap_ = XCreateColormap(display, root, found->visual, AllocNone);
  XSetWindowAttributes attributes{};
  attributes.colormap = colormap_;
  attributes.border_pixel = 0;
  window_ = XCreateWindow(display, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                          found->depth, InputOutput, found->visual, CWColormap | CWBorderPixel, &attributes);
  visualId_ = found->visualid;
  XFree(found);
  // Xlib buffers requests; waiting here means the server has handled the new window before anyone
  // else uses its id.
  XSync(display, False);
  return window_ != 0 ? 0 : -1;
}

int32_t TestWindow::showWindow() {
  if (display_ == nullptr || window_ == 0) return -1;
  XMapWindow(asDisplay(display_), window_);
  XSync(asDisplay(display_), False);
  return 0;
}

// emplace keeps an existing entry, so a repeated name returns its first id. Ids count from 1: "a",
// "b", "a" give 1, 2, 1.
int TestEnvironment::intern(const std::string& name) {
  return ids_.emplace(name, static_cast<int>(ids_.size()) + 1).first->second;
}

void GlRendererTest::SetUp() {
  if (std::getenv("DISPLAY") == nullptr) {
    // Under CI a missing display is a failure, since a skip there would let the whole suite pass
    // without drawing anything.
    if (std::getenv("CI") != nullptr) FAIL() << "no DISPLAY: run under scripts/with-display.sh";
    GTEST_SKIP() << "no DISPLAY: run under scripts/with-display.sh";
  }
  // The environment is installed before the renderer is constructed and removed only after it is
  // gone.
  services().install<RendererEnvironment>(&environment_);
  window_ = std::make_unique<TestWindow>(kWidth, kHeight);
  ASSERT_TRUE(window_->opened()) << "cannot open the X display";
  renderer_ = std::make_unique<OpenGLRenderer>(window_.get(), switches_);
  ASSERT_TRUE(renderer_->isReady()) << log_.text();
  services().install<Renderer>(renderer_.get());
  std::memset(&identity_, 0, sizeof identity_);
  identity_.m[0] = identity_.m[5] = identity_.m[10] = identity_.m[15] = 1.0f;
  identity_.identity = true;
  useWindowProjection();
  renderer_->setViewport(0, 0, kWidth, kHeight);
  renderer_->setClearColor(0x000000FF);
  // The back buffer is read because the tests never swap, so the drawn scene is still there.
  glReadBuffer(GL_BACK);
}

// googletest calls this even after a skipped or failed SetUp, when the pointers are null and the
// list is empty; each step copes with that.
void GlRendererTest::TearDown() {
  for (MeshComponent* component : components_) destroyMeshComponent(component);
  components_.clear();
  services().install<Renderer>(nullptr);
  renderer_.reset();
  window_.reset();
  services().install<RendererEnvironment>(nullptr);
}

// The matrix is column-major, with the translation in elements 12 to 14. At width 128, x = 0 maps
// to -1, 64 to 0 and 128 to 1. The symmetric depth range makes element 14 zero.
void GlRendererTest::useWindowProjection(int32_t width, int32_t height) {
  std::memset(&projection_, 0, sizeof projection_);
  const float near = -1000.0f, far = 1000.0f;
  projection_.m[0] = 2.0f / static_cast<float>(width);
  projection_.m[5] = 2.0f / static_cast<float>(height);
  projection_.m[10] = -2.0f / (far - near);
  projection_.m[12] = -1.0f;
  projection_.m[13] = -1.0f;
  projection_.m[14] = -(far + near) / (far - near);
  projection_.m[15] = 1.0f;
}

// Neighbouring cells share vertices, so n cells a side need (n + 1)² vertices and 6n² indices: 4
// and 6 for n = 1. n must be at least 1, and at most 255 for the indices to fit in 16 bits.
MeshComponent* GlRendererTest::grid(float x0, float y0, float x1, float y1, int n) {
  MeshComponent* component = createMeshComponent(kPrimitiveTriangles, (n + 1) * (n + 1), n * n * 6);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      Vertex& v = component->vertices[j * (n + 1) + i];
      const float u = static_cast<float>(i) / static_cast<float>(n);
      const float t = static_cast<float>(j) / static_cast<float>(n);
      v.position = {x0 + (x1 - x0) * u, y0 + (y1 - y0) * t, 0.0f};
      v.texcoord0 = {u, t};
      v.normal = {0.0f, 0.0f, 1.0f};
    }
  uint16_t* index = component->indices;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const auto a = static_cast<uint16_t>(j * (n + 1) + i);
      const auto b = static_cast<uint16_t>(a + 1);
      const auto c = static_cast<uint16_t>(a + n + 1);
      const auto d = static_cast<uint16_t>(c + 1);
      // a and b are the lower corners, c and d the upper ones. For n = 1 this gives 0, 1, 3 and 0,
      // 3, 2, both counterclockwise when x1 > x0 and y1 > y0.
      for (uint16_t k : {a, b, d, a, d, c}) *index++ = k;
    }
  component->material.lighting = false;
  component->material.diffuse = 0xFFFFFFFF;
  // The fixture destroys the component in TearDown, so a test must not do so itself.
  components_.push_back(component);
  return component;
}

MeshComponent* GlRendererTest::quad(float x0, float y0, float x1, float y1, float z) {
  MeshComponent* component = grid(x0, y0, x1, y1, 1);
  for (int i = 0; i < 4; ++i) component->vertices[i].position.z = z;
  return component;
}

void GlRendererTest::draw(MeshComponent* component, uint32_t tint, int32_t blendMode) {
  // ASSERT_EQ leaves only this helper; the calling test goes on after a failed draw.
  ASSERT_EQ(renderer_->drawMesh(projection_, identity_, identity_, tint, blendMode, component), 0);
}

Rgba GlRendererTest::pixel(int32_t x, int32_t y) {
  // Reading GL directly: what the renderer has gathered is drawn first.
  renderer_->flush();
  glFinish();
  uint8_t bytes[4] = {};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
  return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

::testing::AssertionResult GlRendererTest::near(const Rgba& actual, const Rgba& expected, bool withAlpha) {
  const size_t channels = withAlpha ? 4 : 3;
  for (size_t i = 0; i < channels; ++i) {
    // Allows for rounding in the colour buffer: 253 passes for 255, 252 does not.
    if (std::abs(actual[i] - expected[i]) > 2)
      return ::testing::AssertionFailure() << "got (" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", "
                                           << actual[3] << "), expected (" << expected[0] << ", " << expected[1]
                                           << ", " << expected[2] << ", " << expected[3] << ")";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace quarix
