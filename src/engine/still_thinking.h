// Who is told that a long think goes on, and the pacer that tells them.
#pragma once

#include <chrono>
#include <cstdint>

namespace tmguess {

// Told on the thread that called think, about every stillThinkingPeriodMs of
// a long think (never more often, the first that long after the think began),
// that the think goes on. The engine knows nothing of screens; the front end
// repaints its running clock here.
class ThinkObserver {
 public:
  virtual ~ThinkObserver() = default;
  // `rejected` counts the machines the think has rejected so far: its runs
  // that ended without the prognosis, each of which moved the search on to
  // the next alternative of a choice point, those the search settles
  // without making them included, on every thread. It only grows during a
  // think. A sign of progress, not a result: threads and batches may count
  // some work differently, or work a think in the end did not need.
  virtual void stillThinking(uint64_t rejected) = 0;
};

inline constexpr int stillThinkingPeriodMs = 100;

// Paces the calls of a think's observer: at a checkpoint, the observer is
// told that the think goes on once stillThinkingPeriodMs have passed since
// the think began or since it was last told.
class StillThinking {
 public:
  explicit StillThinking(ThinkObserver* observer) : observer_(observer) {
    if (observer_ != nullptr) due_ = std::chrono::steady_clock::now() + period;
  }

  // A checkpoint of the search: tells the observer if it is due, with the
  // machines rejected so far as `rejected()` counts them, asked only then.
  template <class RejectedSoFar>
  void checkpoint(RejectedSoFar rejected) {
    if (observer_ == nullptr) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < due_) return;
    observer_->stillThinking(rejected());
    due_ = now + period;
  }

 private:
  static constexpr std::chrono::milliseconds period{stillThinkingPeriodMs};
  ThinkObserver* observer_;                      // told at most once a period; null: nobody
  std::chrono::steady_clock::time_point due_{};  // when the observer is to be told next
};

}  // namespace tmguess
