// Declares the network class: its members in record order, the two state
// constants and the methods.
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/native_binder.h"
#include "objects/messaging/network_object.h"

namespace quarix {
namespace {

struct NetworkMember {
  const char* name;
  TypeCode code;
};

// Each code has to agree with the width and signedness of the field in NetworkRecord: port is
// signed, timeout unsigned, and socket takes 64 bits.
constexpr NetworkMember kMembers[] = {
    {"state", kTypeInt32}, {"host", kTypeString}, {"port", kTypeInt32},
    {"timeout", kTypeUint32}, {"async", kTypeBool}, {"socket", kTypeUint64},
};

TypeDescriptor* declareNetwork(Declarations& types) {
  // The static cache outlives the call and is asked per Declarations object, so a repeated request
  // gets the descriptor made earlier instead of declaring the class twice.
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* network = types.declareClass("network", types.typeDescriptor(kClassObject));
  for (const NetworkMember& member : kMembers) types.declareProperty(network, member.name, member.code, nullptr, nullptr);
  types.declareConstant(network, "connected", kTypeInt32, kNetworkConnected);
  types.declareConstant(network, "disconnected", kTypeInt32, kNetworkDisconnected);
  NativeBinder bind(types, network);
  bind.constructor<&networkInit>();
  bind.destructor<&networkDestroy>();
  bind.method<&networkConnect>("connect");
  bind.method<&networkDisconnect>("disconnect");
  bind.method<&networkSendString>("send_string");
  return cache.keep(types, network);
}

// Constructed during static initialisation, which ties the class name to its declaring function
// without a call from elsewhere in this code.
const DeclarerRegistrar networkRegistrar("network", declareNetwork);

}  // namespace
}  // namespace quarix
