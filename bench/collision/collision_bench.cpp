// Pointer rays against one 100,000-triangle component (a bumpy height field
// of 250 x 200 cells): the nearest hit found by testing every triangle, and
// through the component's collision tree. Each repetition times a block of
// rays with each; the tree's build and refit are timed too. The sums of the
// hit distances keep every query's answer in use and show that both ways
// agree on the rays they share.
//   bench_collision [REPETITIONS [TREE_RAYS [BRUTE_RAYS]]]   (5, 200000, 200)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "scene3d/collision_models.h"
#include "scene3d/mesh_components.h"

namespace {

using namespace quarix;
using Clock = std::chrono::steady_clock;

// Two triangles a cell: 250 x 200 x 2 = 100,000.
constexpr int kCellsX = 250, kCellsZ = 200;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Builds a new component that the caller must destroy, or returns null if it cannot be created.
// The shape depends on constants alone, so each call gives the same field.
MeshComponent* heightField() {
  // 251 x 201 = 50,451 vertices, which still fit the 16-bit indices; a grid of more than 65,536
  // would not.
  const int vertices = (kCellsX + 1) * (kCellsZ + 1);
  MeshComponent* c = createMeshComponent(kPrimitiveTriangles, vertices, kCellsX * kCellsZ * 6);
  if (c == nullptr) return nullptr;
  for (int j = 0; j <= kCellsZ; ++j) {
    for (int i = 0; i <= kCellsX; ++i) {
      // Centres the field: x runs from -125 to 125 and z from -100 to 100.
      const float x = static_cast<float>(i - kCellsX / 2), z = static_cast<float>(j - kCellsZ / 2);
      c->vertices[j * (kCellsX + 1) + i].position = {
          x, 4.0f * std::sin(x * 0.11f) * std::cos(z * 0.07f) + 1.5f * std::sin(x * 0.53f + z * 0.31f), z};
    }
  }
  uint16_t* index = c->indices;
  for (int j = 0; j < kCellsZ; ++j) {
    for (int i = 0; i < kCellsX; ++i) {
      const auto a = static_cast<uint16_t>(j * (kCellsX + 1) + i), b = static_cast<uint16_t>(a + kCellsX + 1);
      // Splits the cell along one diagonal, with both triangles wound the same way. For the first
      // cell a is 0 and b is 251, giving 0, 1, 251 and 1, 252, 251.
      for (const uint16_t v : {a, static_cast<uint16_t>(a + 1), b, static_cast<uint16_t>(a + 1),
                               static_cast<uint16_t>(b + 1), b}) {
        *index++ = v;
      }
    }
  }
  return c;
}

// The direction is not normalized: it reaches from the origin to the target, so a hit is a
// fraction from 0 to 1, and the length turns it into a distance.
struct Ray {
  Vec3 origin, direction;
  float length;
};

// From above the field towards a point of it or a little beyond its edges
// (about a fifth of the rays miss), as a pointer over the scene would.
std::vector<Ray> makeRays(int count) {
  // A fixed seed, so that every run asks about the same rays.
  std::mt19937 random(20261220);
  std::uniform_real_distribution<float> across(-1.2f, 1.2f), height(20.0f, 60.0f);
  std::vector<Ray> rays;
  for (int i = 0; i < count; ++i) {
    const Vec3 origin{across(random) * kCellsX, height(random), across(random) * kCellsZ};
    // The surface stays within 5.5 of zero, so a target at -6 lies below it. Targets reach 150 in
    // x and 120 in z, past the edges at 125 and 100.
    const Vec3 target{across(random) * kCellsX / 2, -6.0f, across(random) * kCellsZ / 2};
    const Vec3 d{target.x - origin.x, target.y - origin.y, target.z - origin.z};
    rays.push_back({origin, d, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z)});
  }
  return rays;
}

// The reference answer: the smallest fraction over all triangles, or -1 for a miss. Triangles
// refused by finiteTriangle are skipped, and hits past the target do not count.
float bruteForce(const MeshComponent& c, const Ray& ray) {
  const TriangleView view = triangleView(c);
  float nearest = -1.0f;
  for (int32_t t = 0; t < view.triangleCount; ++t) {
    Vec3 corner[3];
    if (!finiteTriangle(view, t, corner)) continue;
    const float hit = rayTriangle(ray.origin, ray.direction, corner[0], corner[1], corner[2]);
    if (hit >= 0.0f && hit <= 1.0f && (nearest < 0.0f || hit < nearest)) nearest = hit;
  }
  return nearest;
}

// Keeps to the same terms as bruteForce, a limit of 1 and -1 for a miss, so that the sums can be
// compared.
float throughTree(const MeshComponent& c, const Ray& ray) {
  float t = 0.0f;
  return collisionRayHit(c, ray.origin, ray.direction, 1.0f, t) ? t : -1.0f;
}

// Rays per second of one pass over the first `count` rays; adds the hit
// distances to `sum`.
template <typename Query>
double raysPerSecond(const std::vector<Ray>& rays, size_t count, Query query, double& sum) {
  const Clock::time_point start = Clock::now();
  for (size_t i = 0; i < count; ++i) {
    const float t = query(rays[i]);
    // Misses are negative and add nothing to the sum, though they count in the rate.
    if (t >= 0.0f) sum += static_cast<double>(t * rays[i].length);
  }
  return static_cast<double>(count) / secondsSince(start);
}

// Takes the values by copy, so sorting leaves the caller's order alone. They must not be empty.
// With an even count the median is the upper of the middle two: index 2 of four.
std::string summary(std::vector<double> values, const char* format) {
  std::sort(values.begin(), values.end());
  char text[128];
  const auto one = [&](double v) {
    char part[40];
    std::snprintf(part, sizeof part, format, v);
    return std::string(part);
  };
  std::snprintf(text, sizeof text, "%s (%s..%s)", one(values[values.size() / 2]).c_str(), one(values.front()).c_str(),
                one(values.back()).c_str());
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
  const size_t treeRays = static_cast<size_t>(std::max(1, argc > 2 ? std::atoi(argv[2]) : 200000));
  // Never more than the tree's rays, because both ways read from the start of the same list.
  const size_t bruteRays = std::min(treeRays, static_cast<size_t>(std::max(1, argc > 3 ? std::atoi(argv[3]) : 200)));
  MeshComponent* c = heightField();
  if (c == nullptr) return 1;
  const std::vector<Ray> rays = makeRays(static_cast<int>(treeRays));

  std::vector<double> build, refit, brute, tree;
  double bruteSum = 0, treeSum = 0, sharedBrute = 0, sharedTree = 0;
  for (int r = 0; r < repetitions; ++r) {
    // A new component each time makes the first call below a build from nothing rather than work
    // on an earlier tree.
    destroyMeshComponent(c);
    c = heightField();
    if (c == nullptr) return 1;
    Clock::time_point start = Clock::now();
    buildCollisionModel(c, false);
    build.push_back(1000 * secondsSince(start));
    if (c->collisionModel == nullptr) return 1;
    start = Clock::now();
    // The refit comes after the build because it needs the tree that the build left on the
    // component.
    buildCollisionModel(c, true);
    refit.push_back(1000 * secondsSince(start));

    brute.push_back(raysPerSecond(rays, bruteRays, [&](const Ray& ray) { return bruteForce(*c, ray); }, bruteSum));
    tree.push_back(raysPerSecond(rays, treeRays, [&](const Ray& ray) { return throughTree(*c, ray); }, treeSum));
    // The timed sums cover different numbers of rays and cannot be compared. One extra pass,
    // outside the recorded rates, runs both ways over the same rays.
    if (r == 0) {
      raysPerSecond(rays, bruteRays, [&](const Ray& ray) { return bruteForce(*c, ray); }, sharedBrute);
      raysPerSecond(rays, bruteRays, [&](const Ray& ray) { return throughTree(*c, ray); }, sharedTree);
    }
  }
  std::printf("%d triangles, %d vertices; %d repetitions (median (min..max))\n", c->indexCount / 3, c->vertexCount,
              repetitions);
  std::printf("tree build ms          %s\n", summary(build, "%.2f").c_str());
  std::printf("tree refit ms          %s\n", summary(refit, "%.2f").c_str());
  std::printf("every triangle rays/s  %s  (%zu rays a repetition)\n", summary(brute, "%.0f").c_str(), bruteRays);
  std::printf("tree rays/s            %s  (%zu rays a repetition)\n", summary(tree, "%.0f").c_str(), treeRays);
  // Sorted copies for the medians; the ratio is one median over the other, not a median of ratios.
  std::vector<double> sorted = tree;
  std::sort(sorted.begin(), sorted.end());
  std::vector<double> sortedBrute = brute;
  std::sort(sortedBrute.begin(), sortedBrute.end());
  std::printf("tree / every triangle  %.0f times the rays per second\n",
              sorted[sorted.size() / 2] / sortedBrute[sortedBrute.size() / 2]);
  std::printf("sum of hit distances   every triangle %.3f, tree %.3f (all timed rays)\n", bruteSum, treeSum);
  // The comparison is exact: both sums add in the same order, so equal answers for each ray give
  // identical totals.
  std::printf("the first %zu rays     every triangle %.3f, tree %.3f%s\n", bruteRays, sharedBrute, sharedTree,
              sharedBrute == sharedTree ? " (equal)" : " (DIFFERENT)");
  destroyMeshComponent(c);
  // A disagreement between the two ways makes the process fail, so a script can notice it without
  // reading the output.
  return sharedBrute == sharedTree ? 0 : 1;
}
