#pragma once
// The WINDOW record: the script's description of the engine's window.
// Scripts shape it in "on_init" before the window exists; afterwards some
// members act on the window at once, and the window code writes back its
// state and size.

#include <cstdint>

#include "script/record_layouts.h"
#include "window/script/geometry_record.h"
#include "script/script_string.h"

namespace quarix {

class WindowManager;

struct WindowRecord {
  ObjectHeaderLayout header;
  Vec2Layout position;      // "position"
  Vec2Layout size;          // "size"
  Vec2Layout scale;         // "scale"
  ScriptString* title;      // "title"
  uint32_t color;           // "color"
  int32_t state;            // "state"
  int32_t decorations;      // "decorations"
  GeometryRecord geometry;  // "geometry"
  uint32_t topColor;        // "top_color"
  uint32_t bottomColor;     // "bottom_color"
  uint32_t resizeColor;     // "resize_color"
  bool tabletMode;          // "tablet_mode"
  ScriptString* renderer;   // "renderer"
};

// The defaults: at (0, 0), 800 by 600, scale 1, "Glimmerdesk Viewer",
// opaque white, normal, decorations 16001.
void initWindowObject(WindowRecord* window);
void windowRecordDestroy(WindowRecord* window);

// The process's WINDOW record, once start-up has made it (else null).
WindowRecord* processWindowRecord();
void setProcessWindowRecord(WindowRecord* window);

// The window the members act on: the installed window manager when it has
// a window, else null (the members then only keep their values).
WindowManager* actingWindowManager();

// Change routines of the members.
void windowOnSetPosition(WindowRecord* window);
void windowOnSetSize(WindowRecord* window);
void windowOnSetTitle(WindowRecord* window);
// "color" is the renderer's clear colour; it acts as soon as a renderer
// exists, with or without a window.
void windowOnSetColor(WindowRecord* window);
void windowOnSetDecorations(WindowRecord* window);

// Methods.
void windowMinimize(WindowRecord* window);
void windowMaximize(WindowRecord* window);
void windowRestore(WindowRecord* window);
void windowMove(WindowRecord* window, int32_t x, int32_t y, int32_t width, int32_t height);
void windowGlassMargins(WindowRecord* window, int32_t left, int32_t right, int32_t top, int32_t bottom);
void windowToFront(WindowRecord* window);
void windowToBack(WindowRecord* window);
void windowToFrontmost(WindowRecord* window);
void windowActivate(WindowRecord* window);

}  // namespace quarix
