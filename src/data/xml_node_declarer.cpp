// The Declarer of the xml_node class.

#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "data/xml_node_natives.h"

namespace quarix {
namespace {

// No destructor of its own: the records the parser makes end as the
// collector sweeps them.
TypeDescriptor* declareXmlNode(Declarations& types) {
  static DeclarerCache cache;
  // A hit returns before anything is declared, so the properties and methods below are not added
  // to the class twice.
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* node = types.declareClass("xml_node", types.typeDescriptor(kClassObject));
  // The properties follow the field order of XmlNodeRecord after its header. The natives use those
  // fields directly, so the two lists must change together.
  types.declareProperty(node, "attributes", types.mapTypeOf(kTypeString), nullptr, nullptr);
  types.declareProperty(node, "has_attributes", kTypeBool, nullptr, nullptr);
  types.declareProperty(node, "xml", kTypeString, nullptr, nullptr);
  types.declareProperty(node, "text", kTypeString, nullptr, nullptr);
  types.declareProperty(node, "node_type", kTypeString, nullptr, nullptr);
  const TypeCode nodePointer = types.pointerTypeOfCode(node->code);
  // Records made by the parser take their type from these codes, so they are handed over before
  // any method is bound.
  setXmlNodeTypeCodes(node->code, nodePointer);
  NativeBinder bind(types, node);
  bind.constructor<&xmlNodeInit>();
  bind.method<&xmlNodeLoad>("load");
  bind.method<&xmlNodeLoadString>("load_string");
  // The return type is spelled out because a bare MapHandle* does not say that its elements are
  // xml_node pointers.
  bind.method<&xmlNodeElementsByTagname>("get_elements_by_tagname", returns(types.mapTypeOf(nodePointer)));
  bind.method<&xmlNodeGetAttribute>("get_attribute");
  bind.method<&xmlNodeHasAttribute>("has_attribute");
  return cache.keep(types, node);
}

const DeclarerRegistrar xmlNodeRegistrar("xml_node", declareXmlNode);

}  // namespace
}  // namespace quarix
