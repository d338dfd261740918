// Writing the whole situation of a game to a file the user names, and reading it back.
#pragma once

#include "console/console.h"
#include "frontend/game_events.h"
#include "game/game.h"

namespace tmguess {

// Key w: asks for a name on line 0 and writes the 2038-byte record at offset 0.
void writeSituation(Game& game, Console& console, GameEvents& events);
// Key r: asks for a name, checks and replays the record, and repaints the game from it.
void readSituation(Game& game, Console& console, GameEvents& events);

}  // namespace tmguess
