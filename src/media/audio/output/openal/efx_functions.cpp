/*
 * Looks up the effects extension's functions and publishes the number of sends last, so
 * available() turns true only with a full table.
 */
#include "media/audio/output/openal/efx_functions.h"

namespace quarix {
namespace {

template <typename Function>
bool find(Function& function, const char* name) {
  function = reinterpret_cast<Function>(alGetProcAddress(name));
  return function != nullptr;
}

}  // namespace

// The lookup stops at the first name not found, which leaves earlier pointers set and `sends` at
// 0. Callers must therefore go by available(), not by a single pointer.
void EfxFunctions::load(ALCdevice* device) {
  sends = 0;
  if (alcIsExtensionPresent(device, "ALC_EXT_EFX") == ALC_FALSE) return;
  const bool found = find(genEffects, "alGenEffects") && find(deleteEffects, "alDeleteEffects") &&
                     find(effecti, "alEffecti") && find(effectf, "alEffectf") && find(genFilters, "alGenFilters") &&
                     find(deleteFilters, "alDeleteFilters") && find(filteri, "alFilteri") &&
                     find(filterf, "alFilterf") && find(genSlots, "alGenAuxiliaryEffectSlots") &&
                     find(deleteSlots, "alDeleteAuxiliaryEffectSlots") && find(sloti, "alAuxiliaryEffectSloti") &&
                     find(slotf, "alAuxiliaryEffectSlotf");
  if (!found) return;
  ALCint count = 0;
  alcGetIntegerv(device, ALC_MAX_AUXILIARY_SENDS, 1, &count);
  sends = count;
}

}  // namespace quarix
