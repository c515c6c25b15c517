// The "camera" class: its defaults, movement and rotation, and its Declarer.
#include "scene/camera_class.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "objects/values/matrix_ops.h"
#include "scene/visobj_declarer.h"
#include "scene/visobj_natives.h"
#include "support/audio_listener.h"
#include "support/service_registry.h"

namespace quarix {

namespace {

constexpr float kPi = 3.14159265358979323846f;

Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// v + 2w(q × v) + 2 q × (q × v).
Vec3 rotated(const Quat& q, const Vec3& v) {
  // With q = (0, -0.707, 0, 0.707) and v = (0, 0, -1), once is (0.707, 0, 0) and twice is (0, 0,
  // 0.5), which gives (1, 0, 0): a quarter turn to the right.
  const Vec3 axis{q.x, q.y, q.z};
  const Vec3 once = cross(axis, v);
  const Vec3 twice = cross(axis, once);
  return {v.x + 2 * q.w * once.x + 2 * twice.x, v.y + 2 * q.w * once.y + 2 * twice.y,
          v.z + 2 * q.w * once.z + 2 * twice.z};
}

// Eye and look_at take the same step, so the viewing direction and the distance between them stay
// as they were.
void move(CameraRecord* camera, const Vec3& local, bool horizontal) {
  if (camera == nullptr) return;
  VisobjCameraRecord& c = camera->base;
  const Vec3 step = rotated(c.orientation, local);
  c.eye.x += step.x;
  c.eye.z += step.z;
  c.lookAt.x += step.x;
  c.lookAt.z += step.z;
  // The height is dropped after the turn and the rest is not stretched to make up for it. A camera
  // pitched 60 degrees down that goes horizontally forward by 10 covers only 5.
  if (horizontal) return;
  c.eye.y += step.y;
  c.lookAt.y += step.y;
}

void rotate(CameraRecord* camera, const Vec3& axis, float degrees) {
  if (camera == nullptr) return;
  VisobjCameraRecord& c = camera->base;
  // A quaternion holds half the angle, and the minus sign sets the direction: from the default
  // orientation a positive yaw turns right, a positive pitch looks down and a positive roll tips
  // the up vector towards +x.
  const float half = -0.5f * degrees * kPi / 180.0f;
  const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  Quat q{0.0f, 0.0f, 0.0f, 1.0f};
  // An axis too short to normalise leaves q as the identity, which avoids a division by zero.
  if (length >= 1e-5f) {
    const float s = std::sin(half) / length;
    q = {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
  }
  // The new turn is multiplied on the right, so it is about the camera's own axis as it stands
  // now, not the world's.
  c.orientation = quat::multiply(c.orientation, q);
  const Vec3 forward = rotated(c.orientation, {0.0f, 0.0f, -1.0f});
  const Vec3 toTarget{c.lookAt.x - c.eye.x, c.lookAt.y - c.eye.y, c.lookAt.z - c.eye.z};
  const float distance = std::sqrt(toTarget.x * toTarget.x + toTarget.y * toTarget.y + toTarget.z * toTarget.z);
  // The target is rebuilt from the orientation, so only its distance from the eye survives. A
  // look_at that was set without turning the orientation loses its direction here.
  c.lookAt = {c.eye.x + forward.x * distance, c.eye.y + forward.y * distance, c.eye.z + forward.z * distance};
  c.up = rotated(c.orientation, {0.0f, 1.0f, 0.0f});
}

// While the camera is drawn the audio output hears from its eye. The
// listener's orientation stays the default one: forward -z, up +y.
int32_t cameraListenerUpdate(VisobjRecord* object) {
  AudioListener* listener = services().find<AudioListener>();
  // A missing listener counts as success, so a camera draws normally when no audio service is
  // installed.
  if (object == nullptr || listener == nullptr) return 0;
  // The cast relies on the VisobjRecord being the very start of the CameraRecord, and on
  // initCamera installing this callback on cameras only.
  const Vec3& eye = reinterpret_cast<CameraRecord*>(object)->base.eye;
  return listener->setListenerAttributes(0, {eye.x, eye.y, eye.z}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f},
                                         {0.0f, 1.0f, 0.0f}) == 0
             ? 0
             : -1;
}

struct CameraMember {
  const char* name;
  TypeCode code;
};

// The order is that of the members in CameraRecord after its base.
constexpr CameraMember kCameraMembers[] = {
    {"lod", kTypeReal32},         {"pov_offset", kTypeVec3},   {"fog_color", kTypeReal32},
    {"fog_start", kTypeReal32},   {"fog_end", kTypeReal32},    {"fog_density", kTypeReal32},
    {"fog_enabled", kTypeBool},   {"linear_fog", kTypeBool},   {"pixel_fog", kTypeBool},
    {"range_fog", kTypeBool},
};

TypeDescriptor* declareCamera(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* base = declareVisobjCamera(types);
  if (base == nullptr) return nullptr;
  TypeDescriptor* owner = types.declareClass("camera", base);
  if (owner == nullptr) return nullptr;
  for (const CameraMember& member : kCameraMembers) {
    types.declareProperty(owner, member.name, member.code, nullptr, nullptr);
  }
  // The first number is the place of pov_offset among the camera's own members, 1 after lod, and
  // the second is the component. Moving pov_offset in the table changes these paths.
  types.declareField(owner, "pov_offset_x", kTypeReal32, {1, 0});
  types.declareField(owner, "pov_offset_y", kTypeReal32, {1, 1});
  types.declareField(owner, "pov_offset_z", kTypeReal32, {1, 2});
  NativeBinder bind(types, owner);
  bind.constructor<&initCamera>();
  bind.destructor<&destroyCamera>();
  bind.method<&cameraForward>("forward");
  bind.method<&cameraBack>("back");
  bind.method<&cameraStrafeLeft>("strafe_left");
  bind.method<&cameraStrafeRight>("strafe_right");
  bind.method<&cameraStrafeUp>("strafe_up");
  bind.method<&cameraStrafeDown>("strafe_down");
  bind.method<&cameraHorizontalForward>("horizontal_forward");
  bind.method<&cameraHorizontalBack>("horizontal_back");
  bind.method<&cameraHorizontalStrafeLeft>("horizontal_strafe_left");
  bind.method<&cameraHorizontalStrafeRight>("horizontal_strafe_right");
  bind.method<&cameraYaw>("yaw");
  bind.method<&cameraPitch>("pitch");
  bind.method<&cameraRoll>("roll");
  return cache.keep(types, owner);
}

const DeclarerRegistrar cameraClassRegistrar("camera", declareCamera);

}  // namespace

void initCamera(CameraRecord* camera) {
  if (camera == nullptr) return;
  // The base is set up first, so that the orientation and the render callback given below stand
  // over whatever it put there.
  initVisobjCamera(&camera->base);
  camera->base.orientation = {0.0f, 0.0f, 0.0f, 1.0f};
  camera->lod = 40.0f;
  camera->povOffset = {0.0f, 1.0f, -3.0f};
  // The colour's bits are copied, not converted: a conversion would store 4294967296.0, whose bits
  // are another colour. As a float these bits are a NaN, so comparing the member as a number fails
  // even against itself.
  const uint32_t white = 0xFFFFFFFFu;
  std::memcpy(&camera->fogColor, &white, sizeof white);
  camera->fogStart = 50.0f;
  camera->fogEnd = 100.0f;
  camera->fogDensity = 0.01f;
  camera->fogEnabled = false;
  camera->linearFog = true;
  camera->pixelFog = false;
  camera->rangeFog = false;
  camera->base.base.base.renderCallback = &cameraListenerUpdate;
}

void destroyCamera(CameraRecord* camera) {
  if (camera != nullptr) visobjReleaseMeshComponents(&camera->base.base.base);
}

// Camera space has -z ahead, +x to the right and +y up, so forward is a negative z. A negative d
// moves the opposite way.
void cameraForward(CameraRecord* c, float d) { move(c, {0.0f, 0.0f, -d}, false); }
void cameraBack(CameraRecord* c, float d) { move(c, {0.0f, 0.0f, d}, false); }
void cameraStrafeLeft(CameraRecord* c, float d) { move(c, {-d, 0.0f, 0.0f}, false); }
void cameraStrafeRight(CameraRecord* c, float d) { move(c, {d, 0.0f, 0.0f}, false); }
void cameraStrafeUp(CameraRecord* c, float d) { move(c, {0.0f, d, 0.0f}, false); }
void cameraStrafeDown(CameraRecord* c, float d) { move(c, {0.0f, -d, 0.0f}, false); }
void cameraHorizontalForward(CameraRecord* c, float d) { move(c, {0.0f, 0.0f, -d}, true); }
void cameraHorizontalBack(CameraRecord* c, float d) { move(c, {0.0f, 0.0f, d}, true); }
void cameraHorizontalStrafeLeft(CameraRecord* c, float d) { move(c, {-d, 0.0f, 0.0f}, true); }
void cameraHorizontalStrafeRight(CameraRecord* c, float d) { move(c, {d, 0.0f, 0.0f}, true); }
void cameraYaw(CameraRecord* c, float degrees) { rotate(c, {0.0f, 1.0f, 0.0f}, degrees); }
void cameraPitch(CameraRecord* c, float degrees) { rotate(c, {1.0f, 0.0f, 0.0f}, degrees); }
void cameraRoll(CameraRecord* c, float degrees) { rotate(c, {0.0f, 0.0f, 1.0f}, degrees); }

}  // namespace quarix
