// Painting a produced digit, and the failure message of an exhausted search.
#include <cstdio>

#include "frontend/clock_view.h"
#include "frontend/play.h"
#include "frontend/row_view.h"
#include "frontend/screen_layout.h"

namespace tmguess {

namespace {

// Blanks the row cells of positions from..to, one blank per position.
void blankRowCells(Console& console, int from, int to) {
  // Both ends are included, and nothing is painted when `from` is above `to`.
  for (int p = from; p <= to; ++p) {
    moveToRowCell(console, p);
    console.writeText(" ");
  }
}

}  // namespace

// Reports the digit, brings the clock and status line up to date, clears stale cells, and then
// paints the digit. The Row gets the digit before paintDigit is called.
Next showPrognosis(Game& game, Console& console, GameEvents& events, bool interrupted) {
  Engine& e = game.engine;
  RowDisplay& d = game.display;
  char event[48];
  std::snprintf(event, sizeof event, "%s %u %u", interrupted ? "interrupted" : "prognosis", e.producedCount, e.readBit);
  events.happened(event);

  // Kept in the display: its low four bits become the background of the cells blanked below.
  d.lastKey = interrupted ? role::interruptedTailBack : 0;
  updateClock(game.clock, console);
  // Remove "Thinks"; the clock keeps its trailing blanks off this line.
  console.setCursor(0, place::statusLine);
  console.printText("%*s", place::thinksWidth, "");
  // Beeps when the digit is the first one after the given beginning; further digits from Space
  // come later than that and stay silent.
  if (e.givenLength == e.producedCount) console.beep();
  // An earlier display reached this far or farther, so its cells from the end of the beginning on
  // are blanked.
  if (e.producedCount <= d.paintedTo) {
    console.backColour = d.lastKey & 15;
    console.foreColour = role::plain.fore;
    blankRowCells(console, e.givenLength, d.paintedTo);
  }
  d.paintedTo = e.producedCount;
  // Position rowLength lies past the last digit of the Row, so this must return before the store
  // below.
  if (e.producedCount == rowLength) {
    useColours(console, role::plain);
    console.setCursor(0, place::rowEndLine);
    console.writeText("and so on...");
    events.happened("full");
    return Next::difficulty;
  }
  // Stored so that y can accept this digit and n can flip it.
  e.Row[e.producedCount] = e.readBit;
  paintDigit(console, e, e.producedCount, role::producedDigitBack);
  return Next::commandLoop;
}

Next showExhausted(Game& game, Console& console, GameEvents& events) {
  // startGame set stateLimit to twice the level, so half of it is the level again.
  int level = game.engine.stateLimit / 2;
  char event[32];
  std::snprintf(event, sizeof event, "exhausted %d", level);
  events.happened(event);
  console.setCursor(0, place::statusLine);
  console.printText("I am sorry - you need a level of difficulty bigger than %d.", level);
  updateClock(game.clock, console);
  return Next::difficulty;
}

}  // namespace tmguess
