#pragma once
// The answers of overload resolution, kept until a function that fits the same
// question is declared. A call site is worked out once per name and argument types:
// long programs call the same few natives (destructors, assignments,
// conversions) thousands of times, each with hundreds of overloads to rank.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "compiler/codegen/function_name_index.h"
#include "script/type_code.h"

namespace quarix {

// What a resolution was asked: the interned name, whether variadic functions
// may fit, the wanted result and the argument types.
struct ResolvedCallView {
  int32_t nameId;
  bool variadicAllowed;
  TypeCode result;
  std::span<const TypeCode> arguments;
};

class ResolvedCalls {
public:
  // `functions` is the name-to-functor table the answers come from.
  explicit ResolvedCalls(const FunctionNameIndex& functions) : functions_(functions) {}

  // The functor chosen before for this question, if any.
  std::optional<TypeCode> find(const ResolvedCallView& call);
  // Keeps the only best functor; ties depend on the scope and are never kept.
  void remember(const ResolvedCallView& call, TypeCode functor);
  // A function of this name joined the table: the answers it fits may
  // change (it may rank better, or tie), the others cannot. Without `fits`
  // every answer of the name goes. Any other change of the table's size
  // forgets every answer.
  void functionAdded(int32_t nameId, const std::function<bool(const ResolvedCallView&)>& fits);

private:
  using Key = std::vector<int32_t>;
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::span<const int32_t> key) const;
  };
  struct KeyEqual {
    using is_transparent = void;
    bool operator()(std::span<const int32_t> a, std::span<const int32_t> b) const;
  };
  using Answers = std::unordered_map<Key, TypeCode, KeyHash, KeyEqual>;
  // The question without its name, as one run of numbers in the scratch buffer.
  std::span<const int32_t> keyOf(const ResolvedCallView& call);
  void forgetIfTableChangedUnseen();

  const FunctionNameIndex& functions_;
  size_t functionCount_ = 0;
  std::vector<int32_t> scratch_;
  std::unordered_map<int32_t, Answers> answersByName_;
};

}  // namespace quarix
