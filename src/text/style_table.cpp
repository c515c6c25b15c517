/*
 * Gives equal styles one number: the hash selects a short list of candidates, and a full
 * comparison with those entries decides between a known number and a new one. The constructor
 * interns the defaults before anything else, which is what makes 0 the default style.
 */
#include "text/style_table.h"

#include "support/log.h"
#include "text/text_log.h"

namespace quarix {

// A capacity of 0 is raised to 1, because entry 0 has to fit: it is the answer of a full table.
StyleTable::StyleTable(size_t capacity) : capacity_(capacity < 1 ? 1 : capacity) {
  StyleRecord defaults{};
  defaults.header.nameRef = -1;
  setStyleDefaults(&defaults);
  intern(defaults);
}

int32_t StyleTable::intern(const StyleRecord& style) {
  const uint64_t hash = styleHash(style);
  std::vector<int32_t>& numbers = numbersByHash_[hash];
  for (int32_t number : numbers) {
    if (stylesEqual(entries_[static_cast<size_t>(number)], style)) return number;
  }
  // Only a style not yet known meets the limit; known ones were found above and keep their numbers
  // even in a full table.
  if (entries_.size() >= capacity_) {
    logOnce(kLogWarning, "too many different styles (%zu): further ones are drawn in the default style.",
            capacity_);
    return 0;
  }
  StyleRecord copy = style;
  // The table outlives objects and layers: it holds neither.
  copy.header.nameRef = -1;
  copy.header.layer = nullptr;
  copy.fontFilename = copyScriptString(style.fontFilename);
  copy.family = copyScriptString(style.family);
  copy.bullet = copyScriptString(style.bullet);
  const auto number = static_cast<int32_t>(entries_.size());
  entries_.push_back(copy);
  numbers.push_back(number);
  return number;
}

const StyleRecord* StyleTable::at(int32_t number) const {
  if (number < 0 || static_cast<size_t>(number) >= entries_.size()) return nullptr;
  return &entries_[static_cast<size_t>(number)];
}

StyleTable& styleTable() {
  // A static, not a heap object: the collector sees its entries from here.
  static StyleTable table;
  return table;
}

int32_t internStyle(const StyleRecord* style) { return style != nullptr ? styleTable().intern(*style) : -1; }

const StyleRecord* styleAt(int32_t number) { return styleTable().at(number); }

}  // namespace quarix
