/*
 * Searches depth first for a machine whose outputs match the given row, then lets it predict
 * further digits. predictOnUnboundedTape steps the run until it outputs; a mismatch, a failure or
 * a give-up goes back to the newest choice point. Search edits the table that its TapeRun reads
 * through pointers, so a changed entry acts on the run at once.
 */
#include "model/tape_model.h"

#include <algorithm>
#include <set>
#include <vector>

namespace tmguess::model {

namespace {

// The run as it met an undefined entry, before any write, so each alternative starts from the same
// tape. The budget already lacks that step, because carry() charges nothing.
struct Frame {
  int topState, entry;
  std::set<long> ones;
  long head;
  int spanL, spanR, budget, produced;
};

struct Search {
  int stateLimit;
  int action[40], next[40];
  TapeRun run{action, next};
  int top = 2, produced = 0;
  std::vector<Frame> stack;

  explicit Search(int level) : stateLimit(2 * level) {
    std::fill(action, action + 40, 4);
    action[0] = 1;
    next[0] = 2;
  }

  Outcome carry(int i) { return run.carry(i); }

  Outcome step() {
    TapeRun& r = run;
    // Tested before the push, or a spent run would leave a frame with budget -1.
    if (r.budget == 0) return r.longTape ? Outcome::giveUp : Outcome::fail;
    int i = r.state + (r.ones.count(r.head) ? 1 : 0);
    if (action[i] == 4 && !r.longTape) {
      stack.push_back({top, i, r.ones, r.head, r.spanL, r.spanR, r.budget - 1, produced});
      next[i] = 0;
      action[i] = 0;
    }
    return r.step();
  }

  // The next alternative of the newest choice point, its run restored; -1 when none is left.
  int backtrack() {
    run.longTape = false;
    while (!stack.empty()) {
      Frame& f = stack.back();
      int i = f.entry;
      // With topState 2 and stateLimit 4, next takes 0, 2 and 4 with four actions each; after
      // these twelve the entry is undefined again and the older frame takes its turn.
      if (action[i] < 3) {
        ++action[i];
      } else if (next[i] < f.topState) {
        next[i] += 2;
        action[i] = 0;
      } else if (next[i] == f.topState && f.topState < stateLimit) {
        next[i] = top = f.topState + 2;
        action[i] = 0;
      } else {
        action[i] = 4;
        top = f.topState;
        stack.pop_back();
        continue;
      }
      run.ones = f.ones;
      run.head = f.head;
      // carry() does not read the tape, so the bit comes from the entry's parity.
      run.readBit = i & 1;
      run.state = i - (i & 1);
      run.spanL = f.spanL;
      run.spanR = f.spanR;
      run.budget = f.budget;
      produced = f.produced;
      return i;
    }
    return -1;
  }

  void count() {
    ++produced;
    run.budget = std::min(32000, run.budget + 4 * (produced + 2));
  }
};

}  // namespace

Outcome TapeRun::carry(int i) {
  int c = action[i];
  if (c & 1)
    ones.insert(head);
  else
    ones.erase(head);
  int limit = longTape ? 1279 : 31;
  bool reached;
  if (c < 2) {
    // Taken before spanL shrinks, so a drop from 1 to 0 does not count yet. With spanL at 0, spanR
    // going from 31 to 32 leaves the ring.
    bool wasZero = spanL == 0;
    ++head;
    if (c == 1 || spanR) ++spanR;
    if (spanL) --spanL;
    reached = wasZero && spanR > limit;
  } else {
    bool wasZero = spanR == 0;
    --head;
    if (spanR) --spanR;
    if (c == 3 || spanL) ++spanL;
    reached = wasZero && spanL > limit;
  }
  if (reached) {
    if (longTape) return Outcome::giveUp;
    longTape = true;  // the unbounded tape needs no new layout
  }
  state = next[i];
  return state == 0 ? Outcome::output : Outcome::goOn;
}

Outcome TapeRun::step() {
  if (budget == 0) return longTape ? Outcome::giveUp : Outcome::fail;
  --budget;
  readBit = ones.count(head) ? 1 : 0;
  int i = state + readBit;
  undefinedMet = action[i] == 4;
  if (undefinedMet) {
    if (longTape) return Outcome::giveUp;
    return Outcome::goOn;
  }
  return carry(i);
}

std::string predictOnUnboundedTape(int level, const std::string& row, int count) {
  Search s(level);
  std::vector<int> digits(560, 0);
  for (size_t p = 0; p < row.size(); ++p) digits[p] = row[p] - '0';
  const int given = static_cast<int>(row.size());
  const int last = given + count - 1;
  Outcome o = s.step();
  for (;;) {
    if (o == Outcome::goOn) {
      o = s.step();
      continue;
    }
    if (o == Outcome::output) {
      // Beyond the given digits any output is accepted; after a backtrack these places are
      // overwritten, so the digits fit the final machine.
      if (given <= s.produced) {
        digits[s.produced] = s.run.readBit;
        if (s.produced == last) break;
        s.count();
        o = s.step();
        continue;
      }
      if (digits[s.produced] == s.run.readBit) {
        s.count();
        o = s.step();
        continue;
      }
    }
    int i = s.backtrack();
    if (i < 0) return "exhausted\n";
    o = s.carry(i);
  }
  std::string out;
  for (int p = given; p <= last; ++p) out += static_cast<char>('0' + digits[p]);
  out += '\n';
  for (int i = 0; i < 40; ++i) {
    // Entry 3 with action 2 and next 4 prints as "1,1: 0L2".
    if (s.action[i] == 4) continue;
    out += std::to_string(i / 2) + ',' + std::to_string(i % 2) + ": " + std::to_string(s.action[i] & 1) +
           (s.action[i] < 2 ? 'R' : 'L') + std::to_string(s.next[i] / 2) + '\n';
  }
  return out;
}

}  // namespace tmguess::model
