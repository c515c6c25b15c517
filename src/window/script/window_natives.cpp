/*
 * Carries out what scripts do to the WINDOW record: it sets the defaults, reacts to changed
 * members and runs the methods. The script's value is already in the record when a change routine
 * runs, and the routine forwards it to the window manager, or for the colour to the frame
 * presenter, if there is one. Both are looked up through the services on each call, so the same
 * routines work before and after the window opens.
 */
#include <cmath>

#include "script/type_code.h"
#include "support/log.h"
#include "support/service_registry.h"
#include "window/frame_presenter.h"
#include "window/script/window_record.h"
#include "window/window_manager.h"

namespace quarix {
namespace {

// Only a pointer to the record; nothing here frees it.
WindowRecord* processRecord = nullptr;

// Cuts toward zero, so 12.9 gives 12 and -12.9 gives -12. NaN and the infinities give 0.
int32_t truncated(float value) { return std::isfinite(value) ? static_cast<int32_t>(std::trunc(value)) : 0; }

// Logs which routine was called without a record; the caller must return when this is false.
bool present(const WindowRecord* window, const char* name) {
  if (window != nullptr) return true;
  logPrintf(kLogError, "%s: no WINDOW record", name);
  return false;
}

}  // namespace

void initWindowObject(WindowRecord* window) {
  if (window == nullptr) return;
  window->position = {0, 0};
  window->size = {800, 600};
  window->scale = {1, 1};
  window->title = scriptStringFromUtf8("Glimmerdesk Viewer");
  window->color = 0xFFFFFFFFu;
  window->state = kStateNormal;
  window->decorations = kDefaultDecorations;
  // The embedded record's header is filled by hand here, since initGeometry sets only the bands
  // and the minimum size.
  window->geometry.header.nameRef = -1;
  window->geometry.header.layer = nullptr;
  window->geometry.header.type = kClassObject;
  initGeometry(&window->geometry);
  window->topColor = 0;
  window->bottomColor = 0;
  window->resizeColor = 0xFFFFFFFFu;
  window->tabletMode = false;
  window->renderer = nullptr;
}

void windowRecordDestroy(WindowRecord*) {}

WindowRecord* processWindowRecord() { return processRecord; }
void setProcessWindowRecord(WindowRecord* window) { processRecord = window; }

// An installed manager whose window is still 0 counts as no window, so every caller has to test
// the result.
WindowManager* actingWindowManager() {
  WindowManager* manager = services().find<WindowManager>();
  return manager != nullptr && manager->window != 0 ? manager : nullptr;
}

void windowOnSetPosition(WindowRecord* window) {
  if (!present(window, "on_set_position")) return;
  if (WindowManager* manager = actingWindowManager()) {
    manager->setPosition(truncated(window->position.x), truncated(window->position.y));
  }
}

void windowOnSetSize(WindowRecord* window) {
  if (!present(window, "on_set_size")) return;
  if (WindowManager* manager = actingWindowManager()) {
    manager->setSize(truncated(window->size.x), truncated(window->size.y));
  }
}

void windowOnSetTitle(WindowRecord* window) {
  if (!present(window, "on_set_title")) return;
  if (WindowManager* manager = actingWindowManager()) manager->setTitle(toWideOrEmpty(window->title));
}

void windowOnSetColor(WindowRecord* window) {
  if (!present(window, "on_set_color")) return;
  if (auto* presenter = services().find<FramePresenter>()) presenter->setClearColor(window->color);
}

void windowOnSetDecorations(WindowRecord* window) {
  if (!present(window, "on_set_decorations")) return;
  if (WindowManager* manager = actingWindowManager()) manager->setDecorations(window->decorations);
}

// The state is written only when there is a window to act on. Called earlier, this changes
// nothing, unlike windowMove, which stores its values either way.
void windowMinimize(WindowRecord* window) {
  WindowManager* manager = actingWindowManager();
  if (window == nullptr || manager == nullptr) return;
  manager->minimize();
  window->state = kStateMinimized;
}

void windowMaximize(WindowRecord* window) {
  WindowManager* manager = actingWindowManager();
  if (window == nullptr || manager == nullptr) return;
  manager->maximize();
  window->state = kStateMaximized;
}

void windowRestore(WindowRecord* window) {
  WindowManager* manager = actingWindowManager();
  if (window == nullptr || manager == nullptr) return;
  manager->restore();
  window->state = kStateNormal;
}

// Assigning the members here runs no change routine, so the manager is called directly. It gets
// the integers as passed, while the record's floats are exact only up to 16777216: an x of
// 16777217 is stored as 16777216.
void windowMove(WindowRecord* window, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!present(window, "move")) return;
  window->position = {static_cast<float>(x), static_cast<float>(y)};
  window->size = {static_cast<float>(width), static_cast<float>(height)};
  if (WindowManager* manager = actingWindowManager()) {
    manager->setPosition(x, y);
    manager->setSize(width, height);
  }
}

// The record is not used, so it may be null. The margins are not kept in it either: without a
// window the call leaves no trace.
void windowGlassMargins(WindowRecord*, int32_t left, int32_t right, int32_t top, int32_t bottom) {
  if (WindowManager* manager = actingWindowManager()) manager->setGlassMargins(left, right, top, bottom);
}

void windowToFront(WindowRecord*) {
  if (WindowManager* manager = actingWindowManager()) manager->toFront();
}

void windowToBack(WindowRecord*) {
  if (WindowManager* manager = actingWindowManager()) manager->toBack();
}

void windowToFrontmost(WindowRecord*) {
  if (WindowManager* manager = actingWindowManager()) manager->toFrontmost();
}

void windowActivate(WindowRecord*) {
  if (WindowManager* manager = actingWindowManager()) manager->focus(true);
}

}  // namespace quarix
