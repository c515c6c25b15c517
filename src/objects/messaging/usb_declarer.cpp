// Declares the usb class: its members in record order and its methods.
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/native_binder.h"
#include "objects/messaging/usb_object.h"

namespace quarix {
namespace {

struct UsbMember {
  const char* name;
  TypeCode code;
  int32_t bytes;  // above 0: an array of that many uint8
};

// The sequence has to stay in step with the record behind usbInit, and a third value of 0 marks a
// plain member of the given code.
constexpr UsbMember kMembers[] = {
    {"state", kTypeInt32, 0},        {"QUEUE", kTypeUntypedPointer, 0}, {"vendor_id", kTypeInt32, 0},
    {"product_id", kTypeInt32, 0},   {"sample_count", kTypeInt32, 0},   {"timer_delay", kTypeInt32, 0},
    {"TIMER_ID", kTypeInt32, 0},     {"TIMER_HANDLER_BUSY", kTypeBool, 0}, {"READHANDLE", kTypeInt32, 0},
    {"WRITEHANDLE", kTypeInt32, 0},  {"HEVENTOBJECT", kTypeInt32, 0},  {"PUMPSTATE", kTypeInt32, 0},
    {"PUMPPTR", kTypeInt32, 0},      {"CONNECTTIME", kTypeInt32, 0},   {"DEADTIME", kTypeInt32, 0},
    {"OUTSIZE", kTypeInt32, 0},      {"CAPABILITIES", kTypeUint8, 64}, {"HIDOVERLAPPED", kTypeUint8, 20},
};

TypeDescriptor* declareUsb(Declarations& types) {
  // Kept between calls and consulted per Declarations object, so the members and methods below are
  // declared once for each object that the cache remembers.
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* usb = types.declareClass("usb", types.typeDescriptor(kClassObject));
  for (const UsbMember& member : kMembers) {
    // Array members need a type built for their length: CAPABILITIES, with 64, becomes an array of
    // 64 uint8, while state, with 0, keeps kTypeInt32 as it is.
    const TypeCode code = member.bytes > 0 ? types.arrayTypeOf(member.code, member.bytes) : member.code;
    types.declareProperty(usb, member.name, code, nullptr, nullptr);
  }
  NativeBinder bind(types, usb);
  bind.constructor<&usbInit>();
  bind.destructor<&usbDestroy>();
  bind.method<&usbConnect>("connect");
  bind.method<&usbRequest>("request");
  bind.method<&usbResult>("result");
  return cache.keep(types, usb);
}

// Its constructor runs at static initialisation and registers declareUsb under the class name, so
// this object has to stay even though nothing here refers to it.
const DeclarerRegistrar usbRegistrar("usb", declareUsb);

}  // namespace
}  // namespace quarix
