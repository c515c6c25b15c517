#pragma once
// The declarer of `image`, the base of every picture class (thumbnail too).

namespace quarix {

class Declarations;
struct TypeDescriptor;

TypeDescriptor* declareImage(Declarations& types);

}  // namespace quarix
