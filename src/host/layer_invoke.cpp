// Calls of compiled methods by name from natives (raise), whose arguments
// arrive boxed: each box becomes a constant of its own type, so that the
// call fits the methods whose parameters take that type.
#include <llvm/IR/Constants.h>

#include "host/quarix_layer.h"
#include "support/log.h"
#include "support/script_string.h"

namespace quarix {

TypedValue* Layer::boxedArgument(const VAR* box, std::deque<std::string>& texts) {
  if (box == nullptr) return runtimeObjectArgument(nullptr);
  const TypeCode code = box->type;
  auto integer = [&](unsigned bits, uint64_t value, bool isSigned) {
    return makeValue(code, llvm::ConstantInt::get(llvm::IntegerType::get(context(), bits), value, isSigned));
  };
  switch (code) {
    case kTypeBool: return integer(1, readPayload<uint8_t>(*box) != 0, false);
    case kTypeUint8: return integer(8, readPayload<uint8_t>(*box), false);
    case kTypeInt8: return integer(8, static_cast<uint64_t>(readPayload<int8_t>(*box)), true);
    case kTypeUint16: return integer(16, readPayload<uint16_t>(*box), false);
    case kTypeInt16: return integer(16, static_cast<uint64_t>(readPayload<int16_t>(*box)), true);
    case kTypeUint32:
    case kTypeColor: return integer(32, readPayload<uint32_t>(*box), false);
    case kTypeInt32: return int32Constant(readPayload<int32_t>(*box));
    case kTypeUint64: return integer(64, readPayload<uint64_t>(*box), false);
    case kTypeInt64:
    case kTypeTimeUnix: return integer(64, static_cast<uint64_t>(readPayload<int64_t>(*box)), true);
    case kTypeReal32: return real32Constant(readPayload<float>(*box));
    case kTypeReal64: return real64Constant(readPayload<double>(*box));
    case kTypeDatetime: return makeValue(code, llvm::ConstantFP::get(llvm::Type::getDoubleTy(context()), box->payload.real));
    case kTypeString:
      // Passed as text: the call makes the handler a string of its own.
      if (box->payload.string == nullptr) return runtimeTextArgument(nullptr);
      texts.push_back(toUtf8OrEmpty(box->payload.string));
      return runtimeTextArgument(texts.back().c_str());
    default: break;
  }
  // A class code: the box holds a record (or none).
  if (code >= 0) return runtimeObjectArgument(box->payload.pointer);
  return nullptr;
}

bool Layer::invokeByName(void* target, const std::string& method, const std::vector<VAR*>& arguments) {
  const auto* header = static_cast<const ScriptObject*>(target);
  TypeDescriptor* owner = header ? Types::typeDescriptor(header->type) : nullptr;
  if (owner == nullptr || owner->kind != TypeKind::klass) return false;
  std::deque<std::string> texts;
  std::vector<TypedValue*> values{runtimeObjectArgument(target)};
  for (const VAR* argument : arguments) {
    TypedValue* value = boxedArgument(argument, texts);
    if (value == nullptr) {
      logPrintf(kLogWarning, "raise('%s'): a value of type %d cannot be passed.", method.c_str(),
                argument ? argument->type : kTypeNone);
      return true;
    }
    values.push_back(value);
  }
  Types::invokeByName(owner, method, false, kTypeVoid, values);
  return true;
}

}  // namespace quarix
