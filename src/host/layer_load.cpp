// Loading a program into a layer: read it through the file cache, take it as
// compiled bitcode or parse and compile its source, declare what every
// program sees, verify the module and hand it to the JIT.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <llvm/Bitcode/BitcodeReader.h>
#include <llvm/Bitcode/BitcodeWriter.h>
#include <llvm/IR/Constants.h>
#include <llvm/IR/Function.h>
#include <llvm/IR/Verifier.h>
#include <llvm/Support/FileSystem.h>
#include <llvm/Support/MemoryBuffer.h>
#include <llvm/Support/raw_ostream.h>

#include "compiler/grammar/script_parser.h"
#include "compiler/cache/code_cache.h"
#include "compiler/cache/code_cache_marks.h"
#include "compiler/jit/jit.h"
#include "script/record_layouts.h"
#include "host/compiled_program_seal.h"
#include "host/layer_codegen.h"
#include "host/program_symbols.h"
#include "host/quarix_context.h"
#include "host/quarix_layer.h"
#include "objects/messaging/messaging.h"
#include "support/log.h"
#include "support/memory.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {

constexpr double kPi = 3.141592653589793;

// True when the module is broken. A program read from bitcode, or about to
// be written as bitcode, is checked whole. One compiled here from source to
// run is checked function by function: its hundreds of declarations are the
// library's natives, all made by one routine, and checking them took most of
// a short program's verification.
bool moduleIsBroken(const llvm::Module& module, bool whole, llvm::raw_ostream& problems) {
  if (whole) return llvm::verifyModule(module, &problems);
  bool broken = false;
  for (const llvm::Function& function : module) {
    if (!function.isDeclaration() && llvm::verifyFunction(function, &problems)) broken = true;
  }
  return broken;
}

// A script record the collector scans but never frees, with its header.
void* newRecord(uint64_t size, void* layer, TypeCode code) {
  if (size < sizeof(ObjectHeaderLayout)) size = sizeof(ObjectHeaderLayout);
  void* record = gcMallocUncollectable(size);
  if (record == nullptr) return nullptr;
  std::memset(record, 0, size);
  auto* header = static_cast<ObjectHeaderLayout*>(record);
  header->nameRef = -1;
  header->layer = layer;
  header->type = code;
  return record;
}

// The process records are laid out by the first program that declares them.
void* processRecord(void*& slot, Types& types, TypeCode code) {
  if (slot == nullptr) slot = newRecord(types.typeSize(code), nullptr, code);
  return slot;
}

// What stopped the start file from being read: "not found" only when it
// is not there, else the system's own text.
void reportUnreadableScript(const std::string& path) {
  struct stat status{};
  int error = 0;
  if (::stat(path.c_str(), &status) != 0) {
    error = errno;
  } else if (S_ISDIR(status.st_mode)) {
    error = EISDIR;
  } else if (const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC); fd < 0) {
    error = errno;
  } else {
    ::close(fd);
    error = EIO;
  }
  if (error == ENOENT) {
    logPrintf(kLogError, "file '%s' not found.", path.c_str());
  } else {
    logPrintf(kLogError, "file '%s' cannot be read: %s.", path.c_str(), std::strerror(error));
  }
}

// A script this short (with what it includes) compiles faster than its
// entry is read back: a one-line program's front end ran 0.8 M instructions,
// reading and parsing its entry 2.3 M.
constexpr size_t kSmallestKeptSource = 512;

CodeCacheKey programCodeKey(const CodeCacheKey& programKey, const std::vector<IncludedFileRecord>& includes) {
  std::string text(reinterpret_cast<const char*>(programKey.data()), programKey.size());
  for (const IncludedFileRecord& include : includes) {
    text += include.once ? '1' : '0';
    text += include.name;
    text += '\0';
    text.append(reinterpret_cast<const char*>(include.digest.data()), include.digest.size());
  }
  return contentDigestOf(text);
}

bool namesSameFile(const std::string& first, const std::string& second) {
  if (first.empty() || second.empty()) return false;
  struct stat a{};
  struct stat b{};
  return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

void Layer::declareProgramGlobals() {
  QuarixContext& context = quarixContext();
  // The records are allocated in the size of their class layout.
  layoutPendingClasses(true);
  defineModuleGlobal("system", kClassSystem, processRecord(context.systemRecord, *this, kClassSystem));
  defineModuleGlobal("io", kClassIo, processRecord(context.ioRecord, *this, kClassIo));
  defineModuleGlobal("window", kClassWindow, processRecord(context.windowRecord, *this, kClassWindow));
  if (programRecord_ == nullptr) programRecord_ = newRecord(typeSize(kClassProgram), this, kClassProgram);
  defineModuleGlobal("program", kClassProgram, programRecord_);
  if (serviceManagerRecord_ == nullptr) {
    serviceManagerRecord_ = newRecord(typeSize(kClassServiceManager), this, kClassServiceManager);
    auto* record = static_cast<ServiceManagerRecord*>(serviceManagerRecord_);
    serviceManagerInit(record);
    bindServiceManager(record, serviceManager_);
  }
  defineModuleGlobal("servicemanager", kClassServiceManager, serviceManagerRecord_);
  defineGlobalValue(*this, "pi", piValue);
  for (size_t i = 0; i < kPlatformFlagCount; ++i) {
    defineModuleGlobal(std::string(kPlatformFlagNames[i]), kTypeBool, context.flags.byteAddress(i));
  }
}

int Layer::loadCompiledProgram(const FileCacheEntry& entry) {
  const auto bitcode = sealedBitcode(entry.data(), entry.size());
  if (!bitcode) {
    logPrintf(kLogWarning, "Bitcode file didn't parse. Its digest is missing or does not match: the file is damaged, or "
                           "was not written by --compile.");
    return -1;
  }
  auto parsed = llvm::parseBitcodeFile(llvm::MemoryBufferRef(llvm::StringRef(bitcode->data(), bitcode->size()), ""),
                                       context());
  if (!parsed) {
    std::string text = llvm::toString(parsed.takeError());
    logPrintf(kLogWarning, "Bitcode file didn't parse. %s", text.c_str());
    return -1;
  }
  adoptModule(std::move(*parsed));
  return 0;
}

int Layer::compileSourceProgram(const FileCacheEntry& entry, const std::string& streamName) {
  // The parser owns the syntax tree, which descriptors point into: it lives
  // as long as the layer.
  auto* parser = new ScriptParser(*this);
  retainSyntaxTree([parser] { delete parser; });
  std::string_view source(reinterpret_cast<const char*>(entry.data()), entry.size());
  SyntaxNode tree = parser->parse(source, streamName);
  if (parser->errorCount() > 0 || tree == nullptr) {
    logPrintf(kLogError, "%d error(s) detected, can't execute", parser->errorCount() > 0 ? parser->errorCount() : 1);
    return -1;
  }

  auto* entryFunction = llvm::cast<llvm::Function>(mainFunction->value);
  currentClass = nullptr;
  currentFunction = mainFunction;
  currentSelf = nullptr;
  Jit::instance().builder().SetInsertPoint(llvm::BasicBlock::Create(context(), "entry", entryFunction));

  declareQueuedFunctions(*this);
  layoutPendingClasses(true);
  if (!emitProgramStatements(*this, tree)) return -1;
  emitTypesMetadata();
  emitGlobalsMetadata();
  finishEntryFunction(*this, entryFunction);
  if (optimize) runModulePasses();
  methodDeclarations.clear();
  return 0;
}

int Layer::writeBitcode(const std::string& path) {
  std::string bitcode;
  {
    llvm::raw_string_ostream text(bitcode);
    llvm::WriteBitcodeToFile(*module, text);
  }
  std::error_code error;
  llvm::raw_fd_ostream out(path, error, llvm::sys::fs::OF_None);
  if (error) {
    logPrintf(kLogError, "cannot write the compiled program to '%s': %s", path.c_str(), error.message().c_str());
    return -1;
  }
  out << sealCompiledProgram(bitcode);
  out.close();
  if (out.has_error()) {
    logPrintf(kLogError, "cannot write the compiled program to '%s': %s", path.c_str(), out.error().message().c_str());
    out.clear_error();
  }
  return -1;
}

int Layer::load(const std::u16string& path, bool windowed) {
  // Until the program runs, loading compiles, reads stored code and links
  // it: it allocates much and frees almost nothing the collector could take
  // (the syntax tree, the IR, the descriptors and the code live on).
  std::optional<CollectionPause> compiling(std::in_place);
  makeCompiling();
  scriptEntry_ = getOrCreateFileEntry(path);
  scriptEntry_->setPurgeable(false);
  if (!scriptEntry_->load()) {
    if (scriptEntry_->state() == kEntryCannotOpen || scriptEntry_->state() == kEntryShortRead) {
      reportUnreadableScript(wideStringToUtf8(path));
    }
    scriptEntry_.reset();
    return -1;
  }
  const std::string streamName = wideStringToUtf8(path);
  if (namesSameFile(quarixContext().compilePath, streamName)) {
    logPrintf(kLogError, "--compile names the script '%s' itself; it is left as it is.", streamName.c_str());
    scriptEntry_.reset();
    return -1;
  }
  const bool compiled = looksLikeCompiledProgram(scriptEntry_->data(), scriptEntry_->size());
  // A script compiled before, with the same bytes and includes, is taken
  // from the cache's program entry instead of being parsed.
  CodeCache* cache = compiled || !quarixContext().compilePath.empty() ? nullptr : Jit::instance().codeCache();
  CodeCacheKey programKey{};
  std::shared_ptr<const CodeCacheBody> cachedBody;
  std::optional<ProgramEntry> cached;
  if (cache != nullptr) {
    programKey = cache->programKeyOf(
        streamName, std::string_view(reinterpret_cast<const char*>(scriptEntry_->data()), scriptEntry_->size()));
    cached = findCachedProgram(*cache, programKey, cachedBody);
    if (cached && adoptCachedProgram(std::move(cachedBody), cached->bitcode) < 0) cached.reset();
  }
  if (compiled) {
    if (loadCompiledProgram(*scriptEntry_) < 0) return -1;
  } else if (!cached) {
    beginModule("");
  }

  pushScope();
  declareBuiltinTypes();
  zeroValue = makeValue(kTypeInt32, llvm::ConstantInt::get(llvmType(kTypeInt32), 0));
  oneValue = makeValue(kTypeInt32, llvm::ConstantInt::get(llvmType(kTypeInt32), 1));
  undefValue = makeValue(kTypeInt32, llvm::UndefValue::get(llvmType(kTypeInt32)));
  piValue = makeValue(kTypeReal64, llvm::ConstantFP::get(llvmType(kTypeReal64), kPi));
  // Evaluations need it too: an INSTANCE made at the top level of one is
  // attached to no parent, whichever way the program was loaded.
  nullObjectValue = makeValue(kClassObjectPointer, llvm::Constant::getNullValue(llvmType(kClassObjectPointer)));
  declareProgramGlobals();

  // Only a compile that logged nothing is kept: a hit must print what a
  // miss prints, and a warning comes from the front end alone.
  const uint64_t messagesBefore = logMessageCount();
  std::vector<IncludedFileRecord> includes;
  if (cached) includes = cached->includes;
  if (compiled || cached) {
    if (cached) {
      readMetadata(*module, cached->records);
    } else {
      readMetadata(*module);
    }
    for (const IncludedFileRecord& include : includes) {
      if (include.once) includedFiles.push_back(utf8StringToWide(include.name));
    }
  } else {
    includeRecord_ = &includes;
    const int status = compileSourceProgram(*scriptEntry_, streamName);
    includeRecord_ = nullptr;
    if (status < 0) return -1;
  }
  module->setModuleIdentifier(streamName);

  std::string problems;
  llvm::raw_string_ostream problemStream(problems);
  const bool writesBitcode = !quarixContext().compilePath.empty();
  // A program entry's body was checked against its digest: it is the
  // module this engine verified when it stored it.
  if (!cached && moduleIsBroken(*module, compiled || writesBitcode, problemStream)) {
    logPrintf(kLogError, "llvm module didn't verify. %s", problemStream.str().c_str());
    return -1;
  }
  if (compiled && !usesOnlyLayerSymbols(*module, *this)) return -1;
  if (writesBitcode) return writeBitcode(quarixContext().compilePath);
  size_t sourceBytes = scriptEntry_->size();
  for (const IncludedFileRecord& include : includes) sourceBytes += include.size;
  const bool kept = cache != nullptr && (cached || (logMessageCount() == messagesBefore && sourceBytes >= kSmallestKeptSource));
  if (kept && !cached) {
    defineMissingNatives();
    storeCachedProgram(*cache, programKey, includes);
  }
  // The parts of a kept program are keyed by what they hold of it, so a
  // start from the entry finds the code the first start compiled. The
  // program is its script and the files it included as they read now.
  if (kept) markProgramKey(*module, codeCacheKeyText(programCodeKey(programKey, includes)));
  return startProgram(windowed, compiling);
}

Layer* loadLayer(const std::u16string& path, bool windowed) {
  auto* layer = new Layer();
  if (layer->load(path, windowed) < 0) return nullptr;
  return layer;
}

}  // namespace quarix
