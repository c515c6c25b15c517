#pragma once
// The effects extension's entry points, looked up once when the device is
// opened; all null when the device has no effects.

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>

namespace quarix {

struct EfxFunctions {
  LPALGENEFFECTS genEffects = nullptr;
  LPALDELETEEFFECTS deleteEffects = nullptr;
  LPALEFFECTI effecti = nullptr;
  LPALEFFECTF effectf = nullptr;
  LPALGENFILTERS genFilters = nullptr;
  LPALDELETEFILTERS deleteFilters = nullptr;
  LPALFILTERI filteri = nullptr;
  LPALFILTERF filterf = nullptr;
  LPALGENAUXILIARYEFFECTSLOTS genSlots = nullptr;
  LPALDELETEAUXILIARYEFFECTSLOTS deleteSlots = nullptr;
  LPALAUXILIARYEFFECTSLOTI sloti = nullptr;
  LPALAUXILIARYEFFECTSLOTF slotf = nullptr;
  int sends = 0;  // auxiliary sends per source

  bool available() const { return sends > 0; }
  // Fills the table for the current context of `device`.
  void load(ALCdevice* device);
};

}  // namespace quarix
