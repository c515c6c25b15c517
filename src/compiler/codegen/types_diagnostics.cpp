// Types: the one sink of compiler diagnostics, the check for code after a
// terminator, and the syntax-tree dump.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <llvm/IR/BasicBlock.h>
#include <llvm/IR/IRBuilder.h>

#include <llvm/IR/GlobalValue.h>

#include "compiler/jit/jit.h"
#include "compiler/codegen/types.h"
#include "script/map_walk.h"
#include "support/log.h"
#include "support/text_encoding.h"
#include "script/value_text.h"

namespace quarix {
namespace {

// Turns compiler state into log lines: diagnostics with their source position, and dumps of syntax
// trees and global variables. Diagnostics pass through report, which reads the current sourceFile
// and sourceLine, so the position must be right before the call. The global dump walks the
// outermost scope, finds each variable's address and follows its descriptor through array and map
// levels to choose a printer. Map and array contents call each other for nested containers,
// passing down the text of the path so far as the line's prefix.
constexpr size_t kReportBufferSize = 2048;

// A cell's leading bytes as a narrower scalar.
template <typename T>
T cellAs(const MapCellLayout& cell) {
  // Copying the bytes avoids reading the cell through a pointer of another type. T must be
  // trivially copyable and no larger than the cell.
  T value;
  std::memcpy(&value, &cell, sizeof value);
  return value;
}

const char* plural(size_t count) { return count == 1 ? "" : "s"; }


}  // namespace

// Every diagnostic reaches the log as a warning with its source position,
// whatever its level: a program that calls an unknown function must not
// compile silently.
void Types::report(int level, const char* format, ...) {
  (void)level;
  char message[kReportBufferSize];
  va_list arguments;
  va_start(arguments, format);
  // The result is the length the full text would need, so a message over 2047 characters is cut to
  // fit and still logged; only a negative result means that formatting failed.
  const int written = std::vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  if (written < 0) return;
  const std::string file = wideStringToUtf8(sourceFile);
  logPrintf(kLogWarning, "%s:%d: %s", file.c_str(), sourceLine, message);
}

void Types::reportNeedsCast(const TypedValue& value, TypeCode target) {
  const std::string source = scriptTypeName(value.code);
  // Without an LLVM value the operand is a bare type, so there is no conversion to describe and
  // target goes unused.
  if (value.value == nullptr) {
    report(3, "needs cast. (type %s used as a value)", source.c_str());
    return;
  }
  report(3, "needs cast. (%s to %s)", source.c_str(), scriptTypeName(target).c_str());
}

std::string Types::scriptTypeName(TypeCode code) const {
  const TypeDescriptor* descriptor = typeDescriptor(code);
  // Only one pointer level is taken off, so a variable's address reads as the variable's type. A
  // pointer to an array of 3 arrays of 4 int32 gives "int[3][4]".
  if (descriptor != nullptr && descriptor->kind == TypeKind::pointer) {
    descriptor = descriptor->components.empty() ? nullptr : descriptor->components.front();
  }
  // Dimensions as a declaration writes them, the outermost first.
  std::string dimensions;
  while (descriptor != nullptr && (descriptor->kind == TypeKind::array || descriptor->kind == TypeKind::map)) {
    dimensions += descriptor->kind == TypeKind::array ? "[" + std::to_string(descriptor->size) + "]" : "[]";
    descriptor = descriptor->components.empty() ? nullptr : descriptor->components.front();
  }
  // An unknown code or a descriptor without components ends here; dimensions already collected are
  // kept, as in "unknown[]".
  if (descriptor == nullptr) return "unknown" + dimensions;
  // The short keywords scripts write for these; a text literal is a string.
  switch (descriptor->code) {
    case kTypeInt32: return "int" + dimensions;
    case kTypeUint32: return "uint" + dimensions;
    case kTypeReal32: return "real" + dimensions;
    case kTypeCstr: return "string" + dimensions;
    default: break;
  }
  // A copy is lowered, so the descriptor keeps its spelling. Only ASCII letters change, whatever
  // the locale.
  std::string name = descriptor->name;
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name + dimensions;
}

// LLVM allows one terminator per basic block, as its last instruction, so a statement that arrives
// after one has no place in the block. Without an insert block there is nothing to check and the
// answer is false.
bool Types::checkUnreachable(void* node) {
  llvm::BasicBlock* block = Jit::instance().builder().GetInsertBlock();
  if (block == nullptr || block->getTerminator() == nullptr) return false;
  // The statement's own line: an imaginary statement node carries none, its
  // first real token does.
  for (void* walk = node; walk != nullptr && nodeChildCount(walk) > 0;) {
    const int32_t before = sourceLine;
    walk = nodeChild(walk, 0);
    // The loop relies on nodeChild moving sourceLine as a side effect. It follows first children
    // until the line changes or a leaf is reached, and report then uses whatever line is current.
    if (sourceLine != before) break;
  }
  report(2, "unreachable.");
  return true;
}

// Prints a node before its children, three spaces deeper per level; a negative depth counts as
// zero.
void Types::dumpTree(void* node, int depth) {
  std::string line = "; ";
  line.append(static_cast<size_t>(depth < 0 ? 0 : depth) * 3, ' ');
  line += node == nullptr ? std::string("(null)") : nodeText(node);
  // Node text may contain percent signs, so it is passed as an argument and not as the format.
  logPrintf(kLogAlways, "%s", line.c_str());
  const int32_t children = nodeChildCount(node);
  for (int32_t i = 0; i < children; ++i) dumpTree(nodeChild(node, i), depth + 1);
}

void Types::dumpGlobals() {
  if (scopes.empty()) return;
  for (const ScopedSymbol& entry : scopes.front().symbols) {
    const TypedValue* value = entry.value;
    // Entries with no value, no type or no LLVM global behind them have no storage to look up.
    if (value == nullptr || value->code == kTypeNone || !llvm::isa_and_nonnull<llvm::GlobalValue>(value->value)) continue;
    const auto* global = llvm::cast<llvm::GlobalValue>(value->value);
    const void* address = global->hasName() ? lookupSymbol(global->getName().str()) : nullptr;
    // The entry's type is read as a pointer to the variable, so component 0 is the variable's own
    // type.
    const TypeCode variable = componentType(value->code, 0);
    std::string decorated = entry.name;
    TypeDescriptor* descriptor = typeDescriptor(variable);
    // Builds the declared shape, such as "a[3][]", and leaves descriptor at the innermost element,
    // whose name starts the line. entry.name stays bare, to prefix the element lines.
    while (descriptor != nullptr && (descriptor->kind == TypeKind::array || descriptor->kind == TypeKind::map)) {
      decorated += "[";
      if (descriptor->kind == TypeKind::array && descriptor->size > 0) decorated += std::to_string(descriptor->size);
      decorated += "]";
      descriptor = descriptor->components.empty() ? nullptr : descriptor->components.front();
    }
    if (descriptor == nullptr) continue;
    if (isMap(variable)) {
      // A map variable's storage holds a pointer to the map, hence the extra load; an array's
      // storage is the elements themselves, so its address is passed on as it is.
      dumpMapVariable(descriptor, entry.name, decorated, address ? *static_cast<const void* const*>(address) : nullptr);
    } else if (isArray(variable)) {
      dumpArrayVariable(descriptor, entry.name, decorated, address, variable);
    } else if (address != nullptr) {
      logPrintf(kLogAlways, "%s %s = %s", descriptor->name.c_str(), decorated.c_str(),
                valueDebugText(variable, address, 0).c_str());
    }
  }
}

void Types::dumpMapVariable(TypeDescriptor* element, const std::string& name, const std::string& decorated,
                            const void* map) {
  // Null covers both a variable without an address and one whose map pointer is null. This line
  // ends in a full stop and the one for a map with no entries does not, which tells them apart in
  // the log.
  if (map == nullptr) {
    logPrintf(kLogAlways, "%s %s is empty.", element->name.c_str(), decorated.c_str());
    return;
  }
  const size_t count = mapEntryCount(map);
  if (count == 0) {
    logPrintf(kLogAlways, "%s %s is empty", element->name.c_str(), decorated.c_str());
    return;
  }
  logPrintf(kLogAlways, "%s %s contains %zu element%s.", element->name.c_str(), decorated.c_str(), count, plural(count));
  dumpMapContents(name, map);
}

void Types::dumpArrayVariable(TypeDescriptor* element, const std::string& name, const std::string& decorated,
                              const void* address, TypeCode arrayType) {
  if (address == nullptr) {
    logPrintf(kLogAlways, "%s %s = (null).", element->name.c_str(), decorated.c_str());
    return;
  }
  // Multiplies the sizes of all nested array levels: 3 by 4 gives 12. The walk stops at the first
  // other type, so an array of 3 maps counts 3, whatever the maps hold.
  size_t count = 1;
  for (const TypeDescriptor* walk = typeDescriptor(arrayType); walk != nullptr && walk->kind == TypeKind::array;
       walk = walk->components.empty() ? nullptr : walk->components.front()) {
    count *= static_cast<size_t>(walk->size);
  }
  logPrintf(kLogAlways, "%s %s contains %zu element%s.", element->name.c_str(), decorated.c_str(), count, plural(count));
  dumpArrayContents(name, address, arrayType);
}

void Types::dumpMapContents(const std::string& name, const void* map) {
  if (mapEntryCount(map) == 0) {
    logPrintf(kLogAlways, "   %s is empty.", name.c_str());
    return;
  }
  // The element type comes from the map's own header, so nested maps need no descriptor passed
  // along.
  const TypeCode element = static_cast<const MapHandleLayout*>(map)->elementType;
  // Numeric branches fill text and share the log call at the end. Strings, variants and containers
  // have no fixed length or take several lines, so they log for themselves and return; other
  // element types print nothing.
  const auto dumpCell = [&](const std::string& line, const MapCellLayout& cell) {
    char text[64];
    if (element == kTypeBool) {
      std::snprintf(text, sizeof text, " = %d", cellAs<uint8_t>(cell) ? 1 : 0);
    } else if (element == kTypeUint8 || element == kTypeUint16 || element == kTypeUint32) {
      // The nested conditional brings each width to one 32-bit unsigned type, which is what %u
      // expects.
      std::snprintf(text, sizeof text, " = %u", element == kTypeUint8 ? cellAs<uint8_t>(cell) : element == kTypeUint16 ? cellAs<uint16_t>(cell) : cellAs<uint32_t>(cell));
    } else if (element == kTypeInt8 || element == kTypeInt16 || element == kTypeInt32) {
      std::snprintf(text, sizeof text, " = %d", element == kTypeInt8 ? cellAs<int8_t>(cell) : element == kTypeInt16 ? cellAs<int16_t>(cell) : cellAs<int32_t>(cell));
    } else if (element == kTypeUint64) {
      std::snprintf(text, sizeof text, " = %" PRIu64, cell.unsignedInteger);
    } else if (element == kTypeInt64) {
      std::snprintf(text, sizeof text, " = %" PRId64, cell.integer);
    } else if (element == kTypeReal32) {
      std::snprintf(text, sizeof text, " = %.7g", static_cast<double>(cell.real32));
    } else if (element == kTypeReal64) {
      std::snprintf(text, sizeof text, " = %.15g", cell.real64);
    } else if (element == kTypeString) {
      const auto* string = static_cast<const ScriptString*>(cell.pointer);
      logPrintf(kLogAlways, "   %s = '%s'", line.c_str(), wideStringToUtf8(stringView(string)).c_str());
      return;
    } else if (element == kTypeVar) {
      // valueDebugText takes the address of a value, so it gets the address of the cell's pointer
      // field and not the pointer in it.
      logPrintf(kLogAlways, "   %s = %s", line.c_str(), valueDebugText(kTypeVar, &cell.pointer, 0).c_str());
      return;
    } else if (isMap(element)) {
      dumpMapContents(line, cell.pointer);
      return;
    } else if (isPointer(element) && isArray(componentType(element, 0))) {
      dumpArrayContents(line, cell.pointer, componentType(element, 0));
      return;
    } else {
      return;
    }
    logPrintf(kLogAlways, "   %s%s", line.c_str(), text);
  };
  walkMapEntries(map, [&](const MapEntryKey& key, const MapCellLayout& cell) {
    // String keys are quoted and integer keys are bare: m['a'] and m[7]. For a nested container
    // this text becomes the next prefix, giving m['a'][2].
    if (key.isString) {
      dumpCell(name + "['" + wideStringToUtf8(stringView(key.string)) + "']", cell);
    } else {
      dumpCell(name + "[" + std::to_string(key.integer) + "]", cell);
    }
  });
}

void Types::dumpArrayContents(const std::string& name, const void* address, TypeCode arrayType) {
  const TypeDescriptor* array = typeDescriptor(arrayType);
  if (array == nullptr || address == nullptr || array->components.empty()) return;
  const TypeCode element = array->components.front()->code;
  const auto* bytes = static_cast<const uint8_t*>(address);
  for (int32_t i = 0; i < array->size; ++i) {
    const std::string line = name + "[" + std::to_string(i) + "]";
    if (isArray(element)) {
      // Inner arrays lie inline, so row i starts i element sizes in: with rows of 16 bytes, row 2
      // starts at byte 32. Map elements are pointers and are indexed as such below.
      dumpArrayContents(line, bytes + static_cast<size_t>(i) * typeSize(element), element);
    } else if (isMap(element)) {
      dumpMapContents(line, static_cast<const void* const*>(address)[i]);
    } else {
      logPrintf(kLogAlways, "   %s[%d] = %s", name.c_str(), i, valueDebugText(element, address, i).c_str());
    }
  }
}

}  // namespace quarix
