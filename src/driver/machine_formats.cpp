/*
 * Turns an engine's packed transition table into plain entries and prints those as text, JSON or a
 * Graphviz digraph. The three writers see just the entries, so the table's encoding is decoded in
 * one place, definedEntries.
 */
#include "driver/machine_formats.h"

#include <algorithm>
#include <iterator>
#include <ostream>

namespace tmguess {

MachineTable tableOf(const Engine& e) {
  MachineTable table;
  std::copy(std::begin(e.action), std::end(e.action), std::begin(table.action));
  std::copy(std::begin(e.nextState), std::end(e.nextState), std::begin(table.nextState));
  return table;
}

std::vector<MachineEntry> definedEntries(const MachineTable& table) {
  std::vector<MachineEntry> entries;
  for (int i = 0; i < tableSize; ++i) {
    const uint16_t a = table.action[i];
    if (a == undefinedAction) continue;
    // An index is twice the state plus the symbol read. Bit 0 of the action is the symbol written,
    // and actions below 2 move right. Index 5 with action 3 and nextState 4 gives state 2, read 1,
    // write 1, move L, next 2.
    entries.push_back({i / 2, i % 2, a & 1, a < 2 ? 'R' : 'L', table.nextState[i] / 2});
  }
  return entries;
}

std::vector<MachineEntry> definedEntries(const Engine& e) { return definedEntries(tableOf(e)); }

void writeMachineLines(std::ostream& out, const std::vector<MachineEntry>& entries) {
  for (const MachineEntry& m : entries) out << m.state << ',' << m.read << ": " << m.write << m.move << m.next << '\n';
}

void writeMachineJson(std::ostream& out, const std::vector<MachineEntry>& entries) {
  out << '[';
  for (size_t k = 0; k < entries.size(); ++k) {
    const MachineEntry& m = entries[k];
    out << (k > 0 ? "," : "") << "{\"state\":" << m.state << ",\"read\":" << m.read << ",\"write\":" << m.write
        << ",\"move\":\"" << m.move << "\",\"next\":" << m.next << '}';
  }
  out << ']';
}

void writeMachineDot(std::ostream& out, const std::vector<MachineEntry>& entries) {
  // Starts at 0, so a machine without entries still draws node q0.
  int highest = 0;
  for (const MachineEntry& m : entries) highest = std::max({highest, m.state, m.next});
  out << "digraph machine {\n"
         "  rankdir=LR;\n"
         "  node [shape=circle];\n";
  for (int s = 0; s <= highest; ++s) out << "  q" << s << ";\n";
  for (const MachineEntry& m : entries)
    out << "  q" << m.state << " -> q" << m.next << " [label=\"" << m.read << '/' << m.write << m.move << "\"];\n";
  out << "}\n";
}

}  // namespace tmguess
