// Looks the terminal type up before ncurses takes the screen: a failed
// newterm leaves memory behind, a failed setupterm does not.
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include "console/terminal_ncurses.h"

namespace tmguess {

std::string terminalTypeProblem(const char* term) {
  int found = 0;
  if (setupterm(term, STDOUT_FILENO, &found) != OK) {
    return std::string("terminal type '") + term + "' is unknown or cannot be used";
  }
  const char* cursorAddress = tigetstr(const_cast<char*>("cup"));
  bool canPlaceCursor = cursorAddress != nullptr && cursorAddress != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  if (!canPlaceCursor) return std::string("terminal type '") + term + "' cannot place the cursor";
  return {};
}

}  // namespace tmguess
