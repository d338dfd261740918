#include "game/game.h"

namespace tmguess {

void clearGame(Game& game) {
  clearEngine(game.engine);
  game.clock = {};
  game.display = {};
}

}  // namespace tmguess
