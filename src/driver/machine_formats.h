// A machine's defined entries, and the three forms tmguess-batch prints
// them in: lines of text, a JSON array, a Graphviz digraph.
#pragma once

#include <iosfwd>
#include <vector>

#include "engine/engine.h"

namespace tmguess {

// One defined entry of a TransitionTable, states as the player counts them.
struct MachineEntry {
  int state;  // the state the entry belongs to, 0..17
  int read;   // the symbol read, 0 or 1
  int write;  // the symbol written, 0 or 1
  char move;  // the head's move, 'R' or 'L'
  int next;   // the state it goes to, 0..17
};

// A machine as it stood at one moment: a copy of an Engine's table.
struct MachineTable {
  uint16_t action[tableSize];     // the Engine's action per entry, 0..4 (4: undefined)
  uint16_t nextState[tableSize];  // the Engine's nextState per entry, stored doubled
};

// A copy of e's table.
MachineTable tableOf(const Engine& e);

// The defined entries of a table, in index order.
std::vector<MachineEntry> definedEntries(const MachineTable& table);

// The defined entries of e's table, in index order.
std::vector<MachineEntry> definedEntries(const Engine& e);

// One line `S,B: WDN` per entry.
void writeMachineLines(std::ostream& out, const std::vector<MachineEntry>& entries);

// A JSON array of {"state":S,"read":B,"write":W,"move":"R"|"L","next":N},
// without spaces or a line end.
void writeMachineJson(std::ostream& out, const std::vector<MachineEntry>& entries);

// A Graphviz digraph: a node qS for every state from 0 to the highest one an
// entry names (the enumeration introduces states in order, so none is left
// out), and an edge qS -> qN labelled B/WD for every entry.
void writeMachineDot(std::ostream& out, const std::vector<MachineEntry>& entries);

}  // namespace tmguess
