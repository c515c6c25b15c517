/*
 * Plays a movie into a child window of its own. open makes the window, the player and its two
 * buffers, then starts the engine, whose decoding thread calls prepare to aim a picture at the
 * back buffer and show to publish it. On the window thread, update takes the newest picture, draws
 * it through present, stretched if need be, and handles the end of the media. The players sit in
 * one list per kind, which updateAllNativeMoviePlayers walks.
 */
#include "media/video/native_movie_player.h"

#include <algorithm>

#include "media/audio/audio_events.h"
#include "media/video/player_list.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/service_registry.h"
#include "support/text_encoding.h"
#include "window/child_windows.h"

namespace quarix {
namespace {


struct NativeLists {
  // Set first when the lists go at the end of the run: the engine's window
  // may be gone, and the child windows go with it.
  bool ending = false;
  PlayerList<NativeMoviePlayer> bgr{"NativeMoviePlayerListBgr"};
  PlayerList<NativeMoviePlayer> rgba{"NativeMoviePlayerListRgba"};
  // A destructor's body runs before the members are destroyed, so the players deleted by the two
  // lists already find this true.
  ~NativeLists() { ending = true; }
};

NativeLists& lists() {
  static NativeLists made;
  return made;
}

PlayerList<NativeMoviePlayer>& listOf(MovieLayout kind) {
  return kind == MovieLayout::kBgrBottomUp ? lists().bgr : lists().rgba;
}

ChildWindows* childWindows() { return services().find<ChildWindows>(); }

// Engine times are 64-bit, the interface's 32-bit: -5 becomes 0 and 3000000000 becomes 2147483647.
int32_t clampedMilliseconds(int64_t milliseconds) {
  return static_cast<int32_t>(std::clamp<int64_t>(milliseconds, 0, INT32_MAX));
}

}  // namespace

NativeMoviePlayer* NativeMoviePlayer::open(const std::u16string& name, MovieLayout kind, void* owner) {
  const std::string shown = wideStringToUtf8(name);
  ChildWindows* windows = childWindows();
  if (windows == nullptr) {
    logPrintf(kLogWarning, "native_video: cannot open '%s': the engine's window is not open", shown.c_str());
    return nullptr;
  }
  std::string error;
  std::unique_ptr<MovieEngine> engine = MovieEngine::open(name, error);
  if (!engine) {
    logPrintf(kLogWarning, "native_video: cannot open '%s': %s", shown.c_str(), error.c_str());
    // Only the BGR kind gives up here; the other goes on without an engine, and the methods below
    // test for that.
    if (kind == MovieLayout::kBgrBottomUp) return nullptr;
    logPrintf(kLogWarning, "%s", "Could not get movie from file.");
  }
  // A player without a movie has a window of no size, which stays unmapped.
  const int32_t width = engine ? engine->width() : 0;
  const int32_t height = engine ? engine->height() : 0;
  const uint32_t window = windows->create(0, 0, width, height);
  if (window == 0) {
    logPrintf(kLogWarning, "native_video: cannot open '%s': no child window could be made", shown.c_str());
    return nullptr;
  }
  auto* player = new NativeMoviePlayer(kind, window, std::move(engine));
  player->owner = owner;
  // Without a movie there is nothing to buffer or decode: hasVideo stays false and durationMs 0.
  if (!player->engine_) return player;
  // Four bytes a pixel at the movie's size, so 640x480 takes 1228800 bytes a picture.
  if (!player->frames_.allocate(static_cast<int64_t>(width) * height * 4, false)) {
    logPrintf(kLogWarning, "native_video: cannot open '%s': no memory for its %dx%d pictures", shown.c_str(), width,
              height);
    // The destructor takes the player off its list and destroys the child window.
    delete player;
    return nullptr;
  }
  player->hasVideo = true;
  player->hasAudio = player->engine_->hasSound();
  player->durationMs = clampedMilliseconds(player->engine_->durationMs());
  player->engine_->setGain(movieGain(kind, player->volume));
  // Comes last, because the decoding thread may call prepare and show from here on and needs the
  // buffers in place.
  player->engine_->begin(player, kind == MovieLayout::kRgbaTopDown);
  return player;
}

// The base is initialised before the members, so it reads the engine's size before the pointer is
// moved away. videoWidth_ and videoHeight_ keep the movie's size, while width and height later
// follow the window.
NativeMoviePlayer::NativeMoviePlayer(MovieLayout kind, uint32_t childWindow, std::unique_ptr<MovieEngine> engine)
    : NativeMediaCommon(childWindow, engine ? engine->width() : 0, engine ? engine->height() : 0),
      kind_(kind),
      engine_(std::move(engine)),
      videoWidth_(width),
      videoHeight_(height) {
  logPrintf(21, "NativeMoviePlayer::NativeMoviePlayer");
  listOf(kind_).add(this);
}

NativeMoviePlayer::~NativeMoviePlayer() {
  // The thread goes before the buffers it writes.
  engine_.reset();
  // During the run the window goes with its player, provided the service is still there and still
  // knows the window.
  if (!lists().ending) {
    ChildWindows* windows = childWindows();
    if (windows != nullptr && windows->exists(window)) windows->destroy(window);
  }
  listOf(kind_).remove(this);
  logPrintf(21, "NativeMoviePlayer::~NativeMoviePlayer");
}

int32_t NativeMoviePlayer::update() {
  if (!engine_) return 0;
  ChildWindows* windows = childWindows();
  const FrameExchange::Frame frame = frames_.take();
  int32_t windowWidth = 0, windowHeight = 0;
  if (windows != nullptr && windows->size(window, windowWidth, windowHeight)) {
    // The drawn size starts at 0x0, so the first picture counts as resized. It changes only after
    // a successful draw, so a failed one is tried again next turn.
    const bool resized = windowWidth != drawnWidth_ || windowHeight != drawnHeight_;
    // stop sets the size to 0x0; the state test keeps the window's size from filling it in again.
    if (resized && windowWidth > 0 && windowHeight > 0 && state != kNativeMediaStopped) {
      width = windowWidth;
      height = windowHeight;
    }
    const bool exposed = windows->takeExposed(window);
    if (frame.pixels != nullptr && (frame.fresh || exposed || resized)) {
      present(frame.pixels, windowWidth, windowHeight);
    }
  }
  // Handled even when the window is gone, so the owner still hears of the end.
  if (engine_->takeEnd()) {
    if (owner != nullptr) {
      if (AudioEventPoster* events = services().find<AudioEventPoster>()) events->postComplete(owner);
    }
    if (looping) {
      // The state stays as it was when looping; otherwise pause sets it to paused.
      seek(0);
    } else {
      pause();
    }
  }
  return 0;
}

// Draws at the window's size, passing the movie's own pixels straight on when the sizes match.
void NativeMoviePlayer::present(const uint8_t* pixels, int32_t toWidth, int32_t toHeight) {
  ChildWindows* windows = childWindows();
  if (windows == nullptr || toWidth <= 0 || toHeight <= 0) return;
  const int64_t rowBytes = static_cast<int64_t>(videoWidth_) * 4;
  const uint8_t* shown = pixels;
  if (toWidth != videoWidth_ || toHeight != videoHeight_) {
    shown = stretch_.scale(pixels, videoWidth_, videoHeight_, rowBytes, toWidth, toHeight);
    if (shown == nullptr) {
      // The drawn size is not updated on this path, so update comes back every turn; the flag
      // keeps the warning to one per player.
      if (!tooLargeLogged_) {
        logPrintf(kLogWarning, "native_video: the movie cannot be drawn into a window of %dx%d pixels", toWidth,
                  toHeight);
        tooLargeLogged_ = true;
      }
      return;
    }
  }
  // The row length follows the buffer in use: a movie 640 wide has rows of 2560 bytes, its copy
  // scaled to 320 has rows of 1280.
  const int64_t shownRow = shown == pixels ? rowBytes : static_cast<int64_t>(toWidth) * 4;
  if (windows->present(window, shown, toWidth, toHeight, shownRow)) {
    drawnWidth_ = toWidth;
    drawnHeight_ = toHeight;
  }
}

int32_t NativeMoviePlayer::play() {
  if (!engine_) return -1;
  state = kNativeMediaPlaying;
  engine_->play();
  return 0;
}

int32_t NativeMoviePlayer::pause() {
  if (!engine_) return -1;
  state = kNativeMediaPaused;
  engine_->pause();
  return 0;
}

// Answers success where the base would answer -1; the pausing in stop is done by pause.
int32_t NativeMoviePlayer::halt() { return 0; }

int32_t NativeMoviePlayer::seek(uint32_t milliseconds) {
  if (!engine_) return -1;
  engine_->seek(static_cast<int64_t>(milliseconds));
  return 0;
}

int32_t NativeMoviePlayer::position(int32_t& milliseconds) {
  if (!engine_) return -1;
  milliseconds = clampedMilliseconds(engine_->positionMs());
  return 0;
}

int32_t NativeMoviePlayer::duration(int32_t& milliseconds) {
  if (!engine_) return -1;
  milliseconds = durationMs;
  return 0;
}

// volume keeps the value as given, while the engine gets the gain for the kind: for the BGR kind,
// 1.5 is stored but heard as 1.
int32_t NativeMoviePlayer::setVolume(float value) {
  if (!engine_) return -1;
  volume = value;
  engine_->setGain(movieGain(kind_, value));
  return 0;
}

// Runs on the decoding thread. Both kinds use the same top-down BGRX layout at the movie's size,
// since stretching is left to the window thread.
bool NativeMoviePlayer::prepare(MovieDecoder& decoder) {
  uint8_t* back = frames_.back();
  if (back == nullptr) return false;
  decoder.scaleInto(back, static_cast<int64_t>(videoWidth_) * 4, videoWidth_, videoHeight_,
                    PictureLayout::kBgrx32TopDown);
  return true;
}

void NativeMoviePlayer::show(int64_t timeMs) {
  // Stamps always rise, even within one millisecond: two pictures at clock 500 get 501 and 502.
  lastStamp_ = std::max(currentMilliseconds() + 1, lastStamp_ + 1);
  frames_.publish(lastStamp_, clampedMilliseconds(timeMs), elapsedMilliseconds());
}

const std::vector<NativeMoviePlayer*>& nativeMoviePlayers(MovieLayout kind) { return listOf(kind).players(); }

void updateAllNativeMoviePlayers() {
  for (MovieLayout kind : {MovieLayout::kBgrBottomUp, MovieLayout::kRgbaTopDown}) {
    // Walks a copy, so a list that grows during an update does not upset the loop; a player added
    // meanwhile waits for the next turn.
    const std::vector<NativeMoviePlayer*> players = listOf(kind).players();
    for (NativeMoviePlayer* player : players) player->update();
  }
}

}  // namespace quarix
