/*
 * Links the relocatable objects of one part into JIT memory and reports the outcome to ORC.
 * emitObjects reads the objects first, then either passes the whole set to LLVM's linker or picks
 * definitions, lays out images, publishes their addresses and looks up the names left over.
 * finish, called directly or from the lookup's callback, fills in those addresses, patches,
 * finalizes the memory, registers unwind tables and announces the part as emitted. A shared Link
 * carries the state between the two halves. The memory ends up in memory_ under the part's
 * resource key and is freed when that key is removed.
 */
#include "compiler/linker/part_linking_layer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <llvm/ADT/StringRef.h>
#include <llvm/BinaryFormat/ELF.h>

#include "compiler/linker/elf_relocatable.h"
#include "compiler/linker/failed_part.h"
#include "compiler/linker/object_image.h"
#include "support/log.h"

namespace quarix {

// Everything the link of one part's objects needs until it is emitted or
// fails; the lookup of its outside symbols may finish on another thread, or
// inside another part's link.
struct PartLinkingLayer::Link {
  // One use of a looked-up name. Two objects that refer to the same name make two entries, so that
  // finish sets the address in both images.
  struct Outside {
    llvm::orc::SymbolStringPtr name;
    uint32_t object;
    uint32_t symbol;
  };
  // Owned here, because a lookup may complete after emitObjects has returned and finish must still
  // be able to emit or fail the part.
  std::unique_ptr<llvm::orc::MaterializationResponsibility> responsibility;
  std::vector<std::unique_ptr<llvm::MemoryBuffer>> buffers;
  std::vector<ElfRelocatable> objects;  // each refers into its buffer
  std::unique_ptr<GcRootingMemoryManager> memory;
  std::vector<std::unique_ptr<ObjectImage>> images;  // in `memory`, one per object
  std::vector<Outside> outside;
  // Filled by the lookup's dependence callback and moved out in finish; stays empty when nothing
  // was looked up.
  llvm::orc::SymbolDependenceMap dependencies;
  std::string name;
};

namespace {

// The symbols patched by some relocation.
std::vector<bool> referencedSymbols(const ElfRelocatable& object) {
  std::vector<bool> referenced(object.symbols().size(), false);
  for (const ElfRelocationTable& table : object.relocations()) {
    for (size_t r = 0; r < table.count; ++r) referenced[table.at(r).symbol] = true;
  }
  return referenced;
}

// Where a symbol is defined among the objects of one link.
struct Definition {
  uint32_t object;
  uint32_t symbol;
};

}  // namespace

PartLinkingLayer::PartLinkingLayer(llvm::orc::ExecutionSession& session)
    : ObjectLayer(session), fallback_(session, [] { return std::make_unique<GcRootingMemoryManager>(); }) {
  session.registerResourceManager(*this);
}

PartLinkingLayer::~PartLinkingLayer() { getExecutionSession().deregisterResourceManager(*this); }

void PartLinkingLayer::emit(std::unique_ptr<llvm::orc::MaterializationResponsibility> responsibility,
                            std::unique_ptr<llvm::MemoryBuffer> object) {
  std::vector<std::unique_ptr<llvm::MemoryBuffer>> objects;
  objects.push_back(std::move(object));
  emitObjects(std::move(responsibility), std::move(objects));
}

// Expects at least one buffer, since the name used in messages comes from the first. Every way out
// fails the responsibility, hands it on, or leaves it to finish.
void PartLinkingLayer::emitObjects(std::unique_ptr<llvm::orc::MaterializationResponsibility> responsibility,
                                   std::vector<std::unique_ptr<llvm::MemoryBuffer>> buffers) {
  auto link = std::make_shared<Link>();
  link->name = buffers.front()->getBufferIdentifier().str();
  const size_t count = buffers.size();
  // "its object" alone, "object 2 of 16" among several.
  auto objectText = [&](size_t i) {
    return "part '" + link->name + "': " +
           (count == 1 ? std::string("its object") : "object " + std::to_string(i + 1) + " of " + std::to_string(count));
  };
  link->objects.reserve(count);
  // One unsupported object sends the whole set on, because the objects may refer to each other.
  // The loop still reads the rest: handOn needs the symbols of all, and an unreadable object fails
  // the part either way.
  bool handOnAll = false;
  for (size_t i = 0; i < count; ++i) {
    std::string error;
    auto object = ElfRelocatable::read(std::string_view(buffers[i]->getBufferStart(), buffers[i]->getBufferSize()), error);
    if (!object) {
      failPart(*responsibility, objectText(i) + " is unreadable: " + error);
      return;
    }
    if (!object->unsupported().empty()) {
      logPrintf(kLogVerbose, "JIT: %s is linked by LLVM's linker: it has %s", objectText(i).c_str(),
                object->unsupported().c_str());
      handOnAll = true;
    }
    link->objects.push_back(std::move(*object));
  }
  if (handOnAll) {
    handOn(std::move(responsibility), std::move(buffers), link->objects);
    return;
  }
  // Moving the vector moves the pointers, not the bytes, so what the objects refer to in their
  // buffers stays where it was.
  link->buffers = std::move(buffers);
  link->responsibility = std::move(responsibility);
  llvm::orc::MaterializationResponsibility& claimed = *link->responsibility;

  // What the objects define for others; the first definition of a name serves.
  llvm::DenseMap<llvm::StringRef, Definition> defined;
  for (uint32_t o = 0; o < count; ++o) {
    const std::vector<ElfSymbol>& symbols = link->objects[o].symbols();
    // Entry 0 of an ELF symbol table is the reserved null symbol. If objects 0 and 2 both define a
    // global f, try_emplace keeps object 0's.
    for (uint32_t i = 1; i < symbols.size(); ++i) {
      const ElfSymbol& symbol = symbols[i];
      if (symbol.global() && !symbol.undefined() && symbol.type != llvm::ELF::STT_FILE) {
        defined.try_emplace(llvm::StringRef(symbol.name.data(), symbol.name.size()), Definition{o, i});
      }
    }
  }
  // Marks the definitions that serve a claimed name. A marked weak definition is used where it
  // lies, while an unmarked one is looked up outside.
  std::vector<std::vector<bool>> kept(count);
  for (uint32_t o = 0; o < count; ++o) kept[o].assign(link->objects[o].symbols().size(), false);
  std::vector<std::pair<llvm::orc::SymbolStringPtr, Definition>> resolving;
  for (const auto& [name, flags] : claimed.getSymbols()) {
    if (flags.hasMaterializationSideEffectsOnly()) continue;
    auto found = defined.find(*name);
    if (found == defined.end()) {
      failPart(claimed, "part '" + link->name + "': its " + (count == 1 ? "object does" : "objects do") +
                            " not define '" + (*name).str() + "'");
      return;
    }
    const Definition at = found->second;
    const ElfRelocatable& object = link->objects[at.object];
    const ElfSymbol& symbol = object.symbols()[at.symbol];
    // An absolute symbol has no section to look at, so that test comes first. A symbol in a
    // section that is not loaded would have no address to publish.
    if (!symbol.absolute() && !object.sections()[symbol.section].loaded()) {
      failPart(claimed,
               "part '" + link->name + "': '" + (*name).str() + "' is defined in a section that is not loaded");
      return;
    }
    kept[at.object][at.symbol] = true;
    resolving.emplace_back(name, at);
  }

  // Found outside the object: what it only declares, and weak definitions
  // someone else is responsible for. What another object of the link
  // defines is taken from that object; the rest is looked up.
  std::vector<std::vector<bool>> external(count);
  std::vector<std::pair<Definition, Definition>> within;  // user, definition
  llvm::orc::ExecutionSession& session = getExecutionSession();
  llvm::orc::SymbolLookupSet wanted;
  for (uint32_t o = 0; o < count; ++o) {
    const std::vector<ElfSymbol>& symbols = link->objects[o].symbols();
    const std::vector<bool> referenced = referencedSymbols(link->objects[o]);
    external[o].assign(symbols.size(), false);
    for (uint32_t i = 1; i < symbols.size(); ++i) {
      const ElfSymbol& symbol = symbols[i];
      // A symbol that no relocation uses needs no address; skipping it keeps an unused declaration
      // from failing the lookup.
      if (!referenced[i]) continue;
      if (symbol.undefined()) {
        if (symbol.name.empty() || !symbol.global()) {
          failPart(claimed, objectText(o) + ": undefined symbol " + std::to_string(i) + " has no usable name");
          return;
        }
      } else if (!symbol.weak() || kept[o][i]) {
        continue;
      }
      // Set also when another object of the link turns out to define the symbol: seen from this
      // object, the address still comes through setAddress.
      external[o][i] = true;
      const llvm::StringRef name(symbol.name.data(), symbol.name.size());
      if (symbol.undefined()) {
        auto found = defined.find(name);
        if (found != defined.end()) {
          const Definition at = found->second;
          const ElfSymbol& definition = link->objects[at.object].symbols()[at.symbol];
          // A weak definition nobody claimed is passed over, so the reference is looked up like
          // that definition itself: with an unclaimed weak g in object 0, a use in object 1 goes
          // outside too.
          if (!definition.weak() || kept[at.object][at.symbol]) {
            within.push_back({Definition{o, i}, at});
            continue;
          }
        }
      }
      llvm::orc::SymbolStringPtr interned = session.intern(name);
      wanted.add(interned, symbol.undefined() && symbol.weak() ? llvm::orc::SymbolLookupFlags::WeaklyReferencedSymbol
                                                               : llvm::orc::SymbolLookupFlags::RequiredSymbol);
      link->outside.push_back({std::move(interned), o, i});
    }
  }

  link->memory = std::make_unique<GcRootingMemoryManager>();
  link->images.reserve(count);
  // Each image keeps a reference to its object, so link->objects must not grow or move from here
  // on.
  for (uint32_t o = 0; o < count; ++o) {
    std::string error;
    link->images.push_back(ObjectImage::place(link->objects[o], *link->memory, external[o], error));
    if (!link->images.back()) {
      failPart(claimed, objectText(o) + ": " + error);
      return;
    }
  }
  // Runs once all images are placed, since object 0 may use what object 3 defines. One pass is
  // enough: the definitions listed here are strong or kept, so their addresses come from their own
  // layout.
  for (const auto& [user, at] : within) {
    link->images[user.object]->setAddress(user.symbol, link->images[at.object]->address(at.symbol));
  }
  llvm::orc::SymbolMap addresses;
  addresses.reserve(static_cast<unsigned>(resolving.size()));
  for (const auto& [name, at] : resolving) {
    addresses[name] = {llvm::orc::ExecutorAddr(link->images[at.object]->address(at.symbol)),
                       claimed.getSymbols().lookup(name)};
  }
  if (llvm::Error resolved = claimed.notifyResolved(addresses)) {
    failPart(claimed, "part '" + link->name + "': " + llvm::toString(std::move(resolved)));
    return;
  }

  if (link->outside.empty()) {
    finish(link, llvm::orc::SymbolMap());
    return;
  }
  wanted.removeDuplicates();
  llvm::orc::JITDylibSearchOrder order;
  claimed.getTargetJITDylib().withLinkOrderDo(
      [&order](const llvm::orc::JITDylibSearchOrder& linkOrder) { order = linkOrder; });
  // Both callbacks hold link, which keeps buffers, objects and images alive until the lookup is
  // done. The layer is captured as a bare pointer and must outlive it.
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
  for (const Link::Outside& symbol : link->outside) {
    auto address = found->find(symbol.name);
    // Only a weak reference may be missing: it reads as null.
    link->images[symbol.object]->setAddress(symbol.symbol,
                                            address == found->end() ? 0 : address->second.getAddress().getValue());
  }
  for (const auto& image : link->images) {
    if (std::string error = image->relocate(); !error.empty()) {
      failPart(claimed, "part '" + link->name + "': " + error);
      return;
    }
  }
  std::string error;
  // finalizeMemory returns true on failure. It comes after all patching, because the code pages
  // may no longer be writable afterwards.
  if (link->memory->finalizeMemory(&error)) {
    failPart(claimed, "part '" + link->name + "': its memory cannot be made executable: " + error);
    return;
  }
  // Done before notifyEmitted, which lets other code reach the part. From here on a failure has to
  // deregister the frames as well, before the memory goes.
  for (const auto& image : link->images) image->registerUnwindTable(*link->memory);
  llvm::orc::SymbolDependenceGroup group;
  // All claimed symbols share one group, so none of them is ready before everything the part
  // looked up is.
  for (const auto& entry : claimed.getSymbols()) group.Symbols.insert(entry.first);
  group.Dependencies = std::move(link->dependencies);
  if (llvm::Error emitted = claimed.notifyEmitted({group})) {
    link->memory->deregisterEHFrames();
    failPart(claimed, "part '" + link->name + "': " + llvm::toString(std::move(emitted)));
    return;
  }
  // The callback runs under the session's lock, which guards memory_. When the resources are
  // already removed it does not run, so link->memory is still here for the failure path below.
  llvm::Error kept = claimed.withResourceKeyDo(
      [this, &link](llvm::orc::ResourceKey key) { memory_[key].push_back(std::move(link->memory)); });
  if (kept) {
    link->memory->deregisterEHFrames();
    failPart(claimed, "part '" + link->name + "': " + llvm::toString(std::move(kept)));
    return;
  }
  linked_ += link->images.size();
}

void PartLinkingLayer::handOn(std::unique_ptr<llvm::orc::MaterializationResponsibility> responsibility,
                              std::vector<std::unique_ptr<llvm::MemoryBuffer>> buffers,
                              const std::vector<ElfRelocatable>& objects) {
  handedOn_ += buffers.size();
  // LLVM's reader takes an object's headers in place: a stored object may
  // start anywhere in its entry. (`objects` refer into the buffers: copied
  // only once they are read.)
  auto aligned = [](std::unique_ptr<llvm::MemoryBuffer> buffer) {
    // Where max_align_t is aligned to 16 bytes, a buffer at 0x1010 is passed on as it is and one
    // at 0x1008 is copied.
    if (reinterpret_cast<uintptr_t>(buffer->getBufferStart()) % alignof(std::max_align_t) == 0) return buffer;
    return llvm::MemoryBuffer::getMemBufferCopy(buffer->getBuffer(), buffer->getBufferIdentifier());
  };
  // LLVM's linker takes one object at a time: each takes the part of the
  // responsibility for the symbols it defines, the last one the rest. The
  // symbols they define beyond the responsibility (the locals promoted for
  // the objects of one part to reach each other) are claimed first.
  std::vector<llvm::orc::SymbolNameSet> defines(objects.size());
  if (buffers.size() > 1) {
    llvm::orc::ExecutionSession& session = getExecutionSession();
    const llvm::orc::SymbolFlagsMap& claimed = responsibility->getSymbols();
    llvm::orc::SymbolFlagsMap extra;
    for (size_t i = 0; i < objects.size(); ++i) {
      for (const ElfDefinedSymbol& defined : objects[i].definedSymbols()) {
        llvm::orc::SymbolStringPtr symbol = session.intern(llvm::StringRef(defined.name.data(), defined.name.size()));
        if (claimed.count(symbol) == 0) extra[symbol] = defined.flags;
        defines[i].insert(std::move(symbol));
      }
    }
    if (!extra.empty()) {
      if (llvm::Error error = responsibility->defineMaterializing(std::move(extra))) {
        failPart(*responsibility, "objects of one part: " + llvm::toString(std::move(error)));
        return;
      }
    }
  }
  // With three objects defining a, b and c, a and b are delegated away in turn and the last object
  // goes out with what is left, c. The earlier ones need a set of their own, so one that defines
  // nothing is skipped.
  for (size_t i = 0; i + 1 < buffers.size(); ++i) {
    if (defines[i].empty()) continue;
    auto part = responsibility->delegate(defines[i]);
    if (!part) {
      failPart(*responsibility, "objects of one part: " + llvm::toString(part.takeError()));
      return;
    }
    fallback_.emit(std::move(*part), aligned(std::move(buffers[i])));
  }
  fallback_.emit(std::move(responsibility), aligned(std::move(buffers.back())));
}

// Called outside the session's lock, so it takes the lock to reach memory_. A key without memory
// here, such as that of a part LLVM's linker took, is no error.
llvm::Error PartLinkingLayer::handleRemoveResources(llvm::orc::JITDylib&, llvm::orc::ResourceKey key) {
  std::vector<std::unique_ptr<GcRootingMemoryManager>> released;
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

// Called with the session's lock held, so memory_ is used directly.
void PartLinkingLayer::handleTransferResources(llvm::orc::JITDylib&, llvm::orc::ResourceKey to,
                                               llvm::orc::ResourceKey from) {
  auto found = memory_.find(from);
  if (found == memory_.end()) return;
  // Taken out and erased before memory_[to] is touched, because inserting there may rehash the map
  // and invalidate found. Two managers moved onto a key with three leave five.
  std::vector<std::unique_ptr<GcRootingMemoryManager>> moving = std::move(found->second);
  memory_.erase(found);
  auto& target = memory_[to];
  for (auto& memory : moving) target.push_back(std::move(memory));
}

}  // namespace quarix
