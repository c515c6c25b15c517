#pragma once
// The geometry benchmark's cases: each makes (or draws) one frame's
// geometry; the driver (geometry.cpp) times frames and prints the results.

#include <cstdint>
#include <memory>
#include <vector>

namespace quarix::bench {

class GeometryCase {
public:
  virtual ~GeometryCase() = default;
  // False, with a message on stderr, when the case cannot run here.
  virtual bool setUp() { return true; }
  // One frame: the triangles made or drawn. Folds into the checksum what
  // depends on all of the frame's work, so that none of it can be skipped.
  virtual uint64_t frame(uint64_t frameNumber, uint64_t& checksum) = 0;
};

struct NamedCase {
  const char* name;
  const char* summary;
  std::unique_ptr<GeometryCase> (*make)();
};

// Every case, in the order they run by default.
const std::vector<NamedCase>& geometryCases();

// The building cases (build_cases.cpp).
std::unique_ptr<GeometryCase> makeBuildTriangles();
std::unique_ptr<GeometryCase> makeBuildPagedQuads();
// The drawing cases (draw_cases.cpp), on an X display.
std::unique_ptr<GeometryCase> makeDrawBuilt();
std::unique_ptr<GeometryCase> makeDrawStatic();
std::unique_ptr<GeometryCase> makeDrawUnchanged();

}  // namespace quarix::bench
