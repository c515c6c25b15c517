#include "geometry_cases.h"

namespace quarix::bench {

const std::vector<NamedCase>& geometryCases() {
  static const std::vector<NamedCase> cases = {
      {"build", "100,000 separate triangles through ModelBuilder, committed", &makeBuildTriangles},
      {"build_pages", "50,000 quads (100,000 triangles) over 4 atlas pages, a material change per quad",
       &makeBuildPagedQuads},
  };
  return cases;
}

}  // namespace quarix::bench
