// A new game at a level with the beginning of a row given, on an engine of
// its own, as the tests of the engine and the search start their games.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine.h"

namespace tmguess::testing {

// A new game at `level` with `row` (digits '0' and '1') given, nothing thought yet.
inline std::unique_ptr<Engine> startGame(int level, const std::string& row = "") {
  auto e = std::make_unique<Engine>();
  clearEngine(*e);
  e->stateLimit = static_cast<uint16_t>(2 * level);
  newGame(*e);
  for (size_t p = 0; p < row.size(); ++p) e->Row[p] = static_cast<uint16_t>(row[p] - '0');
  e->givenLength = static_cast<uint16_t>(row.size());
  return e;
}

}  // namespace tmguess::testing
