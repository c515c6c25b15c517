// The text layout benchmark's windowless side, through the process's layout
// engine and a glyph cache of DejaVu Sans on an atlas whose renderer takes
// the uploads (and keeps nothing), as in a window.
// First a paragraph of 1,000 characters of words, word-wrapped in a box 400
// wide at size 12, changed and laid out again (layout and alignment, as
// assigning a text does) REPETITIONS times, each a text the last did not
// have: CPU ms per re-layout (this thread's), median and range; the sum of
// the glyphs' positions keeps every layout in use.
// Then the texts of the windowed scenes (page, labels, document) laid out
// at their sizes and boxes for FRAMES frames of change each: the glyphs the
// cache rendered against the keys (code, size, style) it holds.
//   bench_text_layout [REPETITIONS [FRAMES]]   (2000, 100)
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "renderers/atlas/texture_atlas.h"
#include "renderers/renderer.h"
#include "renderers/texture.h"
#include "text/glyph_cache.h"
#include "text/glyph_raster.h"
#include "text/style_record.h"
#include "text/text_layout.h"

namespace {

using namespace quarix;

constexpr double kTargetMs = 0.2;
constexpr const char* kWords =
    "the of and to in is you that it he was for on are as with his they at be this have from or one had by word "
    "but not what all were we when your can said there use an each which she do how their if will up other about "
    "out many then them these so some her would make like him into time has look two more write go see number no "
    "way could people my than first water been call who oil its now find long down day did get come made may part";
constexpr std::u16string_view kLetters = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

double threadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Takes the atlas's pages and uploads and keeps nothing.
class UploadSink final : public Renderer {
public:
  Texture* textureCreate(int32_t format, int32_t flags, int32_t width, int32_t height) override {
    return new Texture(format, flags, width, height);
  }
  int textureDrop(Texture*) override { return 0; }
  int textureUpdateRect(Texture*, int32_t, int32_t, int32_t, int32_t, const void*) override { return 0; }
};

class CacheGlyphs final : public GlyphSource {
public:
  explicit CacheGlyphs(GlyphCache& cache) : cache_(cache) {}
  const Glyph* glyph(const StyleRecord& style, int32_t code, float* scale) override {
    return cache_.getGlyph(&style, code, scale);
  }

private:
  GlyphCache& cache_;
};

class NoStyles final : public StyleFinder {
public:
  const StyleRecord* findStyle(std::u16string_view) override { return nullptr; }
};

std::vector<std::u16string> words() {
  std::vector<std::u16string> list;
  std::u16string word;
  for (const char* c = kWords;; ++c) {
    if (*c == ' ' || *c == '\0') {
      list.push_back(word);
      word.clear();
      if (*c == '\0') return list;
    } else {
      word += static_cast<char16_t>(*c);
    }
  }
}

// The default family at the size, as a script's style with only its size set.
StyleRecord sized(float size) {
  StyleRecord style{};
  style.header.nameRef = -1;
  setStyleDefaults(&style);
  style.fontSize = size;
  style.changed = kStyleFontSize;
  return style;
}

// Words from the list, word k being (k * 13 + shift), joined by spaces (a
// line feed before every hundredth when `paragraphs`) up to `length`
// units, cut there: document.q's text.
std::u16string wordsText(const std::vector<std::u16string>& list, size_t length, size_t shift, bool paragraphs) {
  std::u16string made;
  for (size_t k = 0; made.size() < length; ++k) {
    if (k > 0) made += paragraphs && k % 100 == 0 ? u'\n' : u' ';
    made += list[(k * 13 + shift) % list.size()];
  }
  made.resize(length);
  return made;
}

// text_of in text_layout.q: 50 words of the list from word i * 7 + shift.
std::u16string pageText(const std::vector<std::u16string>& list, size_t i, size_t shift) {
  std::u16string made;
  for (size_t k = 0; k < 50; ++k) {
    if (k > 0) made += u' ';
    made += list[(i * 7 + k * 13 + shift) % list.size()];
  }
  return made;
}

class Layouts {
public:
  explicit Layouts(GlyphCache& cache) : glyphs_(cache) {}

  // Lays the text out in the box, as a text object does when its text is
  // assigned, and answers the sum of its glyphs' positions.
  double lay(std::u16string_view text, const StyleRecord& style, float width, float height, int32_t firstLine = 0) {
    working_.assign(text);
    working_ += u'\n';
    request_.text = working_;
    request_.baseStyle = &style;
    request_.width = width;
    request_.height = height;
    request_.firstVisibleLine = firstLine;
    request_.wordWrap = true;
    layoutText(request_, glyphs_, styles_, result_);
    alignTextLines(width, result_);
    double sum = 0;
    for (const TextLine& line : result_.lines) {
      for (const TextSpan& span : line.spans) {
        for (const TextGlyph& record : span.glyphs) sum += line.x + span.x + record.x + line.y;
      }
    }
    return sum;
  }
  int32_t lineCount() const { return result_.lineCount; }

private:
  CacheGlyphs glyphs_;
  NoStyles styles_;
  LayoutRequest request_;
  LayoutResult result_;
  std::u16string working_;
};

double percentile(std::vector<double> sorted, double p) {
  return sorted[static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int frames = argc > 2 ? std::atoi(argv[2]) : 100;
  if (repetitions < 1 || frames < 1) {
    std::fprintf(stderr, "usage: bench_text_layout [REPETITIONS [FRAMES]]\n");
    return 2;
  }
  UploadSink sink;
  TextureAtlas atlas(&sink);
  GlyphCache cache(atlas);
  Layouts layouts(cache);
  const std::vector<std::u16string> list = words();
  const StyleRecord twelve = sized(12);
  const StyleRecord ten = sized(10);

  // Every text made before the clock runs; the first layout renders the
  // paragraph's glyphs, so it is not counted.
  std::vector<std::u16string> paragraphs;
  for (int r = 0; r <= repetitions; ++r) paragraphs.push_back(wordsText(list, 1000, static_cast<size_t>(r), false));
  double checksum = layouts.lay(paragraphs[0], twelve, 400, 100000);
  if (checksum == 0) {
    std::fprintf(stderr, "text layout bench: the paragraph laid out no glyphs (is DejaVu Sans installed?)\n");
    return 1;
  }
  std::vector<double> times;
  for (int r = 1; r <= repetitions; ++r) {
    const double start = threadMs();
    checksum += layouts.lay(paragraphs[static_cast<size_t>(r)], twelve, 400, 100000);
    times.push_back(threadMs() - start);
  }
  std::sort(times.begin(), times.end());
  const double median = percentile(times, 0.5);
  std::printf("paragraph of 1000 characters laid out again (%d times, %d lines): CPU ms per re-layout: median %.4f "
              "(%.4f..%.4f), 10%%..90%% %.4f..%.4f; target under %.1f: %s\n",
              repetitions, layouts.lineCount(), median, times.front(), times.back(), percentile(times, 0.1),
              percentile(times, 0.9), kTargetMs, median < kTargetMs ? "met" : "not met");

  // The scenes' texts, as their scripts change them frame by frame.
  for (size_t i = 0; i < 1000; ++i) checksum += layouts.lay(pageText(list, i, 0), ten, 240, 200);
  for (int frame = 1; frame <= frames; ++frame) {
    for (size_t c = 0; c < 100; ++c) {
      const size_t i = (static_cast<size_t>(frame) * 100 + c) % 1000;
      checksum += layouts.lay(pageText(list, i, static_cast<size_t>(frame)), ten, 240, 200);
    }
  }
  const size_t starts = kLetters.size() - 20 + 1;
  for (int frame = 0; frame <= frames; ++frame) {
    for (size_t i = 0; i < 2000; ++i) {
      checksum += layouts.lay(kLetters.substr((i * 7 + static_cast<size_t>(frame)) % starts, 20), ten, 128, 20);
    }
  }
  const std::u16string document = wordsText(list, 20000, 0, true);
  const StyleRecord body = sized(12);
  checksum += layouts.lay(document, body, 1260, 720);
  const int32_t lines = layouts.lineCount();
  for (int frame = 1; frame <= frames; ++frame) {
    checksum += layouts.lay(document, body, 1260, 720, frame % std::max(1, lines - 50));
  }
  const uint64_t renders = glyphRenderCount();
  std::printf("glyphs rendered for every layout above and the scenes' texts over %d frames: %llu renders of %zu keys "
              "(code, size, style): %.2f a key; target one: %s\n",
              frames, static_cast<unsigned long long>(renders), cache.size(),
              static_cast<double>(renders) / static_cast<double>(std::max<size_t>(1, cache.size())),
              renders == cache.size() ? "met" : "not met");
  std::printf("checksum %.1f\n", checksum);
  return 0;
}
