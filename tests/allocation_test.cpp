// Nothing is allocated while thinking: every operator new of the program is
// counted while a think runs, on every thread, with a crew that splits every
// think it can and without one. A test program of its own, since it
// replaces the global operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "engine/engine.h"
#include "search/think.h"
#include "search/search_crew.h"
#include "game_start.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

}  // namespace

// Out of line, so that the compiler does not pair an inlined free with this
// operator new and take it for a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tmguess {
namespace {

// A game at `level` with `row` given, thought through with Space and Enter;
// returns the allocations made while thinking.
long allocationsWhileThinking(int level, const std::string& row, SearchCrew* crew) {
  auto e = testing::startGame(level, row);
  NoKeys keys;
  const ThinkAids aids{crew, nullptr};
  allocations = 0;
  counting = true;
  ThinkResult result = think(*e, keys, aids);
  for (int k = 0; k < 12 && result == ThinkResult::prognosis && e->producedCount < rowLength; ++k) {
    e->Row[e->producedCount] = e->readBit;
    result = k % 3 == 2 ? rejectPrognosis(*e, keys, aids) : nextDigit(*e, keys, aids);
  }
  counting = false;
  return allocations.load();
}

TEST(Allocation, NothingIsAllocatedWhileThinking) {
  SearchCrew crew(3, CrewPace{std::chrono::microseconds(0), 8, ~0u - 1, std::chrono::microseconds(0), SearchCrew::maxThreads});
  for (SearchCrew* c : {static_cast<SearchCrew*>(nullptr), &crew}) {
    EXPECT_EQ(allocationsWhileThinking(4, "0110100110010110", c), 0);
    EXPECT_EQ(allocationsWhileThinking(3, "000000000000000000001", c), 0);
  }
  EXPECT_GT(crew.counts().splits, 0u);
}

}  // namespace
}  // namespace tmguess
