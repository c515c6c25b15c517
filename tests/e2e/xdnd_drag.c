/* The other program of the windowed drag cases, with the drag-and-drop
 * protocol (version 5). As a source it drags the given typed data over a
 * point of a window, serves the window's requests for the data, drops when
 * the window accepts and leaves when it does not, printing the answers. As
 * a target it shows a window that accepts UTF-8 text and prints what is
 * dropped on it.
 *   xdnd_drag [--via X Y]... [--leave] WINDOW X Y TYPE DATA [TYPE DATA ...]
 *                                         (X, Y in the window)
 *   xdnd_drag --target X Y WIDTH HEIGHT   (on the root)
 * --via passes over a point before X, Y (printing each answer); --leave
 * leaves at X, Y even when the window accepts. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>

#define MAX_TYPES 8
#define MAX_VIAS 8

static Display* display;
static Window source, target;
static Atom types[MAX_TYPES];
static const char* datas[MAX_TYPES];
static int type_count;

static void send_message(const char* name, long l1, long l2, long l3, long l4) {
  XEvent event;
  memset(&event, 0, sizeof(event));
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = XInternAtom(display, name, False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)source;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  XSendEvent(display, target, False, NoEventMask, &event);
  XFlush(display);
}

static void serve(const XSelectionRequestEvent* request) {
  XEvent reply;
  memset(&reply, 0, sizeof(reply));
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request->requestor;
  reply.xselection.selection = request->selection;
  reply.xselection.target = request->target;
  reply.xselection.time = request->time;
  reply.xselection.property = None;
  for (int i = 0; i < type_count; ++i) {
    if (types[i] != request->target) continue;
    XChangeProperty(display, request->requestor, request->property, request->target, 8, PropModeReplace,
                    (const unsigned char*)datas[i], (int)strlen(datas[i]));
    reply.xselection.property = request->property;
  }
  XSendEvent(display, request->requestor, False, NoEventMask, &reply);
  XFlush(display);
}

/* The next event if one comes within 10 ms; otherwise counts one more
 * idle wait. */
static int next_event(XEvent* event, int* waits) {
  if (XPending(display) == 0) {
    const int fd = ConnectionNumber(display);
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    struct timeval tick = {0, 10000};
    if (select(fd + 1, &set, NULL, NULL, &tick) == 0) ++*waits;
    return 0;
  }
  XNextEvent(display, event);
  return 1;
}

/* Serves requests until the named answer arrives: its second field, or -1
 * after three seconds. */
static long await(const char* name);

/* Moves the drag to a point of the target window; the answer's second
 * field, or -1 without one. */
static long position_at(int x, int y) {
  int root_x = 0, root_y = 0;
  Window child;
  XTranslateCoordinates(display, target, DefaultRootWindow(display), x, y, &root_x, &root_y, &child);
  send_message("XdndPosition", 0, ((long)root_x << 16) | root_y, CurrentTime,
               (long)XInternAtom(display, "XdndActionCopy", False));
  return await("XdndStatus");
}

static long await(const char* name) {
  const Atom wanted = XInternAtom(display, name, False);
  XEvent event;
  for (int waits = 0; waits < 300;) {
    if (!next_event(&event, &waits)) continue;
    if (event.type == SelectionRequest) serve(&event.xselectionrequest);
    if (event.type == ClientMessage && event.xclient.message_type == wanted) return event.xclient.data.l[1];
  }
  return -1;
}

static void reply(Window to, const char* name, long l1, long l2, long l4) {
  XEvent event;
  memset(&event, 0, sizeof(event));
  event.xclient.type = ClientMessage;
  event.xclient.window = to;
  event.xclient.message_type = XInternAtom(display, name, False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)target;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[4] = l4;
  XSendEvent(display, to, False, NoEventMask, &event);
  XFlush(display);
}

/* Accepts every position; at the drop fetches the UTF-8 text, prints it and
 * finishes. Ends after the first drop, or after ten seconds. */
static int run_target(int x, int y, int width, int height) {
  XSetWindowAttributes attributes;
  memset(&attributes, 0, sizeof(attributes));
  attributes.override_redirect = True;
  target = XCreateWindow(display, DefaultRootWindow(display), x, y, (unsigned)width, (unsigned)height, 0,
                         CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
  const long version = 5;
  XChangeProperty(display, target, XInternAtom(display, "XdndAware", False), XA_ATOM, 32, PropModeReplace,
                  (const unsigned char*)&version, 1);
  XMapWindow(display, target);
  XSync(display, False);
  printf("target ready\n");
  fflush(stdout);
  const Atom copy = XInternAtom(display, "XdndActionCopy", False);
  Window from = 0;
  XEvent event;
  for (int waits = 0; waits < 1000;) {
    if (!next_event(&event, &waits)) continue;
    if (event.type == ClientMessage) {
      const XClientMessageEvent* m = &event.xclient;
      from = (Window)m->data.l[0];
      if (m->message_type == XInternAtom(display, "XdndPosition", False)) reply(from, "XdndStatus", 1, 0, (long)copy);
      if (m->message_type == XInternAtom(display, "XdndDrop", False)) {
        XConvertSelection(display, XInternAtom(display, "XdndSelection", False),
                          XInternAtom(display, "UTF8_STRING", False), XInternAtom(display, "DROPPED", False), target,
                          (Time)m->data.l[2]);
        XFlush(display);
      }
    }
    if (event.type == SelectionNotify) {
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = NULL;
      if (event.xselection.property != None &&
          XGetWindowProperty(display, target, event.xselection.property, 0, 4096, True, AnyPropertyType, &type,
                             &format, &count, &after, &data) == Success &&
          data != NULL) {
        printf("dropped [%.*s]\n", (int)count, (const char*)data);
      }
      if (data != NULL) XFree(data);
      reply(from, "XdndFinished", 1, (long)copy, 0);
      return 0;
    }
  }
  printf("nothing dropped\n");
  return 1;
}

int main(int argc, char** argv) {
  if (argc == 6 && strcmp(argv[1], "--target") == 0) {
    display = XOpenDisplay(NULL);
    if (display == NULL) return 2;
    const int status = run_target(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
    /* The server may drop what a client sent last if the client is gone
     * before it was handled: the finish message must arrive. */
    XSync(display, False);
    XCloseDisplay(display);
    return status;
  }
  int vias[MAX_VIAS][2];
  int via_count = 0, leave_anyway = 0;
  while (argc > 1 && strncmp(argv[1], "--", 2) == 0) {
    if (strcmp(argv[1], "--via") == 0 && argc > 3 && via_count < MAX_VIAS) {
      vias[via_count][0] = atoi(argv[2]);
      vias[via_count][1] = atoi(argv[3]);
      ++via_count;
      argv += 3;
      argc -= 3;
    } else if (strcmp(argv[1], "--leave") == 0) {
      leave_anyway = 1;
      argv += 1;
      argc -= 1;
    } else {
      break;
    }
  }
  if (argc < 6 || (argc - 4) % 2 != 0 || (argc - 4) / 2 > MAX_TYPES) {
    fprintf(stderr,
            "usage: xdnd_drag [--via X Y]... [--leave] WINDOW X Y TYPE DATA [TYPE DATA ...] | --target X Y WIDTH "
            "HEIGHT\n");
    return 2;
  }
  display = XOpenDisplay(NULL);
  if (display == NULL) return 2;
  target = (Window)strtoul(argv[1], NULL, 0);
  source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  type_count = (argc - 4) / 2;
  for (int i = 0; i < type_count; ++i) {
    types[i] = XInternAtom(display, argv[4 + 2 * i], False);
    datas[i] = argv[5 + 2 * i];
  }
  XSetSelectionOwner(display, XInternAtom(display, "XdndSelection", False), source, CurrentTime);
  XChangeProperty(display, source, XInternAtom(display, "XdndTypeList", False), XA_ATOM, 32, PropModeReplace,
                  (const unsigned char*)types, type_count);
  send_message("XdndEnter", (5L << 24) | (type_count > 3 ? 1 : 0), type_count > 0 ? (long)types[0] : 0,
               type_count > 1 ? (long)types[1] : 0, type_count > 2 ? (long)types[2] : 0);
  for (int i = 0; i < via_count; ++i) {
    const long passing = position_at(vias[i][0], vias[i][1]);
    printf("via %d %d accepted=%ld\n", vias[i][0], vias[i][1], passing < 0 ? -1 : (passing & 1));
  }
  const long status = position_at(atoi(argv[2]), atoi(argv[3]));
  if (status < 0) {
    printf("no status\n");
    return 1;
  }
  printf("status accepted=%ld\n", status & 1);
  if ((status & 1) == 0 || leave_anyway) {
    send_message("XdndLeave", 0, 0, 0, 0);
    printf("left\n");
  } else {
    send_message("XdndDrop", 0, CurrentTime, 0, 0);
    printf("finished accepted=%ld\n", await("XdndFinished") & 1);
  }
  XDestroyWindow(display, source);
  XCloseDisplay(display);
  return 0;
}
