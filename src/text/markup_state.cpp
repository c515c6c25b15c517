/*
 * Tracks the style in force while markup is read. A stack holds the table numbers of the open
 * styles, and current_ holds the defaults with those styles merged in from bottom to top. Pushing
 * merges one more style; popping rebuilds from the defaults, as a merge overwrites values and
 * cannot be undone. Both then intern the result, so that currentIndex_ names it in the style
 * table.
 */
#include "text/markup_state.h"

#include "support/log.h"
#include "text/text_log.h"

namespace quarix {

MarkupState::MarkupState(StyleTable& table) : table_(table) { resetCurrentStyle(); }

void MarkupState::makeDefaultsCurrent() {
  current_ = StyleRecord{};
  current_.header.nameRef = -1;
  setStyleDefaults(&current_);
}

int32_t MarkupState::resetCurrentStyle() {
  stack_.clear();
  makeDefaultsCurrent();
  currentIndex_ = table_.intern(current_);
  return currentIndex_;
}

void MarkupState::pushStyle(const StyleRecord* style) {
  if (style == nullptr) return;
  if (stack_.size() >= kStyleStackLimit) {
    logOnce(kLogWarning, "styles are nested more than %zu deep: the deeper ones are ignored.", kStyleStackLimit);
    return;
  }
  // The stack keeps the number, not the caller's pointer; later rebuilds read the style from the
  // table.
  const int32_t number = table_.intern(*style);
  stack_.push_back(number);
  mergeStyle(number);
  currentIndex_ = table_.intern(current_);
}

int32_t MarkupState::popStyle(int32_t number, bool report) {
  // Refusing negative numbers also keeps a caller from matching an entry blanked with -1 below.
  if (stack_.empty() || number < 0) return currentIndex_;
  if (stack_.back() == number) {
    stack_.pop_back();
  } else {
    // Searches from the top for the innermost match and blanks it in place, so the styles above
    // stay in force. Popping 7 from 4, 7, 9 leaves 4, -1, 9.
    auto entry = stack_.rbegin();
    while (entry != stack_.rend() && *entry != number) ++entry;
    if (entry == stack_.rend()) return currentIndex_;
    if (report) logPrintf(kLogWarning, "styles are incorrectly nested.");
    *entry = -1;
  }
  makeDefaultsCurrent();
  for (int32_t stacked : stack_) {
    if (stacked != -1) mergeStyle(stacked);
  }
  currentIndex_ = table_.intern(current_);
  return currentIndex_;
}

// Does not touch currentIndex_: pushStyle and popStyle intern once their merging is done.
void MarkupState::mergeStyle(int32_t number) {
  const StyleRecord* entry = table_.at(number);
  if (entry == nullptr) return;
  mergeStyleFields(current_, *entry, entry->changed);
  // The change bits add up over the styles merged.
  current_.changed |= entry->changed;
}

// Copies the stack and the merged style along with the index, so restore needs no rebuilding.
void MarkupState::save(MarkupSnapshot& into) const {
  into.stack = stack_;
  into.current = current_;
  into.currentIndex = currentIndex_;
}

void MarkupState::restore(const MarkupSnapshot& from) {
  stack_ = from.stack;
  current_ = from.current;
  currentIndex_ = from.currentIndex;
}

MarkupState& markupState() {
  static MarkupState state(styleTable());
  return state;
}

int32_t resetCurrentStyle() { return markupState().resetCurrentStyle(); }
void pushStyle(const StyleRecord* style) { markupState().pushStyle(style); }
int32_t popStyle(int32_t number) { return markupState().popStyle(number); }
void mergeStyle(int32_t number) { markupState().mergeStyle(number); }
const StyleRecord& currentStyle() { return markupState().currentStyle(); }
int32_t currentStyleIndex() { return markupState().currentStyleIndex(); }

}  // namespace quarix
