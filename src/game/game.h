// The whole state of one running program: engine, clock and the row display.
// The front end plays it; the situation record packs it and unpacks it.
// main owns one instance and hands it on by reference.
#pragma once

#include <cstdint>

#include "clock/clock.h"
#include "engine/engine.h"

namespace tmguess {

// What the row on screen may still show beyond the given beginning.
struct RowDisplay {
  uint16_t paintedTo;  // highest Row position whose cell may show a stale digit, 0..560
  uint16_t lastKey;    // 0, or 7 after an interrupted search: background for blanking the stale tail
};

struct Game {
  Engine engine;       // machine, tape, search and the Row
  Clock clock;         // thinking time
  RowDisplay display;  // row display counters
  char fileName[40];   // the last name typed at a file prompt: at most 39 characters, zero-terminated
};

// Puts a Game in its state at program start.
void clearGame(Game& game);

}  // namespace tmguess
