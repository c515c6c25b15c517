#pragma once
// The class-definition functions of the text classes (registered under
// their positions of the registration order).

namespace quarix {

class Declarations;
struct TypeDescriptor;

TypeDescriptor* declareTextStatic(Declarations& types);
TypeDescriptor* declareTextEditable(Declarations& types);

}  // namespace quarix
