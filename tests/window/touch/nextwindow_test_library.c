/* Stands in for the NextWindow vendor library in the tests: the entry
 * points the engine calls, answering as the library does, and the tests'
 * own to plug a screen in or out and to hand a touch to the callback. */
#include <string.h>

typedef void (*touch_callback)(int device, int event, int packet, unsigned touches);
typedef void (*gesture_callback)(int device, int gesture, int x, int y);
typedef struct {
  float left, top, right, bottom;
} display_rect;

static int connected;
static touch_callback opened;
static int report_mode = -1, gesture_mode = -1;
static display_rect rect;
static unsigned char point[64];

int GetConnectedDeviceCount(void) { return connected; }
int GetConnectedDeviceID(int index) { return index == 0 && connected ? 7 : -1; }
int OpenDevice(int device, touch_callback callback) {
  (void)device;
  opened = callback;
  return 1;
}
int GetTouchDeviceInfo(int device, void* info) {
  unsigned serial = 4242;
  (void)device;
  memset(info, 0, 24);
  memcpy(info, &serial, sizeof(serial));
  return 1;
}
int SetReportMode(int device, int mode) {
  (void)device;
  report_mode = mode;
  return 1;
}
int GetReportMode(int device) {
  (void)device;
  return report_mode;
}
int SetGestureMode(int device, int mode, gesture_callback callback) {
  (void)device;
  (void)callback;
  gesture_mode = mode;
  return 1;
}
int SetDisplayRect(int device, display_rect display) {
  (void)device;
  rect = display;
  return 1;
}
int GetTouch(int device, int packet, void* out, unsigned touch, int zero) {
  (void)device;
  (void)packet;
  (void)touch;
  (void)zero;
  memcpy(out, point, sizeof(point));
  return 1;
}

void TestPlug(int count) { connected = count; }
int TestReportMode(void) { return report_mode; }
int TestGestureMode(void) { return gesture_mode; }
float TestDisplayRight(void) { return rect.right; }
/* A touch of contact `bit` in state 1 down, 2 moved or 3 up. */
void TestTouch(int bit, int state, float x, float y, float size44, float size48) {
  memset(point, 0, sizeof(point));
  memcpy(point + 16, &x, 4);
  memcpy(point + 20, &y, 4);
  memcpy(point + 36, &state, 4);
  memcpy(point + 44, &size44, 4);
  memcpy(point + 48, &size48, 4);
  if (opened) opened(7, 2, 0, 1u << bit);
}
void TestUnplug(void) {
  connected = 0;
  if (opened) opened(7, 3, 0, 0);
}
