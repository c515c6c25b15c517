// The layer record: construction, the per-thread current layers, the grammar
// hooks and the include hooks.
#include "host/quarix_layer.h"

#include <algorithm>

#include "objects/messaging/messaging.h"
#include "support/log.h"
#include "support/text_encoding.h"
#include "support/thread_slots.h"

namespace quarix {
namespace {

// The name an include line gives: its literal without the two delimiters.
std::u16string includeName(const std::string& literal) {
  std::u16string name = utf8StringToWide(literal);
  if (!name.empty()) name.pop_back();
  if (!name.empty()) name.erase(name.begin());
  return name;
}

}  // namespace

Layer::Layer() : serviceManager_(std::make_shared<QuarixRuntime::IpcServiceManager>()) {
  frameClock_.pause();
  tree_.setLeaveListener([this](const ScriptObject* left) { focus_.objectLeft(left); });
  serviceManager_->addIpcListener(this);
}

Layer::~Layer() {
  serviceManager_->removeIpcListener(this);
  // The SERVICEMANAGER record holds a reference too, and the collector
  // never runs destructors of the layer's records: drop it here, or the
  // manager and its channel outlive the layer.
  if (serviceManagerRecord_ != nullptr) serviceManagerDestroy(static_cast<ServiceManagerRecord*>(serviceManagerRecord_));
  serviceManager_.reset();
}

Layer* Layer::running() { return static_cast<Layer*>(ThreadSlotTable::get(runningLayerSlot)); }
Layer* Layer::compiling() { return static_cast<Layer*>(ThreadSlotTable::get(compilingLayerSlot)); }
void Layer::makeRunning() { ThreadSlotTable::set(runningLayerSlot, this); }
void Layer::makeCompiling() { ThreadSlotTable::set(compilingLayerSlot, this); }

std::optional<IncludedSource> Layer::readInclude(const std::u16string& name, bool once) {
  FileCachePointer entry = getOrCreateFileEntry(name);
  if (!entry->load()) {
    if (entry->state() == kEntryCannotOpen) logPrintf(kLogError, "file '%s' not found.", wideStringToUtf8(name).c_str());
    return std::nullopt;
  }
  // The bytes are copied: the cache may drop the entry while the lexer reads.
  const char* bytes = reinterpret_cast<const char*>(entry->data());
  IncludedSource source{wideStringToUtf8(name), std::string(bytes ? bytes : "", entry->size())};
  // A cached program is only good while what it included reads the same.
  if (includeRecord_ != nullptr) includeRecord_->push_back({source.name, once, contentDigestOf(source.bytes), source.bytes.size()});
  return source;
}

std::optional<IncludedSource> Layer::parserInclude(const std::string& literal) {
  return readInclude(includeName(literal), false);
}

std::optional<IncludedSource> Layer::parserIncludeOnce(const std::string& literal) {
  std::u16string name = includeName(literal);
  if (std::find(includedFiles.begin(), includedFiles.end(), name) != includedFiles.end()) return std::nullopt;
  includedFiles.push_back(name);
  return readInclude(name, true);
}

TypeDescriptor* Layer::parserFindClass(const std::string& name) { return findClass(name); }

TypeDescriptor* Layer::parserDeclareClass(const std::string& name, TypeDescriptor* base) {
  return declareClass(name, base);
}

MemberRecord* Layer::parserDeclareInstanceMember(TypeDescriptor* owner, const std::string& name,
                                                 TypeDescriptor* instanceClass) {
  return declareInstanceMember(owner, name, instanceClass);
}

MemberRecord* Layer::parserDeclarePendingMember(SyntaxNode node, TypeDescriptor* owner, const std::string& name) {
  return declarePendingMember(node, owner, name);
}

void Layer::parserAddMethodDeclaration(SyntaxNode node, TypeDescriptor* owner) { addMethodDeclaration(node, owner); }
void Layer::parserAddEventDeclaration(SyntaxNode node, TypeDescriptor* owner) { addEventDeclaration(node, owner); }

}  // namespace quarix
