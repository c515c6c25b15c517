// Types: the records that describe a program's types, members, constants and
// globals in its module ("quarix2.metadata"), and their reader.
#include <algorithm>

#include <llvm/IR/Constants.h>
#include <llvm/IR/DerivedTypes.h>
#include <llvm/IR/Function.h>
#include <llvm/IR/GlobalVariable.h>
#include <llvm/IR/Module.h>

#include "compiler/codegen/literal_text.h"
#include "compiler/cache/stored_records.h"
#include "compiler/codegen/types.h"
#include "support/log.h"

namespace quarix {
namespace {

// Writes a program's types, members, constants and globals into its module as constant structs,
// and declares them again from those structs. The emit methods build records through
// newMetadataRecord, whose first field is the record kind. On the way back, MetadataRecordReader
// turns a module's global or a StoredRecord into plain fields, recordIsValid checks them and
// applyMetadataRecord replays the declaration. Type records carry no instruction to use a given
// code, so they must be read in the order they were written. takeStoredRecords moves records out
// of the module into storable form, and the strip and mark methods deal with the texts and lists
// left behind.
constexpr const char* kMetadataSection = "quarix2.metadata";

// Member flags of the kind-7 "propFlags" form.
constexpr int32_t kMemberIsEvent = 1;
constexpr int32_t kMemberIsInstance = 2;
// The reverse of the member's inRecord: the bit is set when the member has no place in the struct.
constexpr int32_t kMemberIsNativeMethod = 4;

// These numbers are written into field 0 of each record and compared on reading, so changing one
// makes records already written mean something else.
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

}  // namespace

// The fields of one record, read from its initializer in a module or from
// its stored form (then the values it names are the module's of that name).
class MetadataRecordReader {
public:
  // Which parts are filled depends on the source. A field read from a stored record has no
  // constant, so element() gives null for it. The text is a view and storedList a borrowed
  // pointer: the module or stored record must outlive their use.
  struct Field {
    bool isInteger = false;
    int64_t integer = 0;
    std::string_view text;  // into the stored record or the module's constant
    std::vector<int32_t> list;
    const std::vector<int32_t>* storedList = nullptr;  // the stored record's, instead of `list`
    llvm::GlobalValue* global = nullptr;  // the function or global it names
    llvm::Constant* constant = nullptr;   // the field itself, for a module's record
  };

  // One reader serves a program's thousands of records in turn: reading the
  // next keeps the list of fields it has (a list made and freed for each
  // record was a fifth of reading a large program's metadata).
  MetadataRecordReader() = default;
  explicit MetadataRecordReader(llvm::Constant* initializer) { read(initializer); }
  MetadataRecordReader(const StoredRecord& stored, llvm::Module& module) { read(stored, module); }

  void read(llvm::Constant* initializer) {
    auto* type = llvm::dyn_cast<llvm::StructType>(initializer->getType());
    const unsigned count = type != nullptr ? type->getNumElements() : 0;
    // Clearing first makes resize build every field anew. Resizing alone would leave the previous
    // record's values in the fields that stay. An initializer that is not a struct ends with no
    // fields.
    fields_.clear();
    fields_.resize(count);
    for (unsigned i = 0; i < count; ++i) fields_[i] = fieldOf(initializer->getAggregateElement(i));
  }

  void read(const StoredRecord& stored, llvm::Module& module) {
    fields_.clear();
    fields_.resize(stored.fields.size());
    for (size_t i = 0; i < stored.fields.size(); ++i) {
      const StoredRecordField& from = stored.fields[i];
      Field& field = fields_[i];
      switch (from.kind) {
        case StoredRecordField::Kind::integer:
          field.isInteger = true;
          field.integer = from.integer;
          break;
        case StoredRecordField::Kind::text: field.text = from.text; break;
        case StoredRecordField::Kind::list: field.storedList = &from.list; break;
        // Gives null when the module has no value of that name, just as a null field does.
        case StoredRecordField::Kind::value: field.global = module.getNamedValue(from.text); break;
        case StoredRecordField::Kind::null: break;
      }
    }
  }

  static Field fieldOf(llvm::Constant* element) {
    Field field;
    field.constant = element;
    if (element == nullptr) return field;
    if (auto* integer = llvm::dyn_cast<llvm::ConstantInt>(element)) {
      field.isInteger = true;
      // Sign extension restores negative codes. It also turns a one-bit true into -1, so flags
      // read this way must be compared with 0, not with 1.
      field.integer = integer->getSExtValue();
      return field;
    }
    field.global = llvm::dyn_cast<llvm::GlobalValue>(element->stripPointerCasts());
    auto* variable = llvm::dyn_cast_or_null<llvm::GlobalVariable>(field.global);
    if (variable == nullptr || !variable->hasInitializer()) return field;
    llvm::Constant* data = variable->getInitializer();
    if (auto* sequence = llvm::dyn_cast<llvm::ConstantDataSequential>(data); sequence && sequence->isString()) {
      const llvm::StringRef text = literalText(*sequence);
      field.text = std::string_view(text.data(), text.size());
      return field;
    }
    auto* array = llvm::dyn_cast<llvm::ArrayType>(data->getType());
    if (array == nullptr) return field;
    // Read by array type and not as constant data, because LLVM turns an all-zero array into a
    // ConstantAggregateZero. getAggregateElement works for both forms. Elements that are not
    // integers are skipped, which shortens the list; storedFieldOf detects that by comparing the
    // lengths.
    for (uint64_t n = 0; n < array->getNumElements(); ++n) {
      if (auto* item = llvm::dyn_cast_or_null<llvm::ConstantInt>(data->getAggregateElement(static_cast<unsigned>(n)))) {
        field.list.push_back(static_cast<int32_t>(item->getSExtValue()));
      }
    }
    return field;
  }

  unsigned count() const { return static_cast<unsigned>(fields_.size()); }
  const std::vector<Field>& fields() const { return fields_; }
  llvm::Constant* element(unsigned i) const { return i < fields_.size() ? fields_[i].constant : nullptr; }

  // Leaves the output untouched on failure, so callers set a default first.
  bool integerAt(unsigned i, int64_t& out) const {
    if (i >= fields_.size() || !fields_[i].isInteger) return false;
    out = fields_[i].integer;
    return true;
  }
  // A missing or non-integer field becomes kTypeNone, which the check in applyMetadataRecord
  // refuses as a type code.
  int32_t codeAt(unsigned i) const {
    int64_t value = 0;
    return integerAt(i, value) ? static_cast<int32_t>(value) : kTypeNone;
  }
  bool hasTextAt(unsigned i) const { return i < fields_.size() && !fields_[i].text.empty(); }
  std::string textAt(unsigned i) const { return i < fields_.size() ? std::string(fields_[i].text) : std::string(); }
  // The reference points into the stored record, into this reader or to the shared empty list.
  // Reading the next record into the same reader ends its validity.
  const std::vector<int32_t>& listAt(unsigned i) const {
    if (i >= fields_.size()) return kNoList;
    return fields_[i].storedList != nullptr ? *fields_[i].storedList : fields_[i].list;
  }
  llvm::Function* functionAt(unsigned i) const { return llvm::dyn_cast_or_null<llvm::Function>(globalAt(i)); }
  llvm::GlobalValue* globalAt(unsigned i) const { return i < fields_.size() ? fields_[i].global : nullptr; }

private:
  static inline const std::vector<int32_t> kNoList;
  std::vector<Field> fields_;
};

namespace {

// The codes a record of each kind names, checked before any is used. A
// code that is not known yet (a class declared by a later record, say)
// leaves the record out.
template <typename Known, typename AllKnown>
bool recordIsValid(const MetadataRecordReader& record, int64_t kind, Known known, AllKnown allKnown) {
  // The accessors check their index, so a code may be read before the field count has been tested.
  const unsigned count = record.count();
  switch (kind) {
    case kPointerRecord: return count == 4 && known(record.codeAt(3));
    case kArrayRecord: {
      const int32_t size = record.codeAt(4);
      return count == 5 && known(record.codeAt(3)) && size >= 0;
    }
    case kMapRecord: return count == 4 && known(record.codeAt(3));
    case kFunctorRecord: {
      if (count != 7) return false;
      const int32_t result = record.codeAt(4);
      // A void result is accepted without a lookup. Parameters get no such exception, and the
      // functor must have a name.
      return (result == kTypeVoid || known(result)) && allKnown(record.listAt(5)) && record.hasTextAt(1);
    }
    case kClassRecord: {
      if (count != 4 && count != 6) return false;
      const int32_t base = record.codeAt(3);
      // -1 stands for no base, as emitClassTypeMetadata writes it, and so skips the lookup.
      if (base != -1 && !known(base)) return false;
      return record.hasTextAt(1) && (count == 4 || known(record.codeAt(4)));
    }
    case kGlobalRecord: return count == 4 && known(record.codeAt(3)) && record.hasTextAt(1);
    case kPropertyRecord:
      if (count != 4 && count != 6 && count != 7) return false;
      if (!known(record.codeAt(2)) || !known(record.codeAt(3))) return false;
      // Four-field records have no setter. Longer ones hold kTypeNone in field 4 when there is
      // none, as happens when flags alone called for the longer form.
      return count < 6 || record.codeAt(4) == kTypeNone || known(record.codeAt(4));
    case kMockRecord: return count == 5 && known(record.codeAt(2)) && known(record.codeAt(3));
    case kConstantRecord: return count == 5 && known(record.codeAt(2)) && known(record.codeAt(3));
    // An unknown kind passes, and applyMetadataRecord then ignores it without a line in the log.
    default: return true;
  }
}

}  // namespace

llvm::Constant* Types::metadataString(const std::string& text) {
  auto* pointer = llvm::PointerType::get(context(), 0);
  // An empty text becomes a null pointer, which reads back as a field without text.
  if (text.empty() || module == nullptr) return llvm::ConstantPointerNull::get(pointer);
  if (auto found = metadataStrings.find(text); found != metadataStrings.end()) return found->second;
  llvm::Constant* bytes = llvm::ConstantDataArray::getString(context(), text, true);
  // One global serves all uses of the same text. The texts share the section of the records, and
  // the ".s" at the start of the name is what isMetadataRecord tells them apart by, so a new name
  // prefix must be changed there too.
  auto* global = new llvm::GlobalVariable(*module, bytes->getType(), true, llvm::GlobalValue::InternalLinkage, bytes,
                                         ".s" + std::to_string(metadataTextCounter_++));
  global->setSection(kMetadataSection);
  metadataStrings.emplace(text, global);
  return global;
}

llvm::Constant* Types::metadataList(const std::vector<int32_t>& values) {
  // Negative codes keep their bits: -5 is stored as 4294967291 and sign extension on reading gives
  // -5 again.
  std::vector<uint32_t> words(values.begin(), values.end());
  llvm::Constant* array = llvm::ConstantDataArray::get(context(), words);
  if (words.empty()) array = llvm::ConstantAggregateZero::get(llvm::ArrayType::get(llvm::Type::getInt32Ty(context()), 0));
  // The list goes into no section and is recognised later by its ".arr" prefix. Unlike
  // metadataString, this method needs a module to be set.
  return new llvm::GlobalVariable(*module, array->getType(), true, llvm::GlobalValue::InternalLinkage, array,
                                  ".arr" + std::to_string(metadataTextCounter_++));
}

llvm::GlobalVariable* Types::newMetadataRecord(const char* prefix, int32_t& counter, const char* typeName,
                                               const std::vector<llvm::Constant*>& elements) {
  std::vector<llvm::Type*> types;
  for (llvm::Constant* element : elements) types.push_back(element->getType());
  // One named type per record form; a form whose elements differ (constant
  // values follow their code) uses a literal struct.
  const std::string fullName = std::string("llvm.quarix2.") + typeName;
  llvm::StructType* type = llvm::StructType::getTypeByName(context(), fullName);
  if (type == nullptr) {
    type = llvm::StructType::create(context(), types, fullName);
  } else if (type->elements() != llvm::ArrayRef<llvm::Type*>(types)) {
    type = llvm::StructType::get(context(), types);
  }
  // New globals go to the end of the module's list, so the reader meets the records in the order
  // of these calls. The counter is the caller's, one per prefix, and gives names such as ".type0"
  // and ".type1".
  auto* global = new llvm::GlobalVariable(*module, type, true, llvm::GlobalValue::LinkOnceAnyLinkage,
                                          llvm::ConstantStruct::get(type, elements),
                                          std::string(prefix) + std::to_string(counter++));
  global->setSection(kMetadataSection);
  return global;
}

namespace {

llvm::Constant* i32(llvm::LLVMContext& ctx, int64_t value) {
  return llvm::ConstantInt::get(llvm::Type::getInt32Ty(ctx), static_cast<uint64_t>(value), true);
}

// A missing function becomes a null pointer instead of being left out, since the reader finds
// fields by position and checks their count.
llvm::Constant* functionField(llvm::LLVMContext& ctx, llvm::Value* function) {
  if (auto* constant = llvm::dyn_cast_or_null<llvm::Constant>(function)) return constant;
  return llvm::ConstantPointerNull::get(llvm::PointerType::get(ctx, 0));
}

}  // namespace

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
  // No field of the record could hold the emitter, so such a functor is not written.
  if (d->inlineEmitter != nullptr) return;
  llvm::LLVMContext& ctx = context();
  newMetadataRecord(".type", typeRecordCounter, "functor",
                    {i32(ctx, kFunctorRecord), metadataString(d->name), i32(ctx, d->code), functionField(ctx, d->function),
                     i32(ctx, d->returnCode), metadataList(d->paramCodes),
                     llvm::ConstantInt::get(llvm::Type::getInt1Ty(ctx), d->variadic)});
}

void Types::emitClassTypeMetadata(TypeDescriptor* d) {
  llvm::LLVMContext& ctx = context();
  // Only the first base is recorded. Further bases are not part of the record.
  const int32_t baseCode = d->bases.empty() ? -1 : d->bases.front()->code;
  std::vector<llvm::Constant*> elements = {i32(ctx, kClassRecord), metadataString(d->name), i32(ctx, d->code),
                                           i32(ctx, baseCode)};
  // Without a constructor the record has four fields, with one it has six. The reader tells the
  // forms apart by that count.
  if (d->constructor == nullptr) {
    newMetadataRecord(".type", typeRecordCounter, "objectNoC1", elements);
    return;
  }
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

void Types::emitPropertyMetadata(TypeDescriptor* owner, MemberRecord* m) {
  llvm::LLVMContext& ctx = context();
  std::vector<llvm::Constant*> elements = {i32(ctx, kPropertyRecord), metadataString(m->name), i32(ctx, owner->code),
                                           i32(ctx, m->code)};
  // The shortest form that holds everything is chosen: four fields, six with a setter, seven with
  // flags. An event without a setter has flags 1 and takes seven fields, with kTypeNone and null
  // in the setter's places. An instance member outside the record has 2 | 4 = 6.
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

void Types::emitMockMetadata(TypeDescriptor* owner, MemberRecord* f) {
  // A field whose address comes from an emitter is not written, as the record holds just an index
  // path.
  if (f->addressEmitter != nullptr) return;
  llvm::LLVMContext& ctx = context();
  newMetadataRecord(".mock", mockRecordCounter, "mock",
                    {i32(ctx, kMockRecord), metadataString(f->name), i32(ctx, owner->code), i32(ctx, f->code),
                     metadataList(f->indexPath)});
}

void Types::emitConstantMetadata(TypeDescriptor* owner, ConstantRecord* c) {
  auto* value = c->value ? llvm::dyn_cast_or_null<llvm::Constant>(c->value->value) : nullptr;
  if (value == nullptr) return;  // a constant without a value has nothing to record
  llvm::LLVMContext& ctx = context();
  // The value goes in as the constant it is, so the type of the last field changes with it. That
  // is the case in which newMetadataRecord falls back to a literal struct.
  newMetadataRecord(".cons", constRecordCounter, "constant",
                    {i32(ctx, kConstantRecord), metadataString(c->name), i32(ctx, owner->code), i32(ctx, c->code), value});
}

void Types::emitClassMembersMetadata(TypeDescriptor* owner) {
  for (MemberRecord* member : owner->members) emitPropertyMetadata(owner, member);
  for (MemberRecord* field : owner->fields) emitMockMetadata(owner, field);
  for (ConstantRecord* constant : owner->constants) emitConstantMetadata(owner, constant);
}

void Types::emitTypesMetadata() {
  if (module == nullptr) return;
  // Types are written in ascending code order, starting after the last built-in code: with 40 as
  // the last, the first is 41. Reading creates the types in the same order, and new types take
  // their codes by creation, so another order here would shift the codes that other records name.
  for (size_t code = static_cast<size_t>(lastBuiltinCode + 1); code < userTypes.size(); ++code) {
    emitTypeMetadata(userTypes[code]);
  }
  // Members come in a second pass, after the types, because a member may name a type with a higher
  // code than its owner's.
  for (size_t code = static_cast<size_t>(lastBuiltinCode + 1); code < userTypes.size(); ++code) {
    if (userTypes[code]->kind == TypeKind::klass) emitClassMembersMetadata(userTypes[code]);
  }
}

void Types::emitGlobalsMetadata() {
  if (module == nullptr || scopes.empty()) return;
  llvm::LLVMContext& ctx = context();
  // Covers the outermost scope alone. Symbols of inner scopes are not recorded.
  for (const ScopedSymbol& symbol : scopes.front().symbols) {
    if (symbol.value == nullptr || symbol.value->code == kTypeNone) continue;
    auto* global = llvm::dyn_cast_or_null<llvm::GlobalValue>(symbol.value->value);
    if (global == nullptr) continue;  // functions, aliases and variables only
    // The record refers to the global itself, not to its name. Once stored outside the module it
    // becomes a name, looked up again on reading.
    newMetadataRecord(".global", globalRecordCounter, "global",
                      {i32(ctx, kGlobalRecord), metadataString(symbol.name), global, i32(ctx, symbol.value->code)});
  }
}

// Replays one record as a declaration. The name and index serve the log: a record without a name
// is called by its position, so index 0 appears as "stored record 1".
void Types::applyMetadataRecord(const MetadataRecordReader& record, const llvm::Module& source, std::string_view name,
                                size_t index) {
  // The records come from a file: each code must name a type known by now,
  // and a function must have the type its record gives it, or the record
  // is left out (with a line in the log) rather than trusted.
  // A class names its constructor's type before that type's record: a code
  // of the program's own may come later, but never beyond what a program
  // can declare; a built-in code must be one this engine has.
  constexpr int32_t kMaxRecordCode = 1 << 22;
  // With 300 types declared, a code of 5000 still passes as one that may come later, while a
  // negative code without a built-in type does not. Whoever uses a code after this check must
  // therefore expect typeDescriptor to return null.
  const auto known = [this](int32_t code) {
    return code != kTypeNone && (typeDescriptor(code) != nullptr || (code >= 0 && code < kMaxRecordCode));
  };
  const auto allKnown = [&known](const std::vector<int32_t>& codes) {
    return std::all_of(codes.begin(), codes.end(), known);
  };
  const auto refuse = [&source, name, index](const char* why) {
    const std::string label = name.empty() ? "stored record " + std::to_string(index + 1) : std::string(name);
    logPrintf(kLogWarning, "%s: metadata record '%s' is not valid (%s), ignored.", source.getModuleIdentifier().c_str(),
              label.c_str(), why);
  };
  int64_t kind = 0;
  // Also filters the text globals, which share the section: their initializer is an array, so the
  // reader has no fields and nothing is logged.
  if (record.count() < 1 || !record.integerAt(0, kind)) return;
  const unsigned count = record.count();
  if (!recordIsValid(record, kind, known, allKnown)) {
    refuse("a type code or a field");
    return;
  }
  switch (kind) {
    case kPointerRecord:
      // The result is not needed. The call creates the type, which takes its code at this point of
      // the sequence.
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
      // Function types are unique in LLVM, so comparing addresses compares signatures. On a
      // mismatch the function is dropped but the functor type stays, because later records count
      // on the code it took.
      if (functor->function != nullptr && functor->function->getFunctionType() != functionType(functor)) {
        refuse("the function's type");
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
      // The constructor's functor may not be declared yet, so its code is kept as it is and no
      // descriptor is looked up.
      if (count == 6) descriptor->constructor = makeValue(record.codeAt(4), record.functionAt(5));
      break;
    }
    case kGlobalRecord:
      // The variable is a declaration and no symbol is bound for it yet. If binding its storage
      // fails, the break leaves the whole case, so the symbol is not defined.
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
      // Needed in spite of the check above, which lets through codes that have no type yet.
      if (owner == nullptr) break;
      MemberRecord* member = declareProperty(owner, record.textAt(1), record.codeAt(3), nullptr, nullptr);
      if (count >= 6 && record.codeAt(4) != kTypeNone) member->onSet = makeValue(record.codeAt(4), record.functionAt(5));
      // Shorter records say nothing about flags, so the member keeps what declareProperty gave it.
      // The last flag is turned round again into inRecord.
      if (count == 7) {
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
      // The value is taken as an LLVM constant, which a reader of stored fields does not have.
      // storedFieldsOf therefore refuses constant records, and they are read from the module.
      if (owner != nullptr) declareConstantValue(owner, record.textAt(1), record.codeAt(3), record.element(4));
      break;
    }
    default: break;
  }
}

void Types::readMetadata(llvm::Module& source) {
  MetadataRecordReader record;
  for (llvm::GlobalVariable& global : source.globals()) {
    if (global.getSection() != kMetadataSection || !global.hasInitializer()) continue;
    record.read(global.getInitializer());
    applyMetadataRecord(record, source, global.getName(), 0);
  }
  // Layout waits until all records are applied: a class needs its members first, and layoutClass
  // can create pointer types, which in the middle of the sequence would take codes that later
  // records count on.
  layoutPendingClasses(false);
}

void Types::readMetadata(llvm::Module& source, const std::vector<StoredRecord>& records) {
  MetadataRecordReader record;
  for (size_t i = 0; i < records.size(); ++i) {
    const StoredRecord& stored = records[i];
    // An empty inModule means the fields are in the stored record itself; otherwise it names a
    // global that stayed in the module. Both sorts share one vector, which keeps the original
    // order of the records and with it the type codes.
    if (stored.inModule.empty()) {
      record.read(stored, source);
      applyMetadataRecord(record, source, {}, i);
      continue;
    }
    auto* global = source.getNamedGlobal(stored.inModule);
    if (global == nullptr || global->getSection() != kMetadataSection || !global->hasInitializer()) {
      logPrintf(kLogWarning, "%s: metadata record '%s' is missing, ignored.", source.getModuleIdentifier().c_str(),
                stored.inModule.c_str());
      continue;
    }
    record.read(global->getInitializer());
    applyMetadataRecord(record, source, stored.inModule, i);
  }
  layoutPendingClasses(false);
}

namespace {

constexpr const char* kStrippedMark = "quarix.stripped";

bool isMetadataRecord(const llvm::GlobalVariable& global) {
  // The section alone is not enough, since the texts are in it too. Names that start with ".s" are
  // taken as texts, so a record must not be given such a name.
  return global.getSection() == kMetadataSection && !global.getName().starts_with(".s");
}

// A text or list of the records (once the records are gone).
bool isMetadataTextOrList(const llvm::GlobalVariable& global) {
  // This is also true for a record, so callers either rule records out with isMetadataRecord first
  // or run when they are gone.
  return global.getSection() == kMetadataSection || global.getName().starts_with(".arr");
}

// Whether anything but a record refers to the value, through constants.
bool usedBeyondRecords(const llvm::Value& value) {
  for (const llvm::User* user : value.users()) {
    if (const auto* global = llvm::dyn_cast<llvm::GlobalVariable>(user)) {
      if (!isMetadataRecord(*global)) return true;
      continue;
    }
    // A record does not use a text directly: the user is its constant struct, and the user of that
    // struct is the record's global. The recursion climbs through such constants. Anything else,
    // such as an instruction, counts as a use beyond records.
    if (llvm::isa<llvm::Constant>(user) && !llvm::isa<llvm::GlobalValue>(user)) {
      if (usedBeyondRecords(*user)) return true;
      continue;
    }
    return true;
  }
  return false;
}

// The texts and lists no record uses any more. Code not read yet uses
// nothing so far: its writer marked what goes.
void dropUnusedTextsAndLists(llvm::Module& module) {
  // Collected first and erased afterwards, because erasing a global during the walk would
  // invalidate the iterator.
  std::vector<llvm::GlobalVariable*> doomed;
  const bool codeUnread = module.getMaterializer() != nullptr;
  for (llvm::GlobalVariable& global : module.globals()) {
    if (isMetadataRecord(global) || !isMetadataTextOrList(global)) continue;
    if (codeUnread && global.getMetadata(kStrippedMark) == nullptr) continue;
    // The structs of erased records can remain as constants and still count as users of the text.
    // Without this call use_empty would be false and the text would stay.
    global.removeDeadConstantUsers();
    if (global.use_empty()) doomed.push_back(&global);
  }
  for (llvm::GlobalVariable* global : doomed) global->eraseFromParent();
}

// A field as a program entry stores it; nullopt when only the bitcode can
// hold it (a constant's value).
std::optional<StoredRecordField> storedFieldOf(llvm::Constant* element) {
  using Kind = StoredRecordField::Kind;
  StoredRecordField field;
  if (element == nullptr) return std::nullopt;
  if (auto* integer = llvm::dyn_cast<llvm::ConstantInt>(element)) {
    // getSExtValue handles at most 64 bits, so a wider integer stays in the bitcode.
    if (integer->getBitWidth() > 64) return std::nullopt;
    field.kind = Kind::integer;
    field.integer = integer->getSExtValue();
    return field;
  }
  if (llvm::isa<llvm::ConstantPointerNull>(element)) return field;
  auto* global = llvm::dyn_cast<llvm::GlobalValue>(element->stripPointerCasts());
  if (global == nullptr) return std::nullopt;
  auto* variable = llvm::dyn_cast<llvm::GlobalVariable>(global);
  // A function or a global of the program is stored by name, since only a name can find it again.
  // One without a name cannot be stored.
  if (variable == nullptr || !isMetadataTextOrList(*variable)) {
    if (!global->hasName()) return std::nullopt;
    field.kind = Kind::value;
    field.text = global->getName().str();
    return field;
  }
  if (!variable->hasInitializer()) return std::nullopt;
  llvm::Constant* data = variable->getInitializer();
  MetadataRecordReader::Field read = MetadataRecordReader::fieldOf(element);
  if (auto* sequence = llvm::dyn_cast<llvm::ConstantDataSequential>(data); sequence && sequence->isString()) {
    field.kind = Kind::text;
    field.text = std::string(read.text);
    return field;
  }
  auto* array = llvm::dyn_cast<llvm::ArrayType>(data->getType());
  // A list that came back shorter than its array held something other than integers, so its stored
  // form would lose elements.
  if (array == nullptr || read.list.size() != array->getNumElements()) return std::nullopt;
  field.kind = Kind::list;
  field.list = std::move(read.list);
  return field;
}

// A constant's record stays in the bitcode whatever its value: the value
// is used as the LLVM constant it is, of its own type.
std::optional<std::vector<StoredRecordField>> storedFieldsOf(llvm::Constant* initializer) {
  auto* type = llvm::dyn_cast<llvm::StructType>(initializer->getType());
  // Each nullopt from here on has the same effect: takeStoredRecords leaves the whole record in
  // the module and stores its name. One field that cannot be stored is enough.
  if (type == nullptr || type->getNumElements() == 0 || type->getNumElements() > kMostStoredRecordFields) {
    return std::nullopt;
  }
  auto* kind = llvm::dyn_cast_or_null<llvm::ConstantInt>(initializer->getAggregateElement(0u));
  if (kind == nullptr || kind->getSExtValue() == kConstantRecord) return std::nullopt;
  std::vector<StoredRecordField> fields;
  for (unsigned i = 0; i < type->getNumElements(); ++i) {
    std::optional<StoredRecordField> field = storedFieldOf(initializer->getAggregateElement(i));
    if (!field) return std::nullopt;
    fields.push_back(std::move(*field));
  }
  return fields;
}

}  // namespace

void Types::stripMetadataRecords(llvm::Module& module) {
  // Records first; their texts and lists are unused once the records are gone.
  std::vector<llvm::GlobalVariable*> doomed;
  for (llvm::GlobalVariable& global : module.globals()) {
    if (isMetadataRecord(global)) doomed.push_back(&global);
  }
  for (llvm::GlobalVariable* global : doomed) global->eraseFromParent();
  dropUnusedTextsAndLists(module);
}

// Returns one entry for each record with an initializer, in module order. The fields are copied
// into the entries, so they stay valid after the globals are erased.
std::vector<StoredRecord> Types::takeStoredRecords(llvm::Module& module) {
  std::vector<StoredRecord> records;
  std::vector<llvm::GlobalVariable*> taken;
  for (llvm::GlobalVariable& global : module.globals()) {
    if (!isMetadataRecord(global) || !global.hasInitializer()) continue;
    StoredRecord& record = records.emplace_back();
    if (std::optional<std::vector<StoredRecordField>> fields = storedFieldsOf(global.getInitializer())) {
      record.fields = std::move(*fields);
      taken.push_back(&global);
      continue;
    }
    // An entry can refer to its record by name alone, so an unnamed one gets a name first. LLVM
    // adds a suffix if ".record" is taken, which is why the name is read back from the global.
    if (!global.hasName()) global.setName(".record");
    record.inModule = global.getName().str();
  }
  // The records must go before the texts and lists are swept, as those count as used while a
  // record refers to them.
  for (llvm::GlobalVariable* global : taken) global->eraseFromParent();
  dropUnusedTextsAndLists(module);
  return records;
}

// Meant for a module whose function bodies are loaded, since the search for uses cannot see code
// that is not read yet. dropUnusedTextsAndLists later relies on the mark for a module in that
// state. The node is empty because its presence is all that is tested; passing false takes the
// marks off again.
void Types::markStrippedMetadata(llvm::Module& module, bool marked) {
  llvm::MDNode* mark = llvm::MDNode::get(module.getContext(), {});
  for (llvm::GlobalVariable& global : module.globals()) {
    if (isMetadataRecord(global) || !isMetadataTextOrList(global)) continue;
    if (!marked) {
      global.setMetadata(kStrippedMark, nullptr);
    } else if (!usedBeyondRecords(global)) {
      global.setMetadata(kStrippedMark, mark);
    }
  }
}

}  // namespace quarix
