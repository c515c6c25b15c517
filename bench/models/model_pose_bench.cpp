// Skinned models as model_3d poses them: every frame each model's motion is
// posed at its own time and its copy's vertices moved by their bone
// weights (two bones a vertex, tangents and binormals left alone). 50
// models of 2,000 vertices over a 20-bone chain by default; CPU time per
// frame (this thread's), median and spread over the frames; the sum of one
// vertex per model keeps every pose in use.
//   bench_models [FRAMES [MODELS [VERTICES]]]   (300, 50, 2000)
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "objects/values/matrix_ops.h"
#include "scene3d/model.h"
#include "scene3d/motion.h"
#include "scene3d/motion_keys.h"
#include "support/memory.h"

namespace {

using namespace quarix;

constexpr int kBones = 20;
constexpr int kKeys = 61;
constexpr double kTargetMs = 2.0;

double threadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::string boneName(int b) { return "bone" + std::to_string(b); }

// A chain of bones one unit apart up y, keyed every frame with a sway.
std::unique_ptr<Motion> chain(bool keyed) {
  auto motion = std::make_unique<Motion>();
  motion->kind = kMotionKeyed;
  for (int b = 0; b < kBones; ++b) {
    Bone* bone = motion->addBone();
    bone->name = scriptStringFromStdString(boneName(b));
    if (b != 0) bone->parentName = scriptStringFromStdString(boneName(b - 1));
    bone->position = {0.0f, b == 0 ? 0.0f : 1.0f, 0.0f};
    bone->rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    if (!keyed) continue;
    std::vector<QuatTrackKey> rotations;
    for (int k = 0; k < kKeys; ++k) {
      const float phase = 0.1f * static_cast<float>(k + b);
      rotations.push_back({k, quat::fromEuler(0.0f, 0.0f, 0.05f * std::sin(phase))});
    }
    assignTrack(bone->rotationTrack, bone->rotationTrackCount, rotations);
  }
  motion->length = static_cast<float>(kKeys - 1);
  motion->buildHierarchy();
  motion->computeBaseMatrices();
  return motion;
}

// A column of vertices up the chain, each weighted between the two bones
// around its height.
std::unique_ptr<Model> skinnedColumn(int vertices) {
  auto model = std::make_unique<Model>();
  for (int b = 0; b < kBones; ++b) {
    const std::string name = boneName(b);
    model->boneNames.emplace_back(name.begin(), name.end());
  }
  std::vector<Vertex> points;
  std::vector<uint32_t> firsts{0};
  std::vector<VertexBoneWeight> weights;
  for (int v = 0; v < vertices; ++v) {
    const float height = static_cast<float>(kBones - 1) * static_cast<float>(v) / static_cast<float>(vertices);
    Vertex vertex{};
    vertex.position = {std::sin(static_cast<float>(v)), height, std::cos(static_cast<float>(v))};
    vertex.normal = {vertex.position.x, 0.0f, vertex.position.z};
    vertex.diffuse = 0xFFFFFFFFu;
    points.push_back(vertex);
    const int below = static_cast<int>(height);
    const float up = height - static_cast<float>(below);
    weights.push_back({static_cast<uint16_t>(below), 1.0f - up});
    weights.push_back({static_cast<uint16_t>(std::min(below + 1, kBones - 1)), up});
    firsts.push_back(static_cast<uint32_t>(weights.size()));
  }
  std::vector<uint16_t> indices;
  MeshComponent* component = model->addComponent(points, indices, kPrimitivePoints);
  if (component == nullptr || !model->attachBoneWeights(component, firsts, weights)) return nullptr;
  return model;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
  const int vertices = argc > 3 ? std::clamp(std::atoi(argv[3]), 1, 65536) : 2000;
  gcInit();
  std::unique_ptr<Motion> bind = chain(false);
  std::unique_ptr<Model> source = skinnedColumn(vertices);
  if (source == nullptr) return 1;
  // Each model plays a motion of its own, as model_3d objects with
  // animations of their own would.
  std::vector<std::unique_ptr<Motion>> motions;
  std::vector<std::unique_ptr<Model>> copies;
  for (int i = 0; i < count; ++i) {
    motions.push_back(chain(true));
    copies.emplace_back(source->clone());
  }
  Mat4 skin{};
  mat4::setIdentity(skin);
  std::vector<double> perFrame;
  double checksum = 0.0;
  for (int f = 0; f < frames; ++f) {
    const double start = threadMs();
    for (int i = 0; i < count; ++i) {
      motions[static_cast<size_t>(i)]->evaluate(static_cast<float>(f) * 0.5f + static_cast<float>(i), true);
      copies[static_cast<size_t>(i)]->pose(*source, bind.get(), motions[static_cast<size_t>(i)].get(), skin, false, false);
    }
    perFrame.push_back(threadMs() - start);
    for (const auto& copy : copies) checksum += copy->components[0]->vertices[vertices - 1].position.x;
  }
  std::sort(perFrame.begin(), perFrame.end());
  const double median = perFrame[perFrame.size() / 2];
  std::printf("%d models of %d vertices (%d bones, two weights a vertex), posed every frame:\n", count, vertices, kBones);
  std::printf("  CPU per frame median %.3f ms (min %.3f, 90th %.3f, max %.3f)\n", median, perFrame.front(),
              perFrame[perFrame.size() * 9 / 10], perFrame.back());
  std::printf("target under %.1f ms a frame: %s; checksum %.4f\n", kTargetMs, median < kTargetMs ? "met" : "not met",
              checksum);
  return 0;
}
