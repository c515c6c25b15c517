// Making the X window and the operations scripts drive on it.
#include "window/x11/x11_window_manager.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/scrnsaver.h>

#include "support/log.h"
#include "support/service_registry.h"
#include "support/text_encoding.h"
#include "window/event_routing.h"
#include "window/remote_control_reader.h"
#include "window/x11/x11_atoms.h"
#include "window/x11/x11_drag_source.h"
#include "window/x11/x11_drop_target.h"
#include "window/x11/x11_errors.h"

namespace quarix {

void X11Atoms::intern(Display* display) {
  const char* names[] = {
#define QUARIX_X11_ATOM_NAME(member, name) name,
      QUARIX_X11_ATOMS(QUARIX_X11_ATOM_NAME)
#undef QUARIX_X11_ATOM_NAME
  };
  Atom* slots[] = {
#define QUARIX_X11_ATOM_SLOT(member, name) &member,
      QUARIX_X11_ATOMS(QUARIX_X11_ATOM_SLOT)
#undef QUARIX_X11_ATOM_SLOT
  };
  constexpr int kCount = static_cast<int>(sizeof(names) / sizeof(names[0]));
  Atom values[kCount];
  XInternAtoms(display, const_cast<char**>(names), kCount, False, values);
  for (int i = 0; i < kCount; ++i) *slots[i] = values[i];
}

namespace {

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr unsigned long kMwmHintsFunctions = 1, kMwmHintsDecorations = 2;
constexpr unsigned long kMwmFuncResize = 2, kMwmFuncMove = 4, kMwmFuncMinimize = 8, kMwmFuncMaximize = 16,
                        kMwmFuncClose = 32;
constexpr unsigned long kMwmDecorBorder = 2, kMwmDecorResizeH = 4, kMwmDecorTitle = 8, kMwmDecorMenu = 16,
                        kMwmDecorMinimize = 32, kMwmDecorMaximize = 64;
constexpr long kNetWmStateRemove = 0, kNetWmStateAdd = 1;

// Cursor kinds 1 to 4: arrow, wait, size-all, hand.
constexpr unsigned int kCursorShapes[] = {XC_left_ptr, XC_watch, XC_fleur, XC_hand2};

constexpr long kEventMask = ExposureMask | StructureNotifyMask | FocusChangeMask | EnterWindowMask |
                            LeaveWindowMask | PointerMotionMask | ButtonPressMask | ButtonReleaseMask |
                            KeyPressMask | KeyReleaseMask | PropertyChangeMask;

bool initThreadsOnce() {
  static const bool initialised = XInitThreads() != 0;
  return initialised;
}

bool hasBorder(int32_t decorations) { return (decorations & kDecorationBorder) != 0; }

}  // namespace

X11WindowManager::X11WindowManager(int32_t x_, int32_t y_, int32_t width_, int32_t height_, int32_t decorations_)
    : WindowManager(x_, y_, width_, height_, decorations_) {
  windowThread_ = pthread_self();
  initThreadsOnce();
  installX11ErrorHandlers();
  X11WindowCreation creating;
  errno = 0;
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) {
    logOpenDisplayFailure(errno);
    logPrintf(kLogFatal, "%s", "couldn't create window.");
    return;
  }
  screen_ = DefaultScreen(display_);
  atoms_ = new X11Atoms();
  atoms_->intern(display_);
  windowManagerRunning_ = windowManagerAnswers();
  for (size_t i = 0; i < std::size(kCursorShapes); ++i) cursors_[i + 1] = XCreateFontCursor(display_, kCursorShapes[i]);
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(display_, True, &detectable);
  int errorBase = 0;
  if (XRRQueryExtension(display_, &randrEventBase_, &errorBase)) {
    XRRSelectInput(display_, RootWindow(display_, screen_), RRScreenChangeNotifyMask);
  } else {
    randrEventBase_ = -1;
  }
  XSelectInput(display_, RootWindow(display_, screen_), PropertyChangeMask);
  openXInput();
  dropTarget_ = new X11DropTarget(*this, display_, *atoms_);
  dragSource_ = new X11DragSource(*this, display_, *atoms_);
  setDecorations(decorations);
  if (!createWindow(0, 0)) {
    logPrintf(kLogFatal, "%s", "couldn't create window.");
    return;
  }
  readDisplaySize();
  readWorkArea();
  updateCompositionFlag();
  remotes_ = openRemoteControls(*this).release();
}

X11WindowManager::~X11WindowManager() {
  delete remotes_;
  if (display_ == nullptr) return;
  destroyWindow();
  closeXInput();
  delete dropTarget_;
  delete dragSource_;
  for (unsigned long cursor : cursors_) {
    if (cursor != 0) XFreeCursor(display_, cursor);
  }
  if (inputMethod_ != nullptr) XCloseIM(inputMethod_);
  XCloseDisplay(display_);
  delete atoms_;
}

bool X11WindowManager::windowManagerAnswers() {
  auto readCheck = [this](Window on) -> Window {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(display_, on, atoms_->netSupportingWmCheck, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && count == 1 && format == 32) {
      found = *reinterpret_cast<Window*>(data);
    }
    if (data != nullptr) XFree(data);
    return found;
  };
  const Window check = readCheck(RootWindow(display_, screen_));
  return check != 0 && readCheck(check) == check;
}

bool X11WindowManager::createWindow(unsigned long visualId, int depth) {
  Visual* visual = DefaultVisual(display_, screen_);
  depth_ = DefaultDepth(display_, screen_);
  if (visualId != 0) {
    XVisualInfo wanted{};
    wanted.visualid = visualId;
    int count = 0;
    XVisualInfo* infos = XGetVisualInfo(display_, VisualIDMask, &wanted, &count);
    if (infos == nullptr || count == 0) {
      if (infos != nullptr) XFree(infos);
      logPrintf(kLogError, "XGetVisualInfo found no visual 0x%lx.", visualId);
      return false;
    }
    visual = infos[0].visual;
    depth_ = depth != 0 ? depth : infos[0].depth;
    XFree(infos);
  }
  visualId_ = XVisualIDFromVisual(visual);
  const Window root = RootWindow(display_, screen_);
  {
    // The server answers a window it cannot make with an error that comes
    // later: its answer is awaited here, so that the failure is this call's.
    X11ErrorTrap trap(display_);
    const unsigned long colormapSerial = trap.nextSerial();
    colormap_ = XCreateColormap(display_, root, visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = colormap_;
    attributes.event_mask = kEventMask;
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    const int32_t createX = fullscreen ? 0 : x, createY = fullscreen ? 0 : y;
    const Window made = XCreateWindow(display_, root, createX, createY, static_cast<unsigned>(width > 0 ? width : 1),
                                      static_cast<unsigned>(height > 0 ? height : 1), 0, depth_, InputOutput, visual,
                                      CWColormap | CWEventMask | CWBackPixel | CWBorderPixel, &attributes);
    if (const std::optional<X11Error> error = trap.sync()) {
      const bool colormapFailed = error->serial == colormapSerial;
      logPrintf(kLogError, "%s failed: X error %d (%s).", colormapFailed ? "XCreateColormap" : "XCreateWindow",
                error->code, error->text.c_str());
      // Without its colormap the window was refused too; a refused window
      // leaves its colormap to free.
      if (!colormapFailed) XFreeColormap(display_, colormap_);
      colormap_ = 0;
      return false;
    }
    window = made;
  }
  reportedWidth_ = width;
  reportedHeight_ = height;
  applyClassAndProtocols();
  applyTitle();
  applyMotifHints();
  applyNormalHints();
  applyInitialStates();
  openInputContext();
  reselectTouch();
  if (dropTarget_ != nullptr) dropTarget_->advertise(window);
  if (cursorKind >= 1 && cursorKind <= 4) XDefineCursor(display_, window, cursors_[static_cast<size_t>(cursorKind)]);
  XFlush(display_);
  return true;
}

void X11WindowManager::destroyWindow() {
  if (window == 0) return;
  destroyInputHosts();
  if (inputContext_ != nullptr) {
    XDestroyIC(inputContext_);
    inputContext_ = nullptr;
  }
  XDestroyWindow(display_, window);
  XFreeColormap(display_, colormap_);
  window = 0;
  mapped_ = false;
}

void X11WindowManager::openInputContext() {
  if (inputMethod_ == nullptr) inputMethod_ = XOpenIM(display_, nullptr, nullptr, nullptr);
  if (inputMethod_ == nullptr) return;
  inputContext_ = XCreateIC(inputMethod_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window,
                            XNFocusWindow, window, nullptr);
}

void X11WindowManager::applyClassAndProtocols() {
  XClassHint hint{};
  char name[] = "glimmerdesk";
  hint.res_name = name;
  hint.res_class = name;
  XSetClassHint(display_, window, &hint);
  Atom protocols[] = {atoms_->wmDeleteWindow, atoms_->netWmPing};
  XSetWMProtocols(display_, window, protocols, 2);
  // The window manager needs the process for _NET_WM_PING's "not
  // responding" and tools find the window by it.
  const long pid = static_cast<long>(getpid());
  XChangeProperty(display_, window, atoms_->netWmPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
}

void X11WindowManager::applyTitle() {
  if (window == 0) return;
  const std::string text = wideStringToUtf8(title);
  Xutf8SetWMProperties(display_, window, text.c_str(), text.c_str(), nullptr, 0, nullptr, nullptr, nullptr);
  XChangeProperty(display_, window, atoms_->netWmName, atoms_->utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

void X11WindowManager::applyMotifHints() {
  if (window == 0) return;
  unsigned long functions = kMwmFuncMove | kMwmFuncClose;
  unsigned long frame = 0;
  const bool bordered = hasBorder(decorations) && !fullscreen;
  if (bordered) {
    frame = kMwmDecorBorder | kMwmDecorResizeH;
    if ((decorations & kDecorationTitleBar) != 0) frame |= kMwmDecorTitle;
    if ((decorations & kDecorationIcon) != 0) frame |= kMwmDecorMenu;
    if ((decorations & kDecorationMinimize) != 0) frame |= kMwmDecorMinimize;
    if ((decorations & kDecorationMaximize) != 0) frame |= kMwmDecorMaximize;
  }
  if (bordered || (decorations & kDecorationFixedSize) == 0) functions |= kMwmFuncResize;
  if ((decorations & kDecorationMinimize) != 0) functions |= kMwmFuncMinimize;
  if ((decorations & kDecorationMaximize) != 0) functions |= kMwmFuncMaximize;
  const long hints[5] = {static_cast<long>(kMwmHintsFunctions | kMwmHintsDecorations), static_cast<long>(functions),
                         static_cast<long>(frame), 0, 0};
  XChangeProperty(display_, window, atoms_->motifWmHints, atoms_->motifWmHints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints), 5);
}

void X11WindowManager::applyNormalHints() {
  if (window == 0) return;
  XSizeHints* hints = XAllocSizeHints();
  if (hints == nullptr) return;
  hints->flags = PPosition | USPosition | PWinGravity;
  hints->x = x;
  hints->y = y;
  hints->win_gravity = NorthWestGravity;
  if (minWidth > 0 || minHeight > 0) {
    hints->flags |= PMinSize;
    hints->min_width = minWidth > 0 ? minWidth : 1;
    hints->min_height = minHeight > 0 ? minHeight : 1;
  }
  XSetWMNormalHints(display_, window, hints);
  XFree(hints);
}

// Before the window is mapped the window manager reads _NET_WM_STATE from
// the property itself; afterwards it must be asked by message.
void X11WindowManager::applyInitialStates() {
  std::vector<Atom> states;
  if ((decorations & kDecorationNoTaskbar) != 0) states.push_back(atoms_->netWmStateSkipTaskbar);
  if (fullscreen) states.push_back(atoms_->netWmStateFullscreen);
  if (startMaximized_) {
    states.push_back(atoms_->netWmStateMaximizedVert);
    states.push_back(atoms_->netWmStateMaximizedHorz);
  }
  XChangeProperty(display_, window, atoms_->netWmState, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
}

void X11WindowManager::changeNetState(bool add, unsigned long first, unsigned long second) {
  if (window == 0) return;
  if (!mapped_) {
    applyInitialStates();
    return;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = atoms_->netWmState;
  event.xclient.format = 32;
  event.xclient.data.l[0] = add ? kNetWmStateAdd : kNetWmStateRemove;
  event.xclient.data.l[1] = static_cast<long>(first);
  event.xclient.data.l[2] = static_cast<long>(second);
  event.xclient.data.l[3] = 1;
  XSendEvent(display_, RootWindow(display_, screen_), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
}

int32_t X11WindowManager::setAutoPlayAllowed(bool allowed) {
  autoPlayAllowed = allowed;
  return 0;
}

// A compositing manager owns the selection _NET_WM_CM_S<screen>.
int32_t X11WindowManager::updateCompositionFlag() {
  if (display_ == nullptr) return -1;
  const std::string name = "_NET_WM_CM_S" + std::to_string(screen_);
  const Atom selection = XInternAtom(display_, name.c_str(), False);
  const bool composited = XGetSelectionOwner(display_, selection) != None;
  if (RoutingHost* host = routingHost()) host->compositionFlagChanged(composited);
  return 0;
}

int32_t X11WindowManager::setMinimumSize(int32_t newMinWidth, int32_t newMinHeight) {
  WindowManager::setMinimumSize(newMinWidth, newMinHeight);
  applyNormalHints();
  if (display_ != nullptr) XFlush(display_);
  return 0;
}

bool X11WindowManager::onWindowThread() const {
  return window == 0 || pthread_equal(pthread_self(), windowThread_) != 0;
}

NativeSurface X11WindowManager::nativeSurface() const {
  NativeSurface surface;
  surface.display = display_;
  surface.window = window;
  surface.screen = screen_;
  surface.visualId = visualId_;
  return surface;
}

int32_t X11WindowManager::recreateWithVisual(const NativeVisual& visual) {
  if (display_ == nullptr) return -1;
  X11WindowCreation creating;
  const bool wasMapped = mapped_;
  destroyWindow();
  if (!createWindow(visual.visualId, visual.depth)) {
    logPrintf(kLogFatal, "%s", "couldn't create window.");
    return -1;
  }
  if (wasMapped) showWindow();
  return 0;
}

RoutingHost* X11WindowManager::routingHost() const { return services().find<RoutingHost>(); }

void X11WindowManager::readDisplaySize() {
  RoutingHost* host = routingHost();
  if (host == nullptr) return;
  if (host->desktopChanged(0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_))) onDisplayChange();
}

void X11WindowManager::readWorkArea() {
  RoutingHost* host = routingHost();
  if (host == nullptr) return;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  int32_t area[4] = {0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
  if (XGetWindowProperty(display_, RootWindow(display_, screen_), atoms_->netWorkarea, 0, 4, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) == Success &&
      data != nullptr && count >= 4 && format == 32) {
    const long* values = reinterpret_cast<const long*>(data);
    for (int i = 0; i < 4; ++i) area[i] = static_cast<int32_t>(values[i]);
  }
  if (data != nullptr) XFree(data);
  if (host->workAreaChanged(area[0], area[1], area[2], area[3])) onDisplayChange();
}

void X11WindowManager::readFrameExtents() {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  insetLeft = insetRight = insetTop = insetBottom = 0;
  if (XGetWindowProperty(display_, window, atoms_->netFrameExtents, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && count >= 4 && format == 32) {
    const long* values = reinterpret_cast<const long*>(data);
    insetLeft = static_cast<int32_t>(values[0]);
    insetRight = static_cast<int32_t>(values[1]);
    insetTop = static_cast<int32_t>(values[2]);
    insetBottom = static_cast<int32_t>(values[3]);
  }
  if (data != nullptr) XFree(data);
}

void X11WindowManager::updateScreenSaver() {
  RoutingHost* host = routingHost();
  if (host == nullptr) return;
  const bool suspend = !host->screenSaverAllowed();
  if (suspend == screenSaverSuspended_) return;
  XScreenSaverSuspend(display_, suspend ? True : False);
  screenSaverSuspended_ = suspend;
}

int32_t X11WindowManager::startDrag(const std::u16string& text) {
  if (dragSource_ == nullptr) return -1;
  return dragSource_->start(text) ? 0 : -1;
}

bool X11WindowManager::dragging() const { return dragSource_ != nullptr && dragSource_->active(); }

}  // namespace quarix
