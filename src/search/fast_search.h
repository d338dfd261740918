// The search as think runs it: the same steps, outputs, choice points and
// backtracking as the single operations of steps.h, made with the run's
// registers in locals and the ring as one turned 64-bit word. Whatever it
// returns, the Engine then holds exactly what the single operations would
// have left there.
#pragma once

#include "engine/engine.h"
#include "search/search_run.h"
#include "engine/still_thinking.h"

namespace tmguess {

// Whether the fast search takes the Engine as it stands. It does whenever
// every value lies in the range a game reaches (heads with a single bit,
// table indices and states within the table, spans within the long tape);
// an Engine filled in some other way is searched with the single operations.
bool fastSearchFits(const Engine& e, SearchStart start);

// Searches until a prognosis, an interrupt or the end of the search.
ThinkResult fastSearch(Engine& e, KeySource& keys, SearchStart start, StillThinking& pacer);

}  // namespace tmguess
