#pragma once
// The declarers other classes build on: `image`, the base of every picture
// class (thumbnail too), `texture_2d`, which image_source fills, and
// IMAGE_BUFFER, which display_2d shows.

namespace quarix {

class Declarations;
struct TypeDescriptor;

TypeDescriptor* declareImage(Declarations& types);
TypeDescriptor* declareTexture2d(Declarations& types);
TypeDescriptor* declareImageBuffer(Declarations& types);

}  // namespace quarix
