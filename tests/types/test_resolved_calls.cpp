// The kept answers of overload resolution: which questions share an answer
// and which declarations make one go.
#include <gtest/gtest.h>

#include <vector>

#include "compiler/codegen/resolved_calls.h"

namespace quarix {
namespace {

constexpr int32_t kName = 7;
constexpr int32_t kOtherName = 8;

// The defaults let a test name only the part of the question it varies. Callers pass named
// vectors, so a view that merely refers to the arguments stays valid while it is used.
ResolvedCallView question(const std::vector<TypeCode>& arguments, TypeCode result = kTypeVoid,
                          bool variadic = false, int32_t name = kName) {
  return {name, variadic, result, arguments};
}

TEST(ResolvedCalls, EveryPartOfTheQuestionTellsAnswersApart) {
  FunctionNameIndex functions;
  functions.add(kName, 100);
  ResolvedCalls calls(functions);
  const std::vector<TypeCode> one{kTypeInt32};
  const std::vector<TypeCode> two{kTypeInt32, kTypeInt32};
  const std::vector<TypeCode> other{kTypeReal64};
  calls.remember(question(one), 100);
  EXPECT_EQ(calls.find(question(one)), 100);
  // Begins with the remembered argument list, so the length of the list must count too.
  EXPECT_EQ(calls.find(question(two)), std::nullopt);
  EXPECT_EQ(calls.find(question(other)), std::nullopt);
  EXPECT_EQ(calls.find(question(one, kTypeInt32)), std::nullopt);
  EXPECT_EQ(calls.find(question(one, kTypeVoid, true)), std::nullopt);
  EXPECT_EQ(calls.find(question(one, kTypeVoid, false, kOtherName)), std::nullopt);
}

TEST(ResolvedCalls, ADeclarationDropsOnlyTheAnswersItFits) {
  FunctionNameIndex functions;
  functions.add(kName, 100);
  functions.add(kOtherName, 200);
  ResolvedCalls calls(functions);
  const std::vector<TypeCode> ints{kTypeInt32};
  const std::vector<TypeCode> reals{kTypeReal64};
  calls.remember(question(ints), 100);
  calls.remember(question(reals), 100);
  calls.remember(question(ints, kTypeVoid, false, kOtherName), 200);

  // The index is changed first and the change announced right after, before any find(); a find()
  // in between would see an unannounced function and forget everything.
  functions.add(kName, 101);
  // The test returns true for calls the new function could fit, whose answers must be resolved
  // again. Here that drops the real64 question and keeps the int32 one. Reading arguments[0] needs
  // at least one argument, which every question here has.
  calls.functionAdded(kName, [](const ResolvedCallView& call) { return call.arguments[0] == kTypeReal64; });
  EXPECT_EQ(calls.find(question(ints)), 100);
  EXPECT_EQ(calls.find(question(reals)), std::nullopt);
  EXPECT_EQ(calls.find(question(ints, kTypeVoid, false, kOtherName)), 200) << "another name keeps its answers";

  functions.add(kName, 102);
  calls.functionAdded(kName, nullptr);
  EXPECT_EQ(calls.find(question(ints)), std::nullopt) << "without a fit test every answer of the name goes";
  EXPECT_EQ(calls.find(question(ints, kTypeVoid, false, kOtherName)), 200);
}

TEST(ResolvedCalls, AFunctionAddedUnannouncedForgetsEverything) {
  FunctionNameIndex functions;
  functions.add(kName, 100);
  ResolvedCalls calls(functions);
  const std::vector<TypeCode> ints{kTypeInt32};
  calls.remember(question(ints), 100);
  calls.remember(question(ints, kTypeVoid, false, kOtherName), 100);
  // Not announced, so the cache cannot tell which answers it affects: those for kName go too,
  // though the new function has another name.
  functions.add(kOtherName, 300);
  EXPECT_EQ(calls.find(question(ints)), std::nullopt);
  EXPECT_EQ(calls.find(question(ints, kTypeVoid, false, kOtherName)), std::nullopt);

  // Two functions added with only one announced: the other was not seen.
  calls.remember(question(ints), 100);
  functions.add(kName, 101);
  functions.add(kName, 102);
  // The fit test rejects every call, so the announced function alone would have kept the answer;
  // it goes because the index grew by two and only one was announced.
  calls.functionAdded(kName, [](const ResolvedCallView&) { return false; });
  EXPECT_EQ(calls.find(question(ints)), std::nullopt);
}

}  // namespace
}  // namespace quarix
