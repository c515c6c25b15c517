// The Declarer of "audio_effect": an "audio" whose sound goes through the
// effect units its members set.
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "compiler/binding/declarations.h"
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/native_binder.h"
#include "media/audio/script/audio_declarer.h"
#include "media/audio/script/audio_effect_records.h"
#include "media/audio/script/audio_natives.h"

namespace quarix {
namespace {

// One script property: its name and the type it is declared with.
struct EffectMember {
  const char* name;
  TypeCode code;
};

// In record order, which is the order of AudioEffects' fields.
constexpr EffectMember kEffectMembers[] = {
    {"chorus_enabled", kTypeBool},
    {"chorus_drymix", kTypeReal32},
    {"chorus_wetmix1", kTypeReal32},
    {"chorus_wetmix2", kTypeReal32},
    {"chorus_wetmix3", kTypeReal32},
    {"chorus_delay", kTypeReal32},
    {"chorus_rate", kTypeReal32},
    {"chorus_depth", kTypeReal32},
    {"chorus_feedback", kTypeReal32},
    {"distortion_enabled", kTypeBool},
    {"distortion_level", kTypeReal32},
    {"echo_enabled", kTypeBool},
    {"echo_delay", kTypeReal32},
    {"echo_decayratio", kTypeReal32},
    {"echo_drymix", kTypeReal32},
    {"echo_wetmix", kTypeReal32},
    {"flange_enabled", kTypeBool},
    {"flange_drymix", kTypeReal32},
    {"flange_wetmix", kTypeReal32},
    {"flange_depth", kTypeReal32},
    {"flange_rate", kTypeReal32},
    {"highpass_enabled", kTypeBool},
    {"highpass_cutoff", kTypeReal32},
    {"highpass_resonance", kTypeReal32},
    {"lowpass_enabled", kTypeBool},
    {"lowpass_cutoff", kTypeReal32},
    {"lowpass_resonance", kTypeReal32},
    {"reverb_enabled", kTypeBool},
    {"reverb_roomsize", kTypeReal32},
    {"reverb_damp", kTypeReal32},
    {"reverb_wetmix", kTypeReal32},
    {"reverb_drymix", kTypeReal32},
    {"reverb_width", kTypeReal32},
    {"sfxreverb_preset", kTypeInt32},
    {"sfxreverb_drylevel", kTypeReal32},
    {"sfxreverb_room", kTypeReal32},
    {"sfxreverb_roomhf", kTypeReal32},
    {"sfxreverb_roomrollofffactor", kTypeReal32},
    {"sfxreverb_decaytime", kTypeReal32},
    {"sfxreverb_decayhfratio", kTypeReal32},
    {"sfxreverb_reflectionslevel", kTypeReal32},
    {"sfxreverb_reflectionsdelay", kTypeReal32},
    {"sfxreverb_reverblevel", kTypeReal32},
    {"sfxreverb_reverbdelay", kTypeReal32},
    {"sfxreverb_diffusion", kTypeReal32},
    {"sfxreverb_density", kTypeReal32},
    {"sfxreverb_hfreference", kTypeReal32},
    {"sfxreverb_roomlf", kTypeReal32},
    {"sfxreverb_lfreference", kTypeReal32},
};

// The position is the constant's value: preset_off is 0, preset_generic 2 and preset_psychotic 27.
// A name put in the middle would shift all those after it.
constexpr const char* kPresetNames[] = {
    "preset_off",          "preset_user",         "preset_generic",   "preset_paddedcell",
    "preset_room",         "preset_bathroom",     "preset_livingroom", "preset_stoneroom",
    "preset_auditorium",   "preset_concerthall",  "preset_cave",      "preset_arena",
    "preset_hangar",       "preset_carpettedhallway", "preset_hallway", "preset_stonecorridor",
    "preset_alley",        "preset_forest",       "preset_city",      "preset_mountains",
    "preset_quarry",       "preset_plain",        "preset_parkinglot", "preset_sewerpipe",
    "preset_underwater",   "preset_drugged",      "preset_dizzy",     "preset_psychotic",
};
// Catches a name added or left out, but not two names that changed places.
static_assert(std::size(kPresetNames) == kReverbPresetPsychotic + 1);

// Declared as untyped pointers after the effect values; audioEffectInit sets the record's units to
// zero.
constexpr const char* kUnitMembers[] = {"CHORUS_DSP", "DISTORTION_DSP", "ECHO_DSP",   "FLANGE_DSP",
                                        "HIGHPASS_DSP", "LOWPASS_DSP", "REVERB_DSP", "SFXREVERB_DSP"};

// The live audio_effect records, their addresses hidden from the collector
// (the objects own their players, not this list).
std::mutex recordsLock;
// The set is made on first use and never deleted, so records destroyed late, while the program
// exits, can still take themselves out of it.
std::unordered_set<uintptr_t>& records() {
  static auto* made = new std::unordered_set<uintptr_t>();
  return *made;
}
// Flips every bit, so the stored number does not look like a pointer to the record: 0x1000 becomes
// 0xFFFFFFFFFFFFEFFF with 64-bit addresses. Distinct addresses stay distinct, so lookups work on
// the flipped values directly.
uintptr_t hidden(const void* record) { return ~reinterpret_cast<uintptr_t>(record); }

void audioEffectInit(AudioEffectRecord* record) {
  if (record == nullptr) return;
  audioInit(&record->audio);
  record->origUpdateCallback = nullptr;
  record->effects = AudioEffects{};
  std::memset(record->units, 0, sizeof record->units);
  // Entered last, once the fields are set, so a thread that finds the record in the set does not
  // meet a half-made one.
  std::lock_guard<std::mutex> hold(recordsLock);
  records().insert(hidden(record));
}

// The record leaves the set before its audio part is torn down, so it is no longer reported as an
// effect record by then. The inner block ends the lock first, and audioDestroy runs without
// holding it.
void audioEffectDestroy(AudioEffectRecord* record) {
  if (record == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(recordsLock);
    records().erase(hidden(record));
  }
  audioDestroy(&record->audio);
}

TypeDescriptor* declareAudioEffect(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  // Declares "audio" first if nobody has yet; playback methods and shared members are inherited
  // from it and not bound again here.
  TypeDescriptor* base = declareAudio(types);
  if (base == nullptr) return nullptr;
  TypeDescriptor* owner = types.declareClass("audio_effect", base);
  if (owner == nullptr) return nullptr;
  types.declareConstant(owner, "playing", kTypeInt32, 1);
  types.declareConstant(owner, "stopped", kTypeInt32, 2);
  for (size_t i = 0; i < std::size(kPresetNames); ++i) {
    types.declareConstant(owner, kPresetNames[i], kTypeInt32, static_cast<int32_t>(i));
  }
  // The callback, the effect values and the units follow the order of the record's own fields. A
  // member added to the record needs its declaration at the same place.
  types.declareProperty(owner, "ORIG_UPDATE_CALLBACK", kTypeUntypedPointer, nullptr, nullptr);
  // No on-set natives: a script's write to an effect value is only stored, and whoever applies the
  // effects has to read the record again.
  for (const EffectMember& member : kEffectMembers) types.declareProperty(owner, member.name, member.code, nullptr, nullptr);
  for (const char* name : kUnitMembers) types.declareProperty(owner, name, kTypeUntypedPointer, nullptr, nullptr);
  NativeBinder bind(types, owner);
  bind.constructor<&audioEffectInit>();
  bind.destructor<&audioEffectDestroy>();
  return cache.keep(types, owner);
}

const DeclarerRegistrar audioEffectRegistrar("audio_effect", declareAudioEffect);

}  // namespace

// Tells an "audio_effect" from a plain "audio" by address alone, without reading the record. Init
// stores the address of the whole record and this looks up that of its audio part, so audio must
// stay at the very start of AudioEffectRecord. Null gives false, because init never enters it. The
// lock covers only the lookup: the caller must keep the record alive if it goes on to use it.
bool isAudioEffectRecord(const AudioRecord* record) {
  std::lock_guard<std::mutex> hold(recordsLock);
  return records().count(hidden(record)) != 0;
}

}  // namespace quarix
