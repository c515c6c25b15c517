#pragma once
// A Layer is one loaded script program: its code generator state and
// compiled code, its object tree, event queue, focus, tweens, timers and
// frame clock. Layers live on the collected heap and are finalised when
// unreachable; root layers stay reachable through the root layer list.

#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gc/gc_cpp.h>

#include "compiler/grammar/parser_hooks.h"
#include "compiler/cache/code_cache_entry.h"
#include "compiler/codegen/compiled_call.h"
#include "compiler/cache/program_cache_entry.h"
#include "compiler/codegen/types.h"
#include "host/event_posters.h"
#include "host/event_queue.h"
#include "host/focus_capture.h"
#include "host/object_tree.h"
#include "objects/core/script_host.h"
#include "objects/time/timer.h"
#include "objects/time/tween.h"
#include "assets/file_cache.h"
#include "support/memory.h"
#include "net/ipc/service_manager.h"
#include "support/frame_clock.h"
#include "window/event_routing.h"

namespace llvm {
class Function;
}

namespace quarix {

class CodeCache;
class CodeCacheBody;

class ScriptParser;
struct VisobjCameraRecord;

class Layer : public Types,
              public gc_cleanup,
              public ParserHooks,
              public ScriptLayerHost,
              public TimerHost,
              public HandlerInvoker,
              public EventTargetSpace,
              public FocusNatives,
              public Ipc::IpcListener {
public:
  Layer();
  ~Layer() override;

  // Loads the program at `path` (source or compiled bitcode), compiles it,
  // and runs its "on_init" and "main" entry functions. 0 on success, -1 on
  // any failure and always -1 when the "compile" option is set.
  int load(const std::u16string& path, bool windowed);

  // Compiles script text into this layer and runs it once. 0 after the run,
  // -1 when the text had syntax errors or did not compile.
  int32_t eval(const std::string& text) override;

  // Records made while compiling (the material presets) belong to this layer.
  void* recordLayer() override { return this; }

  // The frame clock: a new layer is paused until it is started.
  void pause() { frameClock_.pause(); }
  void resume() { frameClock_.resume(); }
  bool isPaused() const { return frameClock_.isPaused(); }
  // 0 makes the clock free-running.
  void setFrameRate(int32_t rate) { frameClock_.setFrameRate(rate); }
  FrameClock& frameClock() { return frameClock_; }

  // The per-frame steps, in the order the main loop runs them on the window
  // thread (see runLayerTurn). tickFrame waits for the frame, advances the
  // layer time and returns the paused flag.
  bool tickFrame() { return frameClock_.tick(); }
  void updateTweens();
  // Moves every visobj_3d of the root's subtree (null: the whole tree) by
  // its velocity over the last frame time.
  void update3dObjects(const ScriptObject* root);
  // Delivers the queued events, those posted meanwhile included, up to the
  // per-turn limit; the rest waits for the next turn. Returns 0.
  int32_t dispatchEvents();
  void fireTimers();
  // Walks the object tree below `root`, root included (null: the whole
  // tree): recomputes each 2-D object's matrices, inherited tint and
  // visibility, bounds and culling, and with `draw` hands its mesh
  // components to the renderer, clipping through the stencil. With
  // `rootAtOrigin` a given root is drawn at the origin as if it had no
  // parent (render to texture).
  void renderTree(const ScriptObject* root, bool draw, bool rootAtOrigin);
  // The walk of a render into a texture: the root (null: the whole tree) at
  // the origin, and never the outermost walk, so the native windows stay
  // where the window's own frame placed them.
  void renderTreeIntoTexture(const ScriptObject* root);
  // Draws the 3-D scene a camera reached by the 2-D walk shows.
  void renderCamera(VisobjCameraRecord* camera, bool draw);
  // The hits of a camera's scene under a point in window units, farthest
  // first.
  std::vector<void*> hitTestCamera(VisobjCameraRecord* camera, float x, float y);
  // The NATIVE_WINDOW objects the last outermost walk placed, in walk order.
  const std::vector<const ScriptObject*>& nativeWindows() const { return nativeWindows_; }

  // Queues an event from any thread; the layer owns it from here.
  bool postEvent(std::unique_ptr<QuarixEvent> event);
  EventQueue& eventQueue() { return events_; }
  EventPosters& posters() { return posters_; }
  // The posters, one operation per row of the poster table.
#define QUARIX_LAYER_POSTER(Name, handler, shape) QUARIX_POSTER_DECLARATION(Name, shape)
  QUARIX_EVENT_POSTERS(QUARIX_LAYER_POSTER)
#undef QUARIX_LAYER_POSTER
  // A message handed to this layer by the message hub: on_receive aimed at the layer.
  void onMessage(const std::string& text) override { postReceive(nullptr, text); }
  // A copy of the layer's reference to its service manager.
  std::shared_ptr<QuarixRuntime::ServiceManager> serviceManager() const { return serviceManager_; }

  // Mouse capture (window thread only); the focus is set through
  // ScriptLayerHost::setFocus. Both are forgotten when their object leaves
  // the tree.
  void setMouseCapture(const ScriptObject* object) { focus_.setMouseCapture(object); }
  const ScriptObject* mouseCaptureObject() const { return focus_.mouseCaptureObject(); }
  void releaseMouseCapture() { focus_.releaseMouseCapture(); }

  const std::string& name() const { return name_; }
  void setName(const std::string& name) { name_ = name; }
  bool active = true;
  bool renderEnabled = true;
  // The objects the pointer has entered and not yet left (the window's
  // routing keeps it).
  HoverList hoverList;
  // The same for a drag from another program over the window.
  HoverList dragHoverList;
  // The scripts' drop callbacks at a client point: the topmost object under
  // it with "drop_format_supported" (or "drop_text") decides, else the
  // layer's own function; nullopt when neither exists (no opinion).
  std::optional<bool> dropFormatSupported(int32_t x, int32_t y, const std::string& format, const std::string& text);
  std::optional<std::string> dropCaption(int32_t x, int32_t y, const std::string& format);

  void* programRecord() const { return programRecord_; }
  void* serviceManagerRecord() const { return serviceManagerRecord_; }

  // The layer whose compiled code runs, and the layer being compiled, on the calling thread.
  static Layer* running();
  static Layer* compiling();
  void makeRunning();
  void makeCompiling();

  // ParserHooks: what the grammar asks of the layer being compiled.
  std::optional<IncludedSource> parserInclude(const std::string& literal) override;
  std::optional<IncludedSource> parserIncludeOnce(const std::string& literal) override;
  TypeDescriptor* parserFindClass(const std::string& name) override;
  TypeDescriptor* parserDeclareClass(const std::string& name, TypeDescriptor* base) override;
  MemberRecord* parserDeclareInstanceMember(TypeDescriptor* owner, const std::string& name,
                                            TypeDescriptor* instanceClass) override;
  MemberRecord* parserDeclarePendingMember(SyntaxNode node, TypeDescriptor* owner, const std::string& name) override;
  void parserAddMethodDeclaration(SyntaxNode node, TypeDescriptor* owner) override;
  void parserAddEventDeclaration(SyntaxNode node, TypeDescriptor* owner) override;
  void reportRecognitionError(const RecognitionError& error) override;

  // ScriptLayerHost: what the runtime natives ask of the layer that owns a record.
  void setParent(void* parent, void* child) override;
  void removeObject(void* record) override;
  void removeChild(void* parent, void* child) override;
  void* parentOf(void* record) override;
  void* firstChildOf(void* record) override;
  void* lastChildOf(void* record) override;
  void* firstSiblingOf(void* record) override;
  void* lastSiblingOf(void* record) override;
  void* nextSiblingOf(void* record) override;
  void* previousSiblingOf(void* record) override;
  void bringForward(void* record) override;
  void sendBackward(void* record) override;
  void bringToFront(void* record) override;
  void sendToBack(void* record) override;
  std::vector<void*> children(void* record) override;
  std::vector<void*> childrenIfNameof(void* record, const std::string& name) override;
  std::vector<void*> childrenIfTypeof(void* record, const std::string& className) override;
  std::vector<void*> siblings(void* record) override;
  std::vector<void*> siblingsIfNameof(void* record, const std::string& name) override;
  std::vector<void*> siblingsIfTypeof(void* record, const std::string& className) override;
  void setFocus(void* record) override;
  void* focusObject() override;
  // The hit objects under a point in window units, in drawing order
  // (topmost last), as the last render walk left their bounds.
  std::vector<void*> hitTest(float x, float y) override;
  void removeTweensOf(void* record) override;
  void setMouseCaptureObject(void* record) override { setMouseCapture(static_cast<const ScriptObject*>(record)); }
  void clearMouseCaptureObject() override { releaseMouseCapture(); }
  const TypeDescriptor* typeDescriptor(TypeCode code) override;
  using Types::typeDescriptor;
  bool memberOffset(const TypeDescriptor* owner, const std::vector<int32_t>& path, uint64_t* offset) override;
  bool invokeByName(void* record, const std::string& method, const std::vector<VAR*>& arguments) override;
  using Types::invokeByName;

  // TimerHost: the layer's clock and tree for its timers.
  uint32_t timeMilliseconds() override;
  bool isInObjectTree(const TimerRecord* timer) override;
  void postTimer(TimerRecord* timer) override;

  // HandlerInvoker: delivery of an event to the compiled handlers of its name.
  void invokeHandler(const char* name, std::span<const HandlerArgument> arguments) override;
  // EventTargetSpace: a target's 2-D kind and matrices, asked of its own layer.
  bool isObject2d(const ScriptObject& target) override;
  const Mat4* viewMatrix(const ScriptObject& target) override;
  const Mat4* worldMatrix(const ScriptObject& target) override;
  // FocusNatives: the nearest class focus native of an object's class.
  void callClearFocus(const ScriptObject& object) override;
  void callSetFocus(const ScriptObject& object) override;

  // The first object named `name` whose own class is named `className`
  // exactly (both UTF-8): below `object` in pre-order, then the earlier
  // siblings of it and of each ancestor; null: the whole tree in pre-order.
  const ScriptObject* findNamedObject(const ScriptObject* object, const std::string& name,
                                      const std::string& className);

  ObjectTree& objectTree() { return tree_; }
  TweenList& tweens() { return tweens_; }
  TimerList& timers() { return timers_; }

  // Connects the runtime library to the layers: run once at start-up.
  static void installRuntimeHooks();

  // Names included with INCLUDE_ONCE, in order; kept for the layer's life.
  std::vector<std::u16string> includedFiles;

private:
  int loadCompiledProgram(const FileCacheEntry& entry);
  // Takes the program entry's `body` with it; `bitcode` lies inside it.
  int adoptCachedProgram(std::shared_ptr<const CodeCacheBody> body, std::string_view bitcode);
  int compileSourceProgram(const FileCacheEntry& entry, const std::string& streamName);
  // The program entry stored for `key`, when every file it lists reads back
  // as it was; `body` keeps the bytes the entry points into.
  std::optional<ProgramEntry> findCachedProgram(CodeCache& cache, const CodeCacheKey& key,
                                                std::shared_ptr<const CodeCacheBody>& body);
  void storeCachedProgram(CodeCache& cache, const CodeCacheKey& key, const std::vector<IncludedFileRecord>& includes);
  void declareProgramGlobals();
  int writeBitcode(const std::string& path);
  // Ends `compiling` once the program is linked, before any of it runs.
  int startProgram(bool windowed, std::optional<CollectionPause>& compiling);
  void fillProgramRecord();
  std::optional<IncludedSource> readInclude(const std::u16string& name, bool once);

  std::string className(int32_t code);
  std::optional<CompiledResult> callDropCallback(int32_t x, int32_t y, const char* name, TypeCode result,
                                                 const std::vector<const char*>& texts);

  std::string name_;
  FrameClock frameClock_;
  ObjectTree tree_;
  // The tree's join count when the step of 3-D objects last found none in
  // the whole tree: until another object joins, there is none to step.
  uint64_t no3dObjectsAtJoin_ = ~uint64_t{0};
  FocusCapture focus_;
  EventQueue events_;
  EventPosters posters_{events_, focus_, this};
  TweenList tweens_;
  TimerList timers_;
  void* programRecord_ = nullptr;
  void* serviceManagerRecord_ = nullptr;
  std::shared_ptr<QuarixRuntime::ServiceManager> serviceManager_;
  FileCachePointer scriptEntry_;
  // While the program's source is parsed: every file its includes read.
  std::vector<IncludedFileRecord>* includeRecord_ = nullptr;
  ModuleTracker programTracker_;
  int evaluationCount_ = 0;
  int evaluationDepth_ = 0;  // evaluations running inside one another
  // The clip objects of the clipped objects being drawn, innermost last;
  // empty between frames.
  std::vector<const ScriptObject*> clipStack_;
  void walk2d(const ScriptObject* root, bool draw, bool rootAtOrigin);
  int renderDepth_ = 0;
  bool keepingNativeWindows_ = false;
  std::vector<const ScriptObject*> nativeWindows_;
  std::vector<const ScriptObject*> previousNativeWindows_;
};

// Creates a layer and loads `path` into it; null when the load failed.
Layer* loadLayer(const std::u16string& path, bool windowed);

}  // namespace quarix
