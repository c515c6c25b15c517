// Off-screen pages on the system's web engine (WebKitGTK 4.1), loaded on
// first use: the engine binary names none of its entry points, so a run
// without pages never loads it. Its headers give the types and signatures
// only; every call goes through the table below.
//
// One web context serves every page of the process: its data (cache,
// cookies, local storage) lives in the engine's own folder under the user's
// data folder, never in another program's. The context is counted: the last
// page to go releases it, and a page going never touches the others.
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "platform/dynamic_library.h"
#include "platform/linux/gtk_toolkit.h"
#include "platform/page_host.h"
#include "platform/user_folders.h"

namespace quarix::platform {

namespace {

// The entries by name; `api.name(...)` calls the library's `name`.
#define QUARIX_WEBKIT_ENTRIES(X)                                                                                     \
  X(g_object_ref) X(g_object_unref) X(g_signal_connect_data) X(g_signal_handlers_disconnect_matched) X(g_free)       \
  X(g_filename_to_uri) X(g_error_free) X(gtk_offscreen_window_new) X(gtk_offscreen_window_get_surface)               \
  X(gtk_window_resize) X(gtk_widget_set_size_request) X(gtk_container_add) X(gtk_widget_show_all)                    \
  X(gtk_widget_destroy) X(gtk_widget_get_window) X(gtk_widget_grab_focus) X(gtk_widget_get_allocated_width)         \
  X(gtk_widget_get_allocated_height) X(gtk_main_do_event) X(gdk_event_new) X(gdk_event_free) X(gdk_event_set_device) \
  X(gdk_display_get_default) X(gdk_display_get_default_seat) X(gdk_seat_get_pointer) X(gdk_seat_get_keyboard)       \
  X(gdk_unicode_to_keyval) X(cairo_image_surface_create) X(cairo_image_surface_get_data)                            \
  X(cairo_image_surface_get_stride) X(cairo_create) X(cairo_set_source_surface) X(cairo_set_source_rgb)             \
  X(cairo_paint) X(cairo_destroy) X(cairo_surface_flush) X(cairo_surface_destroy) X(cairo_surface_status)                   \
  X(webkit_website_data_manager_new) X(webkit_web_context_new_with_website_data_manager)                           \
  X(webkit_web_context_set_sandbox_enabled) X(webkit_web_view_new_with_context) X(webkit_web_view_get_settings)      \
  X(webkit_settings_set_hardware_acceleration_policy) X(webkit_web_view_load_uri) X(webkit_web_view_load_html)      \
  X(webkit_web_view_evaluate_javascript) X(webkit_web_view_stop_loading) X(webkit_hit_test_result_context_is_link)  \
  X(webkit_hit_test_result_get_link_uri)

struct WebKitApi {
#define QUARIX_DECLARE_ENTRY(name) decltype(&::name) name = nullptr;
  QUARIX_WEBKIT_ENTRIES(QUARIX_DECLARE_ENTRY)
#undef QUARIX_DECLARE_ENTRY
  bool loaded = false;
};

const WebKitApi& api() {
  return bindOnce<WebKitApi>("libwebkit2gtk-4.1.so.0", [](const DynamicLibrary& so, WebKitApi& table) {
    bool all = true;
#define QUARIX_BIND_ENTRY(name) all = so.bind(#name, &table.name) && all;
    QUARIX_WEBKIT_ENTRIES(QUARIX_BIND_ENTRY)
#undef QUARIX_BIND_ENTRY
    return all;
  });
}

template <typename Handler>
void connect(gpointer instance, const char* signal, Handler handler, gpointer data) {
  api().g_signal_connect_data(instance, signal, reinterpret_cast<GCallback>(handler), data, nullptr,
                              static_cast<GConnectFlags>(0));
}

// Makes the folder and any missing parent, each 0700 (the user's data
// folder itself may not exist yet either).
bool makePrivateFolders(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) return S_ISDIR(status.st_mode);
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !makePrivateFolders(path.substr(0, slash))) return false;
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// "<user data>/quarix/web"; "" when it cannot be made.
std::string webDataFolder() {
  const std::string data = userDataFolder();
  if (data.empty() || data.front() != '/') return {};
  const std::string web = data + "/quarix/web";
  return makePrivateFolders(web) ? web : std::string();
}

// The web process's sandbox needs new user and mount namespaces for its
// helper; a container that forbids them would kill every page at start, so
// a child process tries first.
bool namespacesAllowed(std::string& why) {
  const pid_t child = ::fork();
  if (child < 0) {
    why = std::string("fork failed: ") + std::strerror(errno);
    return false;
  }
  if (child == 0) _exit(::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 ? 0 : 1);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  why = "this system does not allow new user namespaces";
  return false;
}

bool helperInstalled() { return ::access("/usr/bin/bwrap", X_OK) == 0; }

// The shared context, made with the first page and released with the last.
struct SharedContext {
  WebKitWebContext* context = nullptr;
  int32_t pages = 0;
  std::string notes;
  bool notesTaken = false;
};

SharedContext& shared() {
  static SharedContext context;
  return context;
}

WebKitWebContext* acquireContext(std::string& why) {
  SharedContext& state = shared();
  if (state.context == nullptr) {
    const WebKitApi& w = api();
    const std::string folder = webDataFolder();
    if (folder.empty()) {
      why = "the web data folder cannot be made under the user's data folder";
      return nullptr;
    }
    const std::string cache = folder + "/cache";
    WebKitWebsiteDataManager* manager = w.webkit_website_data_manager_new(
        "base-data-directory", folder.c_str(), "base-cache-directory", cache.c_str(), static_cast<char*>(nullptr));
    state.context = w.webkit_web_context_new_with_website_data_manager(manager);
    w.g_object_unref(manager);
    std::string sandboxWhy;
    if (!helperInstalled()) {
      sandboxWhy = "its helper /usr/bin/bwrap is not installed";
    } else if (namespacesAllowed(sandboxWhy)) {
      w.webkit_web_context_set_sandbox_enabled(state.context, TRUE);
    }
    if (!sandboxWhy.empty()) state.notes = "web pages run without the web process sandbox: " + sandboxWhy;
  }
  ++state.pages;
  return state.context;
}

void releaseContext() {
  SharedContext& state = shared();
  if (state.pages <= 0 || --state.pages > 0) return;
  api().g_object_unref(state.context);
  state.context = nullptr;
}

const char* terminationReason(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return "the web process crashed or could not start";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "the web process used too much memory";
    default: return "the web process was ended";
  }
}

// A full address, or an absolute file path made into one.
std::string addressOf(const std::string& text) {
  if (text.empty() || text.front() != '/') return text;
  gchar* uri = api().g_filename_to_uri(text.c_str(), nullptr, nullptr);
  if (uri == nullptr) return text;
  std::string result = uri;
  api().g_free(uri);
  return result;
}

class WebKitPageHost final : public PageHost {
public:
  WebKitPageHost(WebKitWebContext* context, int32_t width, int32_t height) : width_(width), height_(height) {
    const WebKitApi& w = api();
    window_ = w.gtk_offscreen_window_new();
    view_ = w.webkit_web_view_new_with_context(context);
    // The page is painted in software: its pixels come from the window's
    // surface, which a GL compositor would not fill.
    w.webkit_settings_set_hardware_acceleration_policy(w.webkit_web_view_get_settings(webView()),
                                                        WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    w.gtk_widget_set_size_request(view_, width, height);
    w.gtk_container_add(reinterpret_cast<GtkContainer*>(window_), view_);
    connect(view_, "load-changed", &WebKitPageHost::onLoadChanged, this);
    connect(view_, "load-failed", &WebKitPageHost::onLoadFailed, this);
    connect(view_, "web-process-terminated", &WebKitPageHost::onTerminated, this);
    connect(view_, "create", &WebKitPageHost::onCreate, this);
    connect(view_, "mouse-target-changed", &WebKitPageHost::onMouseTarget, this);
    connect(window_, "damage-event", &WebKitPageHost::onDamage, this);
    w.gtk_widget_show_all(window_);
  }

  ~WebKitPageHost() override {
    const WebKitApi& w = api();
    const auto matchData = static_cast<GSignalMatchType>(G_SIGNAL_MATCH_DATA);
    w.g_signal_handlers_disconnect_matched(view_, matchData, 0, 0, nullptr, nullptr, this);
    w.g_signal_handlers_disconnect_matched(window_, matchData, 0, 0, nullptr, nullptr, this);
    w.webkit_web_view_stop_loading(webView());
    w.gtk_widget_destroy(window_);
    releaseContext();
  }

  WebKitPageHost(const WebKitPageHost&) = delete;
  WebKitPageHost& operator=(const WebKitPageHost&) = delete;

  bool documentReady() const override { return ready_; }

  void resize(int32_t width, int32_t height) override {
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    api().gtk_widget_set_size_request(view_, width, height);
    api().gtk_window_resize(reinterpret_cast<GtkWindow*>(window_), width, height);
    ++stamp_;
  }

  void load(const std::string& address) override {
    api().webkit_web_view_load_uri(webView(), addressOf(address).c_str());
  }

  void html(const std::string& text, const std::string& baseAddress) override {
    api().webkit_web_view_load_html(webView(), text.c_str(), baseAddress.empty() ? nullptr : baseAddress.c_str());
  }

  void setScroll(const std::string& mode) override {
    // The body's scroll bars follow the old attribute's three values.
    const char* overflow = mode == "no" ? "hidden" : mode == "yes" ? "scroll" : "auto";
    const std::string script = std::string("if (document.body) document.body.style.overflow = '") + overflow + "';";
    api().webkit_web_view_evaluate_javascript(webView(), script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                              nullptr);
  }

  void click(int32_t x, int32_t y) override {
    button(GDK_BUTTON_PRESS, x, y);
    button(GDK_BUTTON_RELEASE, x, y);
  }

  void mouseMove(int32_t x, int32_t y) override {
    GdkWindow* target = api().gtk_widget_get_window(view_);
    if (target == nullptr) return;
    GdkEvent* event = api().gdk_event_new(GDK_MOTION_NOTIFY);
    event->motion.window = static_cast<GdkWindow*>((api().g_object_ref)(target));
    event->motion.send_event = TRUE;
    event->motion.time = GDK_CURRENT_TIME;
    event->motion.x = x;
    event->motion.y = y;
    event->motion.x_root = x;
    event->motion.y_root = y;
    deliver(event, false);
  }

  void mouseUp(int32_t x, int32_t y) override { button(GDK_BUTTON_RELEASE, x, y); }

  void focus() override { api().gtk_widget_grab_focus(view_); }

  void typeCharacter(uint32_t codePoint) override {
    const WebKitApi& w = api();
    GdkWindow* target = w.gtk_widget_get_window(view_);
    if (target == nullptr) return;
    w.gtk_widget_grab_focus(view_);
    for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
      GdkEvent* event = w.gdk_event_new(type);
      event->key.window = static_cast<GdkWindow*>((w.g_object_ref)(target));
      event->key.send_event = TRUE;
      event->key.time = GDK_CURRENT_TIME;
      event->key.keyval = w.gdk_unicode_to_keyval(codePoint);
      deliver(event, true);
    }
  }

  uint64_t frameStamp() const override { return stamp_; }

  bool pixels(std::vector<uint8_t>& rgba, int32_t& width, int32_t& height) override {
    const WebKitApi& w = api();
    cairo_surface_t* page = w.gtk_offscreen_window_get_surface(reinterpret_cast<GtkOffscreenWindow*>(window_));
    if (page == nullptr) return false;
    width = width_;
    height = height_;
    cairo_surface_t* image = w.cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (w.cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
      w.cairo_surface_destroy(image);
      return false;
    }
    // White where the window is not yet as large as asked.
    cairo_t* painter = w.cairo_create(image);
    w.cairo_set_source_rgb(painter, 1.0, 1.0, 1.0);
    w.cairo_paint(painter);
    w.cairo_set_source_surface(painter, page, 0, 0);
    w.cairo_paint(painter);
    w.cairo_destroy(painter);
    w.cairo_surface_flush(image);
    const uint8_t* data = w.cairo_image_surface_get_data(image);
    const int stride = w.cairo_image_surface_get_stride(image);
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    uint8_t* out = rgba.data();
    for (int32_t row = 0; row < height; ++row) {
      const uint8_t* in = data + static_cast<ptrdiff_t>(row) * stride;
      for (int32_t column = 0; column < width; ++column, in += 4, out += 4) {
        // Cairo keeps native-endian ARGB words: B, G, R, A in memory here.
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = 0xFF;
      }
    }
    w.cairo_surface_destroy(image);
    return true;
  }

  std::vector<PageEvent> takeEvents() override {
    std::vector<PageEvent> events(events_.begin(), events_.end());
    events_.clear();
    return events;
  }

private:
  WebKitWebView* webView() const { return reinterpret_cast<WebKitWebView*>(view_); }

  void button(GdkEventType type, int32_t x, int32_t y) {
    GdkWindow* target = api().gtk_widget_get_window(view_);
    if (target == nullptr) return;
    GdkEvent* event = api().gdk_event_new(type);
    event->button.window = static_cast<GdkWindow*>((api().g_object_ref)(target));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = x;
    event->button.y = y;
    event->button.x_root = x;
    event->button.y_root = y;
    event->button.button = 1;
    if (type == GDK_BUTTON_RELEASE) event->button.state = GDK_BUTTON1_MASK;
    deliver(event, false);
  }

  // The event goes to the view as if GDK had read it from the server.
  void deliver(GdkEvent* event, bool keyboard) {
    const WebKitApi& w = api();
    if (GdkDisplay* display = w.gdk_display_get_default()) {
      GdkSeat* seat = w.gdk_display_get_default_seat(display);
      if (seat != nullptr) w.gdk_event_set_device(event, keyboard ? w.gdk_seat_get_keyboard(seat) : w.gdk_seat_get_pointer(seat));
    }
    w.gtk_main_do_event(event);
    w.gdk_event_free(event);
  }

  void post(PageEvent::Kind kind, std::string text) {
    // A page that floods its status line cannot grow this without bound.
    constexpr size_t kMostEvents = 256;
    if (events_.size() >= kMostEvents) events_.pop_front();
    events_.push_back({kind, std::move(text)});
  }

  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    if (event == WEBKIT_LOAD_FINISHED) static_cast<WebKitPageHost*>(self)->ready_ = true;
  }

  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* address, GError* error, gpointer self) {
    std::string text = address != nullptr ? address : "";
    if (error != nullptr && error->message != nullptr) text += std::string(": ") + error->message;
    static_cast<WebKitPageHost*>(self)->post(PageEvent::Kind::loadFailed, std::move(text));
    return FALSE;
  }

  static void onTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
    static_cast<WebKitPageHost*>(self)->post(PageEvent::Kind::processEnded, terminationReason(reason));
  }

  // Pop-ups have nowhere to go off screen: none is opened.
  static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer self) {
    static_cast<WebKitPageHost*>(self)->post(PageEvent::Kind::popupRefused, "");
    return nullptr;
  }

  static void onMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer self) {
    const WebKitApi& w = api();
    const char* link = w.webkit_hit_test_result_context_is_link(hit) ? w.webkit_hit_test_result_get_link_uri(hit) : "";
    static_cast<WebKitPageHost*>(self)->post(PageEvent::Kind::statusText, link != nullptr ? link : "");
  }

  static gboolean onDamage(GtkWidget*, GdkEvent*, gpointer self) {
    ++static_cast<WebKitPageHost*>(self)->stamp_;
    return FALSE;
  }

  GtkWidget* window_ = nullptr;
  GtkWidget* view_ = nullptr;
  int32_t width_;
  int32_t height_;
  bool ready_ = false;
  uint64_t stamp_ = 0;
  std::deque<PageEvent> events_;
};

}  // namespace

std::unique_ptr<PageHost> createPageHost(int32_t width, int32_t height, std::string& why) {
  const char* gtkWhy = nullptr;
  if (!gtkStartedHere(&gtkWhy)) {
    why = gtkWhy != nullptr ? gtkWhy : "GTK cannot start";
    return nullptr;
  }
  if (!api().loaded) {
    why = "the web engine library (libwebkit2gtk-4.1.so.0) is not installed";
    return nullptr;
  }
  WebKitWebContext* context = acquireContext(why);
  if (context == nullptr) return nullptr;
  return std::make_unique<WebKitPageHost>(context, width, height);
}

std::string takePageHostNotes() {
  SharedContext& state = shared();
  if (state.context == nullptr || state.notesTaken) return {};
  state.notesTaken = true;
  return state.notes;
}

}  // namespace quarix::platform
