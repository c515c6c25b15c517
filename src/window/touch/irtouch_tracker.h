#pragma once
// Contacts of the IRTouch frames: each frame gives up to two rectangles,
// and each tracked contact continues with the nearest rectangle within
// reach of where its motion predicts it (twice the current position minus
// the previous), else it is lost; rectangles left over start new contacts
// with the next id. Every position is a rectangle's centre, and a rectangle
// continues at most one contact.

#include <cstdint>
#include <span>
#include <vector>

namespace quarix {

struct IrTouchRectangle {
  int16_t left, top, right, bottom;
};

enum class IrTouchChange : uint8_t { New, Moved, Lost };

struct IrTouchContact {
  IrTouchChange change;
  int32_t id;
  int32_t x, y, width, height;
};

class IrTouchTracker {
public:
  static constexpr int32_t kReach = 205;
  static constexpr size_t kMaxRectangles = 2;

  // One frame: lost contacts first, then moved, then new ones. An empty
  // frame also starts the ids again from 0.
  std::vector<IrTouchContact> frame(std::span<const IrTouchRectangle> rectangles);

private:
  struct Tracked {
    int32_t id, x, y, previousX, previousY, width, height;
  };
  std::vector<Tracked> tracked_;
  int32_t nextId_ = 0;
};

}  // namespace quarix
