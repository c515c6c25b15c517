#pragma once
// Primitives on 8-bit interleaved pixel buffers with a row step in bytes:
// fills, copies, channel reordering, borders, crop, resize, mirror and
// rotation. Each returns true on success; a failure is logged at level 1 as
// "name:status@file:line" and leaves the destination as far as it got.
// Buffers handed over from Image records are bottom-up, so a rectangle given
// from the top of the picture starts at buffer row height - y - h.

#include <cstdint>

namespace quarix {

bool set_1Channel(uint8_t value, uint8_t* buffer, int32_t step, int32_t width, int32_t height);
bool set_3Channels(const uint8_t values[3], uint8_t* buffer, int32_t step, int32_t width, int32_t height);
bool set_4Channels(const uint8_t values[4], uint8_t* buffer, int32_t step, int32_t width, int32_t height);
// Channel counts other than 1, 3 and 4 do nothing and report no success.
bool setChannels(const uint8_t* values, uint8_t* buffer, int32_t step, int32_t width, int32_t height,
                 int32_t channels);

// destination points at the target channel of the first four-channel pixel.
bool copy_1ChannelInto4Channel(const uint8_t* source, int32_t sourceStep, uint8_t* destination,
                               int32_t destinationStep, int32_t width, int32_t height);
bool copy_4Channel(const uint8_t* source, int32_t sourceStep, uint8_t* destination, int32_t destinationStep,
                   int32_t width, int32_t height);
bool greyscaleToRGB(const uint8_t* source, int32_t width, int32_t height, int32_t sourceStep, uint8_t* destination,
                    int32_t destinationStep);

// Copies the rectangle (x, y, width, height), y from the top of the
// bottom-up source, into destination.
bool crop(const uint8_t* source, int32_t sourceStep, int32_t sourceWidth, int32_t sourceHeight, int32_t channels,
          int32_t x, int32_t y, uint8_t* destination, int32_t destinationStep, int32_t width, int32_t height);

// order[i] names the source channel that lands in channel i.
bool swapChannels_4Channel(uint8_t* buffer, int32_t step, int32_t width, int32_t height, const int32_t order[4]);
// order[i] of 0..2 takes that source channel, 3 takes fillValue.
bool swapChannels_3ChannelTo4Channel(const uint8_t* source, int32_t sourceStep, int32_t width, int32_t height,
                                     uint8_t* destination, int32_t destinationStep, const int32_t order[4],
                                     uint8_t fillValue);

bool extendBorder_3Channel(const uint8_t* source, int32_t sourceStep, int32_t sourceWidth, int32_t sourceHeight,
                           uint8_t* destination, int32_t destinationStep, int32_t destinationWidth,
                           int32_t destinationHeight, int32_t topBorder, int32_t leftBorder);
bool extendBorder_4Channel(const uint8_t* source, int32_t sourceStep, int32_t sourceWidth, int32_t sourceHeight,
                           uint8_t* destination, int32_t destinationStep, int32_t destinationWidth,
                           int32_t destinationHeight, int32_t topBorder, int32_t leftBorder);
bool addBorder_1Channel(const uint8_t* source, int32_t sourceStep, int32_t sourceWidth, int32_t sourceHeight,
                        uint8_t* destination, int32_t destinationStep, int32_t destinationWidth,
                        int32_t destinationHeight, int32_t topBorder, int32_t leftBorder, uint8_t borderValue);

enum Interpolation : int32_t {
  kInterpolationNearest = 1,
  kInterpolationLinear = 2,  // also every code other than 1
};

// Scales the whole source to the destination size, mapping pixel centres
// (source = (destination + 0.5) * sourceSize / destinationSize - 0.5) and
// replicating the edges. Channel counts other than 1, 3 and 4 resize
// nothing and report success.
bool resize(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceStep, int32_t channels,
            uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight, int32_t destinationStep,
            int32_t interpolation);

// kind 0 mirrors left-right, 1 top-bottom, 2 both (a half turn).
bool mirror(uint8_t* buffer, int32_t step, int32_t channels, int32_t width, int32_t height, int32_t kind);

// Rotates the source about (centreX, centreY) by angle degrees into the
// destination, in buffer coordinates (x along a row, y the row index):
// a destination pixel centre p takes the source at R(angle) * (p - c) + c
// with R(a) = [cos a, -sin a; sin a, cos a]. Destination pixels whose
// source falls outside are left as they are. On bottom-up images a
// positive angle turns the picture clockwise as it is shown; 90 degrees
// about (width / 2, width / 2) lands the turned picture exactly in a
// height x width destination (new pixel (x, y) = old (width - 1 - y, x)),
// and 270 about (height / 2, height / 2) likewise (new (x, y) = old
// (y, height - 1 - x)).
bool rotate(const uint8_t* source, int32_t width, int32_t height, int32_t sourceStep, int32_t channels,
            uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight, int32_t destinationStep,
            double angle, double centreX, double centreY, int32_t interpolation);

}  // namespace quarix
