// Declares the http class: its members in record order, the second names
// of two of them, the state constants and the methods.
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/native_binder.h"
#include "objects/messaging/http_object.h"
#include "objects/messaging/messaging.h"

namespace quarix {
namespace {

struct HttpMember {
  const char* name;
  TypeCode code;
};

// The rows are declared from first to last, so their order is the member order. A new member has
// to take the same place here as in the record.
constexpr HttpMember kMembers[] = {
    {"url", kTypeString},          {"result", kTypeString},
    {"filename", kTypeString},     {"useragent", kTypeString},
    {"user", kTypeString},         {"password", kTypeString},
    {"state", kTypeInt32},         {"post_data", kTypeString},
    {"additional_headers", kTypeString}, {"additional_post_data", kTypeString},
    {"receive_timeout", kTypeInt32}, {"async", kTypeBool},
};

struct HttpConstant {
  const char* name;
  int32_t value;
};

constexpr HttpConstant kStates[] = {
    {"in_progress", kHttpInProgress}, {"complete", kHttpComplete},
    {"authentication_required", kHttpAuthenticationRequired}, {"error", kHttpError},
    {"stop_pending", kHttpStopPending}, {"stopped", kHttpStopped},
};

// Builds the descriptor once for a given set of declarations; a repeated call gets the kept one
// back instead of declaring the class twice.
TypeDescriptor* declareHttp(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* http = types.declareClass("http", types.typeDescriptor(kClassObject));
  for (const HttpMember& member : kMembers) types.declareProperty(http, member.name, member.code, nullptr, nullptr);
  // These add no storage: each names an existing member by its index, so "post_fields" reaches the
  // same string as "post_data". The index constants have to agree with the row order of kMembers.
  types.declareField(http, "post_fields", kTypeString, {kHttpPostDataMember});
  types.declareField(http, "async_loading", kTypeBool, {kHttpAsyncMember});
  for (const HttpConstant& constant : kStates) types.declareConstant(http, constant.name, kTypeInt32, constant.value);
  NativeBinder bind(types, http);
  // The binder takes each function as a template argument, so a change of signature in the http
  // functions reaches the script method through this list.
  bind.constructor<&httpInit>();
  bind.destructor<&httpDestroy>();
  bind.method<&httpGet>("get");
  bind.method<&httpGetFile>("get_file");
  bind.method<&httpTestFile>("test_file");
  bind.method<&httpGetLength>("get_length");
  bind.method<&httpPost>("post");
  bind.method<&httpPutFile>("put_file");
  bind.method<&httpPostFile>("post_file");
  bind.method<&httpStop>("stop");
  bind.method<&httpAddAdditionalHeader>("add_additional_header");
  bind.method<&httpAddAdditionalPostData>("add_additional_post_data");
  bind.method<&httpClearAdditionalHeaders>("clear_additional_headers");
  bind.method<&httpClearAdditionalPostData>("clear_additional_post_data");
  return cache.keep(types, http);
}

// Constructed during static initialization, which puts declareHttp under the name "http" without a
// call from elsewhere in this code.
const DeclarerRegistrar httpRegistrar("http", declareHttp);

}  // namespace
}  // namespace quarix
