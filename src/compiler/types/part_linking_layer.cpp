/*
 * Links a part's object into memory the collector scans, reporting each stage to the JIT session.
 * emit() reads the object, checks the claimed symbols against it, places its sections, publishes
 * their addresses and asks for the symbols found outside. finish() runs once those are known: it
 * patches the code, makes the memory executable, registers the unwind table and files the memory
 * under its resource key. Objects with features the reader does not support go to LLVM's linker
 * instead. A shared link record carries the state between the two steps.
 */
#include "compiler/types/part_linking_layer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <llvm/ADT/StringRef.h>
#include <llvm/BinaryFormat/ELF.h>

#include "compiler/types/elf_relocatable.h"
#include "compiler/types/failed_part.h"
#include "compiler/types/object_image.h"
#include "support/log.h"

namespace quarix {

// Everything one object's link needs until it is emitted or fails; the
// lookup of its outside symbols may finish on another thread, or inside
// another object's link.
struct PartLinkingLayer::Link {
  std::unique_ptr<llvm::orc::MaterializationResponsibility> responsibility;
  std::unique_ptr<llvm::MemoryBuffer> buffer;
  std::optional<ElfRelocatable> object;  // refers into `buffer`
  // Owned here until the part is emitted, then moved to `memory_`; a link that fails frees it
  // together with this record.
  std::unique_ptr<GcRootingMemoryManager> memory;
  std::unique_ptr<ObjectImage> image;  // in `memory`
  std::vector<std::pair<llvm::orc::SymbolStringPtr, uint32_t>> outside;  // name, symbol index
  // Filled in by the lookup and used up by finish(); stays empty when nothing is looked up.
  llvm::orc::SymbolDependenceMap dependencies;
  std::string name;
};

namespace {

// The symbols patched by some relocation.
std::vector<bool> referencedSymbols(const ElfRelocatable& object) {
  // One flag per symbol index: relocations against symbols 2 and 5 set just those two.
  std::vector<bool> referenced(object.symbols().size(), false);
  for (const ElfRelocationTable& table : object.relocations()) {
    for (size_t r = 0; r < table.count; ++r) referenced[table.at(r).symbol] = true;
  }
  return referenced;
}

}  // namespace

// The fallback linker gets a rooting manager for each object too, so globals it places are scanned
// as well. Registering with the session is what makes it call the two resource handlers below.
PartLinkingLayer::PartLinkingLayer(llvm::orc::ExecutionSession& session)
    : ObjectLayer(session), fallback_(session, [] { return std::make_unique<GcRootingMemoryManager>(); }) {
  session.registerResourceManager(*this);
}

PartLinkingLayer::~PartLinkingLayer() { getExecutionSession().deregisterResourceManager(*this); }

void PartLinkingLayer::emit(std::unique_ptr<llvm::orc::MaterializationResponsibility> responsibility,
                            std::unique_ptr<llvm::MemoryBuffer> buffer) {
  auto link = std::make_shared<Link>();
  link->name = buffer->getBufferIdentifier().str();
  std::string error;
  link->object = ElfRelocatable::read(std::string_view(buffer->getBufferStart(), buffer->getBufferSize()), error);
  if (!link->object) {
    failPart(*responsibility, "part '" + link->name + "': its object is unreadable: " + error);
    return;
  }
  if (!link->object->unsupported().empty()) {
    logPrintf(kLogVerbose, "JIT: part '%s' is linked by LLVM's linker: its object has %s", link->name.c_str(),
              link->object->unsupported().c_str());
    ++handedOn_;
    // LLVM's reader takes the object's headers in place: a stored object
    // may start anywhere in its entry.
    if (reinterpret_cast<uintptr_t>(buffer->getBufferStart()) % alignof(std::max_align_t) != 0) {
      buffer = llvm::MemoryBuffer::getMemBufferCopy(buffer->getBuffer(), link->name);
    }
    fallback_.emit(std::move(responsibility), std::move(buffer));
    return;
  }
  link->buffer = std::move(buffer);
  link->responsibility = std::move(responsibility);
  // The parameter is empty from here on; this reference stays good as long as the link record.
  llvm::orc::MaterializationResponsibility& claimed = *link->responsibility;
  const ElfRelocatable& object = *link->object;
  const std::vector<ElfSymbol>& symbols = object.symbols();

  llvm::DenseMap<llvm::StringRef, uint32_t> defined;
  defined.reserve(static_cast<unsigned>(symbols.size()));
  // Symbol 0 is ELF's reserved null entry, so the loops over symbols start at 1.
  for (size_t i = 1; i < symbols.size(); ++i) {
    const ElfSymbol& symbol = symbols[i];
    if (symbol.global() && !symbol.undefined() && symbol.type != llvm::ELF::STT_FILE) {
      defined.try_emplace(llvm::StringRef(symbol.name.data(), symbol.name.size()), static_cast<uint32_t>(i));
    }
  }
  // Marks, by symbol index, the definitions this part answers for; the search for outside symbols
  // below depends on it.
  std::vector<bool> kept(symbols.size(), false);
  std::vector<std::pair<llvm::orc::SymbolStringPtr, uint32_t>> resolving;
  for (const auto& [name, flags] : claimed.getSymbols()) {
    // Such a symbol has no address to publish, so the object need not define it.
    if (flags.hasMaterializationSideEffectsOnly()) continue;
    auto found = defined.find(*name);
    if (found == defined.end()) {
      failPart(claimed, "part '" + link->name + "': its object does not define '" + (*name).str() + "'");
      return;
    }
    const ElfSymbol& symbol = symbols[found->second];
    // Absolute symbols are tested first because they belong to no section, and their section field
    // must not be used as an index.
    if (!symbol.absolute() && !object.sections()[symbol.section].loaded()) {
      failPart(claimed,
               "part '" + link->name + "': '" + (*name).str() + "' is defined in a section that is not loaded");
      return;
    }
    kept[found->second] = true;
    resolving.emplace_back(name, found->second);
  }

  // Found outside: what the object only declares, and weak definitions
  // someone else is responsible for.
  const std::vector<bool> referenced = referencedSymbols(object);
  std::vector<bool> outside(symbols.size(), false);
  for (size_t i = 1; i < symbols.size(); ++i) {
    const ElfSymbol& symbol = symbols[i];
    // A symbol no relocation uses is not looked up, so its absence cannot fail the link.
    if (!referenced[i]) continue;
    if (symbol.undefined()) {
      if (symbol.name.empty() || !symbol.global()) {
        failPart(claimed, "part '" + link->name + "': undefined symbol " + std::to_string(i) + " has no usable name");
        return;
      }
      outside[i] = true;
    } else if (symbol.weak() && !kept[i]) {
      // If this object carries a weak f that another part answers for, references here go to the
      // other copy, so the program sees one address for f.
      outside[i] = true;
    }
  }

  link->memory = std::make_unique<GcRootingMemoryManager>();
  // Sections get their final place before anything is looked up, since the addresses published
  // next depend on it.
  link->image = ObjectImage::place(object, *link->memory, outside, error);
  if (!link->image) {
    failPart(claimed, "part '" + link->name + "': " + error);
    return;
  }
  llvm::orc::SymbolMap addresses;
  addresses.reserve(static_cast<unsigned>(resolving.size()));
  for (const auto& [name, index] : resolving) {
    addresses[name] = {llvm::orc::ExecutorAddr(link->image->address(index)), claimed.getSymbols().lookup(name)};
  }
  // Published before the outside lookup: two parts that refer to each other can then each find the
  // other's address, though neither is finished.
  if (llvm::Error resolved = claimed.notifyResolved(addresses)) {
    failPart(claimed, "part '" + link->name + "': " + llvm::toString(std::move(resolved)));
    return;
  }

  llvm::orc::ExecutionSession& session = getExecutionSession();
  llvm::orc::SymbolLookupSet wanted;
  for (size_t i = 1; i < symbols.size(); ++i) {
    if (!outside[i]) continue;
    const ElfSymbol& symbol = symbols[i];
    llvm::orc::SymbolStringPtr name = session.intern(llvm::StringRef(symbol.name.data(), symbol.name.size()));
    // Only a weak undefined symbol may stay unfound. A required one that is missing fails the
    // lookup, and finish() then fails the part.
    wanted.add(name, symbol.undefined() && symbol.weak() ? llvm::orc::SymbolLookupFlags::WeaklyReferencedSymbol
                                                        : llvm::orc::SymbolLookupFlags::RequiredSymbol);
    link->outside.emplace_back(std::move(name), static_cast<uint32_t>(i));
  }
  if (link->outside.empty()) {
    finish(link, llvm::orc::SymbolMap());
    return;
  }
  // One name may stand under several symbol indexes. The lookup needs it once, while
  // `link->outside` keeps each index, so all of them get the address.
  wanted.removeDuplicates();
  llvm::orc::JITDylibSearchOrder order;
  // The order is copied out because the callback runs under the session's lock, and the lookup
  // should start outside it.
  claimed.getTargetJITDylib().withLinkOrderDo(
      [&order](const llvm::orc::JITDylibSearchOrder& linkOrder) { order = linkOrder; });
  // Waits for addresses only, not for finished code, which parts referring to each other could
  // never both wait for. The callbacks share ownership of the link, so it outlives emit() when the
  // answer comes later.
  session.lookup(
      llvm::orc::LookupKind::Static, order, std::move(wanted), llvm::orc::SymbolState::Resolved,
      [this, link](llvm::Expected<llvm::orc::SymbolMap> found) { finish(link, std::move(found)); },
      [link](const llvm::orc::SymbolDependenceMap& dependencies) { link->dependencies = dependencies; });
}

void PartLinkingLayer::finish(const std::shared_ptr<Link>& link, llvm::Expected<llvm::orc::SymbolMap> found) {
  llvm::orc::MaterializationResponsibility& claimed = *link->responsibility;
  if (!found) {
    failPart(claimed, "part '" + link->name + "': " + llvm::toString(found.takeError()));
    return;
  }
  for (const auto& [name, index] : link->outside) {
    auto address = found->find(name);
    // Only a weak reference may be missing: it reads as null.
    link->image->setAddress(index, address == found->end() ? 0 : address->second.getAddress().getValue());
  }
  // Needs each outside address set above, and has to come before finalizeMemory(), after which the
  // code can no longer be written.
  if (std::string error = link->image->relocate(); !error.empty()) {
    failPart(claimed, "part '" + link->name + "': " + error);
    return;
  }
  std::string error;
  if (link->memory->finalizeMemory(&error)) {
    failPart(claimed, "part '" + link->name + "': its memory cannot be made executable: " + error);
    return;
  }
  // Comes after relocation, because the table's entries hold addresses that are patched too. From
  // here on, a failure must deregister the frames before the memory is freed.
  link->image->registerUnwindTable(*link->memory);
  // One group for the whole part: none of its symbols counts as ready until everything it looked
  // up is ready too.
  llvm::orc::SymbolDependenceGroup group;
  for (const auto& entry : claimed.getSymbols()) group.Symbols.insert(entry.first);
  group.Dependencies = std::move(link->dependencies);
  if (llvm::Error emitted = claimed.notifyEmitted({group})) {
    link->memory->deregisterEHFrames();
    failPart(claimed, "part '" + link->name + "': " + llvm::toString(std::move(emitted)));
    return;
  }
  // Runs under the session's lock, which also guards `memory_` during removal. If the part's
  // tracker was removed meanwhile, the function is not run, so `link->memory` is still there for
  // the cleanup below.
  llvm::Error kept = claimed.withResourceKeyDo(
      [this, &link](llvm::orc::ResourceKey key) { memory_[key].push_back(std::move(link->memory)); });
  if (kept) {
    link->memory->deregisterEHFrames();
    failPart(claimed, "part '" + link->name + "': " + llvm::toString(std::move(kept)));
    return;
  }
  ++linked_;
}

llvm::Error PartLinkingLayer::handleRemoveResources(llvm::orc::JITDylib&, llvm::orc::ResourceKey key) {
  std::vector<std::unique_ptr<GcRootingMemoryManager>> released;
  // Only the map is changed under the lock; a key that has no memory here leaves `released` empty
  // and still counts as success.
  getExecutionSession().runSessionLocked([&] {
    auto found = memory_.find(key);
    if (found == memory_.end()) return;
    released = std::move(found->second);
    memory_.erase(found);
  });
  // Freed here, outside the session's lock: the roots go with the memory.
  for (auto& memory : released) memory->deregisterEHFrames();
  return llvm::Error::success();
}

void PartLinkingLayer::handleTransferResources(llvm::orc::JITDylib&, llvm::orc::ResourceKey to,
                                               llvm::orc::ResourceKey from) {
  // The session already holds its lock when it calls this, so none is taken here.
  auto found = memory_.find(from);
  if (found == memory_.end()) return;
  std::vector<std::unique_ptr<GcRootingMemoryManager>> moving = std::move(found->second);
  memory_.erase(found);
  // The old entry is gone by now, so adding a key cannot disturb `found`. The managers join those
  // `to` already has: 2 moved to a key with 3 make 5.
  auto& target = memory_[to];
  for (auto& memory : moving) target.push_back(std::move(memory));
}

}  // namespace quarix
