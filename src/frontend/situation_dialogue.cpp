// Keys w and r: the dialogues on line 0 around the situation file.
#include "frontend/situation_dialogue.h"

#include <cstdio>
#include <optional>
#include <string>

#include "frontend/clock_view.h"
#include "frontend/row_view.h"
#include "frontend/screen_layout.h"
#include "situation/situation_file.h"
#include "situation/situation_record.h"

namespace tmguess {

namespace {

// "saved NAME", "loaded NAME" or "refused NAME".
void tellOutcome(GameEvents& events, const char* outcome, const char* name) {
  char event[64];
  std::snprintf(event, sizeof event, "%s %s", outcome, name);
  events.happened(event);
}

// Asks on line 0 for a file name, in the prompt's colours, and keeps it in
// game.fileName. False when the user left the prompt with Esc or Ctrl-C:
// line 0 up to the clock is then blanked in role::plain, the colours stay
// so and the cursor is at (0, 0).
bool askFileName(Game& game, Console& console, GameEvents& events, const char* prompt, Colours colours) {
  console.setCursor(0, place::messageLine);
  useColours(console, colours);
  console.printText("%s", prompt);
  if (const std::optional<std::string> name = console.readFileName()) {
    std::snprintf(game.fileName, sizeof game.fileName, "%s", name->c_str());
    return true;
  }
  console.setCursor(0, place::messageLine);
  useColours(console, role::plain);
  console.printText("%*s", place::clockColumn, "");
  console.setCursor(0, place::messageLine);
  events.happened("cancelled");
  return false;
}

// The one report of a file trouble: the message with the name, then a key
// press that is not interpreted. Leaves the colours at role::failureName.
void fileFailure(const Game& game, Console& console, GameEvents& events) {
  console.setCursor(0, place::messageLine);
  useColours(console, role::failureMessage);
  console.printText("Something wrong with the file: ");
  useColours(console, role::failureName);
  console.printText("%s", game.fileName);
  tellOutcome(events, "refused", game.fileName);
  console.waitKey();
}

void success(const Game& game, Console& console, GameEvents& events, const char* message, const char* event) {
  console.setCursor(0, place::messageLine);
  useColours(console, role::successMessage);
  console.printText("%s", message);
  useColours(console, role::successName);
  console.printText("%s", game.fileName);
  tellOutcome(events, event, game.fileName);
}

// Clock, given digits and prognosis digits of a game just read.
void repaint(const Game& game, Console& console) {
  const Engine& e = game.engine;
  useColours(console, role::plain);
  console.clearScreen();
  printClock(game.clock, console);
  for (int p = 0; p < e.givenLength; ++p) paintDigit(console, e, p, role::givenDigitBack);
  if (e.givenLength <= e.producedCount)
    for (int p = e.givenLength; p <= e.producedCount; ++p) paintDigit(console, e, p, role::producedDigitBack);
}

}  // namespace

void writeSituation(Game& game, Console& console, GameEvents& events) {
  if (!askFileName(game, console, events, "Give me the name for writing: ", role::writePrompt)) return;
  SituationRecord record;
  packSituation(game, record);
  if (!writeRecordFile(game.fileName, record)) {
    fileFailure(game, console, events);
    return;
  }
  success(game, console, events, "We have successfully saved the file: ", "saved");
}

void readSituation(Game& game, Console& console, GameEvents& events) {
  if (!askFileName(game, console, events, "Give me the name for reading: ", role::readPrompt)) return;
  SituationRecord record;
  if (!readRecordFile(game.fileName, record) || !restoreSituation(record, game)) {
    fileFailure(game, console, events);
    console.setCursor(0, place::messageLine);
    return;
  }
  repaint(game, console);
  success(game, console, events, "We have successfully loaded the file: ", "loaded");
}

}  // namespace tmguess
