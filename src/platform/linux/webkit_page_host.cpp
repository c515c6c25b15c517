// Pages on the system's web engine (WebKitGTK 4.1, platform/linux/webkit_api.h):
// off screen in an offscreen window, or embedded in a child window of the
// engine's window. An embedded page lives in a GtkPlug made on that child
// window: the plug is the toolkit's own way to put its window inside a
// foreign one (it reparents itself there, with no window manager needed, as
// under Xvfb), and the child window's owner maps and sizes it.
//
// One web context serves every page of the process: its data (cache,
// cookies, local storage) lives in the engine's own folder under the user's
// data folder, never in another program's. The context is counted: the last
// page to go releases it, and a page going never touches the others.
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "platform/linux/gtk_toolkit.h"
#include "platform/linux/webkit_api.h"
#include "platform/linux/webkit_page_calls.h"
#include "platform/page_host.h"
#include "platform/user_folders.h"

namespace quarix::platform {

namespace {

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

// "<folder>/page.pdf", or "page-2.pdf" and on when that exists; "" when
// the folder is none.
std::string unusedPdfPath(const std::string& folder) {
  if (folder.empty() || folder.front() != '/') return {};
  std::string path = folder + "/page.pdf";
  for (int32_t number = 2; ::access(path.c_str(), F_OK) == 0 && number < 10000; ++number) {
    path = folder + "/page-" + std::to_string(number) + ".pdf";
  }
  return path;
}

class WebKitPageHost final : public PageHost {
public:
  WebKitPageHost(WebKitWebContext* context, int32_t width, int32_t height, uint32_t parentWindow)
      : width_(width), height_(height), embedded_(parentWindow != 0) {
    const WebKitApi& w = api();
    window_ = embedded_ ? w.gtk_plug_new(static_cast<Window>(parentWindow)) : w.gtk_offscreen_window_new();
    view_ = w.webkit_web_view_new_with_context(context);
    // The page is painted in software: an off-screen page's pixels come
    // from the window's surface, which a GL compositor would not fill, and
    // an embedded one shares the display with the engine's own GL.
    w.webkit_settings_set_hardware_acceleration_policy(w.webkit_web_view_get_settings(webView()),
                                                        WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    if (embedded_) {
      // The plug takes the child window's size whenever that changes.
      w.gtk_window_set_default_size(reinterpret_cast<GtkWindow*>(window_), width, height);
    } else {
      w.gtk_widget_set_size_request(view_, width, height);
    }
    w.gtk_container_add(reinterpret_cast<GtkContainer*>(window_), view_);
    connect(view_, "load-changed", &WebKitPageHost::onLoadChanged, this);
    connect(view_, "load-failed", &WebKitPageHost::onLoadFailed, this);
    connect(view_, "web-process-terminated", &WebKitPageHost::onTerminated, this);
    connect(view_, "create", &WebKitPageHost::onCreate, this);
    connect(view_, "mouse-target-changed", &WebKitPageHost::onMouseTarget, this);
    connect(window_, "damage-event", &WebKitPageHost::onDamage, this);
    // "event" comes before the view's own handlers of each kind of event.
    if (embedded_) connect(view_, "event", &WebKitPageHost::onViewEvent, this);
    connect(view_, "notify::title", &WebKitPageHost::onTitle, this);
    connect(view_, "notify::estimated-load-progress", &WebKitPageHost::onProgress, this);
    watchScrolling();
    w.gtk_widget_show_all(window_);
    if (embedded_) {
      // An embedder maps the plug: here the child window's mapping alone
      // shows or hides the page.
      if (GdkWindow* plug = w.gtk_widget_get_window(window_)) w.gdk_window_show(plug);
      if (GdkDisplay* display = w.gdk_display_get_default()) w.gdk_display_flush(display);
    }
  }

  ~WebKitPageHost() override {
    const WebKitApi& w = api();
    const auto matchData = static_cast<GSignalMatchType>(G_SIGNAL_MATCH_DATA);
    w.g_signal_handlers_disconnect_matched(view_, matchData, 0, 0, nullptr, nullptr, this);
    w.g_signal_handlers_disconnect_matched(window_, matchData, 0, 0, nullptr, nullptr, this);
    if (WebKitUserContentManager* content = w.webkit_web_view_get_user_content_manager(webView())) {
      w.g_signal_handlers_disconnect_matched(content, matchData, 0, 0, nullptr, nullptr, this);
    }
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
    if (embedded_) return;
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
  void mouseDown(int32_t x, int32_t y) override { button(GDK_BUTTON_PRESS, x, y); }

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

  void key(uint32_t keySymbol, bool release) override {
    const WebKitApi& w = api();
    GdkWindow* target = w.gtk_widget_get_window(view_);
    if (target == nullptr) return;
    GdkEvent* event = w.gdk_event_new(release ? GDK_KEY_RELEASE : GDK_KEY_PRESS);
    event->key.window = static_cast<GdkWindow*>((w.g_object_ref)(target));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keySymbol;
    deliver(event, true);
  }

  uint64_t frameStamp() const override { return stamp_; }

  bool pixels(std::vector<uint8_t>& rgba, int32_t& width, int32_t& height) override {
    if (embedded_) return snapshotPage(webView(), rgba, width, height);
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
    argbToRgba(w.cairo_image_surface_get_data(image), w.cairo_image_surface_get_stride(image), width, height, rgba);
    w.cairo_surface_destroy(image);
    return true;
  }

  void onInput(std::function<bool(const PageInput&)> listener) override { inputListener_ = std::move(listener); }

  void onEvents(std::function<void()> ready) override { readyListener_ = std::move(ready); }

  std::vector<PageEvent> takeEvents() override {
    std::vector<PageEvent> events(events_.begin(), events_.end());
    events_.clear();
    return events;
  }

  bool canGoBack() const override { return api().webkit_web_view_can_go_back(webView()) != FALSE; }
  bool canGoForward() const override { return api().webkit_web_view_can_go_forward(webView()) != FALSE; }
  void goBack() override { api().webkit_web_view_go_back(webView()); }
  void goForward() override { api().webkit_web_view_go_forward(webView()); }
  void reload() override { api().webkit_web_view_reload(webView()); }
  void stop() override { api().webkit_web_view_stop_loading(webView()); }
  void setZoom(int32_t percent) override { api().webkit_web_view_set_zoom_level(webView(), percent / 100.0); }

  std::string address() const override {
    const char* uri = api().webkit_web_view_get_uri(webView());
    return uri != nullptr ? uri : "";
  }

  ScriptAnswer runScript(const std::string& source, int32_t limitMs) override {
    return evaluateInPage(webView(), source, limitMs);
  }

  bool print(bool prompt, std::string& pdfFile, std::string& why) override {
    pdfFile.clear();
    if (!prompt && !hasDefaultPrinter()) {
      pdfFile = unusedPdfPath(userDirectory("DOCUMENTS"));
      if (pdfFile.empty()) {
        why = "there is no printer, and no documents folder to print into";
        return false;
      }
    }
    return printPage(webView(), embedded_ ? nullptr : window_, prompt, pdfFile, why);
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
    injecting_ = true;
    const WebKitApi& w = api();
    if (GdkDisplay* display = w.gdk_display_get_default()) {
      GdkSeat* seat = w.gdk_display_get_default_seat(display);
      if (seat != nullptr) w.gdk_event_set_device(event, keyboard ? w.gdk_seat_get_keyboard(seat) : w.gdk_seat_get_pointer(seat));
    }
    w.gtk_main_do_event(event);
    w.gdk_event_free(event);
    injecting_ = false;
  }

  // Each page of the view tells the view when it scrolls. A page may send
  // the message itself: it carries nothing.
  void watchScrolling() {
    const WebKitApi& w = api();
    WebKitUserContentManager* content = w.webkit_web_view_get_user_content_manager(webView());
    if (content == nullptr) return;
    connect(content, "script-message-received::quarixScrolled", &WebKitPageHost::onScrolled, this);
    w.webkit_user_content_manager_register_script_message_handler(content, "quarixScrolled");
    WebKitUserScript* script = w.webkit_user_script_new(
        "addEventListener('scroll', () => webkit.messageHandlers.quarixScrolled.postMessage(0), {passive: true});",
        WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    w.webkit_user_content_manager_add_script(content, script);
    w.webkit_user_script_unref(script);
  }

  static void onScrolled(WebKitUserContentManager*, JSCValue*, gpointer self) {
    static_cast<WebKitPageHost*>(self)->post(PageEvent::Kind::scrolled, "");
  }

  void post(PageEvent::Kind kind, std::string text, int32_t number = 0, bool secure = false) {
    // A page that floods its status line cannot grow this without bound.
    constexpr size_t kMostEvents = 256;
    if (events_.size() >= kMostEvents) events_.pop_front();
    events_.push_back({kind, std::move(text), number, secure});
    if (readyListener_) readyListener_();
  }

  // The main page's HTTP status and whether its connection was verified.
  void postCommitted() {
    const WebKitApi& w = api();
    int32_t status = 0;
    if (WebKitWebResource* resource = w.webkit_web_view_get_main_resource(webView())) {
      if (WebKitURIResponse* response = w.webkit_web_resource_get_response(resource)) {
        status = static_cast<int32_t>(w.webkit_uri_response_get_status_code(response));
      }
    }
    GTlsCertificate* certificate = nullptr;
    GTlsCertificateFlags problems{};
    const bool secure = w.webkit_web_view_get_tls_info(webView(), &certificate, &problems) && certificate != nullptr &&
                        problems == 0;
    post(PageEvent::Kind::committed, address(), status, secure);
    post(PageEvent::Kind::historyChanged, "");
  }

  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<WebKitPageHost*>(data);
    if (event == WEBKIT_LOAD_COMMITTED) self->postCommitted();
    if (event != WEBKIT_LOAD_FINISHED) return;
    self->ready_ = true;
    self->post(PageEvent::Kind::finished, self->address());
    self->post(PageEvent::Kind::historyChanged, "");
  }

  static void onTitle(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<WebKitPageHost*>(data);
    // A new navigation first clears the title: that is no title of a page.
    const char* title = api().webkit_web_view_get_title(self->webView());
    if (title != nullptr && *title != '\0') self->post(PageEvent::Kind::titleChanged, title);
  }

  static void onProgress(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<WebKitPageHost*>(data);
    const double done = api().webkit_web_view_get_estimated_load_progress(self->webView());
    self->post(PageEvent::Kind::progress, "", static_cast<int32_t>(done * 100.0 + 0.5));
  }

  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* address, GError* error, gpointer self) {
    std::string text = address != nullptr ? address : "";
    if (error != nullptr && error->message != nullptr) text += std::string(": ") + error->message;
    static_cast<WebKitPageHost*>(self)->post(PageEvent::Kind::loadFailed, std::move(text), failureOf(error));
    return FALSE;
  }

  static int32_t failureOf(const GError* error) {
    if (error == nullptr) return kLoadFailedOther;
    const char* domain = api().g_quark_to_string(error->domain);
    const std::string name = domain != nullptr ? domain : "";
    if (name == "WebKitNetworkError") {
      if (error->code == WEBKIT_NETWORK_ERROR_CANCELLED) return kLoadCancelled;
      if (error->code == WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL) return kLoadUnknownProtocol;
      return kLoadFailedOther;
    }
    if (name == "WebKitPolicyError") return kLoadCancelled;
    if (name == "g-resolver-error-quark") return kLoadHostNotFound;
    if (name == "g-tls-error-quark") return kLoadCertificateInvalid;
    if (name == "g-io-error-quark") {
      switch (error->code) {
        case G_IO_ERROR_CANCELLED: return kLoadCancelled;
        case G_IO_ERROR_CONNECTION_REFUSED:
        case G_IO_ERROR_HOST_UNREACHABLE:
        case G_IO_ERROR_NETWORK_UNREACHABLE: return kLoadConnectFailed;
        case G_IO_ERROR_TIMED_OUT: return kLoadTimedOut;
        case G_IO_ERROR_INVALID_ARGUMENT: return kLoadBadAddress;
        default: return kLoadFailedOther;
      }
    }
    return kLoadFailedOther;
  }

  static void onTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
    static_cast<WebKitPageHost*>(self)->post(PageEvent::Kind::processEnded, terminationReason(reason));
  }

  // Pop-ups have nowhere to go off screen: none is opened.
  static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    const WebKitApi& w = api();
    WebKitURIRequest* request = action != nullptr ? w.webkit_navigation_action_get_request(action) : nullptr;
    const char* uri = request != nullptr ? w.webkit_uri_request_get_uri(request) : nullptr;
    static_cast<WebKitPageHost*>(self)->post(PageEvent::Kind::popupRefused, uri != nullptr ? uri : "");
    return nullptr;
  }

  static void onMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer self) {
    const WebKitApi& w = api();
    const char* link = w.webkit_hit_test_result_context_is_link(hit) ? w.webkit_hit_test_result_get_link_uri(hit) : "";
    static_cast<WebKitPageHost*>(self)->post(PageEvent::Kind::statusText, link != nullptr ? link : "");
  }

  // Pointer and touch input on the page goes to the listener first; TRUE
  // keeps it from the page.
  static gboolean onViewEvent(GtkWidget*, GdkEvent* event, gpointer self) {
    auto* host = static_cast<WebKitPageHost*>(self);
    if (host->injecting_ || !host->inputListener_ || event == nullptr) return FALSE;
    PageInput input{};
    const uint32_t time = api().gdk_event_get_time(event);
    switch (event->type) {
      case GDK_MOTION_NOTIFY:
        input = pointerInput(PageInput::Kind::move, event->motion.x, event->motion.y, 0, time);
        break;
      case GDK_BUTTON_PRESS:
      case GDK_BUTTON_RELEASE:
        input = pointerInput(event->type == GDK_BUTTON_PRESS ? PageInput::Kind::press : PageInput::Kind::release,
                             event->button.x, event->button.y, event->button.button, time);
        break;
      // The toolkit's double and triple presses follow a press the engine
      // already has; the page has them when it had that press.
      case GDK_2BUTTON_PRESS:
      case GDK_3BUTTON_PRESS: return host->lastPressToPage_ ? FALSE : TRUE;
      case GDK_SCROLL:
        // The server makes a whole step of each smooth step's unit, which
        // the engine takes as its own window does.
        input = pointerInput(PageInput::Kind::wheel, event->scroll.x, event->scroll.y, wheelButton(event->scroll),
                             time);
        input.forEngine = input.button != 0;
        // A wheel step the page left unused comes back from the view (for
        // the widgets around it): the same event, which the engine has had.
        if (input.forEngine) {
          const WheelStep step{time, input.x, input.y, input.button};
          if (step == host->lastWheel_) input.forEngine = false;
          host->lastWheel_ = step;
        }
        break;
      case GDK_TOUCH_BEGIN:
      case GDK_TOUCH_UPDATE:
      case GDK_TOUCH_END:
      case GDK_TOUCH_CANCEL:
        input = pointerInput(event->type == GDK_TOUCH_BEGIN    ? PageInput::Kind::touchDown
                             : event->type == GDK_TOUCH_UPDATE ? PageInput::Kind::touchMove
                                                               : PageInput::Kind::touchUp,
                             event->touch.x, event->touch.y, 0, time);
        // The sequence's pointer is the id the toolkit gives each touch.
        input.touch = static_cast<int32_t>(reinterpret_cast<uintptr_t>(event->touch.sequence));
        break;
      // A key pressed on the page: the engine's window has its down too;
      // the page always has the key (and the text it types).
      // A key the page left unused comes back from the view as the same
      // event, which the engine has had.
      case GDK_KEY_PRESS: {
        const PageKey press{time, event->key.hardware_keycode};
        if (press == host->lastKey_) return FALSE;
        host->lastKey_ = press;
        input.kind = PageInput::Kind::keyDown;
        input.keycode = press.keycode;
        input.keyState = event->key.state;
        input.time = time;
        host->inputListener_(input);
        return FALSE;
      }
      default: return FALSE;
    }
    // A wheel event "emulated" is a whole step made from smooth ones.
    input.fromTouch = (input.kind == PageInput::Kind::move || input.kind == PageInput::Kind::press ||
                       input.kind == PageInput::Kind::release) &&
                      api().gdk_event_get_pointer_emulated(event);
    bool toPage = host->inputListener_(input);
    // A release goes where its press went: a script that changes what the
    // page may have on the press (its click) leaves no button held down in
    // the page, nor gives it a release without its press.
    const uint32_t bit = input.button < 32 ? 1u << input.button : 0;
    if (input.kind == PageInput::Kind::release && bit != 0) {
      toPage = (host->pressesToPage_ & bit) != 0;
      host->pressesToPage_ &= ~bit;
    }
    if (input.kind == PageInput::Kind::press) {
      host->lastPressToPage_ = toPage;
      host->pressesToPage_ = toPage ? host->pressesToPage_ | bit : host->pressesToPage_ & ~bit;
    }
    return toPage ? FALSE : TRUE;
  }

  static PageInput pointerInput(PageInput::Kind kind, double x, double y, uint32_t button, uint32_t time) {
    PageInput input{};
    input.kind = kind;
    input.x = pagePixel(x);
    input.y = pagePixel(y);
    input.button = button;
    input.time = time;
    return input;
  }

  static int32_t pagePixel(double value) {
    if (!(value > -1e9 && value < 1e9)) return 0;
    return static_cast<int32_t>(value);
  }

  // The wheel's direction as the server's wheel buttons; 0 for a smooth step.
  static uint32_t wheelButton(const GdkEventScroll& scroll) {
    switch (scroll.direction) {
      case GDK_SCROLL_UP: return 4;
      case GDK_SCROLL_DOWN: return 5;
      case GDK_SCROLL_LEFT: return 6;
      case GDK_SCROLL_RIGHT: return 7;
      case GDK_SCROLL_SMOOTH: return 0;
    }
    return 0;
  }

  static gboolean onDamage(GtkWidget*, GdkEvent*, gpointer self) {
    ++static_cast<WebKitPageHost*>(self)->stamp_;
    return FALSE;
  }

  GtkWidget* window_ = nullptr;
  GtkWidget* view_ = nullptr;
  int32_t width_;
  int32_t height_;
  bool embedded_;
  bool ready_ = false;
  uint64_t stamp_ = 0;
  std::deque<PageEvent> events_;
  std::function<void()> readyListener_;
  std::function<bool(const PageInput&)> inputListener_;
  bool injecting_ = false;       // our own input is being delivered
  bool lastPressToPage_ = true;  // the listener gave the page the last press
  uint32_t pressesToPage_ = 0;    // by button: its press, still held, went to the page
  struct WheelStep {
    uint32_t time = 0;
    int32_t x = 0, y = 0;
    uint32_t button = 0;
    bool operator==(const WheelStep&) const = default;
  };
  WheelStep lastWheel_;
  struct PageKey {
    uint32_t time = 0;
    uint32_t keycode = 0;
    bool operator==(const PageKey&) const = default;
  };
  PageKey lastKey_;
};

}  // namespace

std::unique_ptr<PageHost> createPageHost(int32_t width, int32_t height, std::string& why, uint32_t parentWindow) {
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
  return std::make_unique<WebKitPageHost>(context, width, height, parentWindow);
}

bool clearPageCache(std::string& why) {
  SharedContext& state = shared();
  if (state.context == nullptr) {
    why = "no web page was made yet";
    return false;
  }
  return clearWebCache(state.context, why);
}

std::string takePageHostNotes() {
  SharedContext& state = shared();
  if (state.context == nullptr || state.notesTaken) return {};
  state.notesTaken = true;
  return state.notes;
}

}  // namespace quarix::platform
