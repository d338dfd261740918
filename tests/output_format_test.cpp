// tmguess-batch --format: predict's machine as JSON and as a Graphviz digraph
// (read back by dot when it is installed, by a small reader otherwise), the
// exhausted search in every format, and the options each mode refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "driver/keys.h"
#include "driver/machine_formats.h"
#include "driver/predict.h"
#include "driver/score.h"
#include "mode_run.h"

namespace tmguess {
namespace {

ModeRun predict(const std::vector<std::string>& args) { return runMode(runPredict, args); }

// A digraph as a set of nodes and a multiset of (from, to, label) edges.
struct Graph {
  std::set<std::string> nodes;                                          // node names
  std::multiset<std::tuple<std::string, std::string, std::string>> edges;  // from, to, label
};

// Reads the lines this program writes: `  qS;` and `  qS -> qN [label="L"];`.
Graph readBack(const std::string& dot) {
  Graph g;
  std::istringstream lines(dot);
  std::string line;
  char from[16], to[16], label[16];
  while (std::getline(lines, line)) {
    if (std::sscanf(line.c_str(), " %15[q0-9] -> %15[q0-9] [label=\"%15[^\"]\"];", from, to, label) == 3)
      g.edges.insert({from, to, label});
    else if (std::sscanf(line.c_str(), " %15[q0-9];", from) == 1)
      g.nodes.insert(from);
  }
  return g;
}

// The graph as dot lays it out (-Tplain: `node NAME ...` and
// `edge FROM TO N x1 y1 ... xN yN LABEL ...`); false when dot is not there.
bool readWithDot(const std::string& dot, Graph& g) {
#if defined(_WIN32)
  (void)dot;
  (void)g;
  return false;
#else
  if (std::system("command -v dot >/dev/null 2>&1") != 0) return false;
  const std::string path = testing::TempDir() + "tmguess_machine.dot";
  std::ofstream(path) << dot;
  FILE* pipe = popen(("dot -Tplain '" + path + "'").c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  if (pipe == nullptr) return false;
  std::string plain;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) plain.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << "dot refused:\n" << dot;
  std::remove(path.c_str());
  std::istringstream lines(plain);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind, from, to, skip, label;
    words >> kind;
    if (kind == "node") {
      words >> from;
      g.nodes.insert(from);
    } else if (kind == "edge") {
      int points = 0;
      words >> from >> to >> points;
      for (int k = 0; k < 2 * points; ++k) words >> skip;
      words >> label;
      // A label other than a plain word comes in quotes.
      if (label.size() >= 2 && label.front() == '"') label = label.substr(1, label.size() - 2);
      g.edges.insert({from, to, label});
    }
  }
  return true;
#endif
}

TEST(OutputFormat, PredictJsonOfAKnownMachine) {
  // Level 1 on 0101: the machine that outputs 0101... (see the score walks).
  ModeRun r = predict({"--format", "json", "1", "0101", "2"});
  EXPECT_EQ(r.status, exitOk);
  EXPECT_EQ(r.out,
            "{\"level\":1,\"row\":\"0101\",\"digits\":\"01\",\"machine\":["
            "{\"state\":0,\"read\":0,\"write\":1,\"move\":\"R\",\"next\":1},"
            "{\"state\":0,\"read\":1,\"write\":0,\"move\":\"R\",\"next\":0},"
            "{\"state\":1,\"read\":0,\"write\":0,\"move\":\"L\",\"next\":0}]}\n");
  EXPECT_EQ(r.err, "");
}

TEST(OutputFormat, PredictDotHoldsTheMachineOfTheText) {
  // Level 3 on the Fibonacci word's beginning: four states, a loop and two
  // entries of state 2 that both go to state 3.
  const std::vector<std::string> operands = {"3", "0100101001001"};
  ModeRun text = predict(operands);
  ASSERT_EQ(text.status, exitOk);
  EXPECT_EQ(text.out, "0\n0,0: 1R1\n0,1: 1L0\n1,0: 0L0\n1,1: 0R2\n2,0: 1R3\n2,1: 0R3\n3,0: 1L1\n3,1: 1L3\n");
  Graph expected;
  expected.nodes = {"q0", "q1", "q2", "q3"};
  std::istringstream lines(text.out.substr(2));
  int state, read, next;
  char write, move;
  while (lines >> state && lines.ignore() >> read && lines.ignore(2) >> write >> move >> next) {
    std::string from = "q", to = "q", label;
    from += std::to_string(state);
    to += std::to_string(next);
    label = {static_cast<char>('0' + read), '/', write, move};
    expected.edges.insert({from, to, label});
  }
  ASSERT_EQ(expected.edges.size(), 8u);

  std::vector<std::string> args = {"--format", "dot"};
  args.insert(args.end(), operands.begin(), operands.end());
  ModeRun dot = predict(args);
  EXPECT_EQ(dot.status, exitOk);
  EXPECT_EQ(dot.out.rfind("digraph machine {\n", 0), 0u) << dot.out;
  Graph written = readBack(dot.out);
  EXPECT_EQ(written.nodes, expected.nodes);
  EXPECT_EQ(written.edges, expected.edges);
  Graph laidOut;
  if (readWithDot(dot.out, laidOut)) {
    EXPECT_EQ(laidOut.nodes, expected.nodes);
    EXPECT_EQ(laidOut.edges, expected.edges);
  }
}

TEST(OutputFormat, DotNamesEveryStateUpToTheHighest) {
  // State 2 is only gone to; it is a node all the same.
  std::ostringstream out;
  writeMachineDot(out, {{0, 0, 1, 'R', 1}, {1, 0, 0, 'L', 2}, {1, 1, 1, 'R', 1}});
  Graph g = readBack(out.str());
  EXPECT_EQ(g.nodes, (std::set<std::string>{"q0", "q1", "q2"}));
  EXPECT_EQ(g.edges.size(), 3u);
  EXPECT_EQ(g.edges.count({"q1", "q1", "1/1R"}), 1u);
}

TEST(OutputFormat, ExhaustedPredictInEveryFormat) {
  // At level 1 no machine gives eighteen zeros and then a one.
  const std::string row = "0000000000000000001";
  const std::pair<const char*, std::string> cases[] = {
      {"text", "exhausted\n"},
      {"json", "{\"level\":1,\"row\":\"" + row + "\",\"exhausted\":true}\n"},
      {"dot", ""},
  };
  for (const auto& [format, out] : cases) {
    ModeRun r = predict({"--format", format, "1", row});
    EXPECT_EQ(r.status, exitExhausted) << format;
    EXPECT_EQ(r.out, out) << format;
    EXPECT_EQ(r.err, "") << format;
  }
}

TEST(OutputFormat, OptionsEachModeRefuses) {
  struct Case {
    const char* mode;               // "predict" or "keys"
    std::vector<std::string> args;  // the words after the mode
    const char* error;              // the whole error line
  };
  const Case cases[] = {
      {"predict", {"--format", "yaml", "1", "01"}, "tmguess-batch predict: --format must be text, json or dot, not 'yaml'\n"},
      {"predict", {"--format"}, "tmguess-batch predict: --format needs a format (text, json or dot)\n"},
      {"predict", {"--format=JSON", "1", "01"}, "tmguess-batch predict: --format must be text, json or dot, not 'JSON'\n"},
      {"predict", {"--screen", "1", "01"},
       "tmguess-batch predict: unknown option '--screen' (use --format text|json|dot, --threads N)\n"},
      {"keys", {"--format", "json"}, "tmguess-batch keys: unknown option '--format' (use --screen, --fixed-clock, --threads N)\n"},
      {"keys", {"--screen=yes"}, "tmguess-batch keys: unknown option '--screen=yes' (use --screen, --fixed-clock, --threads N)\n"},
      {"keys", {"--screen", "now"}, "tmguess-batch keys: unexpected 'now'; the keys come from the standard input\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    std::istringstream script("1 Enter");
    const std::string mode = c.mode;
    const int status = mode == "predict" ? runPredict(c.args, out, err) : runKeys(c.args, script, out, err);
    EXPECT_EQ(status, exitUsage) << c.error;
    EXPECT_EQ(out.str(), "") << c.error;
    EXPECT_EQ(err.str(), c.error);
  }
}

// A value a message names is quoted, cut after 40 bytes, and shows each byte
// outside printable ASCII as \xNN, whether it came as an option, an operand
// or a key of the script.
TEST(OutputFormat, EchoedValuesAreCutAndEscaped) {
  const std::string forty(40, 'j');
  struct Case {
    const char* mode;               // "predict" or "keys"
    std::vector<std::string> args;  // the words after the mode
    std::string script;             // keys' standard input
    std::string error;              // the whole error line
  };
  const Case cases[] = {
      {"predict", {"--format", forty, "1", "01"}, "",
       "tmguess-batch predict: --format must be text, json or dot, not '" + forty + "'\n"},
      {"predict", {"--format", forty + "k", "1", "01"}, "",
       "tmguess-batch predict: --format must be text, json or dot, not '" + forty + "...'\n"},
      {"predict", {"--threads", std::string(5000, '9')}, "",
       "tmguess-batch predict: --threads must be a whole number from 1 to 256, not '" + std::string(40, '9') +
           "...'\n"},
      {"predict", {"--threads=\x1b[2J"}, "",
       "tmguess-batch predict: --threads must be a whole number from 1 to 256, not '\\x1b[2J'\n"},
      {"predict", {std::string("--f\0rmat", 8)}, "",
       "tmguess-batch predict: unknown option '--f\\x00rmat' (use --format text|json|dot, --threads N)\n"},
      {"predict", {"1\t", "01"}, "", "tmguess-batch predict: LEVEL must be a whole number from 1 to 17, not '1\\x09'\n"},
      {"predict", {"1", "01", "\xc3\xa9"}, "",
       "tmguess-batch predict: COUNT must be a whole number from 1 to 558 (ROW and COUNT together at most 560 digits), "
       "not '\\xc3\\xa9'\n"},
      {"keys", {"\x7f" + forty}, "", "tmguess-batch keys: unexpected '\\x7f" + forty.substr(1) +
                                          "...'; the keys come from the standard input\n"},
      {"keys", {}, "1 Enter \x01\xff", "tmguess-batch keys: unknown key '\\x01\\xff' in the script\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    std::istringstream script(c.script);
    const std::string mode = c.mode;
    const int status = mode == "predict" ? runPredict(c.args, out, err) : runKeys(c.args, script, out, err);
    EXPECT_EQ(status, exitUsage) << c.error;
    EXPECT_EQ(err.str(), c.error);
  }
}

}  // namespace
}  // namespace tmguess
