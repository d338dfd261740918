#include "driver/sweep.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

#include "driver/pair_keys.h"
#include "driver/progress_line.h"
#include "driver/score.h"
#include "driver/sweep_plan.h"
#include "driver/sweep_results.h"
#include "driver/sweep_rows.h"
#include "search/search_crew.h"
#include "text/quoted_value.h"

namespace tmguess {

namespace {

using Clock = std::chrono::steady_clock;

// A pair of the sweep: a row of the file and a level.
struct Pair {
  size_t row;  // index into the rows
  int level;   // 1..17
};

// What the jobs and the writing thread share, under the mutex.
struct SweepState {
  std::mutex mutex;                 // guards everything below but running and stop
  std::condition_variable changed;  // a line is ready, or a job has ended
  size_t next = 0;                  // the first pair not yet taken by a job
  std::atomic<int> running{0};      // pairs being played now, 0..jobs; changed under the mutex
  int jobsLeft = 0;                 // jobs not yet ended
  std::vector<std::string> ready;   // lines of pairs ended, not yet written
  std::atomic<bool> stop{false};    // the sweep is to stop: no pair is taken, those running end at their next poll
};

// The crews a job thinks with. While as many pairs run as there are cores,
// each of them thinks alone, the cores all busy with a pair each; when fewer
// run (at the sweep's end, or with fewer jobs than cores), a think takes a
// crew of up to --threads threads, the cores shared out between the pairs
// that run: all the threads when they fit, else a power of two. Each size's
// crew is made the first time it is needed and kept, its helpers asleep
// between thinks.
class JobCrews final : public CrewChoice {
 public:
  JobCrews(const std::atomic<int>& running, int threads, int cores)
      : running_(running), threads_(threads), cores_(cores) {}

  SearchCrew& crewForThink() override {
    const int pairs = std::max(1, running_.load(std::memory_order_relaxed));
    const int share = std::max(1, cores_ / pairs);
    int size = 1;
    if (threads_ <= share) {
      size = threads_;
    } else {
      while (size * 2 <= share) size *= 2;
    }
    std::unique_ptr<SearchCrew>& crew = crews_[static_cast<size_t>(size)];
    if (!crew) crew = std::make_unique<SearchCrew>(size);
    return *crew;
  }

 private:
  const std::atomic<int>& running_;  // the pairs running now, this job's among them
  int threads_;                      // the most threads a think takes, 1..SearchCrew::maxThreads
  int cores_;                        // the cores the process may run on, 1..SearchCrew::maxThreads
  std::unique_ptr<SearchCrew> crews_[SearchCrew::maxThreads + 1];  // by size; each made when first needed
};

// One job: plays pairs, one after another, until none is left or the sweep
// stops.
void playPairs(SweepState& s, const std::vector<SweepRow>& rows, const std::vector<Pair>& pairs,
               const SweepPlan& plan) {
  JobCrews crews(s.running, plan.threads, onlineCores());
  for (;;) {
    size_t k = 0;
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      if (s.stop.load() || s.next == pairs.size()) {
        --s.jobsLeft;
        s.changed.notify_all();
        return;
      }
      k = s.next++;
      ++s.running;
    }
    const Pair& pair = pairs[k];
    const Clock::time_point start = Clock::now();
    std::optional<Clock::time_point> deadline;
    if (plan.timeLimit)
      deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*plan.timeLimit));
    PairKeys keys(s.stop, deadline);
    const ScoreResult r = scoreRow(pair.level, rows[pair.row].row, {nullptr, &keys, nullptr, &crews});
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::string line;
    // A pair the stop ended gets no line: the next run plays it whole.
    if (r.end != ScoreEnd::stopped || !keys.stopped()) {
      const PairStatus status = r.end == ScoreEnd::done        ? PairStatus::done
                                : r.end == ScoreEnd::exhausted ? PairStatus::exhausted
                                                               : PairStatus::timeout;
      line = sweepLine(rows[pair.row], pair.level, status, r, seconds);
    }
    std::lock_guard<std::mutex> lock(s.mutex);
    --s.running;
    if (!line.empty()) s.ready.push_back(std::move(line));
    s.changed.notify_all();
  }
}

std::string progressText(size_t written, size_t total, int running, Clock::duration elapsed) {
  std::string text = "sweep: " + std::to_string(written) + " of " + std::to_string(total) + " pairs, " +
                     std::to_string(running) + " running, " + durationText(elapsed) + " elapsed";
  if (written > 0 && written < total) {
    const auto left = elapsed / static_cast<long>(written) * static_cast<long>(total - written);
    text += ", about " + durationText(left) + " left";
  }
  return text;
}

}  // namespace

int runSweep(const std::vector<std::string>& words, const SweepStreams& io) {
  SweepPlan plan;
  if (!parseSweepPlan(words, plan, io.err)) return exitUsage;
  std::string text;
  if (!readWholeFile(plan.rowsPath, io.in, text, io.err)) return exitUsage;
  std::vector<SweepRow> rows;
  const std::string source = plan.rowsPath == "-" ? "standard input" : quotedValue(plan.rowsPath);
  if (!readSweepRows(text, source, rows, io.err)) return exitUsage;
  PriorResults prior;
  ResultFile file;
  if (!plan.output.empty() && (!readPriorResults(plan.output, prior, io.err) || !file.open(plan.output, io.err)))
    return exitUsage;

  std::vector<Pair> pairs;
  size_t inShard = 0;
  const int levels = plan.lastLevel - plan.firstLevel + 1;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (int level = plan.firstLevel; level <= plan.lastLevel; ++level) {
      const size_t index = r * static_cast<size_t>(levels) + static_cast<size_t>(level - plan.firstLevel);
      if (index % static_cast<size_t>(plan.shards) != static_cast<size_t>(plan.shard)) continue;
      ++inShard;
      if (prior.pairs.count(PairKey{rows[r].name, rows[r].row, level}) == 0) pairs.push_back({r, level});
    }
  }
  if (pairs.size() < inShard) {
    io.err << "tmguess-batch sweep: " << inShard - pairs.size() << " of the " << inShard << " pairs have their line in "
           << quotedValue(plan.output) << " already; " << pairs.size() << " left to play\n";
  }
  if (pairs.empty()) return exitOk;

  SweepState s;
  const int jobs = static_cast<int>(std::min(pairs.size(), static_cast<size_t>(plan.jobs)));
  s.jobsLeft = jobs;
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(jobs));
  for (int j = 0; j < jobs; ++j) threads.emplace_back([&] { playPairs(s, rows, pairs, plan); });

  ProgressLine line(io.err, io.progress);
  const Clock::time_point began = Clock::now();
  int status = exitOk;
  size_t written = 0;
  bool endLineFirst = prior.endsInsideLine;
  int signal = 0;
  std::unique_lock<std::mutex> lock(s.mutex);
  for (;;) {
    s.changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return !s.ready.empty() || s.jobsLeft == 0; });
    std::vector<std::string> ready;
    ready.swap(s.ready);
    const bool over = s.jobsLeft == 0;
    const int running = s.running;
    lock.unlock();
    for (const std::string& result : ready) {
      if (status != exitOk) break;
      if (plan.output.empty()) {
        line.clear();
        io.out << result << std::flush;
        if (!io.out) {
          io.err << "tmguess-batch sweep: cannot write the lines to standard output\n";
          status = exitWriteFailed;
        }
      } else if (file.append(result, endLineFirst, io.err)) {
        endLineFirst = false;
      } else {
        status = exitWriteFailed;
      }
      if (status == exitOk) ++written;
    }
    if (status != exitOk || (io.interrupt != nullptr && io.interrupt->load() != 0)) {
      if (signal == 0 && io.interrupt != nullptr) signal = io.interrupt->load();
      s.stop.store(true);
    }
    if (over) break;
    line.show(progressText(written, pairs.size(), running, Clock::now() - began));
    lock.lock();
  }
  for (std::thread& t : threads) t.join();
  line.clear();
  if (status != exitOk) return status;
  if (signal != 0) {
    io.err << "tmguess-batch sweep: stopped after " << written << " of " << pairs.size() << " pairs";
    if (!plan.output.empty())
      io.err << "; the same sweep with --output " << quotedValue(plan.output) << " plays the other "
             << pairs.size() - written;
    io.err << '\n';
    return exitSignalBase + signal;
  }
  return exitOk;
}

}  // namespace tmguess
