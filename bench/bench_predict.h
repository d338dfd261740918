// The work the benchmarks measure, on each engine: what tmguess-batch
// predict does (a new game at LEVEL, the Row given before the first think,
// then Space until the prognosis stands at len(ROW) + COUNT - 1), and the
// answer it leaves: the digits beyond the Row and the defined entries, or
// "exhausted".
#pragma once

#include <cstdint>
#include <string>

#include "c_engine.h"

namespace tmguess {
class SearchCrew;
}

namespace bench {

struct Workload {
  int level;         // 1..17
  const char* row;   // the digits given before the first think
  int count;         // digits wanted beyond the row
  const char* note;  // what it shows
  bool played;       // one of the long thinks at the levels people play
  uint64_t plainSteps;  // played: the steps the plain engine's Tally counts (engine_work counts); else 0
};

// The benchmark's workloads.
extern const Workload workloads[];
extern const int workloadCount;

// "LEVEL ROW COUNT".
std::string nameOf(const Workload& w);

// The plain engine; `steps` (if given) gains the steps its Tally counts.
std::string predictPlain(const Workload& w, uint64_t* steps = nullptr);
// The accelerated search, with `crew` or on this thread alone (null), on
// the batch path the process has selected.
std::string predictFast(const Workload& w, tmguess::SearchCrew* crew);
// The C engine, the yardstick.
std::string predictC(const Workload& w);
// The C engine's counting pass, adding to `counts`.
std::string predictCounting(const Workload& w, CEngineCounts& counts);

}  // namespace bench
