// How the threads of a crew (search_crew.h) wait for each other: under the
// crew's mutex, each on a condition variable of its own, woken only by a
// thread that tells it that what it waits for has changed, one at a time.
// When no more threads think than there are cores, the thread that answers
// runs meanwhile: a waiting thread then first looks for the answer for a
// while without sleeping, as it mostly comes within a checkpoint, sooner
// than a sleeping thread would wake up.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace tmguess::crew {

class Waits {
 public:
  // For threads 0..threads - 1; `spin`: no more threads than cores.
  Waits(int threads, bool spin) : waiters_(new Waiter[threads]), spin_(spin) {}

  // Tells thread t that what it may wait for has changed. Under the mutex.
  void tell(int t) {
    waiters_[t].told.store(true, std::memory_order_release);
    waiters_[t].wakeUp.notify_one();
  }

  // Waits, as thread `me`, holding `lock` on the crew's mutex, until `done`
  // holds; only a thread that tells it wakes it.
  template <class Done>
  void await(int me, std::unique_lock<std::mutex>& lock, Done done) {
    if (done()) return;
    Waiter& w = waiters_[me];
    if (spin_) {
      w.told.store(false, std::memory_order_relaxed);
      lock.unlock();
      const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
      for (int look = 1; !w.told.load(std::memory_order_acquire); ++look) {
        if (look % 64 == 0 && std::chrono::steady_clock::now() > until) break;
        std::this_thread::yield();
      }
      lock.lock();
    }
    w.wakeUp.wait(lock, done);
  }

 private:
  struct Waiter {
    std::condition_variable wakeUp;  // it sleeps on this, under the crew's mutex, until told
    std::atomic<bool> told{false};   // told since it began to wait
  };
  std::unique_ptr<Waiter[]> waiters_;  // one per thread, main first
  bool spin_;                          // no more threads than cores: a waiting thread looks a while before it sleeps
};

}  // namespace tmguess::crew
