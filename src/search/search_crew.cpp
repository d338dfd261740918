// The crew's threads, the parts of a think and their hand-over in order
// (search_crew.h).
//
// Who does what, all under one mutex but the searching itself:
// - a helper that has let go of a part asks the owners of the running parts,
//   earliest first, for a part of its own (takePart); each answers at its
//   next checkpoint (serve), splitting its run or refusing;
// - a helper that got nothing so, or that has not yet joined the think, is
//   idle: it sleeps until a part comes to it. Every owner, at a checkpoint
//   where its run has a part to spare while helpers are idle, splits one off
//   for one of them (serve); a part set aside goes to one of them at once;
// - the calling thread ("main") runs its part live; when it is done, it
//   takes the following parts in order (think): a part done is committed,
//   a running one is handed over (handOver) and run on by main, and one
//   set aside is taken up where it stands;
// - a helper that has searched a part for parkAfter while main has not come
//   to it sets it aside, its run kept in a spare slot, and asks for a part
//   nearer the front: work far ahead is lost when a prognosis comes before
//   it. A part set aside is taken up again by main when its turn comes, or
//   by a helper that finds nothing earlier to do.
//
// The parts and the slots their runs are made in come from a pool of the
// crew's (crew_parts.h); each thread waits on a condition variable of its
// own (crew_waits.h), and is woken only by what it waits for: an answer, a
// part, a part taken over or done, the end of the think.
#include "search/search_crew.h"

#include <algorithm>
#include <atomic>
#include <bitset>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

#include "packed/expected_digits.h"
#include "search/crew_parts.h"
#include "search/crew_waits.h"
#include "search/search_run.h"

namespace tmguess {

namespace {

using crew::none;
using crew::Part;
using crew::Slot;
constexpr int pending = -2;  // a helper's reply while it waits for one
constexpr int mainThread = 0;

// One thread of the crew, as the others see it: the part it runs and what
// it was asked or given.
struct Worker {
  std::thread thread;                  // a helper's thread; none for main
  Slot* slot = nullptr;                // the slot it runs parts in (main: where it takes a run over)
  std::atomic<bool> attention{false};  // set when someone waits for it at its next checkpoint
  int part = none;                     // the part it runs, or none
  int stealer = none;                  // a helper waiting for a part split off this one's, or none
  int reply = none;                    // as a helper waiting (asking or idle): pending, then the part it got or none
  bool handOver = false;               // main waits to take this one's part over
  bool resuming = false;               // the part it was given was set aside: its run goes on in its slot
};

// The given beginning of a think's Row, kept from one think to the next for
// as long as the Row's given digits stay the same: most thinks are short,
// and making it anew would be much of their work.
class GivenDigits {
 public:
  // The given beginning of e's Row.
  const ExpectedDigits& of(const Engine& e) {
    const size_t given = e.givenLength > rowLength ? rowLength : e.givenLength;
    if (e.givenLength != givenLength_ || !std::equal(e.Row, e.Row + given, row_)) {
      std::construct_at(&expected_, e);
      std::copy(e.Row, e.Row + given, row_);
      givenLength_ = e.givenLength;
    }
    return expected_;
  }
  // The one made last.
  const ExpectedDigits& last() const { return expected_; }

 private:
  ExpectedDigits expected_{Engine{}};  // made from the digits below
  uint16_t row_[rowLength] = {};       // the given digits it was made from
  uint16_t givenLength_ = 0;           // givenLength it was made from, 0..560
};

// The Engine after a part that ended with rangeDone: the ChoiceStack frames
// it pushed, and the next states of the entries it withdrew, as it left them.
void layOver(Engine& e, const Engine& w, uint32_t fromDepth, uint32_t toDepth, uint64_t withdrawn) {
  for (uint32_t word = fromDepth * frameWords; word < toDepth * frameWords; ++word)
    e.ChoiceStack[word] = w.ChoiceStack[word];
  for (uint32_t i = 0; i < tableSize; ++i)
    if ((withdrawn >> i & 1) != 0) e.nextState[i] = w.nextState[i];
}

// The Engine after the last part of a think, which ended in w: all of w,
// but for what only earlier parts wrote: ChoiceStack words above those w
// pushed, the next states of undefined entries w did not withdraw.
void takeLast(Engine& e, const Engine& w, uint32_t pushedTo, uint64_t withdrawn, uint16_t pollCounter) {
  uint16_t stack[choiceStackWords];
  uint16_t next[tableSize];
  std::copy(std::begin(e.ChoiceStack), std::end(e.ChoiceStack), stack);
  std::copy(std::begin(e.nextState), std::end(e.nextState), next);
  e = w;
  for (uint32_t word = pushedTo * frameWords; word < choiceStackWords; ++word) e.ChoiceStack[word] = stack[word];
  for (uint32_t i = 0; i < tableSize; ++i)
    if (e.action[i] == undefinedAction && (withdrawn >> i & 1) == 0) e.nextState[i] = next[i];
  e.pollCounter = pollCounter;
}

// One thread's count of the machines its runs have rejected, in all the
// crew's thinks: written by that thread alone, read by main for the
// progress it shows. A cache line each, so that counting disturbs no other
// thread.
struct alignas(64) RejectedCount {
  std::atomic<uint64_t> runs{0};  // the machines rejected, as far as told
};

ThinkResult resultOf(RunEnd end) {
  switch (end) {
    case RunEnd::prognosis:
      return ThinkResult::prognosis;
    case RunEnd::interrupted:
      return ThinkResult::interrupted;
    default:
      return ThinkResult::exhausted;
  }
}

}  // namespace

struct SearchCrew::State {
  CrewPace pace;                      // how eagerly thinks are split
  int threads;                        // main and the helpers, 1..maxThreads
  std::unique_ptr<Worker[]> workers;  // main first, then the helpers
  crew::Waits waits;                  // how the threads wait for each other, under the mutex

  std::mutex mutex;               // guards all below, the parts' links and states, and the workers' requests
  crew::PartPool parts;           // the parts of the think and the slots of their runs
  bool shutdown = false;          // the crew is going: helpers end
  bool active = false;            // a think wants helpers
  bool cancel = false;            // the think is over: helpers drop their parts
  bool joined = false;            // the helpers joined the think now going on and have not been stopped
  int busy = 0;                   // helpers holding a part or asking an owner for one
  int front = none;               // the part main is on: the earliest not committed
  std::vector<int> idle;          // the helpers of the think waiting for a part from any owner, reserved for all
  std::atomic<int> idleCount{0};  // idle.size(), for the owners' checkpoints to read without the mutex
  GivenDigits given;              // the given beginning of the think's Row
  CrewCounts counts;              // what the thinks have done

  std::unique_ptr<RejectedCount[]> rejected;  // per thread, main first: the machines its runs rejected
  uint64_t rejectedBefore = 0;                // main's: their sum when the think going on began

  State(int threadCount, CrewPace p)
      : pace(p),
        threads(threadCount),
        workers(new Worker[threadCount]),
        waits(threadCount, threadCount <= onlineCores()),
        parts(threadCount),
        rejected(new RejectedCount[threadCount]) {
    idle.reserve(threadCount);
    for (int t = 0; t < threads; ++t) workers[t].slot = parts.threadSlot(t);
  }

  // Thread `me` adds what `run` has rejected since it was last asked to its
  // count.
  void countRejected(int me, SearchRun& run) {
    std::atomic<uint64_t>& count = rejected[me].runs;
    count.store(count.load(std::memory_order_relaxed) + run.newlyRejected(), std::memory_order_relaxed);
  }

  // The machines the crew's thinks have rejected, as far as each thread has told.
  uint64_t rejectedSoFar() const {
    uint64_t sum = 0;
    for (int t = 0; t < threads; ++t) sum += rejected[t].runs.load(std::memory_order_relaxed);
    return sum;
  }

  // Main, at a checkpoint of its `run`: the machines the think going on has
  // rejected so far.
  uint64_t rejectedInThink(SearchRun& run) {
    countRejected(mainThread, run);
    return rejectedSoFar() - rejectedBefore;
  }

  // Part p, set aside, goes on with thread t, in the slot its run waits in.
  void takeUp(int t, int p) { parts.takeUp(p, t, workers[t].slot); }

  void tell(int t) { waits.tell(t); }
  template <class Done>
  void await(int me, std::unique_lock<std::mutex>& lock, Done done) {
    waits.await(me, lock, done);
  }

  // Helper t waits for a part from any owner, in the think going on.
  void enlist(int t) {
    workers[t].reply = pending;
    idle.push_back(t);
    idleCount.store(static_cast<int>(idle.size()), std::memory_order_relaxed);
  }

  // The idle helper that is to have the next part, taken off the list.
  int nextIdle() {
    const int t = idle.back();
    idle.pop_back();
    idleCount.store(static_cast<int>(idle.size()), std::memory_order_relaxed);
    return t;
  }

  // Gives part p to helper t, which waited for it.
  void give(int t, int p) {
    workers[t].reply = p;
    ++busy;
    tell(t);
  }

  // A helper has let go of a part or stopped asking: main, stopping the
  // helpers, waits for the last.
  void released() {
    if (--busy == 0) tell(mainThread);
  }

  // Answers a helper waiting for a part of `me`'s with none.
  void refuseStealer(int me) {
    Worker& w = workers[me];
    if (w.stealer == none) return;
    workers[w.stealer].reply = none;
    tell(w.stealer);
    w.stealer = none;
  }

  // A part split off `run`, the run of `me`'s part, for thread `owner`:
  // the alternatives after the run's next ones, linked after me's part; or
  // none when the run has none to spare.
  int splitOff(int me, SearchRun& run, int owner) {
    if (cancel) return none;
    const int p = parts.allocatePart();
    if (p == none) return none;
    Part& q = parts[p];
    if (!run.split(q.start, q.end, pace.splitRuns)) {
      parts.freePart(p);
      return none;
    }
    std::copy(std::begin(run.workPerDepth()), std::end(run.workPerDepth()), q.work);
    q.next = parts[workers[me].part].next;
    parts[workers[me].part].next = p;
    q.owner = owner;
    workers[owner].part = p;
    ++counts.splits;
    return p;
  }

  // At a checkpoint of `run`, `me`'s run of its part: the helper that asked
  // this one for a part, or else an idle helper, gets one split off it, if
  // it has one to spare.
  void serve(int me, SearchRun& run) {
    Worker& w = workers[me];
    if (w.stealer != none) {
      const int thief = w.stealer;
      w.stealer = none;
      workers[thief].reply = splitOff(me, run, thief);
      tell(thief);
      return;
    }
    if (idle.empty()) return;
    const int p = splitOff(me, run, idle.back());
    if (p != none) give(nextIdle(), p);
  }

  // Whether `me`, at a checkpoint of `run`, is to take the mutex to serve:
  // someone asked it, or helpers are idle and it has a part to spare.
  bool toServe(int me, const SearchRun& run) const {
    return workers[me].attention.load(std::memory_order_relaxed) ||
           (idleCount.load(std::memory_order_relaxed) > 0 && run.canSplit(pace.splitRuns));
  }

  // A helper that has let go of its part: a part split off the earliest
  // running part whose owner has one to spare, or one set aside before it;
  // or none.
  int takePart(int me, std::unique_lock<std::mutex>& lock) {
    Worker& w = workers[me];
    std::bitset<maxThreads> asked;  // owners that had nothing to spare
    // The parts change while an owner answers: after a refusal the look
    // starts again from the front.
    int p = front;
    while (p != none && !cancel) {
      Part& q = parts[p];
      if (q.parked != nullptr) {
        // The earliest work to be had.
        takeUp(me, p);
        w.part = p;
        w.resuming = true;
        ++busy;
        ++counts.resumed;
        return p;
      }
      if (q.done || q.owner == none || q.owner == me || asked[q.owner] || workers[q.owner].stealer != none ||
          !parts.partsLeft()) {
        p = q.next;
        continue;
      }
      Worker& victim = workers[q.owner];
      asked[q.owner] = true;
      victim.stealer = me;
      w.reply = pending;
      ++busy;
      victim.attention.store(true, std::memory_order_relaxed);
      await(me, lock, [&] { return w.reply != pending; });
      if (const int got = std::exchange(w.reply, none); got != none) return got;
      released();
      p = front;
    }
    return none;
  }

  // A helper lets go of its part: done, dropped (the think is over) or handed over.
  void letGo(int me) {
    Worker& w = workers[me];
    refuseStealer(me);
    w.part = none;
    w.handOver = false;
    released();
  }

  // A helper's search of part p, deferred, in its slot. Returns the part it
  // is to search next, or none.
  int runPart(int me, int p) {
    Worker& w = workers[me];
    Slot& slot = *w.slot;
    if (!w.resuming) {
      slot.own = parts[p].start;
      slot.run.emplace(slot.own, given.last(), SearchStart::backtrack, parts[p].end, true, pace.checkpointRuns);
      slot.run->learn(parts[p].work);
    }
    w.resuming = false;
    SearchRun& run = *slot.run;
    // When the part was taken; every so many checkpoints the clock is read
    // to see whether it is time to set the part aside.
    const auto taken = std::chrono::steady_clock::now();
    constexpr uint32_t checkpointsPerLook = 16;
    uint32_t checkpoints = 0;
    bool mayPark = true;
    for (;;) {
      const RunEnd end = run.go(nullptr);
      if (end == RunEnd::checkpoint) {
        const bool look = ++checkpoints % checkpointsPerLook == 0;
        if (look) countRejected(me, run);
        const bool park = mayPark && look && std::chrono::steady_clock::now() - taken >= pace.parkAfter;
        if (!park && !toServe(me, run)) continue;
        std::lock_guard<std::mutex> lock(mutex);
        w.attention.store(false, std::memory_order_relaxed);
        if (cancel) {
          letGo(me);
          return none;
        }
        if (park && !w.handOver) {
          // Only where a spare slot is left and another part, not main's
          // turn yet, comes before this one.
          if (p == front || !parts.setAside(p, w.slot)) {
            mayPark = false;
          } else {
            ++counts.parked;
            if (!idle.empty()) {
              // An idle helper has nothing earlier to do: it takes it up.
              const int t = nextIdle();
              takeUp(t, p);
              workers[t].part = p;
              workers[t].resuming = true;
              ++counts.resumed;
              give(t, p);
            }
            letGo(me);
            return none;
          }
        }
        if (w.handOver) {
          // Main takes the run over as it stands, in this slot; this thread
          // goes on with a part split off it, as it would ask main for one.
          const int next = splitOff(me, run, me);
          std::swap(w.slot, workers[mainThread].slot);
          parts[p].owner = mainThread;
          ++counts.handOvers;
          tell(mainThread);
          if (next == none) {
            letGo(me);
            return none;
          }
          refuseStealer(me);
          w.handOver = false;
          return next;
        }
        serve(me, run);
        continue;
      }
      if (end == RunEnd::rangeDone) run.writeBackTable();
      countRejected(me, run);
      std::lock_guard<std::mutex> lock(mutex);
      if (!cancel) {
        Part& q = parts[p];
        q.outcome = end;
        q.mismatches = run.mismatches();
        q.result = slot.own;
        q.pushedFrom = run.pushedFrom();
        q.pushedTo = run.pushedTo();
        q.withdrawn = run.withdrawn();
        q.owner = none;
        q.done = true;
        if (p == front) tell(mainThread);
      }
      letGo(me);
      return none;
    }
  }

  // A helper's life: idle until a part comes, then its parts one after
  // another, as long as it finds one.
  void helperLoop(int me) {
    Worker& w = workers[me];
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      // Between thinks it waits unlisted, and the next think lists it.
      if (active && !cancel)
        enlist(me);
      else
        w.reply = pending;
      await(me, lock, [&] { return shutdown || w.reply != pending; });
      if (shutdown) return;
      int p = std::exchange(w.reply, none);
      while (p != none) {
        lock.unlock();
        do p = runPart(me, p);
        while (p != none);
        lock.lock();
        p = takePart(me, lock);
      }
    }
  }

  // The think is over: the helpers drop what they do and wait for the next.
  void stopHelpers() {
    std::unique_lock<std::mutex> lock(mutex);
    joined = false;
    cancel = true;
    active = false;
    refuseStealer(mainThread);
    for (int t = 1; t < threads; ++t) workers[t].attention.store(true, std::memory_order_relaxed);
    // The idle ones sleep on, unlisted, until the next think.
    idle.clear();
    idleCount.store(0, std::memory_order_relaxed);
    await(mainThread, lock, [&] { return busy == 0; });
    parts.dropSetAside();
  }

  // Makes part p again from its start, live, up to the poll that took
  // Ctrl-C, `pollsBefore` polls into it; the helpers are stopped.
  ThinkResult searchAgain(Engine& e, int p, uint16_t pollCounter, int64_t pollsBefore, StillThinking& pacer) {
    ++counts.searchedAgain;
    Slot& slot = *workers[mainThread].slot;
    slot.own = parts[p].start;
    slot.own.pollCounter = pollCounter;
    SearchRun& run =
        slot.run.emplace(slot.own, given.last(), SearchStart::backtrack, parts[p].end, false, pace.checkpointRuns);
    PollReplay keys(static_cast<uint64_t>(pollsBefore));
    RunEnd end;
    while ((end = run.go(&keys)) == RunEnd::checkpoint) pacer.checkpoint([&] { return rejectedInThink(run); });
    countRejected(mainThread, run);
    takeLast(e, slot.own, run.pushedTo(), run.withdrawn(), run.pollCounter());
    return resultOf(end);
  }

  void engage();
  std::optional<ThinkResult> followingParts(Engine& e, KeySource& keys, uint16_t pollCounter, StillThinking& pacer,
                                            SearchRun*& run);
  ThinkResult think(Engine& e, KeySource& keys, SearchStart start, StillThinking& pacer);
};

// The helpers join a think: main's part is the whole search so far, and
// the helpers waiting between thinks become idle in it, still asleep: each
// wakes when a part is split off for it.
void SearchCrew::State::engage() {
  std::lock_guard<std::mutex> lock(mutex);
  parts.freeAllParts();
  front = parts.allocatePart();
  parts[front].owner = mainThread;
  workers[mainThread].part = front;
  cancel = false;
  active = true;
  joined = true;
  ++counts.engaged;
  for (int t = 1; t < threads; ++t)
    if (workers[t].reply == pending) enlist(t);
}

// Main's part is done to its end, the polls before the next part counted in
// `pollCounter`: the parts after it, in order, until one is left running,
// which main then goes on with live in `run` (the result is empty), or the
// think ends.
std::optional<ThinkResult> SearchCrew::State::followingParts(Engine& e, KeySource& keys, uint16_t pollCounter,
                                                             StillThinking& pacer, SearchRun*& run) {
  std::unique_lock<std::mutex> lock(mutex);
  int p = front;
  parts[p].owner = none;
  workers[mainThread].part = none;
  refuseStealer(mainThread);
  for (;;) {
    const int next = parts[p].next;
    parts.freePart(p);
    p = front = next;
    Part& q = parts[p];
    if (!q.done && q.parked != nullptr) {
      takeUp(mainThread, p);
      ++counts.takenAside;
    } else if (!q.done) {
      // Take its run over where it stands.
      Worker& owner = workers[q.owner];
      owner.handOver = true;
      owner.attention.store(true, std::memory_order_relaxed);
      await(mainThread, lock, [&] { return q.done || q.owner == mainThread; });
    }
    if (q.done) {
      // Searched ahead to its end: its polls now, then what it left.
      ++counts.doneAhead;
      lock.unlock();
      const int64_t polled = makePolls(keys, pollCounter, q.mismatches);
      if (polled >= 0) {
        stopHelpers();
        return searchAgain(e, p, pollCounter, polled, pacer);
      }
      pollCounter = static_cast<uint16_t>(pollCounter + q.mismatches);
      if (q.outcome != RunEnd::rangeDone) {
        stopHelpers();
        takeLast(e, q.result, q.pushedTo, q.withdrawn, pollCounter);
        return resultOf(q.outcome);
      }
      layOver(e, q.result, q.pushedFrom, q.pushedTo, q.withdrawn);
      lock.lock();
      continue;
    }
    // Handed over: the polls it has passed, then it goes on live.
    workers[mainThread].part = p;
    lock.unlock();
    run = &*workers[mainThread].slot->run;
    const uint64_t passed = run->mismatches();
    const int64_t polled = makePolls(keys, pollCounter, passed);
    if (polled >= 0) {
      stopHelpers();
      return searchAgain(e, p, pollCounter, polled, pacer);
    }
    run->goLive(static_cast<uint16_t>(pollCounter + passed));
    return std::nullopt;
  }
}

ThinkResult SearchCrew::State::think(Engine& e, KeySource& keys, SearchStart start, StillThinking& pacer) {
  // Should a poll throw, the helpers stop all the same before the think is left.
  struct StopOnLeaving {
    State& state;
    ~StopOnLeaving() {
      if (state.joined) state.stopHelpers();
    }
  } stopOnLeaving{*this};
  // The helpers join once the think has gone on for engageAfter since its
  // first checkpoint: a think over before it, as most are, reads no clock
  // (a clock read costs a short think much of its time in WebAssembly).
  std::optional<std::chrono::steady_clock::time_point> began;
  bool engaged = false;
  SearchRun first(e, given.of(e), start, PartEnd{}, false, pace.checkpointRuns);
  SearchRun* run = &first;
  rejectedBefore = rejectedSoFar();
  for (;;) {
    // Main's part, live.
    RunEnd end;
    while ((end = run->go(&keys)) == RunEnd::checkpoint) {
      pacer.checkpoint([&] { return rejectedInThink(*run); });
      if (!engaged) {
        if (threads == 1) continue;
        const auto now = std::chrono::steady_clock::now();
        if (!began) began = now;
        if (now - *began < pace.engageAfter) continue;
        engage();
        engaged = true;
      }
      if (toServe(mainThread, *run)) {
        std::lock_guard<std::mutex> lock(mutex);
        workers[mainThread].attention.store(false, std::memory_order_relaxed);
        serve(mainThread, *run);
      }
    }
    countRejected(mainThread, *run);
    if (end != RunEnd::rangeDone) {
      if (engaged) stopHelpers();
      if (run != &first) takeLast(e, run->engine(), run->pushedTo(), run->withdrawn(), run->pollCounter());
      return resultOf(end);
    }
    run->writeBackTable();
    if (run != &first) layOver(e, run->engine(), run->pushedFrom(), run->pushedTo(), run->withdrawn());
    if (const std::optional<ThinkResult> result = followingParts(e, keys, run->pollCounter(), pacer, run))
      return *result;
  }
}

namespace {

// The threads a crew given `threads` thinks with: 1..maxThreads, and no
// more than pace.workingThreads, by default the cores. Threads beyond the
// cores could only take turns with each other, each costing the others its
// share of every core and a switch each time: they are not made.
int crewSize(int threads, const CrewPace& pace) {
  const int most = pace.workingThreads == 0                       ? onlineCores()
                   : pace.workingThreads > SearchCrew::maxThreads ? SearchCrew::maxThreads
                                                                  : static_cast<int>(pace.workingThreads);
  return std::clamp(threads, 1, most);
}

}  // namespace

SearchCrew::SearchCrew(int threads, CrewPace pace) : state_(std::make_unique<State>(crewSize(threads, pace), pace)) {
  State& s = *state_;
  for (int t = 1; t < s.threads; ++t) s.workers[t].thread = std::thread([&s, t] { s.helperLoop(t); });
}

SearchCrew::~SearchCrew() {
  State& s = *state_;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.shutdown = true;
    for (int t = 1; t < s.threads; ++t) s.tell(t);
  }
  for (int t = 1; t < s.threads; ++t) s.workers[t].thread.join();
}

int SearchCrew::threads() const { return state_->threads; }

CrewCounts SearchCrew::counts() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  CrewCounts counts = state_->counts;
  counts.rejected = state_->rejectedSoFar();
  return counts;
}

ThinkResult SearchCrew::search(Engine& e, KeySource& keys, SearchStart start, StillThinking& pacer) {
  return state_->think(e, keys, start, pacer);
}

int onlineCores() {
  int cores = 0;
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
#endif
  if (cores == 0) cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, SearchCrew::maxThreads);
}

}  // namespace tmguess
