// Audio CDs read through libcdio: its drivers find the drives and read the
// discs, its image driver reads a cue sheet and the image it names.
#include "media/audio/cd/cd_sound.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <bit>
#include <mutex>
#include <vector>

#include "media/audio/cd/cddb_query.h"
#include "support/log.h"
#include "support/paths.h"

namespace quarix {
namespace {

constexpr int kFramesPerSector = CDIO_CD_FRAMESIZE_RAW / 4;  // 588 stereo 16-bit frames
// Reading ahead spares a drive access for each sector; 16 sectors hold 9408 frames, about 213 ms.
constexpr int kSectorsPerRead = 16;

// A track's first sector and its length in stereo frames, not in sectors.
struct CdTrack {
  lsn_t first = 0;
  int64_t frames = 0;
};

// The library's own messages would go to standard error; what the player
// reports is its own line, so they go to the verbose log.
void quietLibrary() {
  // The handler belongs to the whole process, so it is installed once however many discs are
  // opened.
  static std::once_flag once;
  std::call_once(once, [] {
    cdio_log_set_handler([](cdio_log_level_t, const char message[]) { logPrintf(kLogVerbose, "cd: %s", message); });
  });
}

// The sectors of the audio tracks, as 44.1 kHz 16-bit stereo, one track at a time.
class CdDecoder final : public AudioDecoder {
public:
  // Takes over cd, which the destructor destroys. tracks must not be empty, because lengthFrames
  // and read index it unchecked; openDisc refuses a disc without audio tracks.
  CdDecoder(CdIo_t* cd, std::vector<CdTrack> tracks, std::string query, int outputChannels, std::string source)
      : cd_(cd), tracks_(std::move(tracks)), outputChannels_(outputChannels), source_(std::move(source)) {
    tags_.emplace("CDDB_QUERY", std::move(query));
  }
  ~CdDecoder() override { cdio_destroy(cd_); }

  int32_t sampleRate() const override { return 44100; }
  int32_t sourceChannels() const override { return 2; }
  int64_t lengthFrames() const override { return tracks_[current_].frames; }
  const std::string& containerName() const override { return containerName_; }
  std::map<std::string, std::string> metadata() const override { return tags_; }
  int32_t subSoundCount() const override { return static_cast<int32_t>(tracks_.size()); }

  // A bad index leaves the current track and position as they were. The sector cache needs no
  // reset, since it is keyed by sector numbers of the whole disc.
  bool selectSubSound(int32_t index) override {
    if (index < 0 || index >= subSoundCount()) return false;
    current_ = index;
    position_ = 0;
    return true;
  }

  bool seekFrame(int64_t frame) override {
    // A frame equal to the length is allowed; the next read then gives 0.
    position_ = std::clamp<int64_t>(frame, 0, tracks_[current_].frames);
    return true;
  }

  // Returns fewer frames than asked only at the end of the track or at an unreadable sector.
  // AudioPlayer::decode takes a short count as its sign to loop or to go on to the next track.
  size_t read(float* out, size_t frames) override {
    const CdTrack& track = tracks_[current_];
    size_t done = 0;
    while (done < frames && position_ < track.frames) {
      // Position 1500 lies in the track's sector 2 (1500 / 588), at frame 324 within it.
      const lsn_t sector = track.first + static_cast<lsn_t>(position_ / kFramesPerSector);
      const int16_t* samples = sectorSamples(sector, track);
      if (samples == nullptr) {
        // A sector that cannot be read ends the track.
        position_ = track.frames;
        break;
      }
      const int64_t at = position_ % kFramesPerSector;
      // Each round stops at the nearest of three limits: the sector's end, the track's end and the
      // space left in out. From frame 324 at most 264 frames are copied.
      const auto count = static_cast<size_t>(std::min<int64_t>({kFramesPerSector - at, track.frames - position_,
                                                                static_cast<int64_t>(frames - done)}));
      const int16_t* from = samples + at * 2;
      float* into = out + done * static_cast<size_t>(outputChannels_);
      for (size_t i = 0; i < count; ++i) {
        // Dividing by 32768 maps -32768 to -1.0 and keeps the largest sample just below 1.0.
        const float left = static_cast<float>(from[2 * i]) / 32768.0f, right = static_cast<float>(from[2 * i + 1]) / 32768.0f;
        if (outputChannels_ == 2) {
          into[2 * i] = left;
          into[2 * i + 1] = right;
        } else {
          // The mean of both sides, so that two full-scale channels still fit the range.
          into[i] = 0.5f * (left + right);
        }
      }
      done += count;
      position_ += static_cast<int64_t>(count);
    }
    return done;
  }

private:
  // The samples of one sector, read with the next few of its track.
  const int16_t* sectorSamples(lsn_t sector, const CdTrack& track) {
    // The pointer returned leads into cached_, so it holds only until the next call that reads
    // from the disc.
    if (sector < cachedFirst_ || sector >= cachedFirst_ + cachedCount_) {
      const lsn_t trackEnd = track.first + static_cast<lsn_t>((track.frames + kFramesPerSector - 1) / kFramesPerSector);
      // The run stops at the track's end, so sectors of a following track, which may hold data,
      // are not asked for.
      int count = std::min<int>(kSectorsPerRead, trackEnd - sector);
      cached_.resize(static_cast<size_t>(kSectorsPerRead) * kFramesPerSector * 2);
      // A run that fails may hold one bad sector: the sector alone is tried.
      if (cdio_read_audio_sectors(cd_, cached_.data(), sector, static_cast<uint32_t>(count)) != DRIVER_OP_SUCCESS) {
        count = 1;
        if (cdio_read_audio_sectors(cd_, cached_.data(), sector, 1) != DRIVER_OP_SUCCESS) {
          logPrintf(kLogWarning, "audio: cannot read sector %d of '%s'", static_cast<int>(sector), source_.c_str());
          // The failed reads may have overwritten the buffer, so the cache is marked empty; with a
          // count of 0 no sector matches it.
          cachedCount_ = 0;
          return nullptr;
        }
      }
      cachedFirst_ = sector;
      cachedCount_ = count;
      // The disc's samples are little-endian.
      if constexpr (std::endian::native == std::endian::big) {
        for (int16_t& s : cached_) s = static_cast<int16_t>(static_cast<uint16_t>(s) >> 8 | static_cast<uint16_t>(s) << 8);
      }
    }
    return cached_.data() + static_cast<size_t>(sector - cachedFirst_) * kFramesPerSector * 2;
  }

  CdIo_t* cd_;
  std::vector<CdTrack> tracks_;
  int outputChannels_;
  std::string source_;
  std::string containerName_ = "cdda";
  std::map<std::string, std::string> tags_;
  int32_t current_ = 0;
  int64_t position_ = 0;
  std::vector<int16_t> cached_;
  lsn_t cachedFirst_ = 0;
  int cachedCount_ = 0;
};

// Splits a sector address at 75 sectors a second: 10000 becomes 2 minutes, 13 seconds and 25
// frames.
void setEntry(CdTableOfContents& toc, int i, lba_t lba) {
  toc.minutes[i] = lba / (60 * CDIO_CD_FRAMES_PER_SEC);
  toc.seconds[i] = lba / CDIO_CD_FRAMES_PER_SEC % 60;
  toc.frames[i] = lba % CDIO_CD_FRAMES_PER_SEC;
}

// Takes the opened disc (and destroys it when it is no sound).
std::unique_ptr<AudioDecoder> openDisc(CdIo_t* cd, const std::string& source, int outputChannels, std::string& error) {
  const track_t first = cdio_get_first_track_num(cd);
  const track_t count = cdio_get_num_tracks(cd);
  // The upper limit on count keeps the entries written below within the table.
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0 ||
      count > CdTableOfContents::kMostTracks) {
    cdio_destroy(cd);
    error = "the disc's table of contents cannot be read";
    return nullptr;
  }
  const lba_t leadOut = cdio_get_track_lba(cd, CDIO_CDROM_LEADOUT_TRACK);
  // The address must cover the 150 sectors of the pregap, which are subtracted below to get the
  // sector number.
  if (leadOut == CDIO_INVALID_LBA || leadOut < CDIO_PREGAP_SECTORS) {
    cdio_destroy(cd);
    error = "the disc's table of contents cannot be read";
    return nullptr;
  }
  CdTableOfContents toc;
  toc.trackCount = count;
  // The lead-out goes into the entry after the last track.
  setEntry(toc, count, leadOut);
  // An image shorter than its cue sheet says ends at its last sector.
  const lsn_t end = leadOut - CDIO_PREGAP_SECTORS;
  std::vector<CdTrack> tracks;
  for (int i = 0; i < count; ++i) {
    // Numbers run on from the disc's first track, which need not be 1.
    const auto number = static_cast<track_t>(first + i);
    const lba_t lba = cdio_get_track_lba(cd, number);
    if (lba == CDIO_INVALID_LBA || lba < 0) {
      cdio_destroy(cd);
      error = "the disc's table of contents cannot be read";
      return nullptr;
    }
    // Data tracks are entered too, as the query is built from the whole table. Only audio tracks
    // reach tracks, so sub-sound indexes count those alone.
    setEntry(toc, i, lba);
    if (cdio_get_track_format(cd, number) != TRACK_FORMAT_AUDIO) continue;
    // end is one past the last sector, so end - 1 is the last one a track may use; a track
    // starting beyond it is left out.
    const lsn_t start = cdio_get_track_lsn(cd, number), last = std::min(cdio_get_track_last_lsn(cd, number), end - 1);
    if (start == CDIO_INVALID_LSN || last < start) continue;
    tracks.push_back({start, static_cast<int64_t>(last - start + 1) * kFramesPerSector});
  }
  if (tracks.empty()) {
    cdio_destroy(cd);
    error = "the disc has no audio track";
    return nullptr;
  }
  // From here the decoder owns cd; each failure above destroys it before returning.
  return std::make_unique<CdDecoder>(cd, std::move(tracks), cddbQueryString(toc), outputChannels, source);
}

char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

}  // namespace

bool isAudioCdName(const std::u16string& name) {
  // Exactly a letter and a colon, in either case: "d:" is a drive, while a longer path on it is
  // not.
  return name.size() == 2 && upper(name[0]) >= u'A' && upper(name[0]) <= u'Z' && name[1] == u':';
}

bool isCueSheetName(const std::u16string& name) {
  const char16_t* extension = fileExtension(name);
  if (extension == nullptr) return false;
  std::u16string lower(extension);
  for (char16_t& c : lower) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return lower == u".cue";
}

// Reads name[0] unchecked, so the name must not be empty; isAudioCdName describes the form
// expected.
std::unique_ptr<AudioDecoder> openCdDrive(const std::u16string& name, int outputChannels, std::string& error) {
  quietLibrary();
  const char letter = static_cast<char>(upper(name[0]));
  // No drive letters here: D: is the first drive the system lists.
  const int wanted = letter - 'D';
  std::string device;
  // "A:" to "C:" give a negative index and end in the error below; "E:" gives 1, the second drive.
  if (wanted >= 0) {
    char** devices = cdio_get_devices(DRIVER_DEVICE);
    for (int i = 0; devices != nullptr && devices[i] != nullptr; ++i) {
      // Copied into a string, because the list is freed before the drive is opened.
      if (i == wanted) device = devices[i];
    }
    if (devices != nullptr) cdio_free_device_list(devices);
  }
  if (device.empty()) {
    error = std::string("no CD drive is named ") + letter + ":";
    return nullptr;
  }
  CdIo_t* cd = cdio_open(device.c_str(), DRIVER_DEVICE);
  if (cd == nullptr) {
    error = "no disc can be read in " + device;
    return nullptr;
  }
  return openDisc(cd, device, outputChannels, error);
}

std::unique_ptr<AudioDecoder> openCdImage(const std::string& cuePath, int outputChannels, std::string& error) {
  quietLibrary();
  // Checked first because errno gives the precise reason, such as a missing file, while
  // cdio_open_cue only returns null.
  if (access(cuePath.c_str(), R_OK) != 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  CdIo_t* cd = cdio_open_cue(cuePath.c_str());
  if (cd == nullptr) {
    error = "the cue sheet or the image it names cannot be read";
    return nullptr;
  }
  return openDisc(cd, cuePath, outputChannels, error);
}

}  // namespace quarix
