#pragma once
// The texture's u along a stroke, by stroke type, from the distance walked.

#include <cstdint>

namespace quarix {

class StrokeTexCoords {
public:
  // pathLength: the whole path's length; textureLength: the length one
  // copy of the texture takes along it.
  StrokeTexCoords(int32_t strokeType, float pathLength, float textureLength)
      : type_(strokeType), pathLength_(pathLength), textureLength_(textureLength) {}

  // Walks `distance` further and gives u there. A u that would not be a
  // finite number (a path or texture length of 0) is 0.
  float walk(float distance);

private:
  float uAt(float s) const;

  int32_t type_;
  float pathLength_;
  float textureLength_;
  float walked_ = 0.0f;
};

}  // namespace quarix
