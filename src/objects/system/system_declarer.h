#pragma once
// The Declarers of TIMER (and its subclasses), SYSTEM, STATE, TUNING,
// PROGRAM, SERVICEMANAGER and the tween globals.

#include "compiler/binding/type_descriptor.h"

namespace quarix {

class Declarations;

TypeDescriptor* declareTimer(Declarations& types);
TypeDescriptor* declareTimerOneShot(Declarations& types);
TypeDescriptor* declareTimerPeriodic(Declarations& types);
TypeDescriptor* declareState(Declarations& types);
TypeDescriptor* declareTuning(Declarations& types);
TypeDescriptor* declareLocaleInfo(Declarations& types);
TypeDescriptor* declareSystem(Declarations& types);
TypeDescriptor* declareProgram(Declarations& types);
TypeDescriptor* declareServiceManager(Declarations& types);
TypeDescriptor* declareTweenGlobals(Declarations& types);  // a set of globals: null

}  // namespace quarix
