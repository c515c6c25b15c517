/*
 * Routes one OpenAL source through effect slots and two band-pass filters. setEffects turns the
 * settings into a plan, which decides the slots, each on its own send, and the filter values;
 * setOcclusion scales those filters by its two factors. Both keep their input in members, so a
 * later call to one does not lose what the other set. The source must outlive the object, because
 * the destructor still detaches slots and filters from it.
 */
#include "media/audio/output/openal/efx_voice.h"

#include <cstddef>

namespace quarix {

EfxVoiceEffects::~EfxVoiceEffects() {
  releaseSlots();
  alSourcei(source_, AL_DIRECT_FILTER, AL_FILTER_NULL);
  if (directFilter_ != 0) efx_.deleteFilters(1, &directFilter_);
  if (sendFilter_ != 0) efx_.deleteFilters(1, &sendFilter_);
}

// OpenAL refuses to delete a slot that a source still feeds, so each send is detached before its
// slot goes.
void EfxVoiceEffects::releaseSlots() {
  for (size_t i = 0; i < slots_.size(); ++i) {
    alSource3i(source_, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, static_cast<ALint>(i), AL_FILTER_NULL);
    efx_.deleteSlots(1, &slots_[i].slot);
    efx_.deleteEffects(1, &slots_[i].effect);
  }
  slots_.clear();
}

void EfxVoiceEffects::setUnit(const Slot& slot, const EfxUnit& unit) {
  for (const EfxParameter& parameter : unit.parameters) efx_.effectf(slot.effect, parameter.name, parameter.value);
  // A slot takes a copy of its effect: it is given the effect again.
  efx_.sloti(slot.slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(slot.effect));
  efx_.slotf(slot.slot, AL_EFFECTSLOT_GAIN, unit.slotGain);
}

void EfxVoiceEffects::setEffects(const AudioEffects& effects) {
  plan_ = planEffects(effects);
  // Units beyond the source's sends are dropped from the end: with 2 sends, a plan of 3 units
  // keeps its first 2.
  if (plan_.units.size() > static_cast<size_t>(efx_.sends)) plan_.units.resize(static_cast<size_t>(efx_.sends));
  // The same units with new values keep their slots, so a reverb's tail
  // is not cut when one of its values moves.
  bool same = slots_.size() == plan_.units.size();
  for (size_t i = 0; same && i < slots_.size(); ++i) same = slots_[i].type == plan_.units[i].type;
  applyFilters();
  if (!same) {
    releaseSlots();
    for (const EfxUnit& unit : plan_.units) {
      Slot slot{unit.type, 0, 0};
      efx_.genEffects(1, &slot.effect);
      efx_.effecti(slot.effect, AL_EFFECT_TYPE, unit.type);
      efx_.genSlots(1, &slot.slot);
      slots_.push_back(slot);
    }
  }
  for (size_t i = 0; i < slots_.size(); ++i) {
    setUnit(slots_[i], plan_.units[i]);
    alSource3i(source_, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slots_[i].slot), static_cast<ALint>(i),
               static_cast<ALint>(sendFilter_));
  }
}

void EfxVoiceEffects::setOcclusion(float direct, float reverb) {
  if (direct == direct_ && reverb == reverb_) return;
  direct_ = direct;
  reverb_ = reverb;
  applyFilters();
  // A source copies a filter's values when it is attached, so the changed send filter must be
  // attached again to each send.
  for (size_t i = 0; i < slots_.size(); ++i) {
    alSource3i(source_, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slots_[i].slot), static_cast<ALint>(i),
               static_cast<ALint>(sendFilter_));
  }
}

void EfxVoiceEffects::applyFilters() {
  if (directFilter_ == 0) {
    efx_.genFilters(1, &directFilter_);
    efx_.filteri(directFilter_, AL_FILTER_TYPE, AL_FILTER_BANDPASS);
    efx_.genFilters(1, &sendFilter_);
    efx_.filteri(sendFilter_, AL_FILTER_TYPE, AL_FILTER_BANDPASS);
  }
  // A blocked sound is fainter and duller.
  efx_.filterf(directFilter_, AL_BANDPASS_GAIN, plan_.dryGain * direct_);
  efx_.filterf(directFilter_, AL_BANDPASS_GAINLF, plan_.gainLf);
  // direct_ lowers the highs on top of the overall gain: with dryGain and gainHf at 1 and direct_
  // at 0.5, the highs pass at 0.5 * 0.5 = 0.25.
  efx_.filterf(directFilter_, AL_BANDPASS_GAINHF, plan_.gainHf * direct_);
  alSourcei(source_, AL_DIRECT_FILTER, static_cast<ALint>(directFilter_));
  efx_.filterf(sendFilter_, AL_BANDPASS_GAIN, reverb_);
  efx_.filterf(sendFilter_, AL_BANDPASS_GAINLF, plan_.gainLf);
  efx_.filterf(sendFilter_, AL_BANDPASS_GAINHF, plan_.gainHf);
}

}  // namespace quarix
