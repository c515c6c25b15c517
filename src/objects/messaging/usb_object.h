#pragma once
// The usb class's natives: thin bindings over the core in net/usb.

#include <cstdint>

#include "net/usb/usb_record.h"
#include "script/script_string.h"

namespace quarix {

void usbInit(net::UsbRecord* record);     // "C1": the defaults and a fresh ring
void usbDestroy(net::UsbRecord* record);  // "D1": stops the pump, closes the device, frees the ring
bool usbConnect(net::UsbRecord* record);
bool usbRequest(net::UsbRecord* record, ScriptString* data, int32_t size);
ScriptString* usbResult(net::UsbRecord* record, int32_t slot);

}  // namespace quarix
