#include "objects/messaging/usb_object.h"

#include <algorithm>
#include <vector>

#include "net/usb/usb_pump.h"
#include "objects/messaging/messaging.h"
#include "support/log.h"

namespace quarix {
namespace {

void postAnswer(net::UsbRecord* record, const std::string& answer) {
  MessagingHost* host = messagingHost();
  if (host != nullptr && record->header.layer != nullptr) host->postReceive(record->header.layer, record, answer);
}

}  // namespace

void usbInit(net::UsbRecord* record) {
  if (record != nullptr) net::initUsbRecord(record);
}

void usbDestroy(net::UsbRecord* record) {
  if (record != nullptr) net::releaseUsbRecord(record);
}

bool usbConnect(net::UsbRecord* record) {
  if (record == nullptr || record->queue == nullptr) return false;
  // The pump is stopped first, so nothing else touches the record meanwhile.
  net::stopUsbTimer(record);
  net::connectUsbDevice(record);
  record->pumpState = net::kPumpIdle;
  record->pumpPtr = 0;
  record->state = net::kUsbPumping;
  if (!net::startUsbTimer(record, postAnswer)) {
    logPrintf(kLogWarning, "%s", "USB timer failed to start.");
    record->state = net::kUsbTimerFailed;
    return false;
  }
  return true;
}

bool usbRequest(net::UsbRecord* record, ScriptString* data, int32_t size) {
  if (record == nullptr) return false;
  if (size < 0) {
    logPrintf(kLogWarning, "usb.request: refused size %d", size);
    return false;
  }
  // A report is at most the request area; characters beyond the text are
  // zero; a size of 0 queues a request of no bytes.
  const size_t count = std::min(static_cast<size_t>(size), net::kUsbRequestSize);
  std::vector<uint8_t> bytes(count, 0);
  const std::u16string_view text = stringView(data);
  for (size_t i = 0; i < count && i < text.size(); ++i) bytes[i] = static_cast<uint8_t>(text[i] & 0xFF);
  return net::pushUsbReport(record, bytes) >= 0;
}

ScriptString* usbResult(net::UsbRecord* record, int32_t slot) {
  if (record == nullptr) return nullptr;
  const std::optional<std::string> answer = net::takeUsbAnswer(record, slot);
  return answer ? scriptStringFromStdString(*answer) : nullptr;
}

}  // namespace quarix
