// tmguess-batch: the headless driver of the engine and the game.
#include <atomic>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "driver/exit_codes.h"
#include "driver/keys.h"
#include "driver/predict.h"
#include "driver/progress_line.h"
#include "driver/score.h"
#include "driver/sweep.h"
#include "search/search_environment.h"
#include "text/quoted_value.h"

namespace {

// Printed for predict --help, followed by threadsUsage. The general usage below repeats the
// synopsis, so a changed option has to be changed in both.
const char predictUsage[] =
    "usage: tmguess-batch predict [--format text|json|dot] [--threads N] LEVEL ROW [COUNT]\n"
    "\n"
    "Guesses COUNT digits (default 1) following ROW, a row of 0s and 1s, at LEVEL\n"
    "1..17; prints them, then the machine that produced them. Exit status 3 when\n"
    "no machine of that level reproduces ROW.\n"
    "\n"
    "--format text: the digits on one line, then `S,B: WDN` for every defined\n"
    "entry (state, symbol read: symbol written, direction, next state).\n"
    "--format json: {\"level\":L,\"row\":\"...\",\"digits\":\"...\",\"machine\":[{\"state\":S,\n"
    "\"read\":B,\"write\":W,\"move\":\"R\"|\"L\",\"next\":N},...]}, or\n"
    "{\"level\":L,\"row\":\"...\",\"exhausted\":true}.\n"
    "--format dot: the machine as a Graphviz digraph (nodes qS, edges labelled\n"
    "B/WD); nothing when exhausted.\n";

// The limits on ROW and LEVEL are plain text here, not taken from the code that checks them, so
// the two have to be kept in step by hand.
const char scoreUsage[] =
    "usage: tmguess-batch score [--format text|json] [--threads N] LEVEL ROW\n"
    "\n"
    "Plays ROW (1..559 0s and 1s) at LEVEL 1..17 as a player who knows it: y and\n"
    "Space after a right prognosis, n and Enter after a wrong one. Prints the\n"
    "digit shown at each position, `hits H of N`, and `5-gram H of N`: the hits of\n"
    "a five-gram predictor on the same row. When the level runs out of machines,\n"
    "it prints the digits shown so far and the counts (the rest as misses), then\n"
    "`exhausted at P`, and exits with status 3.\n"
    "\n"
    "--format json: {\"level\":L,\"row\":\"...\",\"shown\":\"...\",\"hits\":H,\n"
    "\"fiveGramHits\":F,\"exhaustedAt\":P|null}.\n"
    "A progress line stands on stderr while it plays, when that is a terminal.\n";

// The promise that a stopped sweep ends as the signal ends it is kept by sweep() below, which
// raises the signal again after runSweep has returned.
const char sweepUsage[] =
    "usage: tmguess-batch sweep [--levels A-B] [--jobs N] [--threads N] [--output FILE]\n"
    "                           [--time-limit S] [--shard K/N] FILE\n"
    "\n"
    "Plays score for every row of FILE (- for standard input) at every level of\n"
    "A-B, and prints one JSON object per line and pair of a row and a level, as\n"
    "each pair ends: {\"name\":...,\"row\":...,\"level\":L,\"status\":\"done\"|\n"
    "\"exhausted\"|\"timeout\",\"shown\":...,\"hits\":H,\"fiveGramHits\":F,\n"
    "\"exhaustedAt\":P|null,\"machine\":[...],\"seconds\":T}. A line of FILE is\n"
    "ROW or NAME ROW (name null when it has none); blank lines and lines starting\n"
    "with # are skipped.\n"
    "\n"
    "--levels A-B: the levels, or a single one (default 2-6).\n"
    "--jobs N: pairs played at once (default: one per online core). --threads N\n"
    "is the most threads a think of a pair takes: it thinks alone while the\n"
    "pairs running fill the cores, and with the cores they leave free after.\n"
    "--output FILE: append the lines to FILE, each whole as its pair ends; the\n"
    "pairs FILE holds already are not played again, so a run stopped by Ctrl-C\n"
    "or SIGTERM is taken up where it stopped.\n"
    "--time-limit S: end a pair after S seconds, status timeout, with the\n"
    "digits shown so far (the rest counted as misses).\n"
    "--shard K/N: play only the pairs whose number is K modulo N (pairs counted\n"
    "from 0, row by row, level by level), to spread a sweep over N computers.\n"
    "\n"
    "Exit status 0 when every pair has its line, 4 when a line cannot be written;\n"
    "stopped by SIGINT or SIGTERM, it ends as the signal ends it. A progress line\n"
    "stands on stderr while it plays, when that is a terminal.\n";

// The text for keys --help; the exit statuses of this mode are not listed here but in
// exit_codes.h.
const char keysUsage[] =
    "usage: tmguess-batch keys [--screen] [--fixed-clock] [--threads N] < SCRIPT\n"
    "\n"
    "Plays the game from its start with the key presses read from SCRIPT, one\n"
    "whitespace-separated token each, and prints one line per game event.\n"
    "--screen prints the final screen, --fixed-clock stops the clock at 0.\n";

// Appended to the help of each of the four modes, but not to the general usage. It opens with an
// empty line to set it apart from the text before it.
const char threadsUsage[] =
    "\n"
    "--threads N: threads for thinking (default: TMGUESS_THREADS, else every\n"
    "online core). Results never depend on it. TMGUESS_SIMD=avx512|avx2|none\n"
    "chooses the batches' path (default: the best this processor has).\n"
    "Options stand right after the mode name.\n";

// Printed for --help without a mode. Errors about a missing or unknown mode only point to it,
// which keeps standard error to one line.
const char usage[] =
    "usage: tmguess-batch predict [--format text|json|dot] [--threads N] LEVEL ROW [COUNT]\n"
    "       tmguess-batch score [--format text|json] [--threads N] LEVEL ROW\n"
    "       tmguess-batch keys [--screen] [--fixed-clock] [--threads N] < SCRIPT\n"
    "       tmguess-batch sweep [--levels A-B] [--jobs N] [--threads N] [--output FILE]\n"
    "                           [--time-limit S] [--shard K/N] FILE\n"
    "       tmguess-batch MODE --help\n"
    "       tmguess-batch --help | --version\n"
    "\n"
    "predict  guesses COUNT digits (default 1) following ROW, a row of 0s and 1s,\n"
    "         at LEVEL 1..17; prints them, then the machine that produced them.\n"
    "         Exit status 3 when no machine of that level reproduces ROW.\n"
    "score    plays ROW at LEVEL as a player who knows it and counts the right\n"
    "         prognoses, beside those of a five-gram predictor. Exit status 3 when\n"
    "         the level runs out of machines.\n"
    "keys     plays the game from its start with the key presses read from SCRIPT.\n"
    "sweep    plays score for every row of FILE at every level of A-B, pairs side\n"
    "         by side, one JSON line each; resumable, and shardable over computers.\n"
    "\n"
    "--format json prints one JSON object (predict and score); --format dot the\n"
    "machine as a Graphviz digraph (predict).\n";

// The signal that asks a sweep to stop; 0 until one comes.
std::atomic<int> stopSignal{0};

// SIGINT and SIGTERM during a sweep: the first asks it to stop cleanly; a
// second one ends the program at once, as the signal would have.
extern "C" void onStopSignal(int signal) {
  // The exchange stores the new signal and gives back the old value in one step, so a second
  // signal cannot also find 0. The first one finds 0 and merely leaves its number for the sweep to
  // see. A later one, of either kind, restores the default action and raises itself; where a
  // signal is blocked during its own handler, it takes effect as the handler returns.
  if (stopSignal.exchange(signal) != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
}

// Runs a sweep with SIGINT and SIGTERM taken as a request to stop; a sweep
// they stopped ends as the signal would have ended it, once every line is
// whole.
int sweep(const std::vector<std::string>& words) {
  // Installed here and not at the start of main, so that in the other modes main leaves Ctrl-C and
  // SIGTERM as they were.
  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);
  // A signal handler may use an atomic only if it is lock-free: it could interrupt the very code
  // that holds the lock and wait for it forever. A platform without such an atomic fails to build.
  static_assert(std::atomic<int>::is_always_lock_free);
  const int status =
      tmguess::runSweep(words, {std::cin, std::cout, std::cerr, tmguess::stderrIsTerminal(), &stopSignal});
  const int signal = stopSignal.load();
  // Both tests are needed. A signal may come when the sweep has already finished or failed for
  // another reason; its status is then not 128 plus the signal, and it is returned unchanged. For
  // SIGTERM, 15, the status that leads on is 143.
  if (signal != 0 && status == tmguess::exitSignalBase + signal) {
    // Death by a signal skips the normal flush at exit, so output still in the buffer would be
    // lost.
    std::cout.flush();
    // With the default action back, raise ends the process by the signal itself, and a calling
    // shell or script sees an interrupted program rather than an ordinary exit status.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  return status;
}

// True for --help and its short form -h.
bool asksForHelp(const std::string& word) { return word == "--help" || word == "-h"; }

// True when `option` (--help, -h or --version) is the last word; otherwise
// says on err that nothing may follow it.
bool standsAlone(const std::vector<std::string>& words, size_t at, const std::string& who) {
  // With at 0 and the words --help and x, the size is 2, not 1, so x is reported as the word too
  // many. The caller turns false into exitUsage.
  if (at + 1 == words.size()) return true;
  std::cerr << who << ": " << words[at] << " takes no further argument, but " << tmguess::quotedValue(words[at + 1])
            << " follows it\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string simdError;
  // Comes before the arguments are looked at, so a bad setting in the environment ends every call
  // with exitUsage, even --help and --version.
  if (!tmguess::selectSimdPathFromEnvironment(simdError)) {
    std::cerr << "tmguess-batch: " << simdError << '\n';
    return tmguess::exitUsage;
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::cerr << "tmguess-batch: a mode is missing (predict, score, keys or sweep); see tmguess-batch --help\n";
    return tmguess::exitUsage;
  }
  // These two count only as the very first word; help asked for after a mode name is handled
  // further down.
  if (asksForHelp(args[0]) || args[0] == "--version") {
    if (!standsAlone(args, 0, "tmguess-batch")) return tmguess::exitUsage;
    if (args[0] == "--version") {
      std::cout << "tmguess-batch " << TMGUESS_VERSION << '\n';
    } else {
      std::cout << usage;
    }
    return tmguess::exitOk;
  }
  const std::string& mode = args[0];
  // The words after the mode name; the mode functions never see the name itself.
  const std::vector<std::string> words(args.begin() + 1, args.end());
  // Help is recognised only directly after the mode name. In predict 3 --help the word goes to
  // runPredict like any other argument.
  const bool modeHelp = !words.empty() && asksForHelp(words[0]);
  // The mode is checked before the words after --help, so that a misspelt mode is reported as
  // unknown and not as having an argument too many.
  if (modeHelp && (mode == "predict" || mode == "score" || mode == "keys" || mode == "sweep") &&
      !standsAlone(words, 0, "tmguess-batch " + mode)) {
    return tmguess::exitUsage;
  }
  if (mode == "predict") {
    if (modeHelp) std::cout << predictUsage << threadsUsage;
    return modeHelp ? tmguess::exitOk : tmguess::runPredict(words, std::cout, std::cerr);
  }
  if (mode == "score") {
    if (modeHelp) std::cout << scoreUsage << threadsUsage;
    // Whether standard error is a terminal is found out here and passed on, which leaves runScore
    // free to write to any stream it is given.
    return modeHelp ? tmguess::exitOk : tmguess::runScore(words, std::cout, std::cerr, tmguess::stderrIsTerminal());
  }
  if (mode == "sweep") {
    if (modeHelp) std::cout << sweepUsage << threadsUsage;
    return modeHelp ? tmguess::exitOk : sweep(words);
  }
  if (mode == "keys") {
    if (modeHelp) std::cout << keysUsage << threadsUsage;
    // Returns before the signal setting below, which matters only to a game that is played.
    if (modeHelp) return tmguess::exitOk;
#ifdef SIGXFSZ
    // A w beyond the file size limit then fails and is refused, and the run
    // goes on, instead of the signal ending it with its events unprinted.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    return tmguess::runKeys(words, std::cin, std::cout, std::cerr);
  }
  // Reached when no mode matched, also for an unknown mode followed by --help.
  std::cerr << "tmguess-batch: unknown mode " << tmguess::quotedValue(mode) << "; see tmguess-batch --help\n";
  return tmguess::exitUsage;
}
