// The accelerated search against the C engine, the yardstick (a careful
// direct C port of the plain engine, c_engine.h), and against the plain
// engine that defines both, side by side in one process, on the work
// tmguess-batch predict does (bench_predict.h).
//
// Each workload runs as c/<workload>, plain/<workload> (not on the played
// workloads, where it takes half a minute a run and more) and as
// fast/<path>/<threads>/<workload> for every batch path this processor has
// (simd_path.h) with one thread and with every online core, and on the best
// path with a crew given 64 threads, more than the cores, which must cost
// nothing. All report the steps the plain engine makes for it (ring and
// long-tape steps, as its Tally counts them), so steps/s compares like with
// like. The C engine's answers and steps (its counting pass's) are held to
// the plain engine's, and every fast answer to them; on the played
// workloads, whose plain runs take long, the C engine's answer is held to
// the fast search's and their plain steps are known (engine_work counts).
//
// The level-7 played workload takes minutes on the C engine and on the fast
// search without batches; it runs only with --long, once per benchmark, on
// the C engine and one thread of the paths none and the best, and all cores
// on the best.
//
// At the end a table gives, per workload and path, the best (or single)
// times: on a shared machine other programs can only make a run slower, so
// the fastest of the repetitions is the steadiest figure of each program's
// own speed, for the C engine and the search alike. Then their ratios to
// the C engine, the gain of every core over one thread, and how much longer
// the crew of 64 took than the one of every core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_predict.h"
#include "search/search_crew.h"
#include "simd/simd_path.h"

namespace {

using bench::Workload;

// The crew given more threads than there are cores.
constexpr int manyThreads = 64;

// One crew per thread count, made once: threads live as long as the program.
tmguess::SearchCrew& crewOf(int threads) {
  static std::map<int, std::unique_ptr<tmguess::SearchCrew>> crews;
  auto& crew = crews[threads];
  if (!crew) crew = std::make_unique<tmguess::SearchCrew>(threads);
  return *crew;
}

// The answer every engine must give for a workload, and the plain engine's
// steps for it, found once; `error` when the C engine differs.
struct Expected {
  uint64_t steps = 0;
  std::string answer;
  std::string error;
};

const Expected& expected(const Workload& w) {
  static std::map<std::string, Expected> known;
  auto [it, fresh] = known.try_emplace(bench::nameOf(w));
  Expected& x = it->second;
  if (!fresh) return x;
  if (w.played) {
    // Its plain steps are known (engine_work counts); its answer is the
    // fast search's, on every core, and the C engine's is held to it as it
    // is timed.
    x.steps = w.plainSteps;
    tmguess::selectSimdPath(tmguess::bestSimdPath());
    x.answer = bench::predictFast(w, &crewOf(tmguess::onlineCores()));
    return x;
  }
  static CEngineCounts counts;
  counts = CEngineCounts{};
  const std::string c = bench::predictCounting(w, counts);
  x.steps = counts.steps;
  uint64_t steps = 0;
  x.answer = bench::predictPlain(w, &steps);
  if (c != x.answer || counts.steps != steps)
    x.error = "the C engine differs from the plain engine: " + c + " in " + std::to_string(counts.steps) +
              " steps vs " + x.answer + " in " + std::to_string(steps);
  return x;
}

void report(benchmark::State& state, uint64_t steps) {
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["steps/s"] =
      benchmark::Counter(static_cast<double>(steps) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void cBench(benchmark::State& state, const Workload& w) {
  const Expected& known = expected(w);
  if (!known.error.empty()) {
    state.SkipWithError(known.error.c_str());
    return;
  }
  std::string answer;
  for (auto _ : state) {
    answer = bench::predictC(w);
    benchmark::DoNotOptimize(answer);
  }
  if (answer != known.answer) {
    state.SkipWithError(("the C engine differs: " + answer + " vs " + known.answer).c_str());
    return;
  }
  report(state, known.steps);
}

void plainBench(benchmark::State& state, const Workload& w) {
  const Expected& known = expected(w);
  for (auto _ : state) benchmark::DoNotOptimize(bench::predictPlain(w));
  report(state, known.steps);
}

void fastBench(benchmark::State& state, const Workload& w, tmguess::SimdPath path, int threads) {
  const Expected& known = expected(w);
  tmguess::selectSimdPath(path);
  tmguess::SearchCrew* crew = &crewOf(threads);
  std::string answer = bench::predictFast(w, crew);
  if (answer != known.answer) {
    state.SkipWithError(("differs from the C engine: " + answer + " vs " + known.answer).c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(bench::predictFast(w, crew));
  report(state, known.steps);
}

// The console output as usual, plus the ratio table once every run is in.
// Benchmark names are c/<workload>, plain/<workload> and
// fast/<path>/<threads>/<workload>.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(int cores) : cores_(cores) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      bool best = run.run_type == Run::RT_Aggregate && run.aggregate_name == "best";
      if (run.error_occurred || !(single || best)) continue;
      std::string name = run.run_name.function_name;
      double seconds = run.GetAdjustedRealTime() / unitsPerSecond(run);
      if (name.rfind("c/", 0) == 0) {
        c_[name.substr(2)] = seconds;
        continue;
      }
      if (name.rfind("plain/", 0) == 0) {
        plain_[name.substr(6)] = seconds;
        continue;
      }
      // fast/<path>/<threads>/<workload>
      size_t a = name.find('/'), b = name.find('/', a + 1), c = name.find('/', b + 1);
      const std::string path = name.substr(a + 1, b - a - 1);
      const int threads = std::stoi(name.substr(b + 1, c - b - 1));
      Times& times = fast_[name.substr(c + 1)][path];
      (threads == 1 ? times.one : threads == cores_ ? times.all : times.many) = seconds;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-58s %-7s %10s %10s %8s %11s %11s %8s %9s %8s %10s %9s\n", "workload", "path", "plain ms", "C ms",
                "C/plain", "1 thread", "all cores", "x C 1", "x C all", "all / 1", "64 threads", "64 vs all");
    for (const auto& [workload, paths] : fast_) {
      const double plain = find(plain_, workload);
      const double c = find(c_, workload);
      for (const auto& [path, times] : paths) {
        std::printf("%-58s %-7s", workload.c_str(), path.c_str());
        milliseconds(plain, 10);
        milliseconds(c, 10);
        column(plain > 0 && c > 0 ? plain / c : 0, 1, " %7.2fx", " %8s");
        milliseconds(times.one, 11);
        milliseconds(times.all, 11);
        column(c > 0 && times.one > 0 ? c / times.one : 0, 1, " %7.2fx", " %8s");
        column(c > 0 && times.all > 0 ? c / times.all : 0, 1, " %8.2fx", " %9s");
        column(times.one > 0 && times.all > 0 ? times.one / times.all : 0, 1, " %7.2fx", " %8s");
        if (times.many > 0) {
          milliseconds(times.many, 10);
          std::printf(" %+8.1f%%", 100 * (times.many / times.all - 1));
        }
        std::printf("\n");
      }
    }
    std::printf("(times: the best of the repetitions; all cores: %d threads; x C: the C engine's time over the fast "
                "search's)\n",
                cores_);
  }

 private:
  static double find(const std::map<std::string, double>& times, const std::string& workload) {
    auto it = times.find(workload);
    return it == times.end() ? 0 : it->second;
  }
  // A value scaled, or "-" where there is none.
  static void column(double value, double scale, const char* format, const char* none) {
    if (value > 0) std::printf(format, scale * value);
    else std::printf(none, "-");
  }
  // Milliseconds, with three decimals below 10 ms.
  static void milliseconds(double seconds, int width) {
    if (seconds <= 0) std::printf(" %*s", width, "-");
    else std::printf(seconds < 0.01 ? " %*.3f" : " %*.1f", width, 1e3 * seconds);
  }
  static double unitsPerSecond(const Run& run) {
    switch (run.time_unit) {
      case benchmark::kNanosecond: return 1e9;
      case benchmark::kMicrosecond: return 1e6;
      case benchmark::kMillisecond: return 1e3;
      case benchmark::kSecond: return 1;
    }
    return 1;
  }
  // The seconds of one workload on one path; 0 where it did not run.
  struct Times {
    double one = 0;   // with one thread
    double all = 0;   // with every core
    double many = 0;  // with a crew given manyThreads threads
  };
  int cores_;
  std::map<std::string, double> c_;      // workload -> the C engine's seconds
  std::map<std::string, double> plain_;  // workload -> the plain engine's seconds
  std::map<std::string, std::map<std::string, Times>> fast_;  // workload -> path -> its times
};

}  // namespace

int main(int argc, char** argv) {
  bool withLong = false;
  for (int a = 1; a < argc; ++a) {
    if (std::strcmp(argv[a], "--long") != 0) continue;
    withLong = true;
    std::copy(argv + a + 1, argv + argc, argv + a);
    --argc;
    break;
  }
  const int cores = tmguess::onlineCores();
  const tmguess::SimdPath best = tmguess::bestSimdPath();
  for (int n = 0; n < bench::workloadCount; ++n) {
    const Workload& w = bench::workloads[n];
    // The one think that takes minutes: once, on the C engine and the
    // fast search's main configurations.
    const bool longOne = w.played && w.level == 7;
    if (longOne && !withLong) continue;
    const std::string name = bench::nameOf(w) + " (" + w.note + ")";
    auto once = [&](benchmark::internal::Benchmark* b) {
      b->Unit(benchmark::kMillisecond);
      b->ComputeStatistics("best", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
      if (longOne) b->Iterations(1)->Repetitions(1);
    };
    once(benchmark::RegisterBenchmark(("c/" + name).c_str(), cBench, w));
    if (!w.played) once(benchmark::RegisterBenchmark(("plain/" + name).c_str(), plainBench, w));
    for (tmguess::SimdPath path : {tmguess::SimdPath::avx512, tmguess::SimdPath::avx2, tmguess::SimdPath::none}) {
      if (!tmguess::simdPathSupported(path)) continue;
      if (longOne && path != best && path != tmguess::SimdPath::none) continue;
      std::vector<int> crews = {1};
      if (cores > 1 && (!longOne || path == best)) crews.push_back(cores);
      if (cores < manyThreads && path == best && !longOne) crews.push_back(manyThreads);
      for (int threads : crews) {
        std::string fastName = std::string("fast/") + tmguess::simdPathName(path) + '/' + std::to_string(threads) + '/' + name;
        once(benchmark::RegisterBenchmark(fastName.c_str(), fastBench, w, path, threads));
      }
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(cores);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
