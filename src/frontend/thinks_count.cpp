/*
 * Formats the count and draws it on the status line, remembering the drawn width so that exactly
 * those cells can be blanked later.
 */
#include "frontend/thinks_count.h"

#include <cstdio>
#include <cstring>

#include "frontend/screen_layout.h"

namespace tmguess {

int thinksCountText(uint64_t rejected, char (&text)[thinksCountWidth + 1]) {
  const int length =
      std::snprintf(text, sizeof text, "  %s machine%s", groupedDigits(rejected).text, rejected == 1 ? "" : "s");
  return length < 0 ? 0 : length;
}

void ThinksCount::show(Console& console, uint64_t rejected) {
  char text[thinksCountWidth + 1];
  const int width = thinksCountText(rejected, text);
  // A shorter text would leave the end of the longer one standing.
  if (width < width_) takeOff(console);
  console.writeAside(place::thinksCountColumn, place::statusLine, text, role::thinks.fore, role::thinks.back);
  // Stored only after takeOff, which sets width_ to 0.
  width_ = width;
}

void ThinksCount::takeOff(Console& console) {
  if (width_ == 0) return;
  char blanks[thinksCountWidth + 1];
  // For "  1 machine" width_ is 11: blanks fill indices 0 to 10 and the NUL goes to index 11.
  std::memset(blanks, ' ', static_cast<size_t>(width_));
  blanks[width_] = '\0';
  console.writeAside(place::thinksCountColumn, place::statusLine, blanks, role::plain.fore, role::plain.back);
  width_ = 0;
}

}  // namespace tmguess
