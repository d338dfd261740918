#include "driver/machine_formats.h"

#include <algorithm>
#include <ostream>

namespace tmguess {

std::vector<MachineEntry> definedEntries(const Engine& e) {
  std::vector<MachineEntry> entries;
  for (int i = 0; i < tableSize; ++i) {
    const uint16_t a = e.action[i];
    if (a == undefinedAction) continue;
    entries.push_back({i / 2, i % 2, a & 1, a < 2 ? 'R' : 'L', e.nextState[i] / 2});
  }
  return entries;
}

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
