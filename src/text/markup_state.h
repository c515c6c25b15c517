#pragma once
// The style in effect while a text is laid out: a stack of interned style
// numbers (bottom first; -1 marks an entry disabled by a misnested closing
// tag) and the current style, the defaults with every stacked style merged
// over them in stack order. One per process; every layout starts with
// resetCurrentStyle. Window thread only: no lock.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/style_record.h"
#include "text/style_table.h"

namespace quarix {

// Markup nested deeper than this is not followed further.
inline constexpr size_t kStyleStackLimit = 256;

// The whole markup state at one place of a text, to go back to.
struct MarkupSnapshot {
  std::vector<int32_t> stack;
  StyleRecord current{};
  int32_t currentIndex = 0;
};

class MarkupState {
public:
  explicit MarkupState(StyleTable& table);
  MarkupState(const MarkupState&) = delete;
  MarkupState& operator=(const MarkupState&) = delete;

  // Empties the stack and makes the defaults current; the current number.
  int32_t resetCurrentStyle();
  // Interns the style, stacks its number and merges it. A null style, or a
  // full stack (logged once), changes nothing.
  void pushStyle(const StyleRecord* style);
  // Takes the number off the stack: the top entry when it is that number,
  // else the nearest one below is disabled ("styles are incorrectly
  // nested.", level 2); a number not stacked changes nothing. The current
  // style is then rebuilt from the defaults and the entries left. The
  // current number. `report` false leaves the message out (markup read
  // a second time).
  int32_t popStyle(int32_t number, bool report = true);
  // Copies into the current style every field whose CHANGED bit the entry
  // has, and takes those bits into the current style's own CHANGED, so that
  // the current style, once interned, merges as what it is. An unknown
  // number changes nothing.
  void mergeStyle(int32_t number);

  // The state as it is, and back to a state saved before.
  void save(MarkupSnapshot& into) const;
  void restore(const MarkupSnapshot& from);

  const StyleRecord& currentStyle() const { return current_; }
  int32_t currentStyleIndex() const { return currentIndex_; }
  const std::vector<int32_t>& styleStack() const { return stack_; }

private:
  void makeDefaultsCurrent();

  StyleTable& table_;
  StyleRecord current_{};
  std::vector<int32_t> stack_;
  int32_t currentIndex_ = 0;
};

// The process's markup state, on the process's style table.
MarkupState& markupState();
int32_t resetCurrentStyle();
void pushStyle(const StyleRecord* style);
int32_t popStyle(int32_t number);
void mergeStyle(int32_t number);
const StyleRecord& currentStyle();
int32_t currentStyleIndex();

}  // namespace quarix
