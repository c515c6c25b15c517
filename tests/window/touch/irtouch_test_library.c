/* Stands in for the IRTouch vendor library in the tests: the entry points
 * the engine calls, and two of the tests' own to see that the device was
 * started and to hand a frame to the registered callback. */
typedef void (*frame_callback)(const unsigned char* records, int count);

static frame_callback registered;
static int started;

int RegistCallback(frame_callback callback) {
  registered = callback;
  return 1;
}
int StartComDevice(int port, int mode) {
  started = port * 10 + mode;
  return 1;
}
int StopComDevice(void) {
  started = 0;
  return 1;
}
int SetCalibData(void* data) {
  (void)data;
  return 1;
}
int TestStarted(void) { return started; }
void TestFrame(const unsigned char* records, int count) {
  if (registered) registered(records, count);
}
