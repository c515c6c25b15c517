#pragma once
// The declarers other classes build on: `image`, the base of every picture
// class (thumbnail too), and `texture_2d`, which image_source fills.

namespace quarix {

class Declarations;
struct TypeDescriptor;

TypeDescriptor* declareImage(Declarations& types);
TypeDescriptor* declareTexture2d(Declarations& types);

}  // namespace quarix
