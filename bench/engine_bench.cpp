// The accelerated search against the plain engine that defines it, side by side in one
// process, on the work tmguess-batch predict does: a new game at LEVEL, the
// Row given before the first think, then Space until the prognosis stands at
// len(ROW) + COUNT - 1.
//
// Each workload runs as plain/<workload>, and as
// fast/<path>/<threads>/<workload> for every batch path this processor has
// (simd_path.h) with one thread and with every online core, and on the best
// path with a crew given 64 threads, more than the cores, which must cost
// nothing. All report the
// steps the plain engine makes for it (ring and long-tape steps), so steps/s compares like with like. At the end a table gives,
// per workload and path, the median (or single) times and their ratios to
// the plain engine, the gain of every core over one thread, and how much
// longer the crew of 64 took than the one of every core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "search/think.h"
#include "search/search_crew.h"
#include "simd/simd_path.h"

namespace {

// Steps the plain engine has made in this program.
tmguess::plain::Tally plainTally;

struct Workload {
  int level;
  const char* row;
  int count;
  const char* note;
};

const Workload workloads[] = {
    {5, "1011100000010110", 4, "given"},
    {6, "0011000111101101", 4, "given"},
    {4, "0110100110010110100", 4, "given"},
    // Zeros are easy to make, then the 1 rejects them: the machines that fit
    // so far run off over blank tape, outgrow the ring and die on the long
    // tape. The level is too small, so the search ends exhausted.
    {3, "000000000000000000000000000000000000000000000000001", 4, "long tape, exhausted"},
    {4, "000000000000000000001", 4, "long tape"},
    {9, "1011100000010", 4, "higher level"},
    {6, "01101001100101101001", 4, "Thue-Morse"},
    // Hundreds of thinks of a few runs each: what a crew costs a think
    // that is over before the helpers would join.
    {3, "0110", 556, "short thinks"},
};

// The crew given more threads than there are cores.
constexpr int manyThreads = 64;

std::string nameOf(const Workload& w) {
  return std::to_string(w.level) + ' ' + w.row + ' ' + std::to_string(w.count);
}

// predict on either engine: the continuation and the defined entries, or "exhausted".
template <class Engine, class Result>
std::string predict(const Workload& w, void (*clearEngine)(Engine&), void (*newGame)(Engine&),
                    Result (*think)(Engine&, tmguess::KeySource&), Result (*nextDigit)(Engine&, tmguess::KeySource&)) {
  auto engine = std::make_unique<Engine>();
  Engine& e = *engine;
  clearEngine(e);
  e.stateLimit = static_cast<uint16_t>(2 * w.level);
  newGame(e);
  const std::string row = w.row;
  for (size_t p = 0; p < row.size(); ++p) e.Row[p] = static_cast<uint16_t>(row[p] - '0');
  e.givenLength = static_cast<uint16_t>(row.size());
  tmguess::NoKeys keys;
  const long last = static_cast<long>(row.size()) + w.count - 1;
  Result result = think(e, keys);
  for (;;) {
    if (result == Result::exhausted) return "exhausted";
    e.Row[e.producedCount] = e.readBit;
    if (e.producedCount == last) break;
    result = nextDigit(e, keys);
  }
  std::string out;
  for (long p = static_cast<long>(row.size()); p <= last; ++p) out += static_cast<char>('0' + e.Row[p]);
  for (int i = 0; i < tmguess::tableSize; ++i) {
    if (e.action[i] == tmguess::undefinedAction) continue;
    out += ' ' + std::to_string(i) + ':' + std::to_string(e.action[i]) + '>' + std::to_string(e.nextState[i]);
  }
  return out;
}

std::string predictPlain(const Workload& w) {
  using tmguess::Engine, tmguess::KeySource;
  return predict(
      w, tmguess::clearEngine, tmguess::newGame,
      +[](Engine& e, KeySource& keys) { return tmguess::plain::think(e, keys, {nullptr, &plainTally}); },
      +[](Engine& e, KeySource& keys) { return tmguess::plain::nextDigit(e, keys, {nullptr, &plainTally}); });
}

// The crew the fast engine thinks with in the benchmark running now.
tmguess::SearchCrew* benchCrew = nullptr;

std::string predictFast(const Workload& w) {
  using tmguess::Engine, tmguess::KeySource, tmguess::ThinkAids;
  return predict(
      w, tmguess::clearEngine, tmguess::newGame,
      +[](Engine& e, KeySource& keys) { return tmguess::think(e, keys, ThinkAids{benchCrew, nullptr}); },
      +[](Engine& e, KeySource& keys) { return tmguess::nextDigit(e, keys, ThinkAids{benchCrew, nullptr}); });
}

// One crew per thread count, made once: threads live as long as the program.
tmguess::SearchCrew& crewOf(int threads) {
  static std::map<int, std::unique_ptr<tmguess::SearchCrew>> crews;
  auto& crew = crews[threads];
  if (!crew) crew = std::make_unique<tmguess::SearchCrew>(threads);
  return *crew;
}

// The plain engine's steps and answer per workload, found once.
struct Expected {
  uint64_t steps = 0;
  std::string answer;
};

const Expected& expected(const Workload& w) {
  static std::map<std::string, Expected> known;
  auto [it, fresh] = known.try_emplace(nameOf(w));
  if (fresh) {
    uint64_t before = plainTally.steps;
    it->second.answer = predictPlain(w);
    it->second.steps = plainTally.steps - before;
  }
  return it->second;
}

void report(benchmark::State& state, uint64_t steps) {
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["steps/s"] =
      benchmark::Counter(static_cast<double>(steps) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void plainBench(benchmark::State& state, const Workload& w) {
  const Expected& known = expected(w);
  for (auto _ : state) benchmark::DoNotOptimize(predictPlain(w));
  report(state, known.steps);
}

void fastBench(benchmark::State& state, const Workload& w, tmguess::SimdPath path, int threads) {
  tmguess::selectSimdPath(path);
  benchCrew = &crewOf(threads);
  const Expected& known = expected(w);
  std::string answer = predictFast(w);
  if (answer != known.answer) {
    state.SkipWithError(("differs from the plain engine: " + answer + " vs " + known.answer).c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(predictFast(w));
  report(state, known.steps);
}

// The console output as usual, plus the ratio table once every run is in.
// Benchmark names are plain/<workload> and fast/<path>/<threads>/<workload>.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(int cores) : cores_(cores) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || !(single || median)) continue;
      std::string name = run.run_name.function_name;
      double seconds = run.GetAdjustedRealTime() / unitsPerSecond(run);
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
    std::printf("\n%-58s %-7s %12s %11s %11s %8s %9s %8s %10s %9s\n", "workload", "path", "plain ms", "1 thread",
                "all cores", "ratio 1", "ratio all", "all / 1", "64 threads", "64 vs all");
    for (const auto& [workload, paths] : fast_) {
      auto r = plain_.find(workload);
      for (const auto& [path, times] : paths) {
        std::printf("%-58s %-7s", workload.c_str(), path.c_str());
        if (r != plain_.end()) std::printf(" %12.3f", 1e3 * r->second); else std::printf(" %12s", "-");
        std::printf(" %11.3f %11.3f", 1e3 * times.one, 1e3 * times.all);
        if (r != plain_.end()) std::printf(" %7.1fx %8.1fx", r->second / times.one, r->second / times.all);
        else std::printf(" %8s %9s", "-", "-");
        std::printf(" %8.2fx", times.one / times.all);
        if (times.many > 0) std::printf(" %10.3f %+8.1f%%", 1e3 * times.many, 100 * (times.many / times.all - 1));
        std::printf("\n");
      }
    }
    std::printf("(all cores: %d threads)\n", cores_);
  }

 private:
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
  std::map<std::string, double> plain_;  // workload -> the plain engine's seconds
  std::map<std::string, std::map<std::string, Times>> fast_;  // workload -> path -> its times
};

}  // namespace

int main(int argc, char** argv) {
  const int cores = tmguess::onlineCores();
  for (const Workload& w : workloads) {
    std::string name = nameOf(w) + " (" + w.note + ")";
    benchmark::RegisterBenchmark(("plain/" + name).c_str(), plainBench, w)->Unit(benchmark::kMillisecond);
    for (tmguess::SimdPath path : {tmguess::SimdPath::avx512, tmguess::SimdPath::avx2, tmguess::SimdPath::none}) {
      if (!tmguess::simdPathSupported(path)) continue;
      std::vector<int> crews = {1};
      if (cores > 1) crews.push_back(cores);
      if (cores < manyThreads && path == tmguess::bestSimdPath()) crews.push_back(manyThreads);
      for (int threads : crews) {
        std::string fastName = std::string("fast/") + tmguess::simdPathName(path) + '/' + std::to_string(threads) + '/' + name;
        benchmark::RegisterBenchmark(fastName.c_str(), fastBench, w, path, threads)->Unit(benchmark::kMillisecond);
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
