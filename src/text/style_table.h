#pragma once
// The process's table of interned styles: every style that takes part in a
// layout is kept here once, so laid-out spans name their style by a small
// number. Entries are appended and never change or go away; references to
// them stay valid. Window thread only: no lock.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include <gc/gc_allocator.h>

#include "text/style_record.h"

namespace quarix {

// A script animating a style's values would otherwise add an entry at every
// layout for the rest of the run.
inline constexpr size_t kStyleTableCapacity = 65536;

class StyleTable {
public:
  // Entry 0 is the default style (the first layout interns it first anyway),
  // the entry a full table hands out.
  explicit StyleTable(size_t capacity = kStyleTableCapacity);
  StyleTable(const StyleTable&) = delete;
  StyleTable& operator=(const StyleTable&) = delete;

  // The lowest number of an entry equal to the style (stylesEqual; CHANGED
  // is not compared, the first style interned keeps its bits); else a copy
  // is appended (strings copied, the header cleared but for its type) and
  // its number returned. A full table logs once and answers 0.
  int32_t intern(const StyleRecord& style);
  // The entry of a number, or null when there is none.
  const StyleRecord* at(int32_t number) const;
  size_t size() const { return entries_.size(); }

private:
  // On the collected heap: the entries hold the only references to their strings.
  std::deque<StyleRecord, gc_allocator<StyleRecord>> entries_;
  std::unordered_map<uint64_t, std::vector<int32_t>> numbersByHash_;
  size_t capacity_;
};

// The process's table.
StyleTable& styleTable();
// internStyle of the process's table; -1 for a null style.
int32_t internStyle(const StyleRecord* style);
// The process's entry of a number, or null.
const StyleRecord* styleAt(int32_t number);

}  // namespace quarix
