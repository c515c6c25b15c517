// Parts compiled in chunks: whatever the number of chunks, the part runs
// with the same results (calls between chunks, a variable defined in one
// chunk and used in the others, private constants of the same name in two
// parts of one dylib); a failed chunk fails the part, logged; a part
// stored in several objects is linked from the store whatever its IR holds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <llvm/ExecutionEngine/Orc/IRCompileLayer.h>
#include <llvm/ExecutionEngine/Orc/JITTargetMachineBuilder.h>
#include <llvm/ExecutionEngine/Orc/LLJIT.h>
#include <llvm/IR/Constants.h>
#include <llvm/IR/GlobalVariable.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/Module.h>
#include <llvm/Support/TargetSelect.h>

#include "../common/temp_dir.h"
#include "compiler/cache/code_cache.h"
#include "compiler/cache/code_cache_marks.h"
#include "compiler/tiers/part_compiler.h"
#include "compiler/linker/part_linking_layer.h"
#include "compiler/tiers/pass_pipelines.h"
#include "compiler/tiers/split_compile_layer.h"
#include "support/log.h"

namespace quarix {
namespace {

// A JIT whose parts go through the split layer, with the fast machine the
// engine uses (small code model, fast selection) and its code arena.
class SplitJit {
public:
  explicit SplitJit(CodeCache* cache = nullptr) {
    llvm::InitializeNativeTarget();
    llvm::InitializeNativeTargetAsmPrinter();
    auto machine = llvm::orc::JITTargetMachineBuilder::detectHost();
    EXPECT_TRUE(static_cast<bool>(machine));
    machine->setCodeGenOptLevel(llvm::CodeGenOptLevel::None);
    machine->getOptions().EnableFastISel = true;
    auto layout = machine->getDefaultDataLayoutForTarget();
    EXPECT_TRUE(static_cast<bool>(layout));
    layout_ = std::make_unique<llvm::DataLayout>(*layout);
    auto made = llvm::orc::LLJITBuilder()
                    .setJITTargetMachineBuilder(*machine)
                    .setDataLayout(*layout_)
                    .setCompileFunctionCreator([this](llvm::orc::JITTargetMachineBuilder builder)
                                                   -> llvm::Expected<std::unique_ptr<llvm::orc::IRCompileLayer::IRCompiler>> {
                      auto compiler = std::make_unique<PartCompiler>(std::move(builder), *layout_, true);
                      compiler_ = compiler.get();
                      return compiler;
                    })
                    .setObjectLinkingLayerCreator([](llvm::orc::ExecutionSession& session, const llvm::Triple&)
                                                      -> llvm::Expected<std::unique_ptr<llvm::orc::ObjectLayer>> {
                      return std::make_unique<PartLinkingLayer>(session);
                    })
                    .create();
    EXPECT_TRUE(static_cast<bool>(made));
    jit_ = std::move(*made);
    split_ = std::make_unique<SplitCompileLayer>(jit_->getExecutionSession(), jit_->getIRCompileLayer(),
                                                 static_cast<PartLinkingLayer&>(jit_->getObjLinkingLayer()), *compiler_, cache);
  }

  llvm::LLVMContext& context() { return *context_.getContext(); }
  const llvm::DataLayout& layout() const { return *layout_; }
  PartLinkingLayer& linker() { return static_cast<PartLinkingLayer&>(jit_->getObjLinkingLayer()); }

  bool add(std::unique_ptr<llvm::Module> module) {
    return !static_cast<bool>(split_->add(jit_->getMainJITDylib(), llvm::orc::ThreadSafeModule(std::move(module), context_)));
  }

  void* lookup(const std::string& name) {
    auto address = jit_->lookup(name);
    if (!address) {
      llvm::consumeError(address.takeError());
      return nullptr;
    }
    return address->toPtr<void*>();
  }

private:
  llvm::orc::ThreadSafeContext context_{std::make_unique<llvm::LLVMContext>()};
  std::unique_ptr<llvm::DataLayout> layout_;
  std::unique_ptr<llvm::orc::LLJIT> jit_;
  PartCompiler* compiler_ = nullptr;
  std::unique_ptr<SplitCompileLayer> split_;
};

constexpr int kLinks = 9;

// `<p>step0(x)` .. `<p>step8(x)`: each adds the next letter of the part's
// private string ".str" and `<p>bias`, a variable, then calls the next;
// `<p>bump()` adds one to the variable. `<p>step0(0)` is the sum of the
// letters plus 9 biases. With `placeholder`, the steps return 0 instead:
// the same symbols, other code.
std::unique_ptr<llvm::Module> chainModule(SplitJit& jit, const std::string& prefix, const std::string& text,
                                          bool placeholder = false, bool optimised = false) {
  llvm::LLVMContext& context = jit.context();
  auto module = std::make_unique<llvm::Module>(prefix + "chain", context);
  module->setDataLayout(jit.layout());
  llvm::IRBuilder<> builder(context);
  llvm::Type* i32 = builder.getInt32Ty();
  // The same private name in every part: the split makes them external,
  // and they must not meet in the dylib.
  auto* string = new llvm::GlobalVariable(*module, llvm::ArrayType::get(builder.getInt8Ty(), text.size() + 1), true,
                                          llvm::GlobalValue::PrivateLinkage,
                                          llvm::ConstantDataArray::getString(context, text), ".str");
  auto* bias = new llvm::GlobalVariable(*module, i32, false, llvm::GlobalValue::ExternalLinkage,
                                        builder.getInt32(1), prefix + "bias");
  auto* type = llvm::FunctionType::get(i32, {i32}, false);
  std::vector<llvm::Function*> steps;
  for (int i = 0; i < kLinks; ++i) {
    steps.push_back(llvm::Function::Create(type, llvm::GlobalValue::ExternalLinkage, prefix + "step" + std::to_string(i),
                                           *module));
  }
  for (int i = 0; i < kLinks; ++i) {
    llvm::Function* step = steps[i];
    // Marked for the function list, which then runs on each chunk apart
    // (with the string's value known in every chunk).
    if (optimised) step->addFnAttr(OptimizationPipelines::kOptimizeMarkName);
    builder.SetInsertPoint(llvm::BasicBlock::Create(context, "entry", step));
    if (placeholder) {
      builder.CreateRet(builder.getInt32(0));
      continue;
    }
    llvm::Value* letter = builder.CreateLoad(
        builder.getInt8Ty(), builder.CreateConstInBoundsGEP2_32(string->getValueType(), string, 0, i % text.size()));
    llvm::Value* sum = builder.CreateAdd(step->getArg(0), builder.CreateZExt(letter, i32));
    sum = builder.CreateAdd(sum, builder.CreateLoad(i32, bias));
    if (i + 1 < kLinks) sum = builder.CreateCall(steps[i + 1], {sum});
    builder.CreateRet(sum);
  }
  auto* bump = llvm::Function::Create(llvm::FunctionType::get(builder.getVoidTy(), false),
                                      llvm::GlobalValue::ExternalLinkage, prefix + "bump", *module);
  builder.SetInsertPoint(llvm::BasicBlock::Create(context, "entry", bump));
  builder.CreateStore(builder.CreateAdd(builder.CreateLoad(i32, bias), builder.getInt32(1)), bias);
  builder.CreateRetVoid();
  return module;
}

int expectedSum(const std::string& text, int bias) {
  int sum = 0;
  for (int i = 0; i < kLinks; ++i) sum += static_cast<unsigned char>(text[i % text.size()]) + bias;
  return sum;
}

class SplitCompileLayerTest : public ::testing::Test {
protected:
  void TearDown() override { SplitCompileLayer::setChunkCountForTests(0); }
};

// `<p>user()` returns 9 from a function in a group of its own, which the
// engine's linker leaves to LLVM's: every object of the part goes there.
void addGroupedFunction(llvm::Module& module, const std::string& prefix) {
  llvm::LLVMContext& context = module.getContext();
  llvm::IRBuilder<> builder(context);
  auto* type = llvm::FunctionType::get(builder.getInt32Ty(), false);
  auto* grouped = llvm::Function::Create(type, llvm::GlobalValue::LinkOnceODRLinkage, prefix + "grouped", module);
  grouped->setComdat(module.getOrInsertComdat(prefix + "grouped"));
  builder.SetInsertPoint(llvm::BasicBlock::Create(context, "entry", grouped));
  builder.CreateRet(builder.getInt32(9));
  auto* user = llvm::Function::Create(type, llvm::GlobalValue::ExternalLinkage, prefix + "user", module);
  builder.SetInsertPoint(llvm::BasicBlock::Create(context, "entry", user));
  builder.CreateRet(builder.CreateCall(grouped));
}

TEST_F(SplitCompileLayerTest, APartRunsTheSameInAnyNumberOfChunks) {
  const struct {
    unsigned chunks;
    bool optimised;
    bool grouped;
  } cases[] = {{1, false, false}, {2, false, false}, {4, false, false}, {10, false, false}, {1, true, false},
               {3, true, false},  {10, true, false}, {1, false, true},  {4, false, true}};
  for (const auto& [chunks, optimised, grouped] : cases) {
    SCOPED_TRACE("chunks " + std::to_string(chunks) + (optimised ? ", optimised" : "") +
                 (grouped ? ", linked by LLVM's linker" : ""));
    SplitCompileLayer::setChunkCountForTests(chunks);
    SplitJit jit;
    // Two parts of one dylib, each with its private ".str".
    auto firstPart = chainModule(jit, "a_", "abcdefg", false, optimised);
    if (grouped) addGroupedFunction(*firstPart, "a_");
    ASSERT_TRUE(jit.add(std::move(firstPart)));
    ASSERT_TRUE(jit.add(chainModule(jit, "b_", "XYZ", false, optimised)));
    auto* first = reinterpret_cast<int32_t (*)(int32_t)>(jit.lookup("a_step0"));
    auto* second = reinterpret_cast<int32_t (*)(int32_t)>(jit.lookup("b_step0"));
    auto* bump = reinterpret_cast<void (*)()>(jit.lookup("a_bump"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(bump, nullptr);
    EXPECT_EQ(first(0), expectedSum("abcdefg", 1));
    EXPECT_EQ(second(5), 5 + expectedSum("XYZ", 1));
    // Every chunk reads the one variable: a change made by one is seen by all.
    bump();
    EXPECT_EQ(first(0), expectedSum("abcdefg", 2));
    EXPECT_EQ(second(0), expectedSum("XYZ", 1)) << "the other part's variable is its own";
    if (grouped) {
      auto* user = reinterpret_cast<int32_t (*)()>(jit.lookup("a_user"));
      ASSERT_NE(user, nullptr);
      EXPECT_EQ(user(), 9);
      EXPECT_EQ(jit.linker().handedOnCount(), chunks) << "every object of the part";
    } else {
      EXPECT_EQ(jit.linker().handedOnCount(), 0u);
    }
    EXPECT_EQ(jit.linker().linkedCount(), (grouped ? 0u : chunks) + chunks) << "the objects of both parts";
  }
}

TEST_F(SplitCompileLayerTest, AFailedChunkFailsThePartAndIsLogged) {
  for (unsigned failing : {0u, 2u}) {
    SCOPED_TRACE("failing chunk " + std::to_string(failing));
    SplitCompileLayer::setChunkCountForTests(3, failing);
    SplitJit jit;
    ASSERT_TRUE(jit.add(chainModule(jit, "a_", "abc")));
    const uint64_t logged = logMessageCount();
    EXPECT_EQ(jit.lookup("a_step0"), nullptr);
    EXPECT_GT(logMessageCount(), logged) << "the failed chunk is logged";
    SplitCompileLayer::setChunkCountForTests(0);
    ASSERT_TRUE(jit.add(chainModule(jit, "b_", "XYZ")));
    auto* other = reinterpret_cast<int32_t (*)(int32_t)>(jit.lookup("b_step0"));
    ASSERT_NE(other, nullptr) << "another part still compiles";
    EXPECT_EQ(other(0), expectedSum("XYZ", 1));
  }
}

TEST_F(SplitCompileLayerTest, APartStoredInSeveralObjectsIsLinkedFromTheStore) {
  test::TempDir folder;
  std::unique_ptr<CodeCache> cache = CodeCache::open(folder.path(), "test machine");
  ASSERT_NE(cache, nullptr);
  CodeCacheKey key{};
  {
    SplitCompileLayer::setChunkCountForTests(3);
    SplitJit jit(cache.get());
    auto module = chainModule(jit, "a_", "abcdefg");
    markPartIdentity(*module, "a chain");
    EXPECT_FALSE(CodeCache::beforeOptimisation(cache.get(), *module)) << "nothing stored yet";
    key = *CodeCache::markedKeyOf(*module);
    ASSERT_TRUE(jit.add(std::move(module)));
    auto* first = reinterpret_cast<int32_t (*)(int32_t)>(jit.lookup("a_step0"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first(0), expectedSum("abcdefg", 1));
  }
  auto stored = cache->store().load(key);
  ASSERT_TRUE(stored);
  auto objects = decodeCodeCacheObjects(stored->bytes());
  ASSERT_TRUE(objects.has_value());
  EXPECT_EQ(objects->size(), 3u);

  // Another process's view: a placeholder with the identity, other code.
  SplitCompileLayer::setChunkCountForTests(0);
  SplitJit jit(cache.get());
  auto placeholder = chainModule(jit, "a_", "abcdefg", true);
  markPartIdentity(*placeholder, "a chain");
  EXPECT_TRUE(CodeCache::beforeOptimisation(cache.get(), *placeholder));
  ASSERT_TRUE(jit.add(std::move(placeholder)));
  auto* first = reinterpret_cast<int32_t (*)(int32_t)>(jit.lookup("a_step0"));
  auto* bump = reinterpret_cast<void (*)()>(jit.lookup("a_bump"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(bump, nullptr);
  EXPECT_EQ(first(0), expectedSum("abcdefg", 1)) << "the stored code runs, not the placeholder's";
  bump();
  EXPECT_EQ(first(0), expectedSum("abcdefg", 2));
}

// The size rule: small parts are compiled whole, so a short program never
// starts the workers.
TEST_F(SplitCompileLayerTest, SmallPartsAreCompiledWhole) {
  SplitJit jit;
  EXPECT_EQ(SplitCompileLayer::chunkCountFor(*chainModule(jit, "a_", "abc")), 1u);
}

}  // namespace
}  // namespace quarix
