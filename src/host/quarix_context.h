#pragma once
// The one process-wide context that every subsystem reaches through
// `quarixContext()`: the command-line state, the start script, the process's
// paths and version, the intern table, the platform flags, the script
// records SYSTEM, IO and WINDOW, and the services that a windowed load makes.

#include <string>
#include <vector>

#include "host/platform_flags.h"
#include "support/service_registry.h"

namespace quarix {

class Renderer;
class WindowManager;
class TouchManager;
class Shader;

// A service of the registry under the context's name for it: reading looks
// it up, assigning installs it (null removes it), so the context and
// services().find<T>() can never disagree.
template <typename T>
class ContextService {
public:
  ContextService() = default;
  ContextService(const ContextService&) = delete;
  ContextService& operator=(const ContextService&) = delete;

  ContextService& operator=(T* service) {
    services().install<T>(service);
    return *this;
  }
  T* get() const { return services().find<T>(); }
  operator T*() const { return get(); }
  T* operator->() const { return get(); }
};

class QuarixContext {
public:
  QuarixContext();
  virtual ~QuarixContext() = default;
  QuarixContext(const QuarixContext&) = delete;
  QuarixContext& operator=(const QuarixContext&) = delete;

  // The id of a name in the intern table (ids start at 1); the base has no table.
  virtual int intern(const std::string& name);
  // The name of an id; "" for an id never handed out.
  virtual std::string internedName(int id);
  // A new shader for the renderer in use, or null.
  virtual Shader* createShader();
  // The per-frame update of the audio back ends.
  virtual int updateAudio();
  virtual int reserved();
  // Called once right before the main loop starts.
  virtual int beforeMainLoop();

  // Command-line state.
  std::string rendererOption = "auto";
  std::string compilePath;
  std::string touchOption = "auto";
  bool fullscreen = false;
  bool vsync = false;
  bool fsaa = false;
  bool notFast = false;

  // The start script, further windowless start scripts, and the process's facts.
  std::u16string scriptPath;
  std::vector<std::u16string> extraScriptPaths;
  std::u16string programPath;
  std::vector<std::u16string> arguments;
  std::u16string workingDirectory;
  std::u16string versionText;

  // The services a windowed load makes, kept in the service registry; null
  // until then.
  ContextService<Renderer> renderer;
  ContextService<WindowManager> windowManager;
  ContextService<TouchManager> touchManager;

  // The script records of the process, allocated by createContext.
  void* systemRecord = nullptr;
  void* ioRecord = nullptr;
  void* windowRecord = nullptr;

  PlatformFlags flags;
  // Always null on this platform: the window has no host parent.
  void* hostParentWindow = nullptr;
};

// The platform form of the context, the one createContext makes.
class QuarixContext_Impl : public QuarixContext {
public:
  int intern(const std::string& name) override;
  std::string internedName(int id) override;
  Shader* createShader() override;
  int updateAudio() override;
  int reserved() override;
  int beforeMainLoop() override;
};

// Sizes of the process records, which the runtime library's class layouts give.
struct ContextRecordSizes {
  size_t system = 0;
  size_t io = 0;
  size_t window = 0;
};

// Makes the context once (later calls return it) and allocates the SYSTEM,
// IO and WINDOW records in the given sizes, scanned by the collector.
QuarixContext& createContext(const ContextRecordSizes& sizes = {});
// The context; createContext must have run.
QuarixContext& quarixContext();
bool hasQuarixContext();

}  // namespace quarix
