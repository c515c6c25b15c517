/*
 * Draws a player's newest frame as a textured quad and paces the reopening of sources that failed.
 * A draw opens a player if there is none, allocates an atlas slot once the player's size is known,
 * uploads the frame noticed by the previous draw, then lets the player advance and marks the slot
 * for the next upload. The caller's record holds the player, slot and frame stamp, which are
 * changed through pointers. Failure times are kept apart from the records, in one table keyed by
 * record address.
 */
#include "media/video/script/texture_player_draw.h"

#include <unordered_map>

#include "media/audio/audio_events.h"
#include "media/video/media_common.h"
#include "pictures/picture_geometry.h"
#include "renderers/atlas/texture_atlas.h"
#include "renderers/texture.h"
#include "scene/visobj_natives.h"
#include "scene3d/records/mesh_component.h"
#include "support/clock.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr double kRetryMilliseconds = 1000.0;

// The time of each failing object's last open.
std::unordered_map<const void*, double>& lastRetries() {
  static std::unordered_map<const void*, double> retries;
  return retries;
}

// The slot's fill callback: the pixels the player's image holds now (null
// before its first frame).
const void* playerPixels(void* player) { return static_cast<MediaCommon*>(player)->pixels; }

AtlasSlot* allocateSlot(MediaCommon& player) {
  int32_t flags = 0;
  if (player.needsFlip()) flags |= kSlotFlip;
  if (player.needsCornerSwap()) flags |= kSlotMirror;
  return textureAtlas().atlasAllocate(static_cast<int32_t>(player.type), flags, player.width, player.height,
                                      &playerPixels, &player);
}

}  // namespace

int32_t drawTexturePlayer(const TexturePlayerParts& parts) {
  VisobjRecord* object = &parts.object->base;
  bool quiet = false;
  // The retry check comes last because it also restarts the one-second wait; it must not run when
  // a player exists or no opener is given.
  if (*parts.media == nullptr && parts.open != nullptr && openRetryAllowed(parts.object, quiet)) {
    parts.open(parts.object, quiet);
  }
  // Read again after the open, which stores its new player through the same pointer.
  auto* player = static_cast<MediaCommon*>(*parts.media);
  if (player == nullptr) return -1;
  if (*parts.slot == nullptr) {
    // A slot is allocated at the player's size, so a player that does not know its size yet gets
    // none.
    if (player->width <= 0 || player->height <= 0) return -1;
    *parts.slot = allocateSlot(*player);
    if (*parts.slot == nullptr) return -1;
  }
  AtlasSlot& slot = **parts.slot;
  // The frame noticed at the last draw is uploaded now; nothing is drawn
  // before the player has pixels.
  const int filled = textureAtlas().atlasFillSlot(&slot);
  // Runs even when the fill failed; returning earlier would keep a player without pixels from ever
  // reaching its first frame through this draw.
  player->update();
  if (player->ended) {
    postMediaComplete(parts.object);
    player->ended = false;
  }
  // Stamps must grow for a frame to count. With 90 stored, a new player's stamp of 1 would be
  // passed over, which is why an open resets the stored stamp to 0.
  if (player->frameStamp > *parts.frameUpdated) {
    *parts.frameUpdated = player->frameStamp;
    slot.dirty = true;
  }
  if (filled != 0 || slot.page == nullptr || slot.page->texture == nullptr) return -1;

  MeshComponent* component = visobjOwnSingleComponent(object, kPrimitiveTriangles, kQuadVertices, kQuadIndices);
  if (component == nullptr) return -1;
  Material& material = component->material;
  material.diffuse = kOpaqueWhite;
  material.lighting = false;
  material.zbuffer = false;
  material.zwriteEnable = false;
  if (parts.clearsAdditiveColor) material.additiveColor = false;
  material.texture[0].texture = slot.page->texture;
  material.texture[0].hasMipmaps = slot.page->texture->hasMipmaps;
  // Corners 0 and 3 are opposite each other, so the two give the whole texture rectangle.
  const PictureUv uv{slot.corners[0].u, slot.corners[0].v, slot.corners[3].u, slot.corners[3].v};
  buildPictureQuad(*component, parts.object->size, uv);
  return 0;
}

void releaseTexturePlayer(void** media) {
  auto* player = static_cast<MediaCommon*>(*media);
  if (player == nullptr) return;
  player->stop();
  delete player;
  *media = nullptr;
}

void releaseTextureSlot(AtlasSlot** slot) {
  if (*slot == nullptr) return;
  textureAtlas().atlasFree(*slot);
  *slot = nullptr;
}

// An existing entry keeps its time, so a failed retry does not move the time that openRetryAllowed
// has just set.
void noteOpenFailed(const void* record) { lastRetries().try_emplace(record, elapsedMilliseconds()); }

bool openRetryAllowed(const void* record, bool& quiet) {
  const auto entry = lastRetries().find(record);
  quiet = entry != lastRetries().end();
  if (!quiet) return true;
  const double now = elapsedMilliseconds();
  // For a failure noted at 5000 ms, a draw at 5400 is refused and one at 6000 may try; 6000 is
  // then stored, so the next try waits until 7000.
  if (now - entry->second < kRetryMilliseconds) return false;
  entry->second = now;
  return true;
}

// Must also be called when a record ends: the key is its address, and a later record at that
// address would inherit the wait.
void forgetOpenFailures(const void* record) { lastRetries().erase(record); }

void postMediaComplete(void* record) {
  if (AudioEventPoster* events = services().find<AudioEventPoster>()) events->postComplete(record);
}

}  // namespace quarix
