/*
 * Resets a Game in place; of fileName only the first character is cleared.
 */
#include "game/game.h"

namespace tmguess {

void clearGame(Game& game) {
  clearEngine(game.engine);
  game.clock = {};
  game.display = {};
  game.fileName[0] = '\0';
}

}  // namespace tmguess
