/*
 * Remembers which functor answered each call question, in one hash map per name id. Each lookup or
 * store first compares the function table's size with the size last seen and drops everything if
 * they differ. A declaration reported through functionAdded drops only the answers it could
 * change.
 */
#include "compiler/codegen/resolved_calls.h"

#include <algorithm>

namespace quarix {

size_t ResolvedCalls::KeyHash::operator()(std::span<const int32_t> key) const {
  // FNV-1a over the numbers: keys are short and differ in every position.
  uint64_t hash = 1469598103934665603ull;
  for (int32_t value : key) {
    // The unsigned cast keeps a negative code from sign-extending into the upper 32 bits.
    hash ^= static_cast<uint32_t>(value);
    hash *= 1099511628211ull;
  }
  return static_cast<size_t>(hash);
}

bool ResolvedCalls::KeyEqual::operator()(std::span<const int32_t> a, std::span<const int32_t> b) const {
  return std::ranges::equal(a, b);
}

// Variadic flag, result, then arguments: a variadic question for result 5 with arguments 7 and 9
// gives {1, 5, 7, 9}. The span points into scratch_ and holds only until the next call.
std::span<const int32_t> ResolvedCalls::keyOf(const ResolvedCallView& call) {
  scratch_.clear();
  scratch_.push_back(call.variadicAllowed ? 1 : 0);
  scratch_.push_back(call.result);
  scratch_.insert(scratch_.end(), call.arguments.begin(), call.arguments.end());
  return scratch_;
}

void ResolvedCalls::forgetIfTableChangedUnseen() {
  if (functions_.size() == functionCount_) return;
  answersByName_.clear();
  functionCount_ = functions_.size();
}

// Call this after the function is in the table. With 10 seen and 11 present, only this name's
// answers are sifted; with 12, all go.
void ResolvedCalls::functionAdded(int32_t nameId, const std::function<bool(const ResolvedCallView&)>& fits) {
  // The table holds this function already: one more than last seen.
  if (functions_.size() != functionCount_ + 1) answersByName_.clear();
  functionCount_ = functions_.size();
  auto named = answersByName_.find(nameId);
  if (named == answersByName_.end()) return;
  if (!fits) {
    answersByName_.erase(named);
    return;
  }
  std::erase_if(named->second, [&](const auto& answer) {
    const Key& key = answer.first;
    // Rebuilds the question from its key, undoing the order set in keyOf.
    const ResolvedCallView call{nameId, key[0] != 0, key[1], std::span<const int32_t>(key).subspan(2)};
    return fits(call);
  });
}

std::optional<TypeCode> ResolvedCalls::find(const ResolvedCallView& call) {
  forgetIfTableChangedUnseen();
  auto named = answersByName_.find(call.nameId);
  if (named == answersByName_.end()) return std::nullopt;
  auto found = named->second.find(keyOf(call));
  if (found == named->second.end()) return std::nullopt;
  return found->second;
}

void ResolvedCalls::remember(const ResolvedCallView& call, TypeCode functor) {
  forgetIfTableChangedUnseen();
  const std::span<const int32_t> key = keyOf(call);
  // The key is copied out of scratch_, and emplace leaves an answer already kept unchanged.
  answersByName_[call.nameId].emplace(Key(key.begin(), key.end()), functor);
}

}  // namespace quarix
