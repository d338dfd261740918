// How many machines the search after Enter has rejected so far, after
// "Thinks" on the status line while it goes on: "Thinks  1,234,567 machines".
#pragma once

#include <cstdint>

#include "console/console.h"
#include "text/grouped_digits.h"

namespace tmguess {

// The most characters the count takes after "Thinks": two blanks, the 26
// characters of 18,446,744,073,709,551,615 and " machines". Even so it ends
// at column 42 of the status line, which nothing else uses meanwhile.
inline constexpr int thinksCountWidth = 2 + (groupedDigitsSize - 1) + 9;

// The count's text, "  1,234,567 machines" ("  1 machine" for one), in
// `text`, which holds thinksCountWidth characters and a NUL; returns its length.
int thinksCountText(uint64_t rejected, char (&text)[thinksCountWidth + 1]);

class ThinksCount {
 public:
  // Shows the count after "Thinks", in its colours, aside from the rest of
  // the screen: the cursor and the colours of later output stay as they were.
  void show(Console& console, uint64_t rejected);
  // Takes the count off the screen, if it is shown: its cells are blanks in
  // the screen's plain colours again, as a game's screen has them after
  // "Thinks", and the status line is the one "Thinks" made.
  void takeOff(Console& console);

 private:
  int width_ = 0;  // the columns after "Thinks" the count stands on, 0..thinksCountWidth; 0 when it is not shown
};

}  // namespace tmguess
