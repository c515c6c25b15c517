#pragma once
// The effects and filters of one source: an auxiliary slot per effect unit
// of the plan (as many as the source has sends), a filter on the direct
// path and one on the sends. Blockers' occlusion lowers the direct path
// and the sends too.

#include <vector>

#include "media/audio/output/openal/efx_functions.h"
#include "media/audio/output/openal/efx_plan.h"

namespace quarix {

class EfxVoiceEffects {
public:
  EfxVoiceEffects(const EfxFunctions& efx, ALuint source) : efx_(efx), source_(source) {}
  ~EfxVoiceEffects();
  EfxVoiceEffects(const EfxVoiceEffects&) = delete;
  EfxVoiceEffects& operator=(const EfxVoiceEffects&) = delete;

  void setEffects(const AudioEffects& effects);
  void setOcclusion(float direct, float reverb);

private:
  struct Slot {
    int type;
    ALuint slot;
    ALuint effect;
  };
  void releaseSlots();
  void applyFilters();
  void setUnit(const Slot& slot, const EfxUnit& unit);

  const EfxFunctions& efx_;
  ALuint source_;
  EfxPlan plan_;
  float direct_ = 1.0f;
  float reverb_ = 1.0f;
  ALuint directFilter_ = 0;
  ALuint sendFilter_ = 0;
  std::vector<Slot> slots_;
};

}  // namespace quarix
