#pragma once
// The Declarer of "audio", which "audio_effect" builds on.

namespace quarix {

class Declarations;
struct TypeDescriptor;

TypeDescriptor* declareAudio(Declarations& types);

}  // namespace quarix
