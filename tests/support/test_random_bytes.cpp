#include "support/random_bytes.h"

#include <pthread.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quarix {
namespace {

std::string draw(RandomByteSource& source, size_t count) {
  std::string bytes(count, '\0');
  source.fill(count, reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

TEST(RandomBytes, SourcesStartedTogetherDiffer) {
  // A clock-based key would make these equal whenever both are keyed within
  // the same millisecond.
  RandomByteSource first;
  RandomByteSource second;
  EXPECT_NE(draw(first, 32), draw(second, 32));
}

TEST(RandomBytes, ByteByByteAndFillShareOneStream) {
  RandomByteSource source;
  std::string one = draw(source, 16);
  std::string two;
  for (int k = 0; k < 16; ++k) two += char(source.next());
  EXPECT_NE(one, two) << "the stream moves on";
}

// Names made at the same time on several threads are all different: the
// shared state is never stepped twice to the same place.
void* makeNames(void* argument) {
  auto* names = static_cast<std::vector<std::string>*>(argument);
  for (auto& name : *names) {
    name.assign(15, '\0');
    randomBytes(name.size(), reinterpret_cast<uint8_t*>(name.data()));
  }
  return nullptr;
}

TEST(RandomBytes, ConcurrentNamesAreUnique) {
  constexpr int kThreads = 4;
  std::vector<std::vector<std::string>> names(kThreads, std::vector<std::string>(500));
  pthread_t threads[kThreads];
  for (int k = 0; k < kThreads; ++k) ASSERT_EQ(pthread_create(&threads[k], nullptr, makeNames, &names[k]), 0);
  for (pthread_t thread : threads) pthread_join(thread, nullptr);

  std::set<std::string> unique;
  for (const auto& perThread : names) unique.insert(perThread.begin(), perThread.end());
  EXPECT_EQ(unique.size(), size_t(kThreads * 500));
}

}  // namespace
}  // namespace quarix
