// 100 animations of a 60-bone skeleton, as model_3d objects play them:
// every frame each one's motion is posed at the animation's own time, or
// (during a transition) blended with the motion it is leaving. Animations
// that name one file share its motion (the motion cache's), so the clips
// are fewer than the animations: 8 clips, and then every animation with
// clips of its own, the worst case. CPU time per frame (this thread's),
// median and spread over the frames; the sum of the last bones'
// translations keeps every pose in use.
//   bench_motion [FRAMES [ANIMATIONS [CLIPS]]]   (600, 100, 8)
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "objects/values/matrix_ops.h"
#include "scene3d/motion.h"
#include "scene3d/motion_keys.h"
#include "support/memory.h"

namespace {

using namespace quarix;

constexpr int kBones = 60;
constexpr int kKeys = 121;  // two seconds at 60 frames a second, both ends keyed
constexpr double kTargetMs = 1.0;

double threadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A spine of 10 bones with four limbs of 12 and two of 1 (head, tail) on
// it, as an HTR skeleton would name them; keyed every frame.
std::unique_ptr<Motion> skeleton(int variant) {
  auto motion = std::make_unique<Motion>();
  motion->kind = kMotionKeyed;
  for (int b = 0; b < kBones; ++b) {
    Bone* bone = motion->addBone();
    bone->name = scriptStringFromStdString("bone" + std::to_string(b));
    int parent = b - 1;
    if (b >= 10) parent = (b - 10) % 12 == 0 ? 2 + (b - 10) / 12 : b - 1;
    if (b != 0) bone->parentName = scriptStringFromStdString("bone" + std::to_string(parent));
    bone->position = {0.0f, 0.1f * static_cast<float>(b % 7), 0.0f};
    bone->rotation = quat::fromEuler(0.01f * static_cast<float>(b), 0.0f, 0.0f);
    std::vector<Vec3TrackKey> positions;
    std::vector<QuatTrackKey> rotations;
    for (int k = 0; k < kKeys; ++k) {
      const float phase = 0.1f * static_cast<float>(k + variant * 7 + b);
      positions.push_back({k, {0.01f * std::sin(phase), 0.0f, 0.01f * std::cos(phase)}});
      rotations.push_back({k, quat::fromEuler(0.3f * std::sin(phase), 0.2f * std::cos(phase), 0.1f * std::sin(2 * phase))});
    }
    assignTrack(bone->positionTrack, bone->positionTrackCount, positions);
    assignTrack(bone->rotationTrack, bone->rotationTrackCount, rotations);
  }
  motion->length = static_cast<float>(kKeys - 1);
  motion->buildHierarchy();
  motion->computeBaseMatrices();
  return motion;
}

// One measurement: `clips` pairs of motions shared round the animations.
// Answers the larger of the two medians.
double run(int frames, int animations, int clips, double& checksum) {
  std::vector<std::unique_ptr<Motion>> playingClips, leavingClips;
  for (int c = 0; c < clips; ++c) {
    playingClips.push_back(skeleton(2 * c));
    leavingClips.push_back(skeleton(2 * c + 1));
  }
  std::vector<Motion*> playing, leaving;
  for (int i = 0; i < animations; ++i) {
    playing.push_back(playingClips[static_cast<size_t>(i % clips)].get());
    leaving.push_back(leavingClips[static_cast<size_t>(i % clips)].get());
  }
  std::printf("%d animations over %d clip%s (and as many to blend with):\n", animations, clips, clips == 1 ? "" : "s");
  // Posed alone (model_3d outside a transition), then posed as a blend of
  // the motion it plays at the frame's time and the one it is leaving,
  // frozen where it was (model_3d during a transition).
  double worst = 0.0;
  for (const bool blending : {false, true}) {
    std::vector<double> perFrame;
    for (int f = 0; f < frames; ++f) {
      const double start = threadMs();
      for (int i = 0; i < animations; ++i) {
        const float time = static_cast<float>(f) * 0.5f + static_cast<float>(i);
        if (!blending) {
          playing[i]->evaluate(time, true);
          continue;
        }
        leaving[i]->time = static_cast<float>(i) * 0.7f;
        playing[i]->time = time;
        const float a = static_cast<float>((f + i) % 60) / 60.0f;
        playing[i]->blendWith(*leaving[i], a, 1.0f - a);
      }
      perFrame.push_back(threadMs() - start);
      for (int i = 0; i < animations; ++i) checksum += playing[i]->bones.back()->matrix.m[13];
    }
    std::sort(perFrame.begin(), perFrame.end());
    const double median = perFrame[perFrame.size() / 2];
    worst = std::max(worst, median);
    std::printf("  %s: CPU per frame median %.3f ms (min %.3f, 90th %.3f, max %.3f)\n", blending ? "blended" : "posed",
                median, perFrame.front(), perFrame[perFrame.size() * 9 / 10], perFrame.back());
  }
  return worst;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
  const int animations = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
  const int sharedClips = argc > 3 ? std::max(1, std::atoi(argv[3])) : 8;
  gcInit();
  double checksum = 0.0;
  const double shared = run(frames, animations, std::min(sharedClips, animations), checksum);
  if (sharedClips < animations) run(frames, animations, animations, checksum);
  std::printf("target under %.1f ms a frame with shared clips: %s; checksum %.4f\n", kTargetMs,
              shared < kTargetMs ? "met" : "not met", checksum);
  return 0;
}
