// Types: the records that describe a program's types, members, constants and
// globals in its module ("quarix2.metadata"), and their reader.
#include <algorithm>

#include <llvm/IR/Constants.h>
#include <llvm/IR/DerivedTypes.h>
#include <llvm/IR/Function.h>
#include <llvm/IR/GlobalVariable.h>
#include <llvm/IR/Module.h>

#include "compiler/types/types.h"
#include "support/log.h"

namespace quarix {
namespace {

// Written on the records and on their strings, but not on the integer lists, which are recognised
// by their ".arr" name instead. Reading and stripping both find their globals through this exact
// text.
constexpr const char* kMetadataSection = "quarix2.metadata";

// Member flags of the kind-7 "propFlags" form.
constexpr int32_t kMemberIsEvent = 1;
constexpr int32_t kMemberIsInstance = 2;
// Stored inverted: set when a member's inRecord is false, so an ordinary in-record member has
// flags 0 and can use a shorter form.
constexpr int32_t kMemberIsNativeMethod = 4;

// Element 0 of each record holds one of these numbers, and readMetadata chooses how to read the
// rest by it. They are stored in modules, so renumbering would make records already written read
// as another kind.
enum RecordKind : int32_t {
  kPointerRecord = 1,
  kArrayRecord = 2,
  kMapRecord = 3,
  kFunctorRecord = 4,
  kClassRecord = 5,
  kGlobalRecord = 6,
  kPropertyRecord = 7,
  kMockRecord = 8,
  kConstantRecord = 9,
};

// Reads the fields of one record's initializer.
class RecordReader {
public:
  // An initializer that is not a struct leaves the count at 0, which makes readMetadata pass over
  // it. The strings in the same section, being arrays, drop out this way.
  explicit RecordReader(llvm::Constant* initializer) : record_(initializer) {
    if (auto* type = llvm::dyn_cast<llvm::StructType>(initializer->getType())) count_ = type->getNumElements();
  }
  unsigned count() const { return count_; }
  // LLVM gives null for an index past the end, so the typed readers below accept a missing element
  // and return their empty value.
  llvm::Constant* element(unsigned i) const { return record_->getAggregateElement(i); }

  // Leaves out untouched on failure, so callers set a default first. The value is sign-extended:
  // -1 stays -1, and an i1 true also reads as -1, so flags must be compared with 0, not with 1.
  bool integerAt(unsigned i, int64_t& out) const {
    auto* integer = llvm::dyn_cast_or_null<llvm::ConstantInt>(element(i));
    if (integer == nullptr) return false;
    out = integer->getSExtValue();
    return true;
  }
  // An element that is missing or not an integer becomes kTypeNone, which the known check in
  // readMetadata refuses.
  int32_t codeAt(unsigned i) const {
    int64_t value = 0;
    return integerAt(i, value) ? static_cast<int32_t>(value) : kTypeNone;
  }
  // A null pointer reads as empty text, the counterpart of metadataString, which writes an empty
  // string as null.
  std::string textAt(unsigned i) const {
    auto* global = llvm::dyn_cast_or_null<llvm::GlobalVariable>(element(i) ? element(i)->stripPointerCasts() : nullptr);
    if (global == nullptr || !global->hasInitializer()) return "";
    auto* data = llvm::dyn_cast<llvm::ConstantDataSequential>(global->getInitializer());
    return data && data->isString() ? data->getAsCString().str() : "";
  }
  // Elements that are not integers are skipped. A list that can't be found and a list without
  // elements both give an empty vector.
  std::vector<int32_t> listAt(unsigned i) const {
    std::vector<int32_t> values;
    auto* global = llvm::dyn_cast_or_null<llvm::GlobalVariable>(element(i) ? element(i)->stripPointerCasts() : nullptr);
    if (global == nullptr || !global->hasInitializer()) return values;
    llvm::Constant* array = global->getInitializer();
    auto* type = llvm::dyn_cast<llvm::ArrayType>(array->getType());
    if (type == nullptr) return values;
    for (uint64_t n = 0; n < type->getNumElements(); ++n) {
      if (auto* integer = llvm::dyn_cast_or_null<llvm::ConstantInt>(array->getAggregateElement(static_cast<unsigned>(n)))) {
        values.push_back(static_cast<int32_t>(integer->getSExtValue()));
      }
    }
    return values;
  }
  // Null when the record holds a null pointer, which functionField writes where there is no
  // function to name.
  llvm::Function* functionAt(unsigned i) const {
    return llvm::dyn_cast_or_null<llvm::Function>(element(i) ? element(i)->stripPointerCasts() : nullptr);
  }
  llvm::GlobalValue* globalAt(unsigned i) const {
    return llvm::dyn_cast_or_null<llvm::GlobalValue>(element(i) ? element(i)->stripPointerCasts() : nullptr);
  }

private:
  llvm::Constant* record_;
  unsigned count_ = 0;
};

// The codes a record of each kind names, checked before any is used. A
// code that is not known yet (a class declared by a later record, say)
// leaves the record out.
template <typename Known, typename AllKnown>
bool recordIsValid(const RecordReader& record, int64_t kind, Known known, AllKnown allKnown) {
  const unsigned count = record.count();
  switch (kind) {
    case kPointerRecord: return count == 4 && known(record.codeAt(3));
    case kArrayRecord: {
      // Reading this before the count is checked does no harm: a missing element gives kTypeNone,
      // and the count test still refuses the record.
      const int32_t size = record.codeAt(4);
      return count == 5 && known(record.codeAt(3)) && size >= 0;
    }
    case kMapRecord: return count == 4 && known(record.codeAt(3));
    case kFunctorRecord: {
      if (count != 7) return false;
      const int32_t result = record.codeAt(4);
      // The result is compared with kTypeVoid apart from the known check, while parameter codes
      // must all pass it. The name is required because the reader declares the functor under it.
      return (result == kTypeVoid || known(result)) && allKnown(record.listAt(5)) && !record.textAt(1).empty();
    }
    case kClassRecord: {
      // Four elements are a class without a constructor; six add the constructor's type code and
      // its function. A base code of -1 means no base.
      if (count != 4 && count != 6) return false;
      const int32_t base = record.codeAt(3);
      if (base != -1 && !known(base)) return false;
      return !record.textAt(1).empty() && (count == 4 || known(record.codeAt(4)));
    }
    case kGlobalRecord: return count == 4 && known(record.codeAt(3)) && !record.textAt(1).empty();
    case kPropertyRecord:
      // The three forms are four elements for a plain member, six with a setter callback and seven
      // with flags after it.
      if (count != 4 && count != 6 && count != 7) return false;
      if (!known(record.codeAt(2)) || !known(record.codeAt(3))) return false;
      // The seven-element form is also used for a flagged member that has no onSet, so kTypeNone
      // is allowed in element 4 there.
      return count < 6 || record.codeAt(4) == kTypeNone || known(record.codeAt(4));
    case kMockRecord: return count == 5 && known(record.codeAt(2)) && known(record.codeAt(3));
    case kConstantRecord: return count == 5 && known(record.codeAt(2)) && known(record.codeAt(3));
    // An unknown kind passes here and then falls to the empty default case of readMetadata, so it
    // is skipped without a line in the log.
    default: return true;
  }
}

}  // namespace

// Equal texts share one global through the metadataStrings cache. The cached globals belong to the
// current module, so an entry is of use only while that module holds it.
llvm::Constant* Types::metadataString(const std::string& text) {
  auto* pointer = llvm::PointerType::get(context(), 0);
  if (text.empty() || module == nullptr) return llvm::ConstantPointerNull::get(pointer);
  if (auto found = metadataStrings.find(text); found != metadataStrings.end()) return found->second;
  llvm::Constant* bytes = llvm::ConstantDataArray::getString(context(), text, true);
  // The module owns the new global. LLVM adds a suffix when the name is taken, so later strings
  // are still found by the ".s" prefix, which isMetadataRecord uses to tell them from records.
  auto* global = new llvm::GlobalVariable(*module, bytes->getType(), true, llvm::GlobalValue::InternalLinkage, bytes, ".s");
  global->setSection(kMetadataSection);
  metadataStrings.emplace(text, global);
  return global;
}

// Each call makes a new global; lists are not shared as strings are. No section is set, so the
// ".arr" name is what later identifies a list.
llvm::Constant* Types::metadataList(const std::vector<int32_t>& values) {
  std::vector<uint32_t> words(values.begin(), values.end());
  llvm::Constant* array = llvm::ConstantDataArray::get(context(), words);
  // An empty list still gets a global, of type [0 x i32], so the record keeps its element count
  // and listAt reads back no values.
  if (words.empty()) array = llvm::ConstantAggregateZero::get(llvm::ArrayType::get(llvm::Type::getInt32Ty(context()), 0));
  return new llvm::GlobalVariable(*module, array->getType(), true, llvm::GlobalValue::InternalLinkage, array, ".arr");
}

// Builds a constant global from the elements and names it by prefix and counter, so a first
// pointer type may be ".type0" and the next type ".type1". The caller's counter is advanced
// through the reference. A prefix must not begin with ".s", or stripping would take the record for
// a string.
llvm::GlobalVariable* Types::newMetadataRecord(const char* prefix, int32_t& counter, const char* typeName,
                                               const std::vector<llvm::Constant*>& elements) {
  std::vector<llvm::Type*> types;
  for (llvm::Constant* element : elements) types.push_back(element->getType());
  // One named type per record form; a form whose elements differ (constant
  // values follow their code) uses a literal struct.
  const std::string fullName = std::string("llvm.quarix2.") + typeName;
  // Named struct types belong to the context, not the module, so the form may already exist from
  // an earlier record or another module in the same context.
  llvm::StructType* type = llvm::StructType::getTypeByName(context(), fullName);
  if (type == nullptr) {
    type = llvm::StructType::create(context(), types, fullName);
  } else if (type->elements() != llvm::ArrayRef<llvm::Type*>(types)) {
    // If the first constant has an i32 value, the named type ends in i32; a later constant with a
    // double value doesn't match and gets a literal struct. The reader goes by element count and
    // kind, so both read alike.
    type = llvm::StructType::get(context(), types);
  }
  auto* global = new llvm::GlobalVariable(*module, type, true, llvm::GlobalValue::LinkOnceAnyLinkage,
                                          llvm::ConstantStruct::get(type, elements),
                                          std::string(prefix) + std::to_string(counter++));
  global->setSection(kMetadataSection);
  return global;
}

namespace {

// Signed, so that -1, the mark for a class without a base, comes back as -1 through getSExtValue.
llvm::Constant* i32(llvm::LLVMContext& ctx, int64_t value) {
  return llvm::ConstantInt::get(llvm::Type::getInt32Ty(ctx), static_cast<uint64_t>(value), true);
}

// A missing or non-constant function becomes a null pointer rather than being dropped, which keeps
// the later elements at their positions.
llvm::Constant* functionField(llvm::LLVMContext& ctx, llvm::Value* function) {
  if (auto* constant = llvm::dyn_cast_or_null<llvm::Constant>(function)) return constant;
  return llvm::ConstantPointerNull::get(llvm::PointerType::get(ctx, 0));
}

}  // namespace

// The reader remakes the type from the component code in element 3 and does not read element 2,
// the type's own code. The same holds for the array and map records.
void Types::emitPointerTypeMetadata(TypeDescriptor* d) {
  newMetadataRecord(".type", typeRecordCounter, "pointer",
                    {i32(context(), kPointerRecord), metadataString(d->name), i32(context(), d->code),
                     i32(context(), componentType(d->code, 0))});
}

void Types::emitArrayTypeMetadata(TypeDescriptor* d) {
  newMetadataRecord(".type", typeRecordCounter, "array",
                    {i32(context(), kArrayRecord), metadataString(d->name), i32(context(), d->code),
                     i32(context(), componentType(d->code, 0)), i32(context(), d->size)});
}

void Types::emitMapTypeMetadata(TypeDescriptor* d) {
  newMetadataRecord(".type", typeRecordCounter, "map",
                    {i32(context(), kMapRecord), metadataString(d->name), i32(context(), d->code),
                     i32(context(), componentType(d->code, 0))});
}

void Types::emitFunctorTypeMetadata(TypeDescriptor* d) {
  // A functor with an inline emitter gets no record, so readMetadata does not declare it.
  if (d->inlineEmitter != nullptr) return;
  llvm::LLVMContext& ctx = context();
  newMetadataRecord(".type", typeRecordCounter, "functor",
                    {i32(ctx, kFunctorRecord), metadataString(d->name), i32(ctx, d->code), functionField(ctx, d->function),
                     i32(ctx, d->returnCode), metadataList(d->paramCodes),
                     llvm::ConstantInt::get(llvm::Type::getInt1Ty(ctx), d->variadic)});
}

void Types::emitClassTypeMetadata(TypeDescriptor* d) {
  llvm::LLVMContext& ctx = context();
  // Just the first base is recorded; the record has room for one code.
  const int32_t baseCode = d->bases.empty() ? -1 : d->bases.front()->code;
  std::vector<llvm::Constant*> elements = {i32(ctx, kClassRecord), metadataString(d->name), i32(ctx, d->code),
                                           i32(ctx, baseCode)};
  // Without a constructor the record stops at four elements, and the reader tells the two forms
  // apart by that count.
  if (d->constructor == nullptr) {
    newMetadataRecord(".type", typeRecordCounter, "objectNoC1", elements);
    return;
  }
  // The function comes from the descriptor of the constructor's type, not from the constructor
  // value. If either is missing, a null pointer still fills the sixth element.
  const TypeDescriptor* functor = typeDescriptor(d->constructor->code);
  elements.push_back(i32(ctx, d->constructor->code));
  elements.push_back(functionField(ctx, functor ? functor->function : nullptr));
  newMetadataRecord(".type", typeRecordCounter, "object", elements);
}

void Types::emitTypeMetadata(TypeDescriptor* d) {
  switch (d->kind) {
    case TypeKind::pointer: emitPointerTypeMetadata(d); break;
    case TypeKind::array: emitArrayTypeMetadata(d); break;
    case TypeKind::map: emitMapTypeMetadata(d); break;
    case TypeKind::functor: emitFunctorTypeMetadata(d); break;
    case TypeKind::klass: emitClassTypeMetadata(d); break;
    case TypeKind::basic: break;
  }
}

// Chooses the shortest form that loses nothing. An event without onSet has flags 1, so it is
// written with seven elements: kTypeNone and a null function fill elements 4 and 5, and the flags
// follow.
void Types::emitPropertyMetadata(TypeDescriptor* owner, MemberRecord* m) {
  llvm::LLVMContext& ctx = context();
  std::vector<llvm::Constant*> elements = {i32(ctx, kPropertyRecord), metadataString(m->name), i32(ctx, owner->code),
                                           i32(ctx, m->code)};
  const int32_t flags = (m->isEvent ? kMemberIsEvent : 0) | (m->isInstance ? kMemberIsInstance : 0) |
                        (m->inRecord ? 0 : kMemberIsNativeMethod);
  if (m->onSet == nullptr && flags == 0) {
    newMetadataRecord(".prop", propRecordCounter, "prop", elements);
    return;
  }
  const TypeDescriptor* onSet = m->onSet ? typeDescriptor(m->onSet->code) : nullptr;
  elements.push_back(i32(ctx, m->onSet ? m->onSet->code : kTypeNone));
  elements.push_back(functionField(ctx, onSet ? onSet->function : nullptr));
  if (flags == 0) {
    newMetadataRecord(".prop", propRecordCounter, "propOnSet", elements);
    return;
  }
  // Events and instance members keep their flags through a bitcode load.
  elements.push_back(i32(ctx, flags));
  newMetadataRecord(".prop", propRecordCounter, "propFlags", elements);
}

// A field with an address emitter gets no record. For the others the index path is stored as a
// list, which the reader puts back on the declared field.
void Types::emitMockMetadata(TypeDescriptor* owner, MemberRecord* f) {
  if (f->addressEmitter != nullptr) return;
  llvm::LLVMContext& ctx = context();
  newMetadataRecord(".mock", mockRecordCounter, "mock",
                    {i32(ctx, kMockRecord), metadataString(f->name), i32(ctx, owner->code), i32(ctx, f->code),
                     metadataList(f->indexPath)});
}

// The value is stored as it is, in its own LLVM type, so the last element's type varies from one
// constant to another.
void Types::emitConstantMetadata(TypeDescriptor* owner, ConstantRecord* c) {
  auto* value = c->value ? llvm::dyn_cast_or_null<llvm::Constant>(c->value->value) : nullptr;
  if (value == nullptr) return;  // a constant without a value has nothing to record
  llvm::LLVMContext& ctx = context();
  newMetadataRecord(".cons", constRecordCounter, "constant",
                    {i32(ctx, kConstantRecord), metadataString(c->name), i32(ctx, owner->code), i32(ctx, c->code), value});
}

// Each record written here names its owner by code, and the reader looks that owner up, so the
// owner's class record has to come earlier in the module.
void Types::emitClassMembersMetadata(TypeDescriptor* owner) {
  for (MemberRecord* member : owner->members) emitPropertyMetadata(owner, member);
  for (MemberRecord* field : owner->fields) emitMockMetadata(owner, field);
  for (ConstantRecord* constant : owner->constants) emitConstantMetadata(owner, constant);
}

void Types::emitTypesMetadata() {
  if (module == nullptr) return;
  // Built-in types are left out; the loop starts just after the last of them and follows code
  // order, since the reader declares types in the order it meets them.
  for (size_t code = static_cast<size_t>(lastBuiltinCode + 1); code < userTypes.size(); ++code) {
    emitTypeMetadata(userTypes[code]);
  }
  // A second pass, so that the type records all precede the member records. A class with code n
  // may have a member of type n + 3, and the reader must have met both by then.
  for (size_t code = static_cast<size_t>(lastBuiltinCode + 1); code < userTypes.size(); ++code) {
    if (userTypes[code]->kind == TypeKind::klass) emitClassMembersMetadata(userTypes[code]);
  }
}

void Types::emitGlobalsMetadata() {
  if (module == nullptr || scopes.empty()) return;
  llvm::LLVMContext& ctx = context();
  // Only the outermost scope is recorded; symbols of inner scopes are not.
  for (const ScopedSymbol& symbol : scopes.front().symbols) {
    if (symbol.value == nullptr || symbol.value->code == kTypeNone) continue;
    auto* global = llvm::dyn_cast_or_null<llvm::GlobalValue>(symbol.value->value);
    if (global == nullptr) continue;  // functions, aliases and variables only
    newMetadataRecord(".global", globalRecordCounter, "global",
                      {i32(ctx, kGlobalRecord), metadataString(symbol.name), global, i32(ctx, symbol.value->code)});
  }
}

void Types::readMetadata(llvm::Module& source) {
  // The records come from a file: each code must name a type known by now,
  // and a function must have the type its record gives it, or the record
  // is left out (with a line in the log) rather than trusted.
  // A class names its constructor's type before that type's record: a code
  // of the program's own may come later, but never beyond what a program
  // can declare; a built-in code must be one this engine has.
  constexpr int32_t kMaxRecordCode = 1 << 22;
  // A code from 0 to 4194303 passes even with no descriptor yet; outside that range it must
  // already have one. Passing is therefore no proof that a descriptor exists, which is why the
  // member cases below still test their owner for null.
  const auto known = [this](int32_t code) {
    return code != kTypeNone && (typeDescriptor(code) != nullptr || (code >= 0 && code < kMaxRecordCode));
  };
  const auto allKnown = [&known](const std::vector<int32_t>& codes) {
    return std::all_of(codes.begin(), codes.end(), known);
  };
  // Only writes the log line. The caller decides what is dropped: the whole record after a failed
  // check, or just the function when its type differs.
  const auto refuse = [&source](const llvm::GlobalVariable& global, const char* why) {
    logPrintf(kLogWarning, "%s: metadata record '%s' is not valid (%s), ignored.", source.getModuleIdentifier().c_str(),
              global.getName().str().c_str(), why);
  };
  for (llvm::GlobalVariable& global : source.globals()) {
    if (global.getSection() != kMetadataSection || !global.hasInitializer()) continue;
    RecordReader record(global.getInitializer());
    int64_t kind = 0;
    if (record.count() < 1 || !record.integerAt(0, kind)) continue;
    const unsigned count = record.count();
    if (!recordIsValid(record, kind, known, allKnown)) {
      refuse(global, "a type code or a field");
      continue;
    }
    switch (kind) {
      case kPointerRecord:
        // The returned code is not needed; the call is made so that the type exists for later
        // records.
        if (count == 4) pointerTypeOfCode(record.codeAt(3));
        break;
      case kArrayRecord:
        if (count == 5) arrayTypeOf(record.codeAt(3), record.codeAt(4));
        break;
      case kMapRecord:
        if (count == 4) mapTypeOf(record.codeAt(3));
        break;
      case kFunctorRecord: {
        if (count != 7) break;
        int64_t variadic = 0;
        record.integerAt(6, variadic);
        TypeDescriptor* functor =
            newFunctorType(record.textAt(1), variadic != 0, record.codeAt(4), record.listAt(5), nullptr);
        functor->function = record.functionAt(3);
        // LLVM keeps one object per function type in a context, so comparing pointers compares
        // signatures. A mismatch drops the function but keeps the functor type, since other
        // records may name its code.
        if (functor->function != nullptr && functor->function->getFunctionType() != functor->llvmType) {
          refuse(global, "the function's type");
          functor->function = nullptr;
        }
        if (functor->function != nullptr) {
          // A script function may carry a symbol made unique when it was compiled.
          functor->mangledName = functor->function->getName().str();
          // Its body came with the bitcode: run-time calls may run it.
          if (!functor->function->isDeclaration()) markCompiled(functor->code);
        }
        break;
      }
      case kClassRecord: {
        if (count != 4 && count != 6) break;
        const int32_t baseCode = record.codeAt(3);
        TypeDescriptor* descriptor = declareClass(record.textAt(1), baseCode == -1 ? nullptr : typeDescriptor(baseCode));
        if (count == 6) descriptor->constructor = makeValue(record.codeAt(4), record.functionAt(5));
        break;
      }
      case kGlobalRecord:
        // Applies to a global that is only declared in the module and has no symbol bound to its
        // name. If its storage can't be made, the break leaves the case and the script name is not
        // defined.
        if (auto* variable = llvm::dyn_cast_or_null<llvm::GlobalVariable>(record.globalAt(2));
            variable != nullptr && variable->isDeclaration() && !bindsSymbol(variable->getName().str())) {
          // A large global: its storage is made again for this run.
          if (!bindLargeGlobal(variable)) break;
        }
        if (count == 4 && record.globalAt(2) != nullptr) {
          defineLocalSymbol(record.textAt(1), makeValue(record.codeAt(3), record.globalAt(2)));
        }
        break;
      case kPropertyRecord: {
        if (count != 4 && count != 6 && count != 7) break;
        TypeDescriptor* owner = typeDescriptor(record.codeAt(2));
        if (owner == nullptr) break;
        MemberRecord* member = declareProperty(owner, record.textAt(1), record.codeAt(3), nullptr, nullptr);
        // Element 4 is looked at only in the longer forms, and kTypeNone there leaves the member
        // without a callback.
        if (count >= 6 && record.codeAt(4) != kTypeNone) member->onSet = makeValue(record.codeAt(4), record.functionAt(5));
        if (count == 7) {
          // Only the seven-element form carries flags; for the shorter ones the member keeps what
          // declareProperty gave it. Flags 3, for example, mean an event that is also an instance
          // member, with inRecord true.
          const int32_t flags = record.codeAt(6);
          member->isEvent = (flags & kMemberIsEvent) != 0;
          member->isInstance = (flags & kMemberIsInstance) != 0;
          member->inRecord = (flags & kMemberIsNativeMethod) == 0;
        }
        break;
      }
      case kMockRecord: {
        if (count != 5) break;
        TypeDescriptor* owner = typeDescriptor(record.codeAt(2));
        if (owner == nullptr) break;
        MemberRecord* field = declareField(owner, record.textAt(1), record.codeAt(3), {});
        field->indexPath = record.listAt(4);
        break;
      }
      case kConstantRecord: {
        if (count != 5) break;
        TypeDescriptor* owner = typeDescriptor(record.codeAt(2));
        // The element is handed over as an LLVM constant, not through integerAt, so values that
        // are not integers survive too.
        if (owner != nullptr) declareConstantValue(owner, record.textAt(1), record.codeAt(3), record.element(4));
        break;
      }
      default: break;
    }
  }
  // Done after the loop because a class's members come in records later than the class itself; a
  // layout made earlier would miss them.
  layoutPendingClasses(false);
}

namespace {

constexpr const char* kStrippedMark = "quarix.stripped";

bool isMetadataRecord(const llvm::GlobalVariable& global) {
  return global.getSection() == kMetadataSection && !global.getName().starts_with(".s");
}

// A text or list of the records (once the records are gone).
bool isMetadataTextOrList(const llvm::GlobalVariable& global) {
  // The section test matches records as well, so the answer is exact only after the records are
  // erased or when the caller excludes them, as markStrippedMetadata does.
  return global.getSection() == kMetadataSection || global.getName().starts_with(".arr");
}

// Whether anything but a record refers to the value, through constants.
bool usedBeyondRecords(const llvm::Value& value) {
  // A value with no users gives false. Users that are neither global variables nor plain
  // constants, such as instructions, count as a use beyond the records.
  for (const llvm::User* user : value.users()) {
    if (const auto* global = llvm::dyn_cast<llvm::GlobalVariable>(user)) {
      if (!isMetadataRecord(*global)) return true;
      continue;
    }
    if (llvm::isa<llvm::Constant>(user) && !llvm::isa<llvm::GlobalValue>(user)) {
      // A record does not use its strings directly: the string's user is the struct constant,
      // whose user is the record. Without this step up, a string used by records alone would seem
      // to be used elsewhere.
      if (usedBeyondRecords(*user)) return true;
      continue;
    }
    return true;
  }
  return false;
}

}  // namespace

void Types::stripMetadataRecords(llvm::Module& module) {
  // Records first; their texts and lists are unused once the records are gone.
  std::vector<llvm::GlobalVariable*> doomed;
  // Collected first and erased afterwards, because erasing a global while walking the module's
  // list would break the iteration.
  for (llvm::GlobalVariable& global : module.globals()) {
    if (isMetadataRecord(global)) doomed.push_back(&global);
  }
  for (llvm::GlobalVariable* global : doomed) global->eraseFromParent();
  doomed.clear();
  // Code not read yet uses nothing so far: its writer marked what goes.
  const bool codeUnread = module.getMaterializer() != nullptr;
  for (llvm::GlobalVariable& global : module.globals()) {
    if (!isMetadataTextOrList(global)) continue;
    if (codeUnread && global.getMetadata(kStrippedMark) == nullptr) continue;
    // The struct constants that were the records' initializers outlive them and still count as
    // users. Without this call use_empty would stay false and the texts would be kept.
    global.removeDeadConstantUsers();
    if (global.use_empty()) doomed.push_back(&global);
  }
  for (llvm::GlobalVariable* global : doomed) global->eraseFromParent();
}

// Marking has to happen while the function bodies are loaded, because it depends on seeing their
// uses; stripMetadataRecords then relies on the marks when bodies are still unread. With marked
// false, the marks are taken off again.
void Types::markStrippedMetadata(llvm::Module& module, bool marked) {
  llvm::MDNode* mark = llvm::MDNode::get(module.getContext(), {});
  for (llvm::GlobalVariable& global : module.globals()) {
    // Records need no mark, since stripping removes them whether or not the code has been read.
    if (isMetadataRecord(global) || !isMetadataTextOrList(global)) continue;
    if (!marked) {
      global.setMetadata(kStrippedMark, nullptr);
    } else if (!usedBeyondRecords(global)) {
      global.setMetadata(kStrippedMark, mark);
    }
  }
}

}  // namespace quarix
