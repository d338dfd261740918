// The keyboard a sweep's pair thinks with: nobody types on it, but it reports
// Ctrl-C once the sweep is told to stop or the pair's time is up, so that the
// think ends at its next poll as a Ctrl-C would end it in the game.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>

#include "keys/key_codes.h"
#include "keys/key_source.h"

namespace tmguess {

class PairKeys final : public KeySource {
 public:
  using Clock = std::chrono::steady_clock;

  // Ctrl-C once `stop` is set, or once `deadline` has passed when there is one.
  PairKeys(const std::atomic<bool>& stop, std::optional<Clock::time_point> deadline)
      : stop_(stop), deadline_(deadline) {}

  bool keyWaiting() override {
    if (stop_.load(std::memory_order_relaxed)) {
      stopped_ = true;
      return true;
    }
    if (deadline_ && Clock::now() >= *deadline_) {
      timedOut_ = true;
      return true;
    }
    return false;
  }
  int waitKey() override { return keys::ctrlC; }

  // Whether a Ctrl-C was reported because the sweep was stopped; it wins
  // over the time limit when both came.
  bool stopped() const { return stopped_; }
  // Whether a Ctrl-C was reported because the time was up.
  bool timedOut() const { return timedOut_; }

 private:
  const std::atomic<bool>& stop_;              // set when the whole sweep is to stop
  std::optional<Clock::time_point> deadline_;  // when the pair's time is up; empty: never
  bool stopped_ = false;                       // Ctrl-C reported for a stop
  bool timedOut_ = false;                      // Ctrl-C reported for the time limit
};

}  // namespace tmguess
