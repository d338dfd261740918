// One engine on one workload, once: for counting instructions under
// callgrind, and for the table of where the time goes.
//
//   engine_work ENGINE LEVEL ROW COUNT
//
// ENGINE is one of
//   c       the C engine, the yardstick (c_engine.h)
//   plain   the plain engine that defines the search
//   fast    the accelerated search on this thread alone, on the batch path
//           TMGUESS_SIMD selects (the best the processor has by default)
//   counts  the C engine's counting pass: the runs of the search by how they
//           end, the depth of the choice stack and the states in use, as
//           Markdown tables
// It prints the answer (the digits and the defined entries, or "exhausted")
// and, for plain and counts, the steps the plain engine's Tally counts.
// The work itself is the function measured_work, so that
//   valgrind --tool=callgrind --toggle-collect=measured_work engine_work ...
// counts its instructions and nothing else.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_predict.h"
#include "simd/simd_path.h"

namespace {

// The counts as Markdown tables.
void printCounts(const CEngineCounts& counts) {
  static const char* const kinds[C_END_KINDS] = {"ring budget",   "ring mismatch",   "long budget", "long mismatch",
                                                 "long undefined", "long span limit", "prognosis",   "interrupted"};
  uint64_t runs = 0;
  uint64_t steps = 0;
  for (int k = 0; k < C_END_KINDS; ++k)
    for (int d = 0; d < C_COUNT_DEPTHS; ++d) {
      runs += counts.runs[k][d];
      steps += counts.runSteps[k][d];
    }
  std::printf("steps %llu (in runs %llu), runs %llu, long-tape entries %llu, long-tape steps %llu\n\n",
              static_cast<unsigned long long>(counts.steps), static_cast<unsigned long long>(steps),
              static_cast<unsigned long long>(runs), static_cast<unsigned long long>(counts.longEntered),
              static_cast<unsigned long long>(counts.longSteps));
  auto share = [](uint64_t part, uint64_t whole) { return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole); };
  std::printf("| end | runs | %% of runs | steps | %% of steps | steps per run |\n|---|---:|---:|---:|---:|---:|\n");
  for (int k = 0; k < C_END_KINDS; ++k) {
    uint64_t r = 0;
    uint64_t s = 0;
    for (int d = 0; d < C_COUNT_DEPTHS; ++d) {
      r += counts.runs[k][d];
      s += counts.runSteps[k][d];
    }
    if (r == 0) continue;
    std::printf("| %s | %llu | %.2f | %llu | %.2f | %.1f |\n", kinds[k], static_cast<unsigned long long>(r), share(r, runs),
                static_cast<unsigned long long>(s), share(s, steps), static_cast<double>(s) / static_cast<double>(r));
  }
  // By depth: runs and steps per end, in % of all.
  std::printf("\n| depth |");
  for (int k = 0; k < C_END_KINDS; ++k) std::printf(" %s runs %% | steps %% |", kinds[k]);
  std::printf("\n|---|");
  for (int k = 0; k < C_END_KINDS; ++k) std::printf("---:|---:|");
  std::printf("\n");
  for (int d = 0; d < C_COUNT_DEPTHS; ++d) {
    uint64_t any = 0;
    for (int k = 0; k < C_END_KINDS; ++k) any += counts.runs[k][d];
    if (any == 0) continue;
    std::printf("| %d |", d);
    for (int k = 0; k < C_END_KINDS; ++k)
      std::printf(" %.2f | %.2f |", share(counts.runs[k][d], runs), share(counts.runSteps[k][d], steps));
    std::printf("\n");
  }
  std::printf("\n| states |");
  for (int k = 0; k < C_END_KINDS; ++k) std::printf(" %s runs %% | steps %% |", kinds[k]);
  std::printf("\n|---|");
  for (int k = 0; k < C_END_KINDS; ++k) std::printf("---:|---:|");
  std::printf("\n");
  for (int n = 0; n < C_COUNT_STATES; ++n) {
    uint64_t any = 0;
    for (int k = 0; k < C_END_KINDS; ++k) any += counts.runsByStates[k][n];
    if (any == 0) continue;
    std::printf("| %d |", n);
    for (int k = 0; k < C_END_KINDS; ++k)
      std::printf(" %.2f | %.2f |", share(counts.runsByStates[k][n], runs), share(counts.stepsByStates[k][n], steps));
    std::printf("\n");
  }
  std::printf("\n| steps of a run |");
  for (int k = 0; k < C_END_KINDS; ++k) std::printf(" %s runs %% | steps %% |", kinds[k]);
  std::printf("\n|---|");
  for (int k = 0; k < C_END_KINDS; ++k) std::printf("---:|---:|");
  std::printf("\n");
  for (int n = 0; n < C_COUNT_LENGTHS; ++n) {
    uint64_t any = 0;
    for (int k = 0; k < C_END_KINDS; ++k) any += counts.runsByLength[k][n];
    if (any == 0) continue;
    if (n == 0) std::printf("| 0 |");
    else if (n == 1) std::printf("| 1 |");
    else std::printf("| %d..%d |", 1 << (n - 1), (1 << n) - 1);
    for (int k = 0; k < C_END_KINDS; ++k)
      std::printf(" %.2f | %.2f |", share(counts.runsByLength[k][n], runs), share(counts.stepsByLength[k][n], steps));
    std::printf("\n");
  }
  std::printf("\n| depth | frames pushed |\n|---|---:|\n");
  for (int d = 0; d < C_COUNT_DEPTHS; ++d)
    if (counts.pushes[d] != 0) std::printf("| %d | %llu |\n", d, static_cast<unsigned long long>(counts.pushes[d]));
}

}  // namespace

// The measured work: the workload on one engine, its answer into `answer`.
extern "C" [[gnu::noinline]] void measured_work(const char* engine, const bench::Workload* w, std::string* answer,
                                                uint64_t* steps, CEngineCounts* counts) {
  if (std::strcmp(engine, "c") == 0) *answer = bench::predictC(*w);
  else if (std::strcmp(engine, "plain") == 0) *answer = bench::predictPlain(*w, steps);
  else if (std::strcmp(engine, "fast") == 0) *answer = bench::predictFast(*w, nullptr);
  else *answer = bench::predictCounting(*w, *counts);
}

int main(int argc, char** argv) {
  if (argc != 5 || (std::strcmp(argv[1], "c") != 0 && std::strcmp(argv[1], "plain") != 0 &&
                    std::strcmp(argv[1], "fast") != 0 && std::strcmp(argv[1], "counts") != 0)) {
    std::fprintf(stderr, "usage: engine_work c|plain|fast|counts LEVEL ROW COUNT\n");
    return 2;
  }
  if (const char* path = std::getenv("TMGUESS_SIMD")) {
    tmguess::SimdPath chosen;
    std::string error;
    if (!tmguess::simdPathFromText(path, tmguess::simdPathSupported, chosen, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    tmguess::selectSimdPath(chosen);
  }
  const bench::Workload w{std::atoi(argv[2]), argv[3], std::atoi(argv[4]), "", false};
  std::string answer;
  uint64_t steps = 0;
  static CEngineCounts counts;
  measured_work(argv[1], &w, &answer, &steps, &counts);
  std::printf("%s\n", answer.c_str());
  if (std::strcmp(argv[1], "plain") == 0) std::printf("steps %llu\n", static_cast<unsigned long long>(steps));
  if (std::strcmp(argv[1], "counts") == 0) printCounts(counts);
  return 0;
}
