// The Declarer of the qvxfile class.

#include "assets/package.h"
#include "assets/script/qvxfile_natives.h"
#include "compiler/types/declarer_registry.h"
#include "compiler/types/types.h"
#include "objects/core/declarer_shorthand.h"

namespace quarix {
namespace {

using namespace declarer_shorthand;

struct ClassConstant {
  const char* name;
  int32_t value;
};

constexpr ClassConstant kQvxFileConstants[] = {
    {"load_now", kResourceLoadNow},
    {"load_first", kResourceLoadNow},
    {"load_on_demand", kResourceLoadOnDemand},
    {"load_always_on_demand", kResourceLoadAlwaysOnDemand},
    {"compressed", kResourceCompressed},
    {"encrypted", kResourceEncrypted},
};

TypeDescriptor* declareQvxFile(Types& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* qvx = types.declareClass("qvxfile", types.typeDescriptor(kClassObject));
  types.declareProperty(qvx, "filename", kS, at(&qvxfileOnSetFilename), nullptr);
  types.declareProperty(qvx, "key", kS, nullptr, nullptr);
  types.declareProperty(qvx, "Qvx", kTypeUntypedPointer, nullptr, nullptr);
  for (const ClassConstant& constant : kQvxFileConstants) types.declareConstant(qvx, constant.name, kI32, constant.value);
  types.declareConstructor(qvx, at(&qvxfileInit));
  types.declareDestructor(qvx, at(&qvxfileDestroy));
  const TypeCode self = types.pointerTypeOf(qvx);
  const auto method = [&](void* f, const char* name, TypeCode result, std::initializer_list<TypeCode> codes) {
    types.declareMethod(qvx, f, name, result, codes);
  };
  method(at(&qvxfileAddFileSource), "add_file_source", kVoid, {self, kS, kEnd});
  method(at(&qvxfileAddResource), "add_resource", kVoid, {self, kI32, kS, kEnd});
  method(at(&qvxfileAddResourceFile), "add_resource_file", kVoid, {self, kI32, kS, kS, kEnd});
  method(at(&qvxfileAddResourceString), "add_resource_string", kVoid, {self, kI32, kS, kS, kEnd});
  method(at(&qvxfileAddResourceFrom), "add_resource_from", kVoid,
         {self, kI32, kS, types.pointerTypeOf(types.typeDescriptor(kClassObject)), kEnd});
  method(at(&qvxfileDoThumbnail), "do_thumbnail", kVoid, {self, kS, kEnd});
  method(at(&qvxfileDoKeyword), "do_keyword", kVoid, {self, kS, kEnd});
  method(at(&qvxfileDoKeywords), "do_keywords", kVoid, {self, kS, kMore});
  method(at(&qvxfileDoNoKeywords), "do_keywords", kVoid, {self, kEnd});
  method(at(&qvxfileRemoveResource), "remove_resource", kVoid, {self, kS, kEnd});
  method(at(&qvxfileWrite), "write", kVoid, {self, kEnd});
  method(at(&qvxfileClose), "close", kVoid, {self, kEnd});
  method(at(&qvxfileManifest), "manifest", types.mapTypeOf(kS), {self, kEnd});
  return cache.keep(types, qvx);
}

const DeclarerRegistrar qvxFileRegistrar("qvxfile", declareQvxFile);

}  // namespace
}  // namespace quarix
