// The command loop: editing the given beginning and dispatching commands.
#include "keys/key_codes.h"
#include "frontend/clock_view.h"
#include "frontend/machine_view.h"
#include "frontend/play.h"
#include "frontend/row_view.h"
#include "frontend/screen_layout.h"
#include "frontend/situation_dialogue.h"

namespace tmguess {

namespace {

// y, n, 0, 1: the Row digit at the editing position becomes given.
void giveDigit(Game& game, Console& console, int key) {
  Engine& e = game.engine;
  if (e.givenLength >= rowLength) return;  // the Row is full: nothing to give
  uint16_t& digit = e.Row[e.givenLength];
  if (key == keys::n) digit = 1 - digit;
  if (key == keys::digit0) digit = 0;
  if (key == keys::digit1) digit = 1;
  paintDigit(console, e, e.givenLength, role::givenDigitBack);
  ++e.givenLength;
  if (e.givenLength > game.display.paintedTo) game.display.paintedTo = e.givenLength;
}

// Backspace: takes back the last given digit, but never below the position
// from which the newest choice point would replay the run.
void takeBackDigit(Game& game, Console& console) {
  Engine& e = game.engine;
  if (e.givenLength <= topFrameProducedCount(e)) return;
  --e.givenLength;
  paintDigit(console, e, e.givenLength, role::producedDigitBack);
}

// Enter's display part: the stale tail blanked, line 0 cleared, "Thinks" shown.
void showThinking(Game& game, Console& console) {
  Engine& e = game.engine;
  RowDisplay& d = game.display;
  console.backColour = role::plain.back;
  for (int p = e.givenLength; p <= d.paintedTo; ++p) {
    moveToRowCell(console, p);
    console.writeText(" ");
  }
  d.paintedTo = e.givenLength == 0 ? 0 : e.givenLength - 1;
  console.setCursor(0, place::messageLine);
  console.printText("%*s", place::staleMessageWidth, "");
  console.setCursor(0, place::statusLine);
  useColours(console, role::thinks);
  console.writeText("Thinks");
  startThinking(game.clock, console);
}

}  // namespace

Next commandLoop(Game& game, Console& console, GameEvents& events) {
  for (;;) {
    int key = console.waitKey();
    switch (key) {
      case keys::y:
      case keys::n:
      case keys::digit0:
      case keys::digit1:
        giveDigit(game, console, key);
        break;
      case keys::backspace:
        takeBackDigit(game, console);
        break;
      case keys::enter:
        showThinking(game, console);
        return Next::reject;
      case keys::space:
        return Next::nextDigit;
      case keys::esc:
        return Next::instructions;
      case keys::g:
        return Next::difficulty;
      case keys::m:
        showMachine(game.engine, console);
        break;
      case keys::c:
        hideMachine(console);
        break;
      case keys::w:
        writeSituation(game, console, events);
        break;
      case keys::r:
        readSituation(game, console, events);
        break;
      default:
        break;
    }
  }
}

}  // namespace tmguess
