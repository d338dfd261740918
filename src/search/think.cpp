// The three thinking operations: the fast search when it takes the Engine as
// it stands, else the plain engine's own search.
#include "search/think.h"

#include "engine/steps.h"
#include "search/fast_search.h"
#include "search/search_crew.h"

namespace tmguess {

namespace {

ThinkResult search(Engine& e, KeySource& keys, SearchStart start, const ThinkAids& aids) {
  if (!fastSearchFits(e, start)) return plain::searchFrom(e, keys, start, {aids.observer, nullptr});
  StillThinking pacer(aids.observer);
  return aids.crew != nullptr ? aids.crew->search(e, keys, start, pacer) : fastSearch(e, keys, start, pacer);
}

}  // namespace

ThinkResult think(Engine& e, KeySource& keys, const ThinkAids& aids) {
  return search(e, keys, SearchStart::ringStep, aids);
}

ThinkResult nextDigit(Engine& e, KeySource& keys, const ThinkAids& aids) {
  return search(e, keys, prepareNextDigit(e), aids);
}

ThinkResult rejectPrognosis(Engine& e, KeySource& keys, const ThinkAids& aids) {
  return search(e, keys, prepareRejection(e), aids);
}

}  // namespace tmguess
