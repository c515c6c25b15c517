#pragma once
// The Declarers of TIMER (and its subclasses), SYSTEM, STATE, TUNING,
// PROGRAM, SERVICEMANAGER and the tween globals.

#include "compiler/types/type_descriptor.h"

namespace quarix {

class Types;

TypeDescriptor* declareTimer(Types& types);
TypeDescriptor* declareTimerOneShot(Types& types);
TypeDescriptor* declareTimerPeriodic(Types& types);
TypeDescriptor* declareState(Types& types);
TypeDescriptor* declareTuning(Types& types);
TypeDescriptor* declareSystem(Types& types);
TypeDescriptor* declareProgram(Types& types);
TypeDescriptor* declareServiceManager(Types& types);
TypeDescriptor* declareTweenGlobals(Types& types);  // a set of globals: null

}  // namespace quarix
