// The Declarer of the qvxfile class.

#include "assets/package.h"
#include "assets/script/qvxfile_natives.h"
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"

namespace quarix {
namespace {

struct ClassConstant {
  const char* name;
  int32_t value;
};

// Scripts pass these values as the flags of the add methods. load_now and load_first share one
// value, so the package cannot tell them apart.
constexpr ClassConstant kQvxFileConstants[] = {
    {"load_now", kResourceLoadNow},
    {"load_first", kResourceLoadNow},
    {"load_on_demand", kResourceLoadOnDemand},
    {"load_always_on_demand", kResourceLoadAlwaysOnDemand},
    {"compressed", kResourceCompressed},
    {"encrypted", kResourceEncrypted},
};

// The descriptor is built once for a given set of declarations; later calls with the same set get
// the cached one back.
TypeDescriptor* declareQvxFile(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* qvx = types.declareClass("qvxfile", types.typeDescriptor(kClassObject));
  NativeBinder bind(types, qvx);
  // The three properties follow the field order of QvxFileRecord. Only filename has a set hook, so
  // assigning it is what opens a package or starts a new one.
  types.declareProperty(qvx, "filename", kTypeString, NativeBinder::onSet<&qvxfileOnSetFilename>(), nullptr);
  types.declareProperty(qvx, "key", kTypeString, nullptr, nullptr);
  types.declareProperty(qvx, "Qvx", kTypeUntypedPointer, nullptr, nullptr);
  for (const ClassConstant& constant : kQvxFileConstants) {
    types.declareConstant(qvx, constant.name, kTypeInt32, constant.value);
  }
  bind.constructor<&qvxfileInit>();
  bind.destructor<&qvxfileDestroy>();
  bind.method<&qvxfileAddFileSource>("add_file_source");
  bind.method<&qvxfileAddResource>("add_resource");
  bind.method<&qvxfileAddResourceFile>("add_resource_file");
  bind.method<&qvxfileAddResourceString>("add_resource_string");
  // The native takes a plain void pointer, which says nothing of the script type, so the parameter
  // type is spelled out.
  bind.method<&qvxfileAddResourceFrom>("add_resource_from", params(types.pointerTypeOfCode(kClassObject)));
  bind.method<&qvxfileDoThumbnail>("do_thumbnail");
  bind.method<&qvxfileDoKeyword>("do_keyword");
  // The receiver travels among the variadic values, so this one keeps its
  // code list: (self, string, ...).
  types.declareMethod(qvx, nativeAddress(&qvxfileDoKeywords), "do_keywords", kTypeVoid,
                      {bind.self(), kTypeString, kVariadicMarker});
  // Shares its script name with the variadic method above and takes the call that passes no
  // keywords.
  bind.method<&qvxfileDoNoKeywords>("do_keywords");
  bind.method<&qvxfileRemoveResource>("remove_resource");
  bind.method<&qvxfileWrite>("write");
  bind.method<&qvxfileClose>("close");
  // A MapHandle pointer does not tell its element type, so the string map is named explicitly.
  bind.method<&qvxfileManifest>("manifest", returns(types.mapTypeOf(kTypeString)));
  return cache.keep(types, qvx);
}

// Its constructor runs during static initialisation and registers the declarer under the class
// name.
const DeclarerRegistrar qvxFileRegistrar("qvxfile", declareQvxFile);

}  // namespace
}  // namespace quarix
