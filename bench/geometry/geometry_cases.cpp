/*
 * Ties each case name to its summary and its maker, in a table the driver lists, searches and runs
 * in order.
 */
#include "geometry_cases.h"

namespace quarix::bench {

const std::vector<NamedCase>& geometryCases() {
  // Static, because findCase hands out pointers into this vector that must outlive the call.
  static const std::vector<NamedCase> cases = {
      {"build", "100,000 separate triangles through ModelBuilder, committed", &makeBuildTriangles},
      {"build_pages", "50,000 quads (100,000 triangles) over 4 atlas pages, a material change per quad",
       &makeBuildPagedQuads},
      {"draw_built", "100,000 triangles built through ModelBuilder and drawn, every frame", &makeDrawBuilt},
      {"draw_static", "1,000 components of 12 triangles marked static, each drawn from its buffers", &makeDrawStatic},
      {"draw_unchanged", "the same components unmarked: each draw fingerprints the arrays", &makeDrawUnchanged},
  };
  return cases;
}

}  // namespace quarix::bench
