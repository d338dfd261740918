// The parts of a crew's think (search_crew.h) and the slots their runs are
// made in: a pool made once with the crew and reused by every think, so that
// nothing is allocated while thinking. The pool knows nothing of threads'
// waits; the crew calls it under its mutex.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/engine.h"
#include "search/search_run.h"

namespace tmguess::crew {

inline constexpr int none = -1;                // no part, no thread
inline constexpr int partsPerThread = 32;      // parts in the pool per thread of the crew
inline constexpr int spareSlotsPerThread = 8;  // slots per helper for the runs of parts set aside

// An Engine and a run in it, for a part searched away from the caller's Engine.
struct Slot {
  Engine own;                    // the Engine the run works in
  std::optional<SearchRun> run;  // the run, once one is made
};

// A part of a think's search, in the order of the one-thread search.
struct Part {
  Engine start;                  // where it starts: its frames and table, the Row (not for the think's first part)
  PartEnd end;                   // where it ends
  SearchRun::WorkPerDepth work;  // what the run it was split off had learnt of the work per depth
  int next = none;               // the part after it, or none
  int owner = none;              // the thread running it, or none
  Slot* parked = nullptr;        // set aside: the slot its run waits in, where it stands; owner is none
  bool done = false;             // searched to its end; the fields below hold what it left
  RunEnd outcome{};              // rangeDone, prognosis or exhausted
  uint64_t mismatches = 0;       // ring mismatches counted in it
  Engine result;                 // the Engine it left, table written back
  uint32_t pushedFrom = 0;       // the lowest frame it pushed
  uint32_t pushedTo = 0;         // one past the highest frame it pushed
  uint64_t withdrawn = 0;        // bit i: it withdrew table entry i
};

// The parts and slots of a crew of `threads` threads: partsPerThread parts
// per thread; a slot per thread, its own, and spareSlotsPerThread per helper
// for the runs of parts set aside.
class PartPool {
 public:
  explicit PartPool(int threads)
      : slots_(new Slot[threads + (threads - 1) * spareSlotsPerThread]),
        parts_(new Part[threads * partsPerThread]),
        partCount_(threads * partsPerThread) {
    freeParts_.reserve(partCount_);
    const int spare = (threads - 1) * spareSlotsPerThread;
    freeSlots_.reserve(spare);
    for (int n = 0; n < spare; ++n) freeSlots_.push_back(&slots_[threads + n]);
  }

  Part& operator[](int p) { return parts_[p]; }

  // ---- parts ----

  // Every part free, as at the start of a think that the helpers join.
  void freeAllParts() {
    freeParts_.clear();
    for (int p = partCount_; p-- > 0;) freeParts_.push_back(p);
  }
  bool partsLeft() const { return !freeParts_.empty(); }
  // A free part, blank and linked to none, or none when all are in use.
  int allocatePart() {
    if (freeParts_.empty()) return none;
    const int p = freeParts_.back();
    freeParts_.pop_back();
    Part& q = parts_[p];
    q.next = none;
    q.owner = none;
    q.parked = nullptr;
    q.done = false;
    return p;
  }
  void freePart(int p) { freeParts_.push_back(p); }

  // ---- slots ----

  // Thread t's own slot, which it starts with.
  Slot* threadSlot(int t) { return &slots_[t]; }
  // Part p, running in `slot`, is set aside there: its owner takes a spare
  // slot for what it does next, or keeps its own when none is left (false).
  bool setAside(int p, Slot*& slot) {
    if (freeSlots_.empty()) return false;
    Part& q = parts_[p];
    q.parked = slot;
    q.owner = none;
    slot = freeSlots_.back();
    freeSlots_.pop_back();
    return true;
  }
  // Part p, set aside, goes on with thread t, whose slot is `slot`: its
  // run's slot becomes the thread's, and the thread's own is free.
  void takeUp(int p, int t, Slot*& slot) {
    Part& q = parts_[p];
    freeSlots_.push_back(slot);
    slot = q.parked;
    q.parked = nullptr;
    q.owner = t;
  }
  // The runs set aside are dropped with the think: their slots are free.
  void dropSetAside() {
    for (int p = 0; p < partCount_; ++p) {
      if (parts_[p].parked == nullptr) continue;
      freeSlots_.push_back(parts_[p].parked);
      parts_[p].parked = nullptr;
    }
  }

 private:
  std::unique_ptr<Slot[]> slots_;  // the threads' own first, then the spare ones
  std::unique_ptr<Part[]> parts_;  // partsPerThread per thread
  int partCount_;                  // the parts there are
  std::vector<int> freeParts_;     // parts not in use, reserved for every part
  std::vector<Slot*> freeSlots_;   // the spare slots neither a thread's nor a part's set aside
};

}  // namespace tmguess::crew
