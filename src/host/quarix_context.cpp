#include "host/quarix_context.h"

#include <cstring>

#include "media/audio/audio_player.h"
#include "media/video/native_movie_player.h"
#include "script/name_table.h"
#include "renderers/opengl/glsl_shader.h"
#include "support/memory.h"

namespace quarix {
namespace {

QuarixContext* globalContext = nullptr;

// Records are scanned by the collector but never freed; they start zeroed.
void* allocateRecord(size_t size) {
  if (size == 0) return nullptr;
  void* record = gcMallocUncollectable(size);
  if (record) std::memset(record, 0, size);
  return record;
}

}  // namespace

QuarixContext::QuarixContext() = default;

int QuarixContext::intern(const std::string&) { return -1; }
std::string QuarixContext::internedName(int) { return "(null)"; }
Shader* QuarixContext::createShader() { return nullptr; }
int QuarixContext::updateAudio() { return -1; }
int QuarixContext::reserved() { return -1; }
int QuarixContext::beforeMainLoop() { return -1; }

// One process-wide table serves the compiler, the natives and the context.
int QuarixContext_Impl::intern(const std::string& name) { return internName(name); }
std::string QuarixContext_Impl::internedName(int id) { return quarix::internedName(id); }
// GLSL under OpenGL; no other renderer with shaders exists here.
Shader* QuarixContext_Impl::createShader() {
  if (flags.get(PlatformFlag::OpenGl)) return new GLSLShader();
  return nullptr;
}
int QuarixContext_Impl::updateAudio() {
  updateAllAudioPlayers();
  // The window players draw their new pictures and tell of their ends.
  updateAllNativeMoviePlayers();
  return 0;
}
int QuarixContext_Impl::reserved() { return 0; }
int QuarixContext_Impl::beforeMainLoop() { return 0; }

QuarixContext& createContext(const ContextRecordSizes& sizes) {
  if (globalContext == nullptr) globalContext = new QuarixContext_Impl();
  QuarixContext& context = *globalContext;
  if (context.systemRecord == nullptr) context.systemRecord = allocateRecord(sizes.system);
  if (context.ioRecord == nullptr) context.ioRecord = allocateRecord(sizes.io);
  if (context.windowRecord == nullptr) context.windowRecord = allocateRecord(sizes.window);
  return context;
}

QuarixContext& quarixContext() { return *globalContext; }
bool hasQuarixContext() { return globalContext != nullptr; }

}  // namespace quarix
