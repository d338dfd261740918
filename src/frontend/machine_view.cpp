/*
 * Paints the machine's entries as a grid, one column per state and one line per symbol, and blanks
 * the same cells again; both go through moveToEntry, so they cover the same places.
 */
#include "frontend/machine_view.h"

#include "frontend/screen_layout.h"

namespace tmguess {

namespace {

constexpr int shownEntries = 36;  // states 0..17, the most a level allows

void moveToEntry(Console& console, int i) {
  // Entry 5 is state 2 on symbol 1: third column, second line.
  console.setCursor(place::machineEntryWidth * (i / 2), place::machineFirstLine + i % 2);
}

}  // namespace

void showMachine(const Engine& e, Console& console) {
  useColours(console, role::machine);
  for (int i = 0; i < shownEntries; ++i) {
    moveToEntry(console, i);
    uint16_t a = e.action[i];
    if (a == undefinedAction) {
      // Four blanks wipe out whatever an earlier machine showed here.
      console.printText("    ");
      continue;
    }
    // States 10 to 17 show as the letters A to H.
    int n = e.nextState[i] / 2;
    // nextState holds twice the state's number: 18 shows as 9, 20 as A and 34 as H.
    char state = static_cast<char>(e.nextState[i] < 20 ? '0' + n : 'A' + (n - 10));
    console.printText("%c%c%c ", '0' + (a & 1), a < 2 ? 'R' : 'L', state);
  }
}

void hideMachine(Console& console) {
  console.backColour = role::plain.back;
  for (int i = 0; i < shownEntries; ++i) {
    moveToEntry(console, i);
    console.printText("    ");
  }
}

}  // namespace tmguess
