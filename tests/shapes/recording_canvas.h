#pragma once
// A canvas that writes down what a replay asks of it. Its flattening only
// widens the bounds by each command's end point, enough to see which box a
// fill gets.
#include <algorithm>
#include <string>
#include <vector>

#include "shapes/shape_file_replay.h"

namespace quarix::test {

class RecordingCanvas : public ShapeFileCanvas {
public:
  struct Call {
    std::string what;  // "flatten", "fill", "stroke"
    size_t commands = 0;
    float tolerance = 0;
    uint8_t fillRule = 0;
    uint32_t colour = 0;
    float box[4] = {0, 0, 0, 0};  // min x, min y, width, height
    ShapeFileStroke stroke;
  };

  void flatten(const std::vector<PathCommand>& commands, float tolerance, bool, PathBounds& bounds) override {
    Call call{"flatten"};
    call.commands = commands.size();
    call.tolerance = tolerance;
    calls.push_back(call);
    for (const PathCommand& command : commands) {
      bounds.minX = std::min(bounds.minX, command.p1.x);
      bounds.maxX = std::max(bounds.maxX, command.p1.x);
      bounds.minY = std::min(bounds.minY, command.p1.y);
      bounds.maxY = std::max(bounds.maxY, command.p1.y);
      bounds.minZ = std::min(bounds.minZ, command.p1.z);
      bounds.maxZ = std::max(bounds.maxZ, command.p1.z);
    }
  }
  void fill(uint8_t fillRule, uint32_t colour, float minX, float minY, float width, float height) override {
    Call call{"fill"};
    call.fillRule = fillRule;
    call.colour = colour;
    call.box[0] = minX;
    call.box[1] = minY;
    call.box[2] = width;
    call.box[3] = height;
    calls.push_back(call);
  }
  void stroke(const ShapeFileStroke& stroke) override {
    Call call{"stroke"};
    call.colour = stroke.colour;
    call.stroke = stroke;
    calls.push_back(call);
  }

  std::string sequence() const {
    std::string text;
    for (const Call& call : calls) text += (text.empty() ? "" : " ") + call.what;
    return text;
  }

  std::vector<Call> calls;
};

}  // namespace quarix::test
