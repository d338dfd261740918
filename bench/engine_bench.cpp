// The game's engine against the plain reference engine, side by side in one
// process, on the work tmguess-batch predict does: a new game at LEVEL, the
// Row given before the first think, then Space until the prognosis stands at
// len(ROW) + COUNT - 1.
//
// Each workload runs as reference/<workload> and fast/<workload>. Both report
// the steps the reference makes for it (ring and long-tape steps that use a
// unit of budget), so steps/s compares like with like. At the end a table
// gives the ratio of the median (or single) times per workload, and that of
// the fastest runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "reference/reference_engine.h"

namespace {

namespace ref = tmguess::reference;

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
};

std::string nameOf(const Workload& w) {
  return std::to_string(w.level) + ' ' + w.row + ' ' + std::to_string(w.count);
}

class NoKeys : public tmguess::KeySource {
 public:
  int readKey(int) override { return 0; }
};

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
  NoKeys keys;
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

std::string predictReference(const Workload& w) {
  return predict(w, ref::clearEngine, ref::newGame, ref::think, ref::nextDigit);
}

std::string predictFast(const Workload& w) {
  using tmguess::Engine, tmguess::KeySource;
  return predict(
      w, tmguess::clearEngine, tmguess::newGame, +[](Engine& e, KeySource& keys) { return tmguess::think(e, keys); },
      +[](Engine& e, KeySource& keys) { return tmguess::nextDigit(e, keys); });
}

// Reference steps and answer per workload, found once.
struct Expected {
  uint64_t steps = 0;
  std::string answer;
};

const Expected& expected(const Workload& w) {
  static std::map<std::string, Expected> known;
  auto [it, fresh] = known.try_emplace(nameOf(w));
  if (fresh) {
    uint64_t before = ref::stepsMade;
    it->second.answer = predictReference(w);
    it->second.steps = ref::stepsMade - before;
  }
  return it->second;
}

void report(benchmark::State& state, uint64_t steps) {
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["steps/s"] =
      benchmark::Counter(static_cast<double>(steps) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void referenceBench(benchmark::State& state, const Workload& w) {
  const Expected& known = expected(w);
  for (auto _ : state) benchmark::DoNotOptimize(predictReference(w));
  report(state, known.steps);
}

void fastBench(benchmark::State& state, const Workload& w) {
  const Expected& known = expected(w);
  std::string answer = predictFast(w);
  if (answer != known.answer) {
    state.SkipWithError(("differs from the reference: " + answer + " vs " + known.answer).c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(predictFast(w));
  report(state, known.steps);
}

// The console output as usual, plus the ratio table once every run is in.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
      if (run.error_occurred || !(single || median || fastest)) continue;
      const std::string& name = run.run_name.function_name;
      size_t slash = name.find('/');
      double seconds = run.GetAdjustedRealTime() / unitsPerSecond(run);
      auto& times = seconds_[name.substr(slash + 1)];
      if (!fastest) times[name.substr(0, slash)] = seconds;
      if (fastest || single) times[name.substr(0, slash) + " min"] = seconds;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    // The ratio of the medians, and of the fastest runs, which a busy
    // machine disturbs less.
    std::printf("\n%-58s %12s %12s %8s %10s\n", "workload", "reference s", "fast s", "ratio", "fastest");
    for (const auto& [workload, times] : seconds_) {
      auto r = times.find("reference");
      auto f = times.find("fast");
      auto rMin = times.find("reference min");
      auto fMin = times.find("fast min");
      if (r == times.end() || f == times.end()) continue;
      std::printf("%-58s %12.3f %12.3f %7.1fx", workload.c_str(), r->second, f->second, r->second / f->second);
      if (rMin != times.end() && fMin != times.end()) std::printf(" %9.1fx", rMin->second / fMin->second);
      std::printf("\n");
    }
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
  std::map<std::string, std::map<std::string, double>> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  for (const Workload& w : workloads) {
    std::string name = nameOf(w) + " (" + w.note + ")";
    for (auto* bench : {benchmark::RegisterBenchmark(("reference/" + name).c_str(), referenceBench, w),
                        benchmark::RegisterBenchmark(("fast/" + name).c_str(), fastBench, w)})
      bench->Unit(benchmark::kMillisecond)->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
      });
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
