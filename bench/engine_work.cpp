// One engine on one workload, once: for counting instructions under
// callgrind, and for the table of where the time goes.
//
//   engine_work ENGINE LEVEL ROW COUNT
//
//   engine_work check CASES
//
// holds the C engine (and its counting pass's steps) to the plain engine on
// CASES seeded random workloads; ctest runs it.
//
// ENGINE is one of
//   c       the C engine, the yardstick (c_engine.h)
//   plain   the plain engine that defines the search
//   fast    the accelerated search with one thread (a crew of one, as the
//           benchmark's "1 thread"), on the batch path TMGUESS_SIMD selects
//           (the best the processor has by default)
//   counts  the C engine's counting pass: the runs of the search by how they
//           end, the depth of the choice stack, the states in use and their
//           length, as Markdown tables
//   settled in a build with TMGUESS_SEARCH_COUNTS defined only: the counting
//           pass, then the fast search as above, counting which runs it
//           makes and which its shortcuts settle (search/search_counts.h),
//           both as Markdown tables
//
//   engine_work table "LEVEL ROW COUNT"...
//
// (TMGUESS_SEARCH_COUNTS only) prints the tables of where the time goes
// (docs/speed.md), one column per workload: the counting pass, and the fast
// search with one thread without batches and on the best batch path.
// It prints the answer (the digits and the defined entries, or "exhausted")
// and, for plain and counts, the steps the plain engine's Tally counts.
// The work itself is the function measured_work, so that
//   valgrind --tool=callgrind --toggle-collect=measured_work engine_work ...
// counts its instructions and nothing else.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench_predict.h"
#include "search/search_counts.h"
#include "search/search_crew.h"
#include "simd/simd_path.h"

namespace {

const char* const endNames[C_END_KINDS] = {"ring, budget",      "ring, mismatch",       "long, budget",
                                           "long, mismatch",    "long, undefined entry", "long, span limit",
                                           "prognosis",         "interrupted"};

uint64_t sum(const uint64_t* values, int n) {
  uint64_t total = 0;
  for (int k = 0; k < n; ++k) total += values[k];
  return total;
}

double percent(uint64_t part, uint64_t whole) {
  return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

unsigned long long ull(uint64_t value) { return static_cast<unsigned long long>(value); }

// The C engine's counts: the definition's runs and steps carried out.
struct Definition {
  uint64_t runs[C_END_KINDS] = {};
  uint64_t steps[C_END_KINDS] = {};
  uint64_t allRuns = 0;
  uint64_t allSteps = 0;
  explicit Definition(const CEngineCounts& counts) {
    for (int k = 0; k < C_END_KINDS; ++k) {
      runs[k] = sum(counts.runs[k], C_COUNT_DEPTHS);
      steps[k] = sum(counts.runSteps[k], C_COUNT_DEPTHS);
      allRuns += runs[k];
      allSteps += steps[k];
    }
  }
};

// One row per way of ending: runs and steps, and a table of either by
// another dimension (depth, states, length), one column pair per end.
void printCounts(const CEngineCounts& counts) {
  const Definition d(counts);
  std::printf("steps tried %llu (the plain engine's Tally), steps carried out %llu, of them on the long tape %llu; "
              "runs %llu, of them to the long tape %llu\n\n",
              ull(counts.steps), ull(d.allSteps), ull(counts.longSteps), ull(d.allRuns), ull(counts.longEntered));
  std::printf("| end | runs | %% of runs | steps | %% of steps | steps per run |\n|---|---:|---:|---:|---:|---:|\n");
  for (int k = 0; k < C_END_KINDS; ++k) {
    if (d.runs[k] == 0) continue;
    std::printf("| %s | %llu | %.2f | %llu | %.2f | %.1f |\n", endNames[k], ull(d.runs[k]), percent(d.runs[k], d.allRuns),
                ull(d.steps[k]), percent(d.steps[k], d.allSteps),
                static_cast<double>(d.steps[k]) / static_cast<double>(d.runs[k]));
  }
  // The runs by class (c_engine_counts.h).
  static const char* const classes[C_CLASS_COUNT] = {
      "started, not restored",          "no way out",          "no way out, first read known",
      "pushed a frame",                 "budget, no output",   "budget after matched outputs",
      "mismatch at once (to state 0)",  "mismatch in its first step",  "mismatch at its first output, later",
      "mismatch after matched outputs", "other"};
  std::printf("\n%% of all runs and of all steps; full depth: every entry of the level defined; state 0: the "
              "alternative goes to state 0; again: met the frame's entry again; long: reached the long tape\n\n"
              "| class | runs | steps | at full depth: runs | steps | to state 0: runs | again: runs | long: runs |\n"
              "|---|---:|---:|---:|---:|---:|---:|---:|\n");
  for (int c = 0; c < C_CLASS_COUNT; ++c) {
    uint64_t r[2] = {};
    uint64_t st[2] = {};
    uint64_t state0 = 0;
    uint64_t again = 0;
    uint64_t onLong = 0;
    for (int full = 0; full < 2; ++full)
      for (int z = 0; z < 2; ++z) {
        r[full] += counts.classRuns[c][full][z];
        st[full] += counts.classSteps[c][full][z];
        state0 += z == 1 ? counts.classRuns[c][full][z] : 0;
        again += counts.classReused[c][full][z];
        onLong += counts.classLong[c][full][z];
      }
    if (r[0] + r[1] == 0) continue;
    std::printf("| %s | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f |\n", classes[c], percent(r[0] + r[1], d.allRuns),
                percent(st[0] + st[1], d.allSteps), percent(r[1], d.allRuns), percent(st[1], d.allSteps),
                percent(state0, d.allRuns), percent(again, d.allRuns), percent(onLong, d.allRuns));
  }
  std::printf("\nsilent cycles on the ring: %llu runs (%.2f%%), %llu steps after them (%.2f%%), %llu not ended by the "
              "budget on the ring; back at the frame: %llu runs (%.2f%%), %llu steps after (%.2f%%), %llu not ended "
              "by the budget on the ring, %llu the first time they met the frame's entry again; either: %llu runs "
              "(%.2f%%), %llu steps after (%.2f%%)\n",
              ull(counts.cycleRuns), percent(counts.cycleRuns, d.allRuns), ull(counts.cycleSteps),
              percent(counts.cycleSteps, d.allSteps), ull(counts.cycleOther), ull(counts.returnRuns),
              percent(counts.returnRuns, d.allRuns), ull(counts.returnSteps), percent(counts.returnSteps, d.allSteps),
              ull(counts.returnOther), ull(counts.returnFirst), ull(counts.eitherRuns), percent(counts.eitherRuns, d.allRuns),
              ull(counts.eitherSteps), percent(counts.eitherSteps, d.allSteps));
  std::printf("twin subtrees: %llu runs (%.2f%%), %llu steps (%.2f%%); not parted: %llu runs (%.2f%%), %llu steps "
              "(%.2f%%)\n",
              ull(counts.twinSubtreeRuns), percent(counts.twinSubtreeRuns, d.allRuns), ull(counts.twinSubtreeSteps),
              percent(counts.twinSubtreeSteps, d.allSteps), ull(counts.twinSameRuns),
              percent(counts.twinSameRuns, d.allRuns), ull(counts.twinSameSteps), percent(counts.twinSameSteps, d.allSteps));
  auto byOther = [&](const char* title, int rows, const uint64_t (*runs)[C_COUNT_DEPTHS],
                     const uint64_t (*steps)[C_COUNT_DEPTHS], auto label) {
    std::printf("\n%% of all runs and of all steps\n\n| %s |", title);
    for (int k = 0; k < C_END_KINDS; ++k)
      if (d.runs[k] != 0) std::printf(" %s: runs | steps |", endNames[k]);
    std::printf("\n|---|");
    for (int k = 0; k < C_END_KINDS; ++k)
      if (d.runs[k] != 0) std::printf("---:|---:|");
    std::printf("\n");
    for (int n = 0; n < rows; ++n) {
      uint64_t any = 0;
      for (int k = 0; k < C_END_KINDS; ++k) any += runs[k][n];
      if (any == 0) continue;
      std::printf("| %s |", label(n).c_str());
      for (int k = 0; k < C_END_KINDS; ++k)
        if (d.runs[k] != 0) std::printf(" %.2f | %.2f |", percent(runs[k][n], d.allRuns), percent(steps[k][n], d.allSteps));
      std::printf("\n");
    }
  };
  // The tables by states and length have fewer columns than by depth: copy
  // them into arrays of the depth's width.
  static uint64_t runs[C_END_KINDS][C_COUNT_DEPTHS];
  static uint64_t steps[C_END_KINDS][C_COUNT_DEPTHS];
  byOther("depth", C_COUNT_DEPTHS, counts.runs, counts.runSteps, [](int n) { return std::to_string(n); });
  for (int k = 0; k < C_END_KINDS; ++k)
    for (int n = 0; n < C_COUNT_DEPTHS; ++n) {
      runs[k][n] = n < C_COUNT_STATES ? counts.runsByStates[k][n] : 0;
      steps[k][n] = n < C_COUNT_STATES ? counts.stepsByStates[k][n] : 0;
    }
  byOther("states", C_COUNT_STATES, runs, steps, [](int n) { return std::to_string(n); });
  for (int k = 0; k < C_END_KINDS; ++k)
    for (int n = 0; n < C_COUNT_DEPTHS; ++n) {
      runs[k][n] = n < C_COUNT_LENGTHS ? counts.runsByLength[k][n] : 0;
      steps[k][n] = n < C_COUNT_LENGTHS ? counts.stepsByLength[k][n] : 0;
    }
  byOther("steps of a run", C_COUNT_LENGTHS, runs, steps, [](int n) {
    return n <= 1 ? std::to_string(n) : std::to_string(1 << (n - 1)) + ".." + std::to_string((1 << n) - 1);
  });
}

#if defined(TMGUESS_SEARCH_COUNTS)
namespace counts = tmguess::counts;

// The end of the definition's that a search count stands for.
int definitionEnd(int end) { return end < counts::notKnown ? end : -1; }

// Where the definition's runs go in the fast search: made (from the frame,
// from where a twin parted, from a batch's cut), or settled by a shortcut.
void printSettled(const CEngineCounts& c, const counts::SearchCounts& f, const char* path) {
  const Definition d(c);
  uint64_t runs[counts::hows][counts::ends] = {};
  uint64_t steps[counts::hows][counts::ends] = {};
  uint64_t madeRuns = 0;
  uint64_t madeSteps = 0;
  uint64_t settledRuns = 0;
  for (int h = 0; h < counts::hows; ++h)
    for (int e = 0; e < counts::ends; ++e) {
      runs[h][e] = sum(f.runs[h][e], counts::depths);
      steps[h][e] = sum(f.steps[h][e], counts::depths);
      madeSteps += steps[h][e];
      (h <= counts::fromCut ? madeRuns : settledRuns) += runs[h][e];
    }
  std::printf("\nThe search, path %s, one thread: runs %llu made (%.2f%% of the definition's), %llu settled "
              "(%.2f%%); steps carried out %llu (%.2f%% of the definition's), of them on the near ring %llu, on the "
              "long tape %llu; ring turns passed %llu, long-tape turns passed %llu; batches %llu of %llu lanes, work "
              "%llu steps of eight lanes, the steps of the runs they settled %llu\n\n",
              path, ull(madeRuns), percent(madeRuns, d.allRuns), ull(settledRuns), percent(settledRuns, d.allRuns),
              ull(madeSteps), percent(madeSteps, d.allSteps), ull(f.nearRingSteps), ull(f.longSteps),
              ull(f.ringPasses), ull(f.longPasses), ull(f.batches), ull(f.batchLanes), ull(f.batchWork),
              ull(f.batchSettledSteps));
  static const char* const hows[counts::hows] = {"made",       "from twin", "from cut",    "near ring", "cannot match",
                                                 "first four", "twin",      "no way out", "batch"};
  std::printf("| end | runs | steps | runs made | steps carried out |");
  for (int h = counts::nearRing; h < counts::hows; ++h) std::printf(" %s |", hows[h]);
  std::printf("\n|---|---:|---:|---:|---:|");
  for (int h = counts::nearRing; h < counts::hows; ++h) std::printf("---:|");
  std::printf("\n");
  for (int e = 0; e < counts::ends; ++e) {
    const int k = definitionEnd(e);
    uint64_t any = k >= 0 ? d.runs[k] : 0;
    for (int h = 0; h < counts::hows; ++h) any += runs[h][e];
    if (any == 0) continue;
    if (k >= 0)
      std::printf("| %s | %.2f%% | %.2f%% |", endNames[k], percent(d.runs[k], d.allRuns), percent(d.steps[k], d.allSteps));
    else
      std::printf("| not worked out | | |");
    uint64_t made = 0;
    uint64_t carried = 0;
    for (int h = 0; h <= counts::fromCut; ++h) {
      made += runs[h][e];
      carried += steps[h][e];
    }
    for (int h = counts::nearRing; h < counts::hows; ++h) carried += steps[h][e];
    std::printf(" %.2f%% | %.2f%% |", percent(made, d.allRuns), percent(carried, d.allSteps));
    for (int h = counts::nearRing; h < counts::hows; ++h)
      if (runs[h][e] == 0) std::printf(" |");
      else std::printf(" %.2f%% |", percent(runs[h][e], d.allRuns));
    std::printf("\n");
  }
  std::printf("(%% of the definition's runs and steps carried out)\n");
  // By depth: the definition's runs and steps, and what the search made and settled.
  std::printf("\n| depth | runs | steps | runs made | steps carried out | runs settled |\n|---|---:|---:|---:|---:|---:|\n");
  for (int n = 0; n < counts::depths; ++n) {
    uint64_t dr = 0;
    uint64_t ds = 0;
    for (int k = 0; k < C_END_KINDS; ++k) {
      dr += c.runs[k][n];
      ds += c.runSteps[k][n];
    }
    uint64_t made = 0;
    uint64_t carried = 0;
    uint64_t settled = 0;
    for (int h = 0; h < counts::hows; ++h)
      for (int e = 0; e < counts::ends; ++e) {
        (h <= counts::fromCut ? made : settled) += f.runs[h][e][n];
        carried += f.steps[h][e][n];
      }
    if (dr == 0 && made == 0 && settled == 0) continue;
    std::printf("| %d | %.2f%% | %.2f%% | %.2f%% | %.2f%% | %.2f%% |\n", n, percent(dr, d.allRuns), percent(ds, d.allSteps),
                percent(made, d.allRuns), percent(carried, d.allSteps), percent(settled, d.allRuns));
  }
}

// One workload for the table of where the time goes: the definition's
// counts, and the search's on the path without batches and on the best.
struct Measured {
  std::string name;
  int level = 0;
  CEngineCounts definition{};
  counts::SearchCounts none{};
  counts::SearchCounts best{};
};

// "L ROW C" with a long row cut short.
std::string shortName(const bench::Workload& w) {
  std::string row = w.row;
  if (row.size() > 12) row = row.substr(0, 5) + "…" + row.substr(row.size() - 5) + " (" + std::to_string(row.size()) + ")";
  return std::to_string(w.level) + ' ' + row + ' ' + std::to_string(w.count);
}

// What a row of cells shows, in % of the definition's runs and steps.
enum class Show { runs, both, steps };

// A row of cells "runs · steps", in % of the definition's.
void cells(const std::vector<Measured>& all, const char* title,
           const std::function<std::pair<uint64_t, uint64_t>(const Measured&)>& runsAndSteps, Show show = Show::both) {
  std::printf("| %s |", title);
  for (const Measured& m : all) {
    const Definition d(m.definition);
    const auto [r, st] = runsAndSteps(m);
    if (show == Show::both) std::printf(" %.1f · %.1f |", percent(r, d.allRuns), percent(st, d.allSteps));
    else if (show == Show::runs) std::printf(" %.1f |", percent(r, d.allRuns));
    else std::printf(" %.1f |", percent(st, d.allSteps));
  }
  std::printf("\n");
}

void header(const std::vector<Measured>& all, const char* first) {
  std::printf("\n| %s |", first);
  for (const Measured& m : all) std::printf(" `%s` |", m.name.c_str());
  std::printf("\n|---|");
  for (size_t n = 0; n < all.size(); ++n) std::printf("---:|");
  std::printf("\n");
}

void printTables(const std::vector<Measured>& all, const char* bestPath) {
  // The definition: totals, ends, depths.
  header(all, "the definition");
  std::printf("| steps tried (the plain engine's Tally) |");
  for (const Measured& m : all) std::printf(" %.3g |", static_cast<double>(m.definition.steps));
  std::printf("\n| steps carried out |");
  for (const Measured& m : all) std::printf(" %.3g |", static_cast<double>(Definition(m.definition).allSteps));
  std::printf("\n| runs |");
  for (const Measured& m : all) std::printf(" %.3g |", static_cast<double>(Definition(m.definition).allRuns));
  std::printf("\n");
  header(all, "runs · steps (%), by how they end");
  for (int k = 0; k < C_END_KINDS; ++k) {
    bool any = false;
    for (const Measured& m : all) any = any || Definition(m.definition).runs[k] != 0;
    if (!any) continue;
    cells(all, endNames[k], [k](const Measured& m) {
      const Definition d(m.definition);
      return std::pair{d.runs[k], d.steps[k]};
    });
  }
  header(all, "runs · steps (%), by the depth at their end");
  for (int back = 0; back < 4; ++back) {
    const std::string title = back == 0 ? "full: every entry of the level defined (2L+1 frames)"
                              : back < 3 ? "full − " + std::to_string(back)
                                         : "less";
    cells(all, title.c_str(), [back](const Measured& m) {
      const int full = 2 * m.level + 1;
      uint64_t r = 0;
      uint64_t st = 0;
      for (int k = 0; k < C_END_KINDS; ++k)
        for (int n = 0; n < C_COUNT_DEPTHS; ++n)
          if ((back < 3 && n == full - back) || (back == 3 && n < full - 2)) {
            r += m.definition.runs[k][n];
            st += m.definition.runSteps[k][n];
          }
      return std::pair{r, st};
    });
  }
  cells(all, "of all, with fewer states than the level brought in", [](const Measured& m) {
    uint64_t r = 0;
    uint64_t st = 0;
    for (int k = 0; k < C_END_KINDS; ++k)
      for (int n = 0; n < m.level; ++n) {
        r += m.definition.runsByStates[k][n];
        st += m.definition.stepsByStates[k][n];
      }
    return std::pair{r, st};
  });
  // The search.
  static const char* const hows[counts::hows] = {"made from its frame",
                                                 "made from where its twin parted",
                                                 "made from where a batch cut it off",
                                                 "ended on the near ring",
                                                 "cannot match: not made",
                                                 "first four: not made",
                                                 "twin: not made",
                                                 "no way out: not made",
                                                 "batch: not made"};
  for (int p = 0; p < 2; ++p) {
    const std::string title = std::string("runs · steps carried out (%), the search on ") + (p == 0 ? "none" : bestPath);
    header(all, title.c_str());
    for (int h = 0; h < counts::hows; ++h) {
      bool any = false;
      for (const Measured& m : all) {
        const counts::SearchCounts& f = p == 0 ? m.none : m.best;
        for (int e = 0; e < counts::ends; ++e) any = any || sum(f.runs[h][e], counts::depths) != 0;
      }
      if (!any) continue;
      cells(
          all, hows[h],
          [p, h](const Measured& m) {
            const counts::SearchCounts& f = p == 0 ? m.none : m.best;
            uint64_t r = 0;
            uint64_t st = 0;
            for (int e = 0; e < counts::ends; ++e) {
              r += sum(f.runs[h][e], counts::depths);
              st += sum(f.steps[h][e], counts::depths);
            }
            return std::pair{r, st};
          },
          h <= counts::nearRing ? Show::both : Show::runs);
    }
    cells(
        all, "all steps carried out",
        [p](const Measured& m) {
          const counts::SearchCounts& f = p == 0 ? m.none : m.best;
          uint64_t st = 0;
          for (int h = 0; h < counts::hows; ++h)
            for (int e = 0; e < counts::ends; ++e) st += sum(f.steps[h][e], counts::depths);
          return std::pair{uint64_t{0}, st};
        },
        Show::steps);
    if (p == 1) {
      std::printf("| batch lanes per run of the definition |");
      for (const Measured& m : all)
        std::printf(" %.2f |", static_cast<double>(m.best.batchLanes) / static_cast<double>(Definition(m.definition).allRuns));
      std::printf("\n| batch work, in steps of eight lanes, per step carried out by the definition |");
      for (const Measured& m : all)
        std::printf(" %.3f |", static_cast<double>(m.best.batchWork) / static_cast<double>(Definition(m.definition).allSteps));
      std::printf("\n");
    }
  }
  // The classes.
  static const char* const classes[C_CLASS_COUNT] = {"started, not restored",
                                                     "no way out (left out by the search)",
                                                     "no way out once the first read picks an entry",
                                                     "pushed a frame",
                                                     "budget, no output",
                                                     "budget after matched outputs",
                                                     "mismatch at once (to state 0)",
                                                     "mismatch in its first step",
                                                     "mismatch at its first output, later",
                                                     "mismatch after matched outputs",
                                                     "other"};
  header(all, "runs · steps (%), by what they turned out to be");
  for (int c = 0; c < C_CLASS_COUNT; ++c) {
    bool any = false;
    for (const Measured& m : all)
      for (int full = 0; full < 2; ++full)
        for (int z = 0; z < 2; ++z) any = any || m.definition.classRuns[c][full][z] != 0;
    if (!any) continue;
    cells(all, classes[c], [c](const Measured& m) {
      uint64_t r = 0;
      uint64_t st = 0;
      for (int full = 0; full < 2; ++full)
        for (int z = 0; z < 2; ++z) {
          r += m.definition.classRuns[c][full][z];
          st += m.definition.classSteps[c][full][z];
        }
      return std::pair{r, st};
    });
  }
  cells(all, "a silent cycle on the ring: the steps after it", [](const Measured& m) {
    return std::pair{m.definition.cycleRuns, m.definition.cycleSteps};
  });
  cells(all, "back at the frame: the steps after it", [](const Measured& m) {
    return std::pair{m.definition.returnRuns, m.definition.returnSteps};
  });
  cells(all, "either: the steps after the first", [](const Measured& m) {
    return std::pair{m.definition.eitherRuns, m.definition.eitherSteps};
  });
  cells(all, "in a twin subtree", [](const Measured& m) {
    return std::pair{m.definition.twinSubtreeRuns, m.definition.twinSubtreeSteps};
  });
  cells(all, "in a twin subtree, not parted", [](const Measured& m) {
    return std::pair{m.definition.twinSameRuns, m.definition.twinSameSteps};
  });
}
#endif

}  // namespace

// The crew of one thread the benchmark's "1 thread" thinks with, as
// tmguess-batch --threads 1 does: it keeps the given digits from one think
// to the next.
tmguess::SearchCrew& oneThread() {
  static tmguess::SearchCrew crew(1);
  return crew;
}

// The measured work: the workload on one engine, its answer into `answer`.
extern "C" [[gnu::noinline]] void measured_work(const char* engine, const bench::Workload* w, std::string* answer,
                                                uint64_t* steps, CEngineCounts* counts) {
  if (std::strcmp(engine, "c") == 0) *answer = bench::predictC(*w);
  else if (std::strcmp(engine, "plain") == 0) *answer = bench::predictPlain(*w, steps);
  else if (std::strcmp(engine, "fast") == 0) *answer = bench::predictFast(*w, &oneThread());
  else *answer = bench::predictCounting(*w, *counts);
}

// The C engine held to the plain engine on `cases` seeded random workloads
// (levels 1 to 4, 3 to 12 given digits, 1 to 4 wanted): the same answers,
// and its counting pass the same answers and the plain engine's steps.
// Returns the number that differ, each told on stderr.
int check(int cases) {
  uint64_t seed = 0x9E3779B97F4A7C15;
  auto next = [&seed](uint64_t below) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed % below;
  };
  int differ = 0;
  int exhausted = 0;
  uint64_t longTape = 0;
  for (int n = 0; n < cases; ++n) {
    std::string row;
    const uint64_t length = 3 + next(10);
    for (uint64_t p = 0; p < length; ++p) row += static_cast<char>('0' + next(2));
    const bench::Workload w{1 + static_cast<int>(next(4)), row.c_str(), 1 + static_cast<int>(next(4)), "", false, 0};
    uint64_t steps = 0;
    const std::string plain = bench::predictPlain(w, &steps);
    CEngineCounts counts{};
    const std::string counted = bench::predictCounting(w, counts);
    const std::string c = bench::predictC(w);
    if (c != plain || counted != plain || counts.steps != steps) {
      std::fprintf(stderr, "%s: plain %s in %llu steps, C %s, counting pass %s in %llu steps\n", bench::nameOf(w).c_str(),
                   plain.c_str(), ull(steps), c.c_str(), counted.c_str(), ull(counts.steps));
      ++differ;
    }
    exhausted += plain == "exhausted";
    longTape += counts.longEntered;
  }
  std::printf("%d exhausted, %llu runs reached the long tape\n", exhausted, ull(longTape));
  return differ;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "check") == 0) {
    const int cases = std::atoi(argv[2]);
    const int differ = check(cases);
    std::printf("%d of %d workloads differ\n", differ, cases);
    return differ == 0 ? 0 : 1;
  }
#if defined(TMGUESS_SEARCH_COUNTS)
  if (argc >= 3 && std::strcmp(argv[1], "table") == 0) {
    std::vector<Measured> all;
    const tmguess::SimdPath best = tmguess::bestSimdPath();
    for (int a = 2; a < argc; ++a) {
      Measured& m = all.emplace_back();
      int count = 0;
      char rowText[600];
      if (std::sscanf(argv[a], "%d %599s %d", &m.level, rowText, &count) != 3) {
        std::fprintf(stderr, "engine_work table: a workload is \"LEVEL ROW COUNT\": %s\n", argv[a]);
        return 2;
      }
      static std::vector<std::string> rows;
      rows.emplace_back(rowText);
      const bench::Workload w{m.level, rows.back().c_str(), count, "", false, 0};
      m.name = shortName(w);
      const std::string answer = bench::predictCounting(w, m.definition);
      for (const tmguess::SimdPath path : {tmguess::SimdPath::none, best}) {
        tmguess::selectSimdPath(path);
        tmguess::counts::searchCounts = {};
        if (bench::predictFast(w, &oneThread()) != answer) {
          std::fprintf(stderr, "engine_work table: the fast search differs on %s\n", argv[a]);
          return 1;
        }
        (path == tmguess::SimdPath::none ? m.none : m.best) = tmguess::counts::searchCounts;
      }
      std::fprintf(stderr, "%s done\n", argv[a]);
    }
    printTables(all, tmguess::simdPathName(best));
    return 0;
  }
#endif
  const std::string engine = argc == 5 ? argv[1] : "";
#if defined(TMGUESS_SEARCH_COUNTS)
  const bool known = engine == "c" || engine == "plain" || engine == "fast" || engine == "counts" || engine == "settled";
#else
  const bool known = engine == "c" || engine == "plain" || engine == "fast" || engine == "counts";
#endif
  if (!known) {
    std::fprintf(stderr, "usage: engine_work c|plain|fast|counts|settled LEVEL ROW COUNT\n"
                         "(settled only where the build defines TMGUESS_SEARCH_COUNTS)\n");
    return 2;
  }
  tmguess::SimdPath path = tmguess::bestSimdPath();
  if (const char* name = std::getenv("TMGUESS_SIMD")) {
    std::string error;
    if (!tmguess::simdPathFromText(name, tmguess::simdPathSupported, path, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
  }
  tmguess::selectSimdPath(path);
  const bench::Workload w{std::atoi(argv[2]), argv[3], std::atoi(argv[4]), "", false, 0};
  std::string answer;
  uint64_t steps = 0;
  static CEngineCounts counts;
  measured_work(engine == "settled" ? "counts" : engine.c_str(), &w, &answer, &steps, &counts);
  std::printf("%s\n", answer.c_str());
  if (engine == "plain") std::printf("steps %llu\n", ull(steps));
  if (engine == "counts") printCounts(counts);
#if defined(TMGUESS_SEARCH_COUNTS)
  if (engine == "settled") {
    tmguess::counts::searchCounts = {};
    const std::string fast = bench::predictFast(w, &oneThread());
    if (fast != answer) {
      std::fprintf(stderr, "the fast search differs: %s\n", fast.c_str());
      return 1;
    }
    printCounts(counts);
    printSettled(counts, tmguess::counts::searchCounts, tmguess::simdPathName(path));
  }
#endif
  return 0;
}
