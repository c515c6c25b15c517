#pragma once
// What every reader of a cache entry body must refuse: the body cut at any
// length, one byte longer, and each listed one-byte change.

#include <cstddef>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

namespace quarix {

struct BodyChange {
  const char* what;
  size_t at;
  char value;
};

template <typename Decode>
void expectDamagedBodiesRefused(const std::string& body, Decode decode, std::initializer_list<BodyChange> changes) {
  for (size_t length = 0; length < body.size(); ++length) {
    EXPECT_FALSE(decode(body.substr(0, length))) << "cut to " << length;
  }
  EXPECT_FALSE(decode(body + 'x')) << "one byte longer";
  for (const BodyChange& change : changes) {
    std::string changed = body;
    ASSERT_LT(change.at, changed.size()) << change.what;
    changed[change.at] = change.value;
    EXPECT_FALSE(decode(changed)) << change.what;
  }
}

}  // namespace quarix
