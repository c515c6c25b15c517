#pragma once
// The xml_node class: a document's elements become xml_node objects in the
// layer's object tree under the node that loaded it, named by their tags,
// with their attributes and text.

#include <cstddef>
#include <string_view>

#include "data/xml_reader.h"
#include "script/record_layouts.h"
#include "script/script_string.h"
#include "script/type_code.h"

namespace quarix {

struct MapHandle;
class ScriptLayerHost;

struct XmlNodeRecord {
  ObjectHeaderLayout header;
  MapHandle* attributes;  // "attributes": map of string, null when none
  bool hasAttributes;     // "has_attributes"
  ScriptString* xml;      // "xml": left to scripts
  ScriptString* text;     // "text": the character data directly inside
  ScriptString* nodeType; // "node_type": left to scripts
};
static_assert(offsetof(XmlNodeRecord, attributes) == sizeof(ObjectHeaderLayout));

// The declarer tells the natives the class's codes, which the records they
// make carry.
void setXmlNodeTypeCodes(TypeCode nodeClass, TypeCode nodePointer);

void xmlNodeInit(XmlNodeRecord* node);
bool xmlNodeLoad(XmlNodeRecord* node, ScriptString* filename);
bool xmlNodeLoadString(XmlNodeRecord* node, ScriptString* xml);
MapHandle* xmlNodeElementsByTagname(XmlNodeRecord* node, ScriptString* tag);
ScriptString* xmlNodeGetAttribute(XmlNodeRecord* node, ScriptString* name);
bool xmlNodeHasAttribute(XmlNodeRecord* node, ScriptString* name);

// Parses the bytes into new xml_node records under `root`, placed in the
// tree of `host` (none: the records are made but placed nowhere). False
// after logging Expat's error and line; records made before it stay.
bool parseXmlInto(XmlNodeRecord* root, ScriptLayerHost* host, std::string_view bytes, XmlEncoding encoding);

}  // namespace quarix
