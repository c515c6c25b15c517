#include "pictures/resolved_pictures.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "script/script_string.h"

namespace quarix {
namespace {

constexpr size_t kSlots = 64;  // a power of two

struct Slot {
  // By text: every assignment of a name makes its own string, and pooled
  // strings are reused with other texts.
  std::u16string name;
  int32_t maxWidth = 0;
  int32_t maxHeight = 0;
  bool mipmaps = false;
  ImageCachePointer image;
  TextureCachePointer texture;
};

struct Memo {
  std::array<Slot, kSlots> slots;
  CacheGenerations generations;
  // Where the last hit was: pictures of one file are usually drawn in
  // runs, and comparing the text costs less than hashing it.
  size_t lastHit = 0;
  // Both caches live as long as the process: asked for once.
  const ImageCache& images = imageCache();
  const TextureCache& textures = textureCache();
};

// Per thread, so a draw takes no lock; never destroyed, since releasing a
// texture entry frees its atlas slot, which must not happen at exit.
[[gnu::always_inline]] inline Memo& memo() {
  thread_local Memo* made = nullptr;
  if (made == nullptr) made = new Memo();
  return *made;
}

size_t slotOf(const ImageRecord& object) {
  size_t hash = std::hash<std::u16string_view>{}(stringView(object.filename));
  hash ^= static_cast<size_t>(static_cast<uint32_t>(object.maxWidth)) * 0x9E3779B1u;
  hash ^= static_cast<size_t>(static_cast<uint32_t>(object.maxHeight)) * 0x85EBCA77u;
  hash ^= object.hasMipmaps ? 0xC2B2AE3Du : 0u;
  hash ^= hash >> 17;
  return (hash ^ (hash >> 6)) & (kSlots - 1);
}

// Equal units are equal bytes: one memcmp instead of the character traits'
// loop, which compares each unit twice over.
bool sameText(std::u16string_view a, const std::u16string& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

// The helpers below run for every picture drawn: inlined, they cost less
// than their calls.
[[gnu::always_inline]] inline bool sameRequest(const Slot& slot, const ImageRecord& object) {
  return slot.maxWidth == object.maxWidth &&
         slot.maxHeight == object.maxHeight && slot.mipmaps == object.hasMipmaps &&
         sameText(stringView(object.filename), slot.name);
}

[[gnu::noinline]] void forgetAll(Memo& kept, CacheGenerations now) {
  for (Slot& slot : kept.slots) slot = Slot{};
  kept.generations = now;
}

// A cache that dropped an entry may have dropped one of ours: everything
// is resolved again, and nothing dropped stays alive here.
[[gnu::always_inline]] inline Memo& currentMemo() {
  Memo& kept = memo();
  const CacheGenerations now{kept.images.generation(), kept.textures.generation()};
  if (kept.generations != now) forgetAll(kept, now);
  return kept;
}

// The caches' ageing only asks whether an entry was used since the last
// frame: thousands of pictures of one file need not all write to it.
template <typename Entry>
[[gnu::always_inline]] inline void touchOncePerFrame(Entry& entry) {
  if (entry.useCount() == 0 || entry.idleFrames() != 0) entry.touch();
}

}  // namespace

ResolvedPicture findResolvedPicture(const ImageRecord& object) {
  Memo& kept = currentMemo();
  const ResolvedPicture none{nullptr, nullptr, kept.generations};
  if (isEmptyString(object.filename)) return none;
  const auto holds = [&object](const Slot& slot) { return slot.texture != nullptr && sameRequest(slot, object); };
  if (!holds(kept.slots[kept.lastHit])) {
    kept.lastHit = slotOf(object);
    if (!holds(kept.slots[kept.lastHit])) return none;
  }
  Slot& slot = kept.slots[kept.lastHit];
  if (!slot.image->isLoaded() || !slot.texture->isLoaded()) return none;
  touchOncePerFrame(*slot.image);
  touchOncePerFrame(*slot.texture);
  return {slot.image.get(), slot.texture.get(), kept.generations};
}

void rememberResolvedPicture(const ImageRecord& object, const ImageCachePointer& image,
                             const TextureCachePointer& texture, CacheGenerations before) {
  if (isEmptyString(object.filename) || image == nullptr || texture == nullptr) return;
  Memo& kept = currentMemo();
  if (kept.generations != before) return;
  Slot& slot = kept.slots[slotOf(object)];
  slot.name.assign(stringView(object.filename));
  slot.maxWidth = object.maxWidth;
  slot.maxHeight = object.maxHeight;
  slot.mipmaps = object.hasMipmaps;
  slot.image = image;
  slot.texture = texture;
}

}  // namespace quarix
