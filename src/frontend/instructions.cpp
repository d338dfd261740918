/*
 * Writes the instruction screen and reads the level of difficulty key by key. The two functions
 * share no state but the console: its cursor and colours carry over from one call to the next, so
 * each sets what it needs before it writes. The instructions come out as pieces of running text
 * with key names between them in another colour. The prompt echoes digits itself and handles its
 * own corrections, and it returns once Enter accepts a level.
 */
#include "frontend/instructions.h"

#include "keys/key_codes.h"
#include "frontend/screen_layout.h"

namespace tmguess {

namespace {

// A key's name inside the instruction text, which goes on in its own colour after it.
void printKeyName(Console& console, const char* name) {
  // Changes the foreground alone and puts the instruction colour back, so the caller can print the
  // rest of the sentence straight away.
  console.foreColour = role::keyNameFore;
  console.printText("%s", name);
  console.foreColour = role::instructions.fore;
}

}  // namespace

void showInstructions(Console& console) {
  console.backColour = role::instructions.back;
  console.clearScreen();
  console.foreColour = role::instructions.fore;
  console.printText("\n\n\n   Think of infinite row of zeros and ones. The program will try to guess it.\n");
  console.printText("   First give the level of difficulty between 1 and 17.\n");
  console.printText("   The program will give you the first digit of it's prognosis. By ");
  printKeyName(console, "SPACE");
  console.printText(" you can see the next digits.\n");
  console.printText("   If the prognosis is not true press ");
  printKeyName(console, "Enter");
  console.printText(" and you will have another.\n");
  console.printText(
      "   You will make computer's task easier if you give it some beginning of your row. That you can do by ");
  printKeyName(console, "0 1 Y N");
  console.printText(".\n   ");
  printKeyName(console, "BACK SPACE");
  console.printText(" will help you some times to correct your mistakes.\n   By ");
  printKeyName(console, "Esc");
  console.printText(" you may return to the instructions and by ");
  printKeyName(console, "G");
  console.printText(" you may continue without  seeing the text.\n");
  console.printText("   If the program thinks too long you may interrupt it by ");
  printKeyName(console, "Ctrl-C");
  console.printText(". In this case you may lose part of the given beginning but you can ");
  console.printText("recover it by pressing ones ");
  printKeyName(console, "N");
  console.printText(" and several times ");
  printKeyName(console, "Y");
  console.printText(".\n");
  console.printText("   By ");
  printKeyName(console, "M");
  console.printText(" you may take out Turing's machine");
  console.printText(" which generate the current prognosis and by ");
  printKeyName(console, "C");
  console.printText(" to take it away.\n   By ");
  printKeyName(console, "W");
  console.printText(" you may write the situation in which you are and by ");
  printKeyName(console, "R");
  console.printText(" you can read the written one.");
}

// A small state machine over `digits`: a digit moves it forward, Backspace moves it back, and
// Enter counts once there is at least one digit. Keys that mean nothing in the present state are
// dropped without an echo.
int askDifficulty(Console& console) {
  constexpr int line = place::difficultyLine;
  constexpr int entry = place::difficultyColumn;
  console.setCursor(0, line);
  useColours(console, role::plain);
  console.printText("HOW DIFFICULT ");
  // The entry has three states: no digit typed, one digit, two digits.
  int digits = 0;
  // Holds the typed number while `digits` is 1 or 2. In state 0 the next digit overwrites it, so
  // blanking the entry needs no reset here.
  int value = 0;
  console.setCursor(entry, line);
  for (;;) {
    int key = console.waitKey();
    int d = keys::digitOf(key);
    if (digits == 0) {
      // Enter is ignored here too, so an empty entry cannot be accepted.
      if (d < 0) continue;
      value = d;
      console.printText("%c", '0' + d);
      digits = 1;
    } else if (digits == 1) {
      if (d >= 0) {
        // 1 and then 7 gives 1 * 10 + 7 = 17.
        value = value * 10 + d;
        console.printText("%c", '0' + d);
        digits = 2;
      } else if (key == keys::backspace) {
        console.setCursor(entry, line);
        console.printText("  ");
        digits = 0;
        console.setCursor(entry, line);
      } else if (key == keys::enter) {
        // One digit is at most 9, so no range check is needed. 0 is accepted as well, and runGame
        // takes it as the way out.
        return value;
      }
    } else {
      if (key == keys::backspace) {
        console.setCursor(entry + 1, line);
        console.printText(" ");
        // Drops the second digit: 17 becomes 1, which matches the one digit left on screen.
        value /= 10;
        console.setCursor(entry + 1, line);
        digits = 1;
      } else if (key == keys::enter) {
        // Two digits can reach 99. From 18 up the entry is blanked and typing starts again.
        if (value <= 17) return value;
        console.setCursor(entry, line);
        console.printText("  ");
        digits = 0;
        console.setCursor(entry, line);
      }
    }
  }
}

}  // namespace tmguess
