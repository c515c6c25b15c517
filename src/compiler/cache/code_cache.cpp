/*
 * Gives each part a key, writes that key into the module's metadata, and replaces code generation
 * with stored object files when the store has an entry for it. beforeOptimisation makes the key
 * and parks a body it finds in found_; takeStoredObjects later reads the mark and moves that body
 * out. On a miss the wrapped compiler runs and storeObjects saves its output under the same mark.
 * found_ is shared between threads and touched only under busy_, while loads from the store and
 * saves to it run outside that lock.
 */
#include "compiler/cache/code_cache.h"

#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <llvm/ADT/SmallVector.h>
#include <llvm/Config/llvm-config.h>
#include <llvm/IR/Metadata.h>
#include <llvm/Support/MemoryBuffer.h>
#include <llvm/Support/BLAKE3.h>
#include <llvm/Support/raw_ostream.h>

#include "compiler/cache/code_cache_marks.h"
#include "compiler/cache/own_bitcode.h"
#include "compiler/cache/program_cache_entry.h"

namespace quarix {
namespace {

constexpr const char* kKeyNode = "quarix.code_cache_key";

// Each pair of hex digits makes one byte: "0a" at offset 2 sets key[1] to 10. getAsInteger returns
// true on failure, so a true result rejects the text.
std::optional<CodeCacheKey> keyFromText(llvm::StringRef text) {
  if (text.size() != 64) return std::nullopt;
  CodeCacheKey key{};
  for (size_t i = 0; i < key.size(); ++i) {
    unsigned value = 0;
    if (text.substr(2 * i, 2).getAsInteger(16, value)) return std::nullopt;
    key[i] = static_cast<uint8_t>(value);
  }
  return key;
}

// Accepts only the shape markKey writes: one operand that holds one string. Anything else counts
// as unmarked, so nothing is taken from the cache or stored for the part.
std::optional<CodeCacheKey> markedKey(const llvm::Module& part) {
  const llvm::NamedMDNode* node = part.getNamedMetadata(kKeyNode);
  if (node == nullptr || node->getNumOperands() != 1 || node->getOperand(0)->getNumOperands() != 1) {
    return std::nullopt;
  }
  const auto* text = llvm::dyn_cast<llvm::MDString>(node->getOperand(0)->getOperand(0));
  return text != nullptr ? keyFromText(text->getString()) : std::nullopt;
}

void markKey(llvm::Module& part, const CodeCacheKey& key) {
  llvm::LLVMContext& context = part.getContext();
  llvm::NamedMDNode* node = part.getOrInsertNamedMetadata(kKeyNode);
  // Marking again replaces the old key; with two operands markedKey would find none.
  node->clearOperands();
  node->addOperand(llvm::MDNode::get(context, {llvm::MDString::get(context, codeCacheKeyText(key))}));
}

// The build id note of the running program (the first object listed).
int findBuildId(dl_phdr_info* info, size_t, void* data) {
  // The string stays empty when no build id note turns up, which is how describeBuild knows to
  // fall back on the file's identity.
  auto* text = static_cast<std::string*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_NOTE) continue;
    const auto* at = reinterpret_cast<const uint8_t*>(info->dlpi_addr + header.p_vaddr);
    const uint8_t* end = at + header.p_memsz;
    while (at + sizeof(ElfW(Nhdr)) <= end) {
      const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
      const uint8_t* name = at + sizeof(ElfW(Nhdr));
      // Name and descriptor are each padded to a multiple of four bytes, so a size of 4 stays 4
      // and a size of 5 takes up 8.
      const uint8_t* descriptor = name + ((note->n_namesz + 3) & ~3U);
      const uint8_t* next = descriptor + ((note->n_descsz + 3) & ~3U);
      // A note that claims to run past its segment ends the walk of that segment; the next program
      // header is still tried.
      if (next > end) break;
      if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
        text->assign("build-id:");
        for (uint32_t b = 0; b < note->n_descsz; ++b) {
          char digits[3];
          std::snprintf(digits, sizeof digits, "%02x", descriptor[b]);
          text->append(digits);
        }
        return 1;
      }
      at = next;
    }
  }
  return 1;  // only the program itself
}

std::string describeBuild() {
  std::string text;
  dl_iterate_phdr(findBuildId, &text);
  if (!text.empty()) return text;
  // Without a build id, a program file changed in any way is another build.
  struct stat status{};
  if (::stat("/proc/self/exe", &status) != 0) return "unknown";
  char buffer[128];
  // The nanoseconds are padded to nine digits, so 5 s and 42 ns reads 5.000000042. Even with four
  // numbers of 20 characters the text stays under 128 bytes.
  std::snprintf(buffer, sizeof buffer, "file:%llu:%llu:%lld:%lld.%09ld", static_cast<unsigned long long>(status.st_dev),
                static_cast<unsigned long long>(status.st_ino), static_cast<long long>(status.st_size),
                static_cast<long long>(status.st_mtim.tv_sec), status.st_mtim.tv_nsec);
  return buffer;
}

}  // namespace

std::string engineBuildText() {
  // Worked out on the first call and kept, since the build cannot change while the process runs.
  static const std::string text = describeBuild();
  return text;
}

class CodeCache::Compiler : public llvm::orc::IRCompileLayer::IRCompiler {
public:
  // The base is built before the members, so inner can still be asked for its mangling options
  // before it is moved into inner_.
  Compiler(CodeCache& cache, std::unique_ptr<llvm::orc::IRCompileLayer::IRCompiler> inner)
      : IRCompiler(inner->getManglingOptions()), cache_(cache), inner_(std::move(inner)) {}

  llvm::Expected<std::unique_ptr<llvm::MemoryBuffer>> operator()(llvm::Module& part) override {
    auto object = (*inner_)(part);
    // A failed compile tests false and goes back to the caller unstored. The view handed over
    // stays valid during the save because object still owns the buffer.
    if (object) cache_.storeObjects(part, {(*object)->getBuffer()});
    return object;
  }

private:
  // A plain reference: the cache must outlive each compiler made from it.
  CodeCache& cache_;
  std::unique_ptr<llvm::orc::IRCompileLayer::IRCompiler> inner_;
};

std::unique_ptr<CodeCache> CodeCache::open(const std::string& folder, const std::string& machine) {
  std::unique_ptr<CodeCacheStore> store = CodeCacheStore::open(folder);
  if (store == nullptr) return nullptr;
  std::string salt = "quarix code cache ";
  salt += std::to_string(kCodeCacheFormatVersion);
  // The zero byte ends the field, so moving characters from one field to the next changes the
  // salt: "ab" then "c" differs from "a" then "bc".
  salt += '\0';
  salt += engineBuildText();
  salt += '\0';
  salt += LLVM_VERSION_STRING;
  salt += '\0';
  salt += machine;
  salt += '\0';
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<CodeCache>(new CodeCache(std::move(store), std::move(salt)));
}

CodeCache::CodeCache(std::unique_ptr<CodeCacheStore> store, std::string salt)
    : store_(std::move(store)), salt_(std::move(salt)) {}

// Tries the sources from the cheapest on: the identity mark, the digest of what the part was
// derived from, and only then the bitcode written out in full. A part with both marks is keyed by
// its identity.
CodeCacheKey CodeCache::keyOf(const llvm::Module& part) const {
  // BLAKE3: as strong as SHA-256 and several times faster; the key is made
  // on every start, cached or not.
  llvm::BLAKE3 hash;
  hash.update(llvm::StringRef(salt_));
  if (const llvm::MDString* identity = partIdentity(part)) {
    // sizeof counts the literal's closing zero, so nine bytes go in here. The label keeps the
    // three kinds of key apart even where the text after it is the same.
    hash.update(llvm::StringRef("identity", sizeof "identity"));
    hash.update(identity->getString());
    return hash.final<32>();
  }
  if (const llvm::MDString* origin = derivedFrom(part)) {
    hash.update(llvm::StringRef("derived", sizeof "derived"));
    hash.update(origin->getString());
    return hash.final<32>();
  }
  llvm::SmallVector<char, 0> bitcode;
  llvm::raw_svector_ostream stream(bitcode);
  writeOwnBitcode(part, stream);
  hash.update(llvm::StringRef("bitcode", sizeof "bitcode"));
  hash.update(llvm::StringRef(bitcode.data(), bitcode.size()));
  return hash.final<32>();
}

CodeCacheKey CodeCache::keyOfFields(std::initializer_list<std::string_view> fields) const {
  // Every field is preceded by its length, so no two inputs hash alike.
  llvm::BLAKE3 hash;
  const auto field = [&hash](std::string_view bytes) {
    // With lengths in front, "ab", "c" is hashed as 2 ab 1 c and "a", "bc" as 1 a 2 bc, so a
    // shifted boundary gives another key.
    const uint64_t length = bytes.size();
    hash.update(llvm::ArrayRef<uint8_t>(reinterpret_cast<const uint8_t*>(&length), sizeof length));
    hash.update(llvm::StringRef(bytes.data(), bytes.size()));
  };
  field(salt_);
  for (std::string_view bytes : fields) field(bytes);
  return hash.final<32>();
}

CodeCacheKey CodeCache::programKeyOf(std::string_view streamName, std::string_view source) const {
  // The temporary made by to_string lives until the whole expression ends, so its view holds for
  // the call. The leading word keeps these keys apart from those of hotVersionKeyOf.
  return keyOfFields({"program", std::to_string(kProgramEntryFormatVersion), streamName, source});
}

CodeCacheKey CodeCache::hotVersionKeyOf(std::string_view partBitcode, std::string_view function,
                                        std::string_view version) const {
  return keyOfFields({"hot version", version, function, partBitcode});
}

bool CodeCache::beforeOptimisation(CodeCache* cache, llvm::Module& part) {
  dumpPartIfAsked(part);
  // Such a part leaves without a key mark, so storeObjects will later ignore it too.
  if (cache == nullptr || isUncached(part)) return false;
  // The key is made before the mark is written, so a first mark is not among the bytes hashed.
  // Marking comes before the lookup because a hit and a miss both need it later.
  const CodeCacheKey key = cache->keyOf(part);
  markKey(part, key);
  {
    // Already read for a placeholder part (see part_manifest.h).
    std::lock_guard hold(cache->busy_);
    if (cache->found_.count(key) != 0) return true;
  }
  // Loaded without the lock, so other threads are not held up by the read. Two threads with the
  // same key may both load it; the later one replaces the body in found_.
  std::shared_ptr<const CodeCacheBody> stored = cache->store_->load(key);
  // A body that is no list of objects is as good as none: the part is
  // compiled and its entry written again.
  if (!stored || !decodeCodeCacheObjects(stored->bytes())) return false;
  std::lock_guard hold(cache->busy_);
  cache->found_[key] = std::move(stored);
  return true;
}

std::optional<CodeCacheKey> CodeCache::markedKeyOf(const llvm::Module& part) { return markedKey(part); }

std::shared_ptr<const CodeCacheBody> CodeCache::takeStoredObjects(const llvm::Module& part) {
  const std::optional<CodeCacheKey> key = markedKey(part);
  if (!key) return nullptr;
  return takeFound(*key);
}

// Relies on the mark instead of calling keyOf again: by now the part may have been optimised, and
// its bitcode would hash to a key that no later lookup asks for.
void CodeCache::storeObjects(const llvm::Module& part, const std::vector<std::string_view>& objects) {
  const std::optional<CodeCacheKey> key = markedKey(part);
  if (key) store_->save(*key, encodeCodeCacheObjects(objects));
}

// Hands a body out once: the entry is erased, so asking again gives null until beforeOptimisation
// loads the key anew. From then on only the taker's pointer keeps the body for this cache.
std::shared_ptr<const CodeCacheBody> CodeCache::takeFound(const CodeCacheKey& key) {
  std::lock_guard hold(busy_);
  auto found = found_.find(key);
  if (found == found_.end()) return nullptr;
  std::shared_ptr<const CodeCacheBody> body = std::move(found->second);
  found_.erase(found);
  return body;
}

std::unique_ptr<llvm::orc::IRCompileLayer::IRCompiler> CodeCache::compiler(
    std::unique_ptr<llvm::orc::IRCompileLayer::IRCompiler> inner) {
  return std::make_unique<Compiler>(*this, std::move(inner));
}

namespace {

// Shares ownership of the body, so several buffers over one body can be released in any order.
class BodyBuffer final : public llvm::MemoryBuffer {
public:
  BodyBuffer(std::shared_ptr<const CodeCacheBody> body, std::string_view bytes, std::string name)
      : body_(std::move(body)), name_(std::move(name)) {
    // The last argument says that no zero byte need follow the data: an object inside a body may
    // be followed directly by the length of the next one.
    init(bytes.data(), bytes.data() + bytes.size(), false);
  }
  BufferKind getBufferKind() const override { return MemoryBuffer_MMap; }
  llvm::StringRef getBufferIdentifier() const override { return name_; }

private:
  std::shared_ptr<const CodeCacheBody> body_;
  std::string name_;
};

}  // namespace

std::unique_ptr<llvm::MemoryBuffer> codeCacheBuffer(std::shared_ptr<const CodeCacheBody> body, std::string_view bytes,
                                                    std::string name) {
  return std::make_unique<BodyBuffer>(std::move(body), bytes, std::move(name));
}

}  // namespace quarix
