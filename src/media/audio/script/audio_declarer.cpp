// The Declarers of "audio" and "audio_3d".
#include "compiler/binding/declarations.h"
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/native_binder.h"
#include "media/audio/script/audio_declarer.h"
#include "media/audio/script/audio_natives.h"
#include "scene/visobj_declarer.h"

namespace quarix {
namespace {

// Steps from a script object's record to the audio members inside it, and passes a null record on
// as null rather than forming an address from it. The natives below all go through here, so they
// serve any record type with a member called audio.
template <typename Record>
AudioMembers* part(Record* record) {
  return record != nullptr ? &record->audio : nullptr;
}

// The setting is a template argument because an on-set native receives only the record. Each pair
// of record type and setting thus becomes a function of its own, which the binder can take by
// address.
template <typename Record, AudioSetting Setting>
void onSetSetting(Record* record) {
  audioSettingChanged(part(record), Setting);
}

// These wrappers exist once per record type, so that "audio" and "audio_3d" can bind the same
// names to functions taking their own record. The work is done in the shared audio functions,
// which get the arguments unchanged.
template <typename Record> uint32_t length(Record* r) { return audioLength(part(r)); }
template <typename Record> void play(Record* r) { audioPlay(part(r)); }
template <typename Record> void rewind(Record* r) { audioRewind(part(r)); }
template <typename Record> void stop(Record* r) { audioStop(part(r)); }
template <typename Record> uint32_t tell(Record* r) { return audioTell(part(r)); }
template <typename Record> void seek(Record* r, uint32_t ms) { audioSeek(part(r), ms); }
template <typename Record> MapHandle* spectrum(Record* r, int32_t count, int32_t offset) {
  return audioSpectrum(part(r), count, offset);
}
// The track and tag natives are not templates: only "audio" binds them, and "audio_3d" has no such
// methods.
void trackFirst(AudioRecord* r) { audioTrackFirst(part(r)); }
void trackLast(AudioRecord* r) { audioTrackLast(part(r)); }
void trackNext(AudioRecord* r) { audioTrackNext(part(r)); }
void trackPrevious(AudioRecord* r) { audioTrackPrevious(part(r)); }
ScriptString* getTag(AudioRecord* r, ScriptString* name) { return audioGetTag(part(r), name); }
int32_t trackCount(AudioRecord* r) { return audioTrackCount(part(r)); }
int32_t currentTrack(AudioRecord* r) { return audioCurrentTrack(part(r)); }
void gotoTrack(AudioRecord* r, int32_t index) { audioGotoTrack(part(r), index); }

// "MEDIA" to "LAST_PRIORITY", with the setting's on-set natives.
template <typename Record>
void declareAudioMembers(Declarations& types, TypeDescriptor* owner, void* onSetFilename) {
  // Members declared with two nulls have no native of their own, so a script's write to them calls
  // nothing here.
  types.declareProperty(owner, "MEDIA", kTypeUntypedPointer, nullptr, nullptr);
  types.declareProperty(owner, "state", kTypeInt32, nullptr, nullptr);
  // The handler comes from the caller because the two classes react to a new filename with
  // different natives.
  types.declareProperty(owner, "filename", kTypeString, onSetFilename, nullptr);
  types.declareProperty(owner, "bpm", kTypeReal32, nullptr, nullptr);
  types.declareProperty(owner, "channels", kTypeUint32, nullptr, nullptr);
  types.declareProperty(owner, "frequency", kTypeReal32, nullptr, nullptr);
  // From here to "priority", a write from a script reaches audioSettingChanged with the matching
  // AudioSetting. A new setting needs both its enumerator and an on-set entry like these, or its
  // changes would go unnoticed.
  types.declareProperty(owner, "looping", kTypeBool, NativeBinder::onSet<&onSetSetting<Record, AudioSetting::kLooping>>(), nullptr);
  types.declareProperty(owner, "pan", kTypeReal32, NativeBinder::onSet<&onSetSetting<Record, AudioSetting::kPan>>(), nullptr);
  types.declareProperty(owner, "pitch", kTypeReal32, NativeBinder::onSet<&onSetSetting<Record, AudioSetting::kPitch>>(), nullptr);
  types.declareProperty(owner, "tempo", kTypeReal32, NativeBinder::onSet<&onSetSetting<Record, AudioSetting::kTempo>>(), nullptr);
  types.declareProperty(owner, "volume", kTypeReal32, NativeBinder::onSet<&onSetSetting<Record, AudioSetting::kVolume>>(), nullptr);
  types.declareProperty(owner, "priority", kTypeReal32,
                        NativeBinder::onSet<&onSetSetting<Record, AudioSetting::kPriority>>(), nullptr);
  types.declareProperty(owner, "delay", kTypeUint32, nullptr, nullptr);
  types.declareProperty(owner, "LAST_LOOPING", kTypeBool, nullptr, nullptr);
  types.declareProperty(owner, "LAST_PAN", kTypeReal32, nullptr, nullptr);
  types.declareProperty(owner, "LAST_PITCH", kTypeReal32, nullptr, nullptr);
  types.declareProperty(owner, "LAST_TEMPO", kTypeReal32, nullptr, nullptr);
  types.declareProperty(owner, "LAST_VOLUME", kTypeReal32, nullptr, nullptr);
  types.declareProperty(owner, "LAST_PRIORITY", kTypeReal32, nullptr, nullptr);
}

template <typename Record>
void declarePlayback(Declarations& types, TypeDescriptor* owner, NativeBinder& bind) {
  // Declared on the class itself, so each class that calls this function has its own "playing" (1)
  // and "stopped" (2).
  types.declareConstant(owner, "playing", kTypeInt32, 1);
  types.declareConstant(owner, "stopped", kTypeInt32, 2);
  bind.method<&length<Record>>("length");
  bind.method<&play<Record>>("play");
  bind.method<&rewind<Record>>("rewind");
  bind.method<&stop<Record>>("stop");
  bind.method<&tell<Record>>("tell");
  bind.method<&seek<Record>>("seek");
  // MapHandle does not say what the map holds, so the return type is given by hand as a map of
  // 32-bit reals.
  bind.method<&spectrum<Record>>("spectrum", returns(types.mapTypeOf(kTypeReal32)));
}

// Declares the class at most once per Declarations: a repeated call gets the kept descriptor. The
// base has to come first, since declareClass needs its descriptor, and a failure there gives null
// with nothing kept.
TypeDescriptor* declareAudio3d(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* base = declareVisobj3d(types);
  if (base == nullptr) return nullptr;
  TypeDescriptor* owner = types.declareClass("audio_3d", base);
  if (owner == nullptr) return nullptr;
  // The shared members come after those inherited from the 3-D base, and the record type chosen
  // here must be the one that the constructor and destructor below work on.
  declareAudioMembers<Audio3dRecord>(types, owner, NativeBinder::onSet<&audio3dOnSetFilename>());
  NativeBinder bind(types, owner);
  bind.constructor<&audio3dInit>();
  bind.destructor<&audio3dDestroy>();
  declarePlayback<Audio3dRecord>(types, owner, bind);
  return cache.keep(types, owner);
}

// Built during static initialisation, each of these pairs a script class name with the function
// that declares it. The name must match the one passed to declareClass.
const DeclarerRegistrar audioRegistrar("audio", declareAudio);
const DeclarerRegistrar audio3dRegistrar("audio_3d", declareAudio3d);

}  // namespace

// Outside the unnamed namespace because the declarer of "audio_effect" calls it to get its base
// class. That may happen before or after the registrar's own use; the cache gives both the same
// descriptor.
TypeDescriptor* declareAudio(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.declareClass("audio", types.typeDescriptor(kClassObject));
  if (owner == nullptr) return nullptr;
  declareAudioMembers<AudioRecord>(types, owner, NativeBinder::onSet<&audioOnSetFilename>());
  // Comes after the shared members and belongs to "audio" alone; "audio_3d" has no such property.
  types.declareProperty(owner, "async", kTypeBool, nullptr, nullptr);
  NativeBinder bind(types, owner);
  bind.constructor<&audioInit>();
  bind.destructor<&audioDestroy>();
  declarePlayback<AudioRecord>(types, owner, bind);
  bind.method<&trackFirst>("track_first");
  bind.method<&trackLast>("track_last");
  bind.method<&trackNext>("track_next");
  bind.method<&trackPrevious>("track_previous");
  bind.method<&getTag>("get_tag");
  bind.method<&trackCount>("track_count");
  bind.method<&currentTrack>("current_track");
  bind.method<&gotoTrack>("goto_track");
  // Kept only when the members and methods are all in place.
  return cache.keep(types, owner);
}

}  // namespace quarix
