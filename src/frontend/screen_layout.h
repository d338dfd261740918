// Where things stand on the game's 80x25 screen and in which colours: every
// colour and every screen place of the front end, named by its role here and
// nowhere else. Colour numbers are the console's, 0..15 (console.h).
#pragma once

#include <cstdint>

#include "console/console.h"

namespace tmguess {

// A foreground and a background colour, 0..15 each.
struct Colours {
  uint16_t fore;  // colour of the characters
  uint16_t back;  // colour of the cell behind them
};

// Sets the colours of the console's next output.
inline void useColours(Console& console, Colours colours) {
  console.foreColour = colours.fore;
  console.backColour = colours.back;
}

namespace colour {
inline constexpr uint16_t black = 0;
inline constexpr uint16_t blue = 1;
inline constexpr uint16_t lightGrey = 7;
inline constexpr uint16_t lightCyan = 11;
inline constexpr uint16_t lightRed = 12;
}  // namespace colour

namespace role {
// The screen's own: blanks, the clock, the difficulty prompt, "and so on...".
inline constexpr Colours plain{colour::lightGrey, colour::black};
// The instruction text, and a key name inside it (on the text's background).
inline constexpr Colours instructions{colour::lightRed, colour::black};
inline constexpr uint16_t keyNameFore = colour::lightGrey;
// "Thinks" while a search runs, and how many machines it has rejected.
inline constexpr Colours thinks{colour::lightGrey, colour::blue};
// Row digits: the background says whose a digit is, the foreground marks
// every fourth position so that the row reads in groups of four.
inline constexpr uint16_t givenDigitBack = colour::black;
inline constexpr uint16_t producedDigitBack = colour::lightGrey;
inline constexpr uint16_t digitFore = colour::lightRed;
inline constexpr uint16_t groupMarkFore = colour::lightCyan;
// The stale tail after an interrupted search is blanked on this background.
inline constexpr uint16_t interruptedTailBack = colour::lightGrey;
// The machine's table.
inline constexpr Colours machine{colour::lightRed, colour::lightGrey};
// File prompts, and the messages after them (the text, then the file name).
inline constexpr Colours writePrompt{colour::lightRed, colour::lightGrey};
inline constexpr Colours readPrompt{colour::black, colour::lightGrey};
inline constexpr Colours failureMessage{colour::lightRed, colour::lightGrey};
inline constexpr Colours failureName{colour::blue, colour::lightGrey};
inline constexpr Colours successMessage{colour::black, colour::lightGrey};
inline constexpr Colours successName{colour::lightRed, colour::lightGrey};
// The clock at the top right.
inline constexpr Colours clock = plain;
}  // namespace role

namespace place {
// Line 0: file prompts and messages from column 0, the clock from column 66.
inline constexpr int messageLine = 0;
inline constexpr int clockColumn = 66;
inline constexpr int clockLine = 0;
// Columns of line 0 that "Thinks" clears of an old message.
inline constexpr int staleMessageWidth = 48;
// Line 1: "Thinks", or the failure message of an exhausted search. While
// the search after Enter goes on, how many machines it has rejected follows
// "Thinks" at once: "Thinks  1,234,567 machines".
inline constexpr int statusLine = 1;
inline constexpr int thinksWidth = 6;
inline constexpr int thinksCountColumn = thinksWidth;
// The Row: lines 4..10, 80 digits a line; "and so on..." below it.
inline constexpr int rowFirstLine = 4;
inline constexpr int rowDigitsPerLine = screenColumns;
inline constexpr int rowEndLine = 11;
// The machine's table: lines 21 and 22, one column of 4 cells per state.
inline constexpr int machineFirstLine = 21;
inline constexpr int machineEntryWidth = 4;
// The difficulty prompt, and the column where the typed level stands.
inline constexpr int difficultyLine = 23;
inline constexpr int difficultyColumn = 14;
}  // namespace place

}  // namespace tmguess
