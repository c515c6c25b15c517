/*
 * Overrides the event operations of a back end and hands each one to an EventRouter as a
 * RoutedEvent with its arguments. Window events go to all layers, keys and raw mouse events to the
 * live layers, and clicks, wheels, touches and drops through the router's hit test. The small
 * private helpers pack the arguments, and they reach the router through route(), which finds the
 * routing host when it is first needed. The overrides answer 0 whatever the layers do with the
 * event.
 */
#pragma once
// The window manager the host opens: a platform back end whose event
// operations become script events on the root layers (the routing of
// event_routing.h). `Base` is the back end (the X11 one, or the null one
// that tests drive).

#include "support/service_registry.h"
#include "window/event_routing.h"
#include "window/frame_presenter.h"
#include "window/window_manager.h"

namespace quarix {

// Base must have a virtual function for each override here, and the members width, height and
// quitRequested. These are written with this-> because an unqualified name is not looked up in a
// base that depends on a template parameter.
template <typename Base>
class RoutedWindowManager : public Base {
public:
  // Forwards its arguments to Base, so each back end keeps its own constructor: the null one takes
  // x, y, width, height and decorations.
  template <typename... Arguments>
  explicit RoutedWindowManager(Arguments&&... arguments) : Base(std::forward<Arguments>(arguments)...) {}

  // Does not look for a host as route() does, so the router returned may still have none.
  EventRouter& router() { return router_; }

  int32_t onClose() override {
    route().toAllLayers(RoutedEvent::Quit);
    // Set after the layers were told, and without consulting any answer from them.
    this->quitRequested = true;
    return 0;
  }
  int32_t onResize(int32_t width, int32_t height) override {
    // The size is applied first, so a layer that handles the event finds the presenter and the
    // host already told.
    applySize(width, height);
    route().toAllLayers(RoutedEvent::Resize);
    return 0;
  }
  // A restore also carries the new size: one "on_resize" says both.
  int32_t onRestore() override { return onResize(this->width, this->height); }
  // The new position is dropped: the event carries no arguments.
  int32_t onMove(int32_t, int32_t) override { return windowEvent(RoutedEvent::Move); }
  int32_t onActivate() override { return windowEvent(RoutedEvent::Activate); }
  int32_t onDeactivate() override { return windowEvent(RoutedEvent::Deactivate); }
  int32_t onMinimize() override { return windowEvent(RoutedEvent::Minimize); }
  // The null back end's maximize calls this and then onResize, so the layers get Maximize followed
  // by Resize.
  int32_t onMaximize() override { return windowEvent(RoutedEvent::Maximize); }
  int32_t onDriveMount(const std::string& drive) override { return windowText(RoutedEvent::DriveMount, drive); }
  int32_t onDriveUnmount(const std::string& drive) override { return windowText(RoutedEvent::DriveUnmount, drive); }
  int32_t onLocaleChange() override { return windowEvent(RoutedEvent::LocaleChange); }
  int32_t onDisplayChange() override { return windowEvent(RoutedEvent::DisplayChange); }
  int32_t onCompositionChange() override { return windowEvent(RoutedEvent::CompositionChange); }
  // A power change reaches the layers as StateChange, not under a name of its own.
  int32_t onPowerChange() override { return windowEvent(RoutedEvent::StateChange); }

  // The character travels in the argument that holds the key code for the other key events.
  int32_t onKeyPress(int32_t character, int32_t modifiers) override {
    return key(RoutedEvent::KeyCharacter, character, modifiers);
  }
  int32_t onKeyDown(int32_t code, int32_t modifiers) override { return key(RoutedEvent::KeyDown, code, modifiers); }
  int32_t onKeyDownSink(int32_t code, int32_t modifiers) override {
    return key(RoutedEvent::KeyDownSink, code, modifiers);
  }
  int32_t onKeyUp(int32_t code, int32_t modifiers) override { return key(RoutedEvent::KeyUp, code, modifiers); }

  // The last argument of hit decides who is told after the topmost object: with false, as for both
  // kinds of click, the layer itself; with true, as for presses, releases and wheels, the layer or
  // its capture object.
  int32_t onMouseClick(int32_t x, int32_t y, int32_t buttons) override {
    return hit(RoutedEvent::MouseClick, x, y, buttons, 0, false);
  }
  int32_t onMouseDoubleClick(int32_t x, int32_t y, int32_t buttons) override {
    return hit(RoutedEvent::MouseDoubleClick, x, y, buttons, 0, false);
  }
  int32_t onMouseDown(int32_t x, int32_t y, int32_t buttons) override {
    return hit(RoutedEvent::MouseDown, x, y, buttons, 0, true);
  }
  int32_t onMouseUp(int32_t x, int32_t y, int32_t buttons) override {
    return hit(RoutedEvent::MouseUp, x, y, buttons, 0, true);
  }
  int32_t onMouseDwell(int32_t x, int32_t y, int32_t buttons) override {
    return hit(RoutedEvent::MouseDwell, x, y, buttons, 0, true);
  }
  // Only the two wheel events give hit a delta; the other callers pass 0.
  int32_t onMouseWheel(int32_t x, int32_t y, int32_t buttons, int32_t delta) override {
    return hit(RoutedEvent::MouseWheel, x, y, buttons, delta, true);
  }
  int32_t onMouseHWheel(int32_t x, int32_t y, int32_t buttons, int32_t delta) override {
    return hit(RoutedEvent::MouseHWheel, x, y, buttons, delta, true);
  }
  int32_t onDragComplete(int32_t x, int32_t y, int32_t buttons) override {
    return hit(RoutedEvent::DragComplete, x, y, buttons, 0, true);
  }
  // A drag from another program: its enter reaches the layers only, its
  // moves enter and leave objects as the pointer's do (with lists of their
  // own), and the drop goes to the topmost object with "on_drop" and then
  // to the layer or its capture object.
  int32_t onDragEnter(int32_t x, int32_t y, int32_t buttons) override {
    route().toLiveLayers(RoutedEvent::DragEnter, point(x, y, buttons, 0));
    return 0;
  }
  int32_t onDragMove(int32_t x, int32_t y, int32_t buttons) override {
    route().move(point(x, y, buttons, 0), HoverKind::Drag);
    return 0;
  }
  int32_t onDragLeave() override {
    route().leave(HoverKind::Drag);
    return 0;
  }
  // The drag is over: without forgetting what it entered, the next drag
  // would not enter those objects again.
  int32_t onDrop(int32_t x, int32_t y, const std::string& format, const std::string& text) override {
    // A drop carries no buttons, so both of the last values are 0; the format and text are added
    // to the same arguments.
    RoutedArguments arguments = point(x, y, 0, 0);
    arguments.format = format;
    arguments.text = text;
    route().hit(RoutedEvent::Drop, arguments, true);
    route().forgetDragHover();
    return 0;
  }
  // No hover kind is given, so the router's default applies; onDragMove names HoverKind::Drag to
  // keep the two apart.
  int32_t onMouseMove(int32_t x, int32_t y, int32_t buttons) override {
    route().move(point(x, y, buttons, 0));
    return 0;
  }
  // Told to the live layers without a hit test; entering single objects is left to the moves.
  int32_t onMouseEnter(int32_t x, int32_t y, int32_t buttons) override {
    route().toLiveLayers(RoutedEvent::MouseEnter, point(x, y, buttons, 0));
    return 0;
  }
  int32_t onMouseLeave() override {
    route().leave();
    return 0;
  }

  // Touch events go to the topmost object with the handler, then always to
  // the layer (a mouse capture does not take them).
  int32_t onTouchDown(int32_t x, int32_t y, int32_t width, int32_t height, int32_t id) override {
    return touch(RoutedEvent::TouchDown, x, y, width, height, id);
  }
  int32_t onTouchUp(int32_t x, int32_t y, int32_t width, int32_t height, int32_t id) override {
    return touch(RoutedEvent::TouchUp, x, y, width, height, id);
  }
  int32_t onTouchMove(int32_t x, int32_t y, int32_t width, int32_t height, int32_t id) override {
    return touch(RoutedEvent::TouchMove, x, y, width, height, id);
  }
  // A gesture has no touch id: its kind travels in the id field, so a handler must read that field
  // by event.
  int32_t onTouchGesture(int32_t x, int32_t y, int32_t width, int32_t height, int32_t kind) override {
    return touch(RoutedEvent::TouchGesture, x, y, width, height, kind);
  }

  // Raw mouse events go to each live layer itself, without a hit test.
  int32_t onRawMouseDown(int32_t x, int32_t y, int32_t buttons, int32_t extra) override {
    return raw(RoutedEvent::RawMouseDown, x, y, buttons, extra, 0);
  }
  int32_t onRawMouseUp(int32_t x, int32_t y, int32_t buttons, int32_t extra) override {
    return raw(RoutedEvent::RawMouseUp, x, y, buttons, extra, 0);
  }
  int32_t onRawMouseMove(int32_t x, int32_t y, int32_t buttons, int32_t extra) override {
    return raw(RoutedEvent::RawMouseMove, x, y, buttons, extra, 0);
  }
  // The only raw event with a delta; the other three pass 0.
  int32_t onRawMouseWheel(int32_t x, int32_t y, int32_t buttons, int32_t extra, int32_t delta) override {
    return raw(RoutedEvent::RawMouseWheel, x, y, buttons, extra, delta);
  }

private:
  // The buttons word passes through unchanged, so the device bit that RawMouseTable puts in it,
  // such as 0x20000 for the second mouse, is kept for the layers.
  int32_t raw(RoutedEvent event, int32_t x, int32_t y, int32_t buttons, int32_t extra, int32_t delta) {
    RoutedArguments arguments = point(x, y, buttons, delta);
    arguments.extra = extra;
    route().toLiveLayers(event, arguments);
    return 0;
  }
  // Buttons and delta are 0 for touches. The width and height are those of the touch, not of the
  // window.
  int32_t touch(RoutedEvent event, int32_t x, int32_t y, int32_t width, int32_t height, int32_t id) {
    RoutedArguments arguments = point(x, y, 0, 0);
    arguments.width = width;
    arguments.height = height;
    arguments.id = id;
    route().hit(event, arguments, false);
    return 0;
  }
  EventRouter& route() {
    // Looked up on each call until a host is found, then kept. The window can therefore exist
    // before the host is installed, but a host replaced later in the registry is not picked up
    // here.
    if (router_.host() == nullptr) router_.setHost(services().find<RoutingHost>());
    return router_;
  }
  // Fields not set here keep the defaults of RoutedArguments; callers add extra, text or a size
  // where their event has one.
  static RoutedArguments point(int32_t x, int32_t y, int32_t buttons, int32_t delta) {
    RoutedArguments arguments;
    arguments.x = x;
    arguments.y = y;
    arguments.buttons = buttons;
    arguments.delta = delta;
    return arguments;
  }
  // Either service may be absent and is then passed over. Base's own width and height are not
  // written here, and onRestore relies on them being current already.
  void applySize(int32_t width, int32_t height) {
    if (auto* presenter = services().find<FramePresenter>()) presenter->resize(width, height);
    if (RoutingHost* host = route().host()) host->windowSizeChanged(width, height);
  }
  int32_t windowEvent(RoutedEvent event) {
    route().toAllLayers(event);
    return 0;
  }
  // Used for the drive events, whose drive name becomes the text of the event.
  int32_t windowText(RoutedEvent event, const std::string& text) {
    RoutedArguments arguments;
    arguments.text = text;
    route().toAllLayers(event, arguments);
    return 0;
  }
  // Keys have no position, so there is no hit test; unlike window events they go to the live
  // layers only.
  int32_t key(RoutedEvent event, int32_t code, int32_t modifiers) {
    route().keyToLiveLayers(event, code, modifiers);
    return 0;
  }
  // For example, onMouseWheel at 10, 20 with delta -120 arrives as a MouseWheel event with x 10, y
  // 20, delta -120 and secondToCapture true.
  int32_t hit(RoutedEvent event, int32_t x, int32_t y, int32_t buttons, int32_t delta, bool secondToCapture) {
    route().hit(event, point(x, y, buttons, delta), secondToCapture);
    return 0;
  }

  // Starts without a host; route() fills it in.
  EventRouter router_{nullptr};
};

}  // namespace quarix
