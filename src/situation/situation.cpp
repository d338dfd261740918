// Keys w and r: the dialogues on line 0 around the situation file.
#include "situation/situation.h"

#include <cstdio>

#include "frontend/row_view.h"
#include "situation/situation_file.h"
#include "situation/situation_record.h"

namespace tmguess {

namespace {

// "saved NAME", "loaded NAME" or "refused NAME" for a headless driver.
void reportEvent(Console& console, const char* outcome) {
  char event[64];
  std::snprintf(event, sizeof event, "%s %s", outcome, console.fileName);
  console.report(event);
}

// Asks on line 0 for a file name, in the prompt's colours. False when the
// user left the prompt with Esc or Ctrl-C: line 0 up to the clock is then
// blanked in 7 on 0, the colours stay so and the cursor is at (0, 0).
bool askFileName(Console& console, const char* prompt, uint16_t foreground) {
  console.setCursor(0, 0);
  console.backColour = 7;
  console.foreColour = foreground;
  console.printText("%s", prompt);
  if (console.readFileName()) return true;
  console.setCursor(0, 0);
  console.foreColour = 7;
  console.backColour = 0;
  console.printText("%66s", "");
  console.setCursor(0, 0);
  console.report("cancelled");
  return false;
}

// The one report of a file trouble: the message with the name, then a key
// press that is not interpreted. Leaves the colours at 1 on 7.
void fileFailure(Console& console) {
  console.setCursor(0, 0);
  console.foreColour = 12;
  console.backColour = 7;
  console.printText("Something wrong with the file: ");
  console.foreColour = 1;
  console.printText("%s", console.fileName);
  reportEvent(console, "refused");
  console.readKey(0);
}

void success(Console& console, const char* message, const char* event) {
  console.setCursor(0, 0);
  console.foreColour = 0;
  console.backColour = 7;
  console.printText("%s", message);
  console.foreColour = 12;
  console.printText("%s", console.fileName);
  reportEvent(console, event);
}

// Clock, given digits and prognosis digits of a game just read.
void repaint(const Game& game, Console& console) {
  const Engine& e = game.engine;
  console.foreColour = 7;
  console.backColour = 0;
  console.clearScreen();
  console.setCursor(66, 0);
  printClock(game.clock, console);
  for (int p = 0; p < e.givenLength; ++p) paintDigit(console, e, p, 0);
  if (e.givenLength <= e.producedCount)
    for (int p = e.givenLength; p <= e.producedCount; ++p) paintDigit(console, e, p, 7);
}

}  // namespace

void writeSituation(Game& game, Console& console) {
  if (!askFileName(console, "Give me the name for writing: ", 12)) return;
  SituationRecord record;
  packSituation(game, record);
  if (!writeRecordFile(console.fileName, record)) {
    fileFailure(console);
    return;
  }
  success(console, "We have successfully saved the file: ", "saved");
}

void readSituation(Game& game, Console& console) {
  if (!askFileName(console, "Give me the name for reading: ", 0)) return;
  SituationRecord record;
  if (!readRecordFile(console.fileName, record) || !restoreSituation(record, game)) {
    fileFailure(console);
    console.setCursor(0, 0);
    return;
  }
  repaint(game, console);
  success(console, "We have successfully loaded the file: ", "loaded");
}

}  // namespace tmguess
