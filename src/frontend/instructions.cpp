#include "frontend/instructions.h"

#include "console/key_codes.h"

namespace tmguess {

void showInstructions(Console& console) {
  console.backColour = 0;
  console.clearScreen();
  console.foreColour = 12;
  console.printText("\n\n\n   Think of infinite row of zeros and ones. The program will try to guess it.\n");
  console.printText("   First give the level of difficulty between 1 and 17.\n");
  console.printText("   The program will give you the first digit of it's prognosis. By ");
  console.printKeyName("SPACE");
  console.printText(" you can see the next digits.\n");
  console.printText("   If the prognosis is not true press ");
  console.printKeyName("Enter");
  console.printText(" and you will have another.\n");
  console.printText(
      "   You will make computer's task easier if you give it some beginning of your row. That you can do by ");
  console.printKeyName("0 1 Y N");
  console.printText(".\n   ");
  console.printKeyName("BACK SPACE");
  console.printText(" will help you some times to correct your mistakes.\n   By ");
  console.printKeyName("Esc");
  console.printText(" you may return to the instructions and by ");
  console.printKeyName("G");
  console.printText(" you may continue without  seeing the text.\n");
  console.printText("   If the program thinks too long you may interrupt it by ");
  console.printKeyName("Ctrl-C");
  console.printText(". In this case you may lose part of the given beginning but you can ");
  console.printText("recover it by pressing ones ");
  console.printKeyName("N");
  console.printText(" and several times ");
  console.printKeyName("Y");
  console.printText(".\n");
  console.printText("   By ");
  console.printKeyName("M");
  console.printText(" you may take out Turing's machine");
  console.printText(" which generate the current prognosis and by ");
  console.printKeyName("C");
  console.printText(" to take it away.\n   By ");
  console.printKeyName("W");
  console.printText(" you may write the situation in which you are and by ");
  console.printKeyName("R");
  console.printText(" you can read the written one.");
}

int askDifficulty(Console& console) {
  constexpr int line = 23;
  console.setCursor(0, line);
  console.foreColour = 7;
  console.backColour = 0;
  console.printText("HOW DIFFICULT ");
  // The entry has three states: no digit typed, one digit, two digits.
  int digits = 0;
  int value = 0;
  console.setCursor(14, line);
  for (;;) {
    int key = console.readKey(0);
    int d = keys::digitOf(key);
    if (digits == 0) {
      if (d < 0) continue;
      value = d;
      console.printText("%c", '0' + d);
      digits = 1;
    } else if (digits == 1) {
      if (d >= 0) {
        value = value * 10 + d;
        console.printText("%c", '0' + d);
        digits = 2;
      } else if (key == keys::backspace) {
        console.setCursor(14, line);
        console.printText("  ");
        digits = 0;
        console.setCursor(14, line);
      } else if (key == keys::enter) {
        return value;
      }
    } else {
      if (key == keys::backspace) {
        console.setCursor(15, line);
        console.printText(" ");
        value /= 10;
        console.setCursor(15, line);
        digits = 1;
      } else if (key == keys::enter) {
        if (value <= 17) return value;
        console.setCursor(14, line);
        console.printText("  ");
        digits = 0;
        console.setCursor(14, line);
      }
    }
  }
}

}  // namespace tmguess
