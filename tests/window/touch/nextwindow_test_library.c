/* Stands in for the NextWindow vendor library in the tests: the entry
 * points the engine calls, answering as the library does, and the tests'
 * own to plug a screen in or out and to hand a touch to the callback. The
 * engine's connection thread and the test's thread both call in: the
 * library's state is kept under one lock, never held while calling back. */
#include <pthread.h>
#include <string.h>

typedef void (*touch_callback)(int device, int event, int packet, unsigned touches);
typedef void (*gesture_callback)(int device, int gesture, int x, int y);
typedef struct {
  float left, top, right, bottom;
} display_rect;

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static int connected;
static touch_callback opened;
static int report_mode = -1, gesture_mode = -1;
static display_rect rect;
static unsigned char point[64];

static int read_int(const int* value) {
  pthread_mutex_lock(&lock);
  int read = *value;
  pthread_mutex_unlock(&lock);
  return read;
}
static void write_int(int* value, int written) {
  pthread_mutex_lock(&lock);
  *value = written;
  pthread_mutex_unlock(&lock);
}
static touch_callback opened_callback(void) {
  pthread_mutex_lock(&lock);
  touch_callback callback = opened;
  pthread_mutex_unlock(&lock);
  return callback;
}

int GetConnectedDeviceCount(void) { return read_int(&connected); }
int GetConnectedDeviceID(int index) { return index == 0 && read_int(&connected) ? 7 : -1; }
int OpenDevice(int device, touch_callback callback) {
  (void)device;
  pthread_mutex_lock(&lock);
  opened = callback;
  pthread_mutex_unlock(&lock);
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
  write_int(&report_mode, mode);
  return 1;
}
int GetReportMode(int device) {
  (void)device;
  return read_int(&report_mode);
}
int SetGestureMode(int device, int mode, gesture_callback callback) {
  (void)device;
  (void)callback;
  write_int(&gesture_mode, mode);
  return 1;
}
int SetDisplayRect(int device, display_rect display) {
  (void)device;
  pthread_mutex_lock(&lock);
  rect = display;
  pthread_mutex_unlock(&lock);
  return 1;
}
int GetTouch(int device, int packet, void* out, unsigned touch, int zero) {
  (void)device;
  (void)packet;
  (void)touch;
  (void)zero;
  pthread_mutex_lock(&lock);
  memcpy(out, point, sizeof(point));
  pthread_mutex_unlock(&lock);
  return 1;
}

void TestPlug(int count) { write_int(&connected, count); }
int TestReportMode(void) { return read_int(&report_mode); }
int TestGestureMode(void) { return read_int(&gesture_mode); }
float TestDisplayRight(void) {
  pthread_mutex_lock(&lock);
  float right = rect.right;
  pthread_mutex_unlock(&lock);
  return right;
}
/* A touch of contact `bit` in state 1 down, 2 moved or 3 up. */
void TestTouch(int bit, int state, float x, float y, float size44, float size48) {
  pthread_mutex_lock(&lock);
  memset(point, 0, sizeof(point));
  memcpy(point + 16, &x, 4);
  memcpy(point + 20, &y, 4);
  memcpy(point + 36, &state, 4);
  memcpy(point + 44, &size44, 4);
  memcpy(point + 48, &size48, 4);
  pthread_mutex_unlock(&lock);
  touch_callback callback = opened_callback();
  if (callback) callback(7, 2, 0, 1u << bit);
}
void TestUnplug(void) {
  write_int(&connected, 0);
  touch_callback callback = opened_callback();
  if (callback) callback(7, 3, 0, 0);
}
