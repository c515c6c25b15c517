/*
 * Turns XML text into a tree of records and answers a script's questions about it. Both load
 * functions obtain bytes and pass them to parseXmlInto, where a TreeBuilder takes the reader's
 * events: a start makes a record under the innermost open one and opens it, text goes to the
 * innermost, an end closes it. Searches by tag go through the layer host's tree, while attribute
 * lookups stay in the record's own map. The class codes must be set before a parse, since new
 * records are stamped with them.
 */
#include "data/xml_node_natives.h"

#include <atomic>
#include <string>
#include <vector>

#include <gc/gc_allocator.h>

#include "assets/file_cache.h"
#include "objects/core/map_support.h"
#include "objects/core/object_natives.h"
#include "objects/core/rt_gc.h"
#include "objects/core/script_host.h"
#include "support/log.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {

// Relaxed order is enough for both codes: each is a value of its own, and no other data is
// published through it.
std::atomic<TypeCode> nodeClassCode{kTypeNone};
std::atomic<TypeCode> nodePointerCode{kClassObjectPointer};

XmlNodeRecord* newNode() {
  const TypeCode code = nodeClassCode.load(std::memory_order_relaxed);
  auto* node = reinterpret_cast<XmlNodeRecord*>(gcMallocRecordNative(static_cast<int32_t>(sizeof(XmlNodeRecord)), code));
  if (node == nullptr) return nullptr;
  // Initialising covers the header too, so the type is written after it.
  xmlNodeInit(node);
  node->header.type = code;
  return node;
}

// The map's address is passed on, so the first attribute can create the map. An element without
// attributes keeps a null pointer.
void setAttribute(XmlNodeRecord* node, std::string_view name, std::string_view value) {
  ScriptString* key = scriptStringFromStdString(name);
  // A later duplicate replaces the earlier value.
  static_cast<MapCell*>(strIndexCreate(&node->attributes, kTypeString, key))->pointer = scriptStringFromStdString(value);
  // Gives up this function's own reference to the key once the cell has its value.
  releaseScriptString(key);
}

// The open elements of one parse, innermost last. Each parse has its own,
// so a parse started from inside another (an event, another thread's
// layer) cannot pop the first one's elements. The list lives on the
// collected heap so that the records it holds stay reachable while no tree
// holds them.
class TreeBuilder final : public XmlBuilder {
public:
  TreeBuilder(XmlNodeRecord* root, ScriptLayerHost* host) : root_(root), host_(host) {}

  void startElement(std::string_view tag,
                    const std::vector<std::pair<std::string_view, std::string_view>>& attributes) override {
    XmlNodeRecord* node = newNode();
    if (node == nullptr) return;
    // The parent must be asked for before the push: afterwards current() would return the new node
    // itself.
    if (host_ != nullptr) host_->setParent(current(), node);
    // Opened before the name and attributes are allocated. Without a host, this list is what keeps
    // the record reachable during those allocations.
    open_.push_back(node);
    setObjectName(node, std::string(tag).c_str());
    for (const auto& [name, value] : attributes) setAttribute(node, name, value);
    node->hasAttributes = node->attributes != nullptr;
  }

  void endElement() override {
    if (!open_.empty()) open_.pop_back();
  }

  // Expat may split one run of text into several pieces, so later ones are appended. Child
  // elements do not interrupt the parent's text: <a>x<b>y</b>z</a> leaves "xz" in a and "y" in b.
  void characterData(std::string_view utf8) override {
    XmlNodeRecord* target = current();
    const std::u16string piece = utf8StringToWide(utf8);
    if (target->text == nullptr) {
      target->text = scriptStringFromWide(piece);
    } else {
      target->text->append(piece.data(), piece.size());
    }
  }

private:
  // With nothing open, the node that started the load is the parent, so the document element
  // becomes its child.
  XmlNodeRecord* current() const { return open_.empty() ? root_ : open_.back(); }

  XmlNodeRecord* root_;
  ScriptLayerHost* host_;
  std::vector<XmlNodeRecord*, gc_allocator<XmlNodeRecord*>> open_;
};

ScriptLayerHost* hostOf(const XmlNodeRecord* node) { return layerHostOf(node->header.layer); }

// `found` tells a missing attribute from one whose stored value is null; the returned pointer
// alone could not.
const ScriptString* attributeValue(const XmlNodeRecord* node, const ScriptString* name, bool* found) {
  const MapCell* cell = node->attributes ? findCell(node->attributes, name) : nullptr;
  *found = cell != nullptr;
  return cell ? static_cast<const ScriptString*>(cell->pointer) : nullptr;
}

}  // namespace

void setXmlNodeTypeCodes(TypeCode nodeClass, TypeCode nodePointer) {
  nodeClassCode.store(nodeClass, std::memory_order_relaxed);
  nodePointerCode.store(nodePointer, std::memory_order_relaxed);
}

// Serves both as the script constructor and for parsed records, so a field added to the record
// needs its starting value here.
void xmlNodeInit(XmlNodeRecord* node) {
  if (node == nullptr) return;
  initObjectHeader(node);
  node->attributes = nullptr;
  node->hasAttributes = false;
  node->xml = nullptr;
  node->text = nullptr;
  node->nodeType = nullptr;
}

bool parseXmlInto(XmlNodeRecord* root, ScriptLayerHost* host, std::string_view bytes, XmlEncoding encoding) {
  TreeBuilder builder(root, host);
  XmlReadError error;
  if (readXml(bytes, encoding, builder, &error)) return true;
  logPrintf(kLogWarning, "%s at line %lu", error.text.c_str(), error.line);
  return false;
}

bool xmlNodeLoad(XmlNodeRecord* node, ScriptString* filename) {
  if (node == nullptr || isEmptyString(filename)) return false;
  const std::u16string name(stringView(filename));
  // Dropping the cached entry first makes a repeated load of the same name go through a new entry
  // rather than reuse the old bytes.
  fileCache().remove(name);
  FileCachePointer entry = getOrCreateFileEntry(name);
  if (!entry || !entry->load()) return false;
  // The view points into the entry's data, so `entry` has to stay held until the parse returns.
  const std::string_view bytes(reinterpret_cast<const char*>(entry->data()), entry->size());
  return parseXmlInto(node, hostOf(node), bytes, XmlEncoding::declared);
}

// The script's text is UTF-16; its UTF-8 form is what Expat reads, whatever
// encoding the declaration inside the text still names.
bool xmlNodeLoadString(XmlNodeRecord* node, ScriptString* xml) {
  if (node == nullptr || isEmptyString(xml)) return false;
  const std::string bytes = toUtf8OrEmpty(xml);
  return parseXmlInto(node, hostOf(node), bytes, XmlEncoding::utf8);
}

MapHandle* xmlNodeElementsByTagname(XmlNodeRecord* node, ScriptString* tag) {
  if (node == nullptr) return nullptr;
  ScriptLayerHost* host = hostOf(node);
  if (host == nullptr) return nullptr;
  const std::vector<void*> found = host->childrenIfNameof(node, toUtf8OrEmpty(tag));
  // No match gives null, as a missing node or host does, and not an empty map.
  if (found.empty()) return nullptr;
  return pointerList(nodePointerCode.load(std::memory_order_relaxed), found);
}

ScriptString* xmlNodeGetAttribute(XmlNodeRecord* node, ScriptString* name) {
  if (node == nullptr) return nullptr;
  bool found = false;
  return copyScriptString(attributeValue(node, name, &found));
}

// Tests for the cell, not its content, so an attribute written as b="" counts as present.
bool xmlNodeHasAttribute(XmlNodeRecord* node, ScriptString* name) {
  if (node == nullptr) return false;
  bool found = false;
  attributeValue(node, name, &found);
  return found;
}

}  // namespace quarix
