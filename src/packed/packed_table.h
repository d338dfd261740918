// The TransitionTable as the fast search holds it while it runs.
//
// An entry's alternatives are tried in the order ActionCode 0..3 for next
// state 0, then 0..3 for next state 1, and so on (enumeration.cpp), so an
// entry is one number: its alternative k = 2 * nextState + action (next state
// stored doubled). The next alternative is k + 1, up to the frame's last one.
// Beside it the table keeps, per entry, what a step needs in one 64-bit
// word, the two entries of a state side by side. The word holds where the
// next state's pair lies, so the step after it loads that pair straight
// from the word, with no arithmetic in between (PackedTable::follow).
//
// The Engine's action and nextState arrays are brought up to date by
// writeBack at every hand-over; nothing reads them in between.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/engine.h"
#include "packed/ring_word.h"

namespace tmguess {

// One entry in one 64-bit word. The low half is the byte offset of the next
// state's pair of entries in the table, so that the pair can be loaded
// without first working the offset out: on the step's chain of dependent
// values that saves a shift. The high half, `fields()`, holds the rest:
//   bits  0..5   turn: 1 for a move R, 63 for L (ring_word.h); 32 while undefined
//   bit   6      flip: 1 when the entry writes the symbol it did not read
//   bit   7      the symbol written
//   bit   8      the symbol read: the entry's own, (index & 1)
//   bit   9      set while undefined
//   bits 10..15  the entry's own table index
//   bits 26..31  next state, stored doubled (the offset tells it too; taken
//                from here it costs the loops that use it one instruction less)
// The fields can serve as the rotation count as they are, since a rotation
// of 64 bits uses only the low six bits of its count; and they can be added
// to the head's position, since only position mod 32 counts and all bits
// above the turn add multiples of 32. An undefined entry flips the head's
// cell to 1, whatever it read, and turns the word half round, so its step
// sets bit 32 as the span limit does, and the step loop needs no test of its
// own for it. Its next state is 0, a pair the loop never loads for it.
struct PackedEntry {
  uint64_t word;

  uint32_t fields() const { return static_cast<uint32_t>(word >> 32); }
  // The next state's pair: its byte offset in the table, 0 for state 0.
  uint32_t nextPair() const { return static_cast<uint32_t>(word); }
  uint32_t turn() const { return fields() & 63; }
  bool defined() const { return (fields() & undefinedMark) == 0; }
  int delta() const { return turn() == ring::turnRight ? 1 : turn() == ring::turnLeft ? -1 : 0; }  // 0 when undefined
  uint32_t flip() const { return (fields() >> 6) & 1; }
  uint32_t write() const { return (fields() >> 7) & 1; }
  uint32_t read() const { return (fields() >> 8) & 1; }
  uint32_t nextState() const { return fields() >> 26; }
  uint32_t index() const { return (fields() >> 10) & 63; }
  uint32_t ownState() const { return index() & ~1u; }  // the state that meets the entry

  // An entry that does nothing but lead to `state`, for a loop that holds
  // the current state as the entry that led there.
  static constexpr PackedEntry leadingTo(uint32_t state) {
    return PackedEntry{uint64_t{state} << (32 + 26) | state * sizeof(uint64_t)};
  }

  static constexpr uint32_t undefinedTurn = 32;
  static constexpr uint32_t undefinedMark = 1u << 9;
  static constexpr PackedEntry of(uint32_t turn, uint32_t flip, uint32_t nextState, uint32_t write, uint32_t read) {
    const uint64_t fields =
        turn | flip << 6 | write << 7 | read << 8 | (turn == undefinedTurn ? undefinedMark : 0) | nextState << 26;
    return PackedEntry{fields << 32 | nextState * sizeof(uint64_t)};
  }
};

// The first and the last alternative a frame offers, and where the fresh
// state begins, for a frame pushed while topState was frameTop.
struct Alternatives {
  uint32_t freshFirst = 0;  // first alternative with the fresh state frameTop + 2
  uint32_t last = 0;

  Alternatives() = default;
  Alternatives(uint32_t frameTop, uint32_t stateLimit)
      : freshFirst(2 * frameTop + 4), last(frameTop < stateLimit ? 2 * frameTop + 7 : 2 * frameTop + 3) {}
};

class PackedTable {
 public:
  static constexpr uint8_t undefined = 0xFF;

  explicit PackedTable(const Engine& e) {
    for (uint32_t i = 0; i < tableSize; ++i) alternative_[i] = undefined;
    into_[undefinedTarget] = (1u << tableSize / 2) - 1;
    for (uint32_t i = 0; i < tableSize; ++i) {
      lastNext_[i] = e.nextState[i];
      set(i, e.action[i] == undefinedAction ? undefined : static_cast<uint8_t>(2 * e.nextState[i] + e.action[i]));
    }
  }

  const PackedEntry& operator[](uint32_t i) const { return entry_[i]; }
  // The entry of `state` for the symbol `read`. Both entries of the state
  // are loaded, and the read picks one, so the loads need not wait for it.
  PackedEntry lookUp(uint32_t state, uint32_t read) const { return pick(state * sizeof(PackedEntry), read); }

  // The entry that follows x when the next step reads `read`: as lookUp for
  // x's next state, whose pair is found at x's own offset.
  PackedEntry follow(PackedEntry x, uint32_t read) const { return pick(x.nextPair(), read); }

  // Entry i as alternative k would make it, the table left as it is.
  PackedEntry alternativeEntry(uint32_t i, uint32_t k) const {
    return PackedEntry{decode[i & 1][k].word | uint64_t{i} << (32 + 10)};
  }
  // The entries, in table order.
  const PackedEntry* entries() const { return entry_; }

  // A choice point met entry i: its first alternative, 0R0.
  void define(uint32_t i) { set(i, 0); }

  // Entry i takes alternative k, one its frame offers.
  PackedEntry choose(uint32_t i, uint32_t k) {
    set(i, static_cast<uint8_t>(k));
    return entry_[i];
  }

  // Entry i, whose frame had no alternative left after k, is undefined
  // again, keeping the next state of k.
  void withdraw(uint32_t i, uint32_t k) {
    lastNext_[i] = static_cast<uint16_t>((k >> 2) * 2);
    withdrawn_ |= uint64_t{1} << i;
    set(i, undefined);
  }

  // Bit i: entry i was withdrawn since the table was made, so the next
  // state it keeps while undefined is this search's.
  uint64_t withdrawn() const { return withdrawn_; }

  // The states (bit n for the state stored as 2n) from which a run with
  // `budget` steps left has a way out of the table: a path that ends in a
  // step to state 0 or in a step that meets an undefined entry, not
  // counting the way through entry `excluded`. Only entries of states up to
  // stateLimit can be defined, so only those are looked at; all others are
  // undefined. The paths are followed back from their last step, one step
  // more each round, for as many rounds as the budget has steps. Out of
  // line: it runs once in a frame's life, and inlined into the step loops
  // it would cost them registers.
  [[gnu::noinline]] uint32_t waysOutWithin(uint32_t excluded, uint32_t stateLimit, uint32_t budget) const {
    if (budget == 0) return 0;
    // Entry `excluded` taken out: its state's bit leaves the set of its
    // target, unless the state's other entry has the same target.
    const uint32_t from = 1u << (excluded >> 1);
    const uint32_t target = targetOf(alternative_[excluded]);
    const uint32_t otherTarget = targetOf(alternative_[excluded ^ 1]);
    const bool out = isOut(target);
    const uint32_t dropped = (out ? isOut(otherTarget) : otherTarget == target) ? 0 : from;
    // States beyond the level have nothing defined; no state leads there.
    const uint32_t beyondLevel = ~((2u << (stateLimit >> 1)) - 1);
    const uint32_t oneStep = ((into_[0] | into_[undefinedTarget]) & ~(out ? dropped : 0)) & ~beyondLevel;
    uint32_t reached = oneStep | beyondLevel;
    uint32_t frontier = oneStep;
    for (uint32_t steps = 1; steps < budget && frontier != 0; ++steps) {
      uint32_t added = 0;
      for (; frontier != 0; frontier &= frontier - 1) {
        const uint32_t n = static_cast<uint32_t>(std::countr_zero(frontier));
        added |= into_[n] & ~(n == target ? dropped : 0);
      }
      frontier = added & ~reached;
      reached |= frontier;
    }
    return reached;
  }

  // The digits the outputs of a run from `state` can have, bit d for digit
  // d: the symbols read by the defined entries that lead to state 0, of the
  // states the defined entries reach from `state` (itself included). On the
  // long tape, where no entry can be defined, nothing else can come out.
  uint32_t outputDigitsFrom(uint32_t state) const {
    uint32_t reached = 1u << (state >> 1);
    uint32_t digits = 0;
    for (uint32_t frontier = reached; frontier != 0;) {
      const uint32_t n = static_cast<uint32_t>(std::countr_zero(frontier));
      frontier &= frontier - 1;
      for (uint32_t read = 0; read < 2; ++read) {
        const uint32_t k = alternative_[2 * n + read];
        if (k == undefined) continue;
        const uint32_t to = 1u << (k >> 2);
        if (to == 1) digits |= 1u << read;
        if ((reached & to) == 0) {
          reached |= to;
          frontier |= to;
        }
      }
    }
    return digits;
  }

  // Whether every entry of the states up to `state` (stored doubled) is defined.
  bool definedUpTo(uint32_t state) const { return (into_[undefinedTarget] & ((2u << (state >> 1)) - 1)) == 0; }

  // The states (bit n for the state stored as 2n) from which a run, not
  // counting the way through entry `excluded`, can meet an undefined entry
  // or output `digit` (0 or 1; any other digit none), with the defined
  // entries of the states up to stateLimit. From the other states a run can
  // do neither, however long it goes. Out of line, as waysOutWithin.
  [[gnu::noinline]] uint32_t statesThatMayMeet(uint32_t excluded, uint32_t digit, uint32_t stateLimit) const {
    const uint32_t levelStates = (2u << (stateLimit >> 1)) - 1;
    // Entry `excluded` taken out, as in waysOutWithin.
    const uint32_t target = targetOf(alternative_[excluded]);
    const uint32_t dropped = targetOf(alternative_[excluded ^ 1]) == target ? 0 : 1u << (excluded >> 1);
    uint32_t reached = into_[undefinedTarget] & ~(target == undefinedTarget ? dropped : 0);
    if (digit <= 1) {
      for (uint32_t states = into_[0]; states != 0; states &= states - 1) {
        const uint32_t i = 2 * static_cast<uint32_t>(std::countr_zero(states)) + digit;
        if (i != excluded && alternative_[i] != undefined && targetOf(alternative_[i]) == 0) reached |= 1u << (i >> 1);
      }
    }
    reached &= levelStates;
    // Back along the defined entries, one state at a time.
    for (uint32_t frontier = reached; frontier != 0;) {
      const uint32_t n = static_cast<uint32_t>(std::countr_zero(frontier));
      frontier &= frontier - 1;
      const uint32_t added = into_[n] & ~(n == target ? dropped : 0) & levelStates & ~reached;
      reached |= added;
      frontier |= added;
    }
    return reached;
  }

  void writeBack(Engine& e) const {
    for (uint32_t i = 0; i < tableSize; ++i) {
      uint8_t k = alternative_[i];
      e.action[i] = k == undefined ? undefinedAction : static_cast<uint16_t>(k & 3);
      e.nextState[i] = k == undefined ? lastNext_[i] : static_cast<uint16_t>((k >> 2) * 2);
    }
  }

 private:
  // Of the pair at byte `offset` in the table, the first entry for the read
  // 0, the second for 1.
  PackedEntry pick(uint64_t offset, uint32_t read) const {
    const char* table = reinterpret_cast<const char*>(entry_);
    uint64_t entry;
    std::memcpy(&entry, table + offset, sizeof entry);
#if defined(__x86_64__)
    // A conditional move: the read is a coin toss to the branch predictor,
    // and a branch here would be mispredicted every other step.
    asm("test %[read], %[read]\n\tcmovnz 8(%[table],%[offset]), %[entry]"
        : [entry] "+r"(entry)
        : [read] "r"(read), [table] "r"(table), [offset] "r"(offset), "m"(entry_)
        : "cc");
#else
    uint64_t second;
    std::memcpy(&second, table + offset + sizeof entry, sizeof second);
    entry = read != 0 ? second : entry;
#endif
    return PackedEntry{entry};
  }

  void set(uint32_t i, uint8_t k) {
    const uint32_t before = targetOf(alternative_[i]);
    const uint32_t after = targetOf(k);
    alternative_[i] = k;
    entry_[i] = alternativeEntry(i, k);
    if (before != after) {
      // The state's bit stays in the set of the old target while its other
      // entry leads there too.
      const uint32_t from = 1u << (i >> 1);
      if (targetOf(alternative_[i ^ 1]) != before) into_[before] &= ~from;
      into_[after] |= from;
    }
  }

  // Where alternative k leads: the index of its next state's pair (0 for an
  // output), or undefinedTarget.
  static uint32_t targetOf(uint8_t k) { return k >> 2; }
  static constexpr uint32_t undefinedTarget = undefined >> 2;
  // Whether a step by an entry with that target is a way out: an output, or
  // an undefined entry met.
  static bool isOut(uint32_t target) { return target == 0 || target == undefinedTarget; }

  static constexpr uint32_t alternativesInTable = 2 * (tableSize - 2) + 4;

  // decode[symbol read][k]; every k past the last alternative stays undefined.
  static constexpr std::array<std::array<PackedEntry, 256>, 2> decode = [] {
    std::array<std::array<PackedEntry, 256>, 2> d{};
    for (uint32_t read = 0; read < 2; ++read)
      for (PackedEntry& entry : d[read]) entry = PackedEntry::of(PackedEntry::undefinedTurn, 1 - read, 0, 0, read);
    for (uint32_t read = 0; read < 2; ++read) {
      for (uint32_t k = 0; k < alternativesInTable; ++k) {
        uint32_t action = k & 3;
        uint32_t write = action & 1;
        d[read][k] =
            PackedEntry::of(action < 2 ? ring::turnRight : ring::turnLeft, write ^ read, (k >> 2) * 2, write, read);
      }
    }
    return d;
  }();

  alignas(16) PackedEntry entry_[tableSize];  // states are even: a state's pair is 16-byte aligned
  uint8_t alternative_[tableSize];            // 2 * nextState + action, or undefined
  uint16_t lastNext_[tableSize];              // the nextState an undefined entry keeps from its last alternative
  uint64_t withdrawn_ = 0;                    // bit i: entry i withdrawn since the table was made
  // into_[t]: bit n for each state n with an entry whose target
  // (targetOf) is t: the states one step before state t, and in into_[0]
  // and into_[undefinedTarget] those one step before a way out.
  uint32_t into_[undefinedTarget + 1] = {};
};

}  // namespace tmguess
