// The time of thinking alone, in one process: the engine benchmark's
// workloads (bench_predict.h; not the played ones, which take minutes
// without batches) played as tmguess-batch predict plays them, on the batch
// path none, with a crew of one thread and a crew of two. Both crews are
// made once and live across the runs, as the web page's crew lives from the
// page's load, and each plays one workload untimed first: what a program
// pays to start, and to start its threads, is left out. Each run plays every
// workload with one crew and then the other (in turns, so that a busy
// moment of the machine falls on both alike); a workload's time is the best
// of its runs.
//
// It builds natively (build/bench/think_timer) and with the preset web
// (build-web/bench/think_timer.js, run with node), so that
// bench/web_bench.sh can set the two side by side. Every run's answer must
// be the first one's, with either crew; a difference ends it with status 1.
//
// Usage: think_timer [RUNS] [--tsv] [--only TEXT]
//   RUNS         runs of every workload with each crew (default 5)
//   --tsv        instead of the Markdown table, one line per workload:
//                LEVEL ROW COUNT, then the best, median and slowest ms with
//                one thread, then the same with two, tab-separated
//   --only TEXT  only the workloads whose "LEVEL ROW COUNT" holds TEXT
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_predict.h"
#include "search/search_crew.h"
#include "simd/simd_path.h"

namespace {

// The milliseconds of one workload's runs with one crew.
struct Times {
  std::vector<double> ms;  // one per run, in the order taken

  double best() const { return *std::min_element(ms.begin(), ms.end()); }
  double slowest() const { return *std::max_element(ms.begin(), ms.end()); }
  double median() const {
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
};

// One workload: its answer and its times with each crew.
struct Row {
  const bench::Workload* workload;  // the workload played
  std::string answer;               // the first answer it gave, which every run must give
  Times times[2];                   // with the crew of one thread, of two
};

// Plays w with `crew`: its answer, and the milliseconds it took in `ms`.
std::string timed(const bench::Workload& w, tmguess::SearchCrew& crew, double& ms) {
  const auto start = std::chrono::steady_clock::now();
  std::string answer = bench::predictFast(w, &crew);
  ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return answer;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  bool tsv = false;
  const char* only = "";
  for (int a = 1; a < argc; ++a) {
    if (std::strcmp(argv[a], "--tsv") == 0) {
      tsv = true;
    } else if (std::strcmp(argv[a], "--only") == 0 && a + 1 < argc) {
      only = argv[++a];
    } else if (const int n = std::atoi(argv[a]); n > 0) {
      runs = n;
    } else {
      std::fprintf(stderr, "usage: think_timer [RUNS] [--tsv] [--only TEXT]\n");
      return 2;
    }
  }
  tmguess::selectSimdPath(tmguess::SimdPath::none);
  tmguess::SearchCrew one(1);
  tmguess::SearchCrew two(2);
  tmguess::SearchCrew* crews[2] = {&one, &two};

  std::vector<Row> rows;
  for (int n = 0; n < bench::workloadCount; ++n) {
    const bench::Workload& w = bench::workloads[n];
    if (!w.played && bench::nameOf(w).find(only) != std::string::npos) rows.push_back(Row{&w, {}, {}});
  }
  if (rows.empty()) return 0;
  double untimed = 0;
  for (tmguess::SearchCrew* crew : crews) rows[0].answer = timed(*rows[0].workload, *crew, untimed);

  for (int run = 0; run < runs; ++run) {
    for (Row& row : rows) {
      // Which crew goes first alternates from run to run.
      for (int turn = 0; turn < 2; ++turn) {
        const int c = (run + turn) % 2;
        double ms = 0;
        const std::string answer = timed(*row.workload, *crews[c], ms);
        if (row.answer.empty()) row.answer = answer;
        if (answer != row.answer) {
          std::fprintf(stderr, "think_timer: %s with %d thread(s) gave %s, not %s\n",
                       bench::nameOf(*row.workload).c_str(), crews[c]->threads(), answer.c_str(), row.answer.c_str());
          return 1;
        }
        row.times[c].ms.push_back(ms);
      }
    }
  }

  if (!tsv) {
    std::printf("| workload | 1 thread | 2 threads | 1 / 2 threads |\n|---|---:|---:|---:|\n");
  }
  for (const Row& row : rows) {
    const std::string name = bench::nameOf(*row.workload);
    const Times& t1 = row.times[0];
    const Times& t2 = row.times[1];
    if (tsv) {
      std::printf("%s\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\n", name.c_str(), t1.best(), t1.median(), t1.slowest(),
                  t2.best(), t2.median(), t2.slowest());
    } else {
      // Three decimals below 10 ms.
      std::printf("| `%s` | %.*f | %.*f | %.2f |\n", name.c_str(), t1.best() < 10 ? 3 : 1, t1.best(),
                  t2.best() < 10 ? 3 : 1, t2.best(), t1.best() / t2.best());
    }
  }
  if (!tsv)
    std::printf("(ms, best of %d runs; path none; the crew of 2 threads thinks with %d)\n", runs, two.threads());
  return 0;
}
