// A second, independent model of the guessing search for the tests: the
// machine runs on an unbounded tape (the set of positions holding 1) with
// the head as a plain position, instead of the engine's 32-cell ring and
// 1280-cell long tape packed into 16-bit words. The span counters, their
// limits and the enumeration follow the same rules, so both must agree on
// every step, prognosis, machine and exhaustion.
#pragma once

#include <set>
#include <string>

namespace tmguess::model {

enum class Outcome { goOn, output, fail, giveUp };

// One run of a machine given by its table (ActionCode 4 = undefined), from
// the configuration after entry (0,0): a 1 at position 3, the head at 4, state 1.
struct TapeRun {
  const int* action;      // 40 ActionCodes
  const int* next;        // 40 next states, stored doubled
  std::set<long> ones{3}; // positions holding 1
  long head = 4;          // head position
  int state = 2;          // stored doubled
  int budget = 7;         // steps left
  int spanR = 1, spanL = 0, readBit = 0;
  bool longTape = false;  // the run has outgrown the 32-cell ring

  // Carries out entry i: write, move, counters, limits, next state.
  Outcome carry(int i);
  // One step; an undefined entry gives the run up on the long tape and is
  // reported as output-less `goOn` with `undefinedMet` set on the ring.
  Outcome step();
  bool undefinedMet = false;
};

// tmguess-batch predict's output for LEVEL ROW COUNT: the continuation and
// the defined entries, one per line, or "exhausted".
std::string predictOnUnboundedTape(int level, const std::string& row, int count);

}  // namespace tmguess::model
