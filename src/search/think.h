// think, nextDigit and rejectPrognosis as the game runs them: the
// accelerated search, on the crew's threads when there is a crew. Every
// result, every keyboard poll and the whole Engine afterwards are exactly
// those of the plain engine's operations of the same names (engine.h),
// which define them.
#pragma once

#include "engine/engine.h"
#include "search/think_aids.h"

namespace tmguess {

// The first think of a game: steps from the initial configuration.
ThinkResult think(Engine& e, KeySource& keys, const ThinkAids& aids = {});

// Space: counts the shown digit as produced, grows the budget and continues the run.
ThinkResult nextDigit(Engine& e, KeySource& keys, const ThinkAids& aids = {});

// Enter: rejects the current machine (leaving the long tape first) and searches on.
ThinkResult rejectPrognosis(Engine& e, KeySource& keys, const ThinkAids& aids = {});

}  // namespace tmguess
