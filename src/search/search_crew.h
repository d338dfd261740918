// Threads that think together, with results exactly those of one thread.
//
// The thread that called think searches as it would alone, polls and all.
// Once a think has gone on for a while, the helper threads join it: each
// takes a part of the depth-first order ahead of the current one, split
// off at a checkpoint of the run that held it (the remaining alternatives
// of its lowest frame that has some to spare, SearchRun::split), and
// searches it in an Engine of its own, counting its ring mismatches but
// making no poll. Parts are taken over in order by the calling thread:
// - a part done ahead of its turn: its polls are made now, with the count
//   before it known, and what it left is laid over the Engine (the frames
//   it pushed, the next states of the entries it withdrew); a prognosis or
//   the end of the search there ends the think;
// - a part still running: the calling thread takes its run over as it
//   stands, makes the polls it has passed, and goes on with it live.
// A helper that has searched a part for a while without the calling thread
// coming to it sets the part aside, its run kept as it stands, and takes
// one nearer the calling thread: work far ahead is lost when a prognosis
// comes before it. A part set aside is taken up where it stands, by the
// calling thread in its turn or by a helper with nothing earlier to do.
// A Ctrl-C taken at a poll of a part searched ahead makes that part again
// from its start, up to that poll, so the Engine is left exactly where one
// thread would have left it.
//
// A helper that has nothing to do, and got nothing when it asked, sleeps
// until it is given a part: the owner of a running part splits one off for
// it at a checkpoint where it has one to spare, or a part set aside is
// handed to it. A thread is woken only by what it waits for, one at a time.
// A crew has no more threads than there are cores to run them
// (CrewPace::workingThreads): more would only take turns with each other.
// The helpers live as long as the crew; between thinks they sleep. Nothing
// is allocated while thinking.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "engine/engine.h"
#include "search/fast_search.h"
#include "engine/still_thinking.h"

namespace tmguess {

// How eagerly a crew splits a think. Tests make it split everything.
struct CrewPace {
  // how long a think runs alone, from its first checkpoint, before the helpers join it
  std::chrono::microseconds engageAfter{1000};
  // failed runs between two checkpoints, where parts are split off; 1 and up
  uint32_t checkpointRuns = 64;
  // most failed runs an alternative of the frame a part is split at takes, on average
  uint32_t splitRuns = 16384;
  // how long a helper searches a part ahead before it sets it aside for one nearer the front
  std::chrono::microseconds parkAfter{4000};
  // most threads a crew thinks with, however many it is given; 0: one per online core
  uint32_t workingThreads = 0;
};

// What a crew's thinks have done since it was made, to show that tests
// reach every way a part is taken.
struct CrewCounts {
  uint64_t engaged = 0;        // thinks the helpers joined
  uint64_t splits = 0;         // parts split off for a helper
  uint64_t handOvers = 0;      // running parts taken over by the calling thread
  uint64_t doneAhead = 0;      // parts searched to their end ahead of their turn, then taken in order
  uint64_t searchedAgain = 0;  // parts made again up to a Ctrl-C found at their polls
  uint64_t parked = 0;         // running parts a helper set aside to search nearer the front
  uint64_t resumed = 0;        // parts set aside that a helper took up again
  uint64_t takenAside = 0;     // parts set aside that the calling thread took up in their turn
  uint64_t rejected = 0;       // machines the thinks rejected (ThinkObserver), as far as the threads have told
};

class SearchCrew {
 public:
  // The calling thread and threads - 1 helpers (threads 1..maxThreads),
  // but no more threads than pace.workingThreads.
  explicit SearchCrew(int threads, CrewPace pace = {});
  ~SearchCrew();
  SearchCrew(const SearchCrew&) = delete;
  SearchCrew& operator=(const SearchCrew&) = delete;

  // The threads it thinks with, the calling thread included.
  int threads() const;
  CrewCounts counts() const;

  // The fast search (fast_search.h) made by the crew.
  ThinkResult search(Engine& e, KeySource& keys, SearchStart start, StillThinking& pacer);

  static constexpr int maxThreads = 256;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The cores this process may run on: those of its CPU affinity where the
// system gives it, else the online cores; at least 1.
int onlineCores();

}  // namespace tmguess
