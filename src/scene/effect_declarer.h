#pragma once
// The class-definition functions of the effect family; each registers
// under its position of the registration order.

namespace quarix {

class Declarations;
struct TypeDescriptor;

TypeDescriptor* declareEffect(Declarations& types);
TypeDescriptor* declareTechnique(Declarations& types);
TypeDescriptor* declarePass(Declarations& types);
TypeDescriptor* declareUniform(Declarations& types);
TypeDescriptor* declareUniformFloat(Declarations& types);
TypeDescriptor* declareUniformFloat2(Declarations& types);
TypeDescriptor* declareUniformFloat3(Declarations& types);
TypeDescriptor* declareUniformFloat4(Declarations& types);
TypeDescriptor* declareUniformTexture(Declarations& types);

}  // namespace quarix
