#include "pictures/effect_colorize.h"

#include <algorithm>
#include <cstring>

#include "images/image.h"
#include "pictures/display_2d.h"
#include "pictures/image_buffer_natives.h"
#include "support/clock.h"

namespace quarix {

void initEffectColorize(EffectColorizeRecord* colorize) {
  if (colorize == nullptr) return;
  initImageBuffer(&colorize->base);
  colorize->imageIn = nullptr;
  colorize->base.param = colorize;
  colorize->base.updateCallback = reinterpret_cast<void*>(&colorizeUpdate);
}

void colorizeUpdate(void* param) {
  auto* colorize = static_cast<EffectColorizeRecord*>(param);
  if (colorize == nullptr || colorize->imageIn == nullptr) return;
  ImageBufferRecord* input = colorize->imageIn;
  // Chains update from the source outwards. A buffer that names itself as
  // its input would call itself for ever.
  if (input != &colorize->base && input->updateCallback != nullptr) {
    reinterpret_cast<ImageBufferUpdate>(input->updateCallback)(input->param);
  }
  const Image* source = input->imageOut;
  if (source == nullptr) return;
  if (colorize->base.imageOut == nullptr) {
    auto* made = new Image(source->type, source->width, source->height);
    if (made->pixels == nullptr) {
      delete made;
      return;
    }
    colorize->base.imageOut = made;
    colorize->base.native = {static_cast<float>(made->width), static_cast<float>(made->height)};
  }
  Image* output = colorize->base.imageOut;
  if (source->pixels == nullptr || output->pixels == nullptr) return;
  // The output keeps its first size: a source that changed size afterwards
  // gives only as many bytes as both hold.
  if (output != source) {
    std::memcpy(output->pixels, source->pixels, static_cast<size_t>(std::min(output->byteSize, source->byteSize)));
  }
  output->falseColor();
  colorize->base.updated = currentMilliseconds() + 1;
}

}  // namespace quarix
