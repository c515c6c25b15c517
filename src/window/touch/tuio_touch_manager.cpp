/*
 * Receives TUIO datagrams on a listener thread and replays their contacts as touch calls on the
 * window's thread. registerWindow() opens the socket and starts run(), which polls, has
 * readTuioPacket() decode each datagram into contacts, and posts them to the window's task queue,
 * where deliverTuioContacts() scales them to client pixels. The cursor state is local to run(), so
 * each start of the listener begins with no known cursors.
 */
#include "window/touch/tuio_touch_manager.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "support/log.h"
#include "support/service_registry.h"
#include "window/event_routing.h"
#include "window/window_manager.h"

namespace quarix {
namespace {

// Long enough for any bundle a tracker sends in one datagram.
constexpr size_t kMaxDatagram = 65536;
constexpr int kPollMs = 20;

}  // namespace

int32_t tuioToClient(float normalised, int32_t clientSize, float scale, float offset) {
  // For example, 0.5 across 1920 pixels with scale 2 and offset 10 gives 960 / 2 - 10 = 470.
  const double value =
      (static_cast<double>(normalised) * clientSize) / static_cast<double>(scale) - static_cast<double>(offset);
  // This has to precede the clamp: fmax ignores a NaN operand, so a NaN would come out as the
  // lowest int32 instead of 0. A zero scale with a zero position gets here, as 0 / 0.
  if (std::isnan(value)) return 0;
  constexpr double kLow = std::numeric_limits<int32_t>::min(), kHigh = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::trunc(std::fmin(std::fmax(value, kLow), kHigh)));
}

void deliverTuioContacts(WindowManager& window, const std::vector<TuioContact>& contacts) {
  if (window.renderer == nullptr) return;
  // These values leave the position unscaled and unshifted when no RoutingHost is registered.
  float scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
  if (auto* host = services().find<RoutingHost>()) host->touchMapping(scaleX, scaleY, offsetX, offsetY);
  for (const TuioContact& contact : contacts) {
    const int32_t x = tuioToClient(contact.x, window.width, scaleX, offsetX);
    const int32_t y = tuioToClient(contact.y, window.height, scaleY, offsetY);
    switch (contact.change) {
      case TuioChange::Down: window.onTouchDown(x, y, 0, 0, contact.sessionId); break;
      case TuioChange::Move: window.onTouchMove(x, y, 0, 0, contact.sessionId); break;
      case TuioChange::Up: window.onTouchUp(x, y, 0, 0, contact.sessionId); break;
    }
  }
}

void readTuioPacket(TuioCursors& cursors, std::span<const uint8_t> packet, std::vector<TuioContact>& contacts) {
  std::vector<OscMessage> messages;
  std::string error;
  if (!parseOscPacket(packet, messages, error)) {
    cursors.discardFrame();
    logPrintf(kLogInfo, "TUIO packet of %zu bytes dropped: %s.", packet.size(), error.c_str());
    return;
  }
  const size_t before = contacts.size();
  for (const OscMessage& message : messages) {
    if (cursors.take(message, contacts, error)) continue;
    // Nothing of a bad packet is used, not even frames it ended before the fault.
    contacts.resize(before);
    logPrintf(kLogInfo, "TUIO packet of %zu bytes dropped: %s.", packet.size(), error.c_str());
    return;
  }
}

TuioTouchManager::TuioTouchManager() : AThread("TuioListener") {}

TuioTouchManager::~TuioTouchManager() {
  // The listener thread polls socket_ and runs this object's code, so it is stopped before the
  // descriptor is closed and the members go away.
  stop();
  if (socket_ >= 0) close(socket_);
}

bool TuioTouchManager::openSocket() {
  // The socket stays open across registrations, so registering again does not bind a second time.
  if (socket_ >= 0) return true;
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    logPrintf(kLogInfo, "TUIO: socket failed: %s", std::strerror(errno));
    return false;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kTuioPort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    logPrintf(kLogInfo, "TUIO: cannot listen on 127.0.0.1:%u: %s", unsigned{kTuioPort}, std::strerror(errno));
    close(fd);
    return false;
  }
  socket_ = fd;
  return true;
}

int32_t TuioTouchManager::registerWindow(WindowManager& window) {
  // run() copies window_ once when it starts and no lock guards it, so the old listener is stopped
  // before the pointer changes.
  stop();
  window_ = &window;
  if (openSocket()) start();
  return 0;
}

int32_t TuioTouchManager::unregisterWindow(WindowManager& window) {
  // A window other than the registered one must not stop the current listener.
  if (window_ != &window) return 0;
  stop();
  window_ = nullptr;
  return 0;
}

int TuioTouchManager::run() {
  TuioCursors cursors;
  std::vector<uint8_t> buffer(kMaxDatagram);
  WindowManager* window = window_;
  while (!shouldStop(0)) {
    pollfd waiting{socket_, POLLIN, 0};
    // The timeout bounds how long a stop request goes unnoticed while no datagram arrives. A poll
    // error also leads back to the stop test.
    if (poll(&waiting, 1, kPollMs) <= 0) continue;
    // Linux can report a UDP socket readable and then have nothing to give, so a blocking read
    // here could hold up the stop.
    const ssize_t received = recv(socket_, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (received < 0) continue;
    std::vector<TuioContact> contacts;
    readTuioPacket(cursors, std::span<const uint8_t>(buffer.data(), static_cast<size_t>(received)), contacts);
    if (contacts.empty() || window == nullptr) continue;
    window->tasks.post([window, contacts = std::move(contacts)] { deliverTuioContacts(*window, contacts); });
  }
  return 0;
}

}  // namespace quarix
