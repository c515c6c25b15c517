/*
 * Holds the list of atoms in one macro, so that a member and the name it stands for are written
 * side by side and cannot drift apart. QUARIX_X11_ATOMS applies whatever macro it is given to each
 * pair, and X11Atoms uses it to declare its members.
 */
#pragma once
// The atoms the window speaks to the window manager and selection owners with.

#include <X11/Xlib.h>

namespace quarix {

// X(member, "NAME")
#define QUARIX_X11_ATOMS(X)                                              \
  X(wmProtocols, "WM_PROTOCOLS") X(wmDeleteWindow, "WM_DELETE_WINDOW")     \
  X(wmState, "WM_STATE") X(netWmPing, "_NET_WM_PING") X(netWmPid, "_NET_WM_PID")                      \
  X(netWmName, "_NET_WM_NAME") X(utf8String, "UTF8_STRING")                \
  X(motifWmHints, "_MOTIF_WM_HINTS") X(netWmState, "_NET_WM_STATE")        \
  X(netWmStateSkipTaskbar, "_NET_WM_STATE_SKIP_TASKBAR")                   \
  X(netWmStateAbove, "_NET_WM_STATE_ABOVE")                                \
  X(netWmStateMaximizedVert, "_NET_WM_STATE_MAXIMIZED_VERT")               \
  X(netWmStateMaximizedHorz, "_NET_WM_STATE_MAXIMIZED_HORZ")               \
  X(netWmStateFullscreen, "_NET_WM_STATE_FULLSCREEN")                      \
  X(netWmStateHidden, "_NET_WM_STATE_HIDDEN")                              \
  X(netFrameExtents, "_NET_FRAME_EXTENTS") X(netWorkarea, "_NET_WORKAREA") \
  X(netWmMoveresize, "_NET_WM_MOVERESIZE") X(netActiveWindow, "_NET_ACTIVE_WINDOW") \
  X(netSupportingWmCheck, "_NET_SUPPORTING_WM_CHECK")                      \
  X(netWmWindowType, "_NET_WM_WINDOW_TYPE")                                \
  X(clipboard, "CLIPBOARD") X(targets, "TARGETS")                          \
  X(selectionProperty, "QUARIX_SELECTION")                                \
  X(xdndAware, "XdndAware") X(xdndEnter, "XdndEnter")                      \
  X(xdndPosition, "XdndPosition") X(xdndStatus, "XdndStatus")              \
  X(xdndLeave, "XdndLeave") X(xdndDrop, "XdndDrop")                        \
  X(xdndFinished, "XdndFinished") X(xdndSelection, "XdndSelection")        \
  X(xdndTypeList, "XdndTypeList") X(xdndActionCopy, "XdndActionCopy")      \
  X(xdndActionMove, "XdndActionMove") X(textPlainUtf8, "text/plain;charset=utf-8") \
  X(dropProperty, "QUARIX_DROP")

// Atom values are assigned by the X server at run time, so they cannot be constants and are
// meaningful only on the server that gave them. Until a member is filled it holds 0, which X
// reserves as None.
struct X11Atoms {
// Uses only the first half of a pair: X(wmState, "WM_STATE") becomes Atom wmState = 0. A new atom
// therefore needs one new entry in the list and no edit here.
#define QUARIX_X11_ATOM_MEMBER(member, name) Atom member = 0;
  QUARIX_X11_ATOMS(QUARIX_X11_ATOM_MEMBER)
#undef QUARIX_X11_ATOM_MEMBER
  void intern(Display* display);
};

}  // namespace quarix
