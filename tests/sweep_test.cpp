// tmguess-batch sweep: every pair's line against score and predict, jobs
// and shards that give the same lines, a run taken up from the lines already
// written, the time limit, bad input; and its parts: the JSON it reads back
// and the progress line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "driver/json_text.h"
#include "driver/predict.h"
#include "driver/progress_line.h"
#include "driver/score.h"
#include "driver/sweep.h"
#include "mode_run.h"
#include "text/quoted_value.h"

namespace tmguess {
namespace {

std::string tempPath(const std::string& name) { return testing::TempDir() + "tmguess_sweep_" + name; }

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

ModeRun sweep(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = runSweep(args, {in, out, err, false, nullptr});
  return {status, out.str(), err.str()};
}

// The lines of text, each without its '\n'.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A sweep's lines without their "seconds", the one member that differs from
// run to run, sorted: what two runs of the same pairs must agree on.
std::multiset<std::string> comparable(const std::vector<std::string>& lines) {
  std::multiset<std::string> kept;
  for (std::string line : lines) {
    const size_t seconds = line.rfind(",\"seconds\":");
    EXPECT_NE(seconds, std::string::npos) << line;
    if (seconds != std::string::npos) line.erase(seconds, line.size() - 1 - seconds);
    kept.insert(line);
  }
  return kept;
}

// The text of a member of a line: from after "name": to the member's end,
// found as the next text given.
std::string memberText(const std::string& line, const std::string& name, const std::string& end) {
  const size_t from = line.find("\"" + name + "\":");
  if (from == std::string::npos) return "(no " + name + ")";
  const size_t start = from + name.size() + 3;
  return line.substr(start, line.find(end, start) - start);
}

const char rowsText[] =
    "# rows of a test\n"
    "\n"
    "0110100110\n"
    "  named row   1011100000010110\r\n"
    "a \"quoted\"\tname\\ 0010010010011\n"
    "0110100110\n";  // the first line again: played once

// Every pair's line holds score's fields for its row and level, a status
// that follows from them, and the machine predict finds for the row's
// beginning before the last position shown; one job or more, one thread or
// more, from a file or the standard input, the lines are the same.
TEST(Sweep, EveryPairIsScoreOfItsRowAndLevel) {
  const std::string rows = tempPath("rows.txt");
  writeFile(rows, rowsText);
  const ModeRun r = sweep({"--levels", "1-3", "--jobs", "3", "--threads", "1", rows});
  ASSERT_EQ(r.status, exitOk) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> lines = linesOf(r.out);
  ASSERT_EQ(lines.size(), 9u);
  std::set<std::tuple<std::string, std::string, int>> pairs;
  for (const std::string& line : lines) {
    JsonMembers m;
    ASSERT_TRUE(readJsonObject(line, m)) << line;
    ASSERT_EQ(m.size(), 10u) << line;
    const char* order[] = {"name", "row", "level", "status", "shown", "hits", "fiveGramHits", "exhaustedAt",
                           "machine", "seconds"};
    for (size_t k = 0; k < std::size(order); ++k) EXPECT_EQ(m[k].first, order[k]) << line;
    const std::string name = m[0].second.kind == JsonValue::Kind::null ? "(none)" : m[0].second.text;
    const std::string row = m[1].second.text;
    const std::string level = m[2].second.text;
    pairs.insert({name, row, std::stoi(level)});

    const ModeRun score = runMode(runScore, {"--format", "json", "--threads", "1", level, row});
    const std::string head = "{\"level\":" + level + ",\"row\":\"" + row + "\",";
    ASSERT_EQ(score.out.rfind(head, 0), 0u) << score.out;
    const std::string fields = score.out.substr(head.size(), score.out.size() - head.size() - 2);
    const std::string status = score.status == exitExhausted ? "exhausted" : "done";
    EXPECT_NE(line.find(",\"status\":\"" + status + "\"," + fields + ",\"machine\":"), std::string::npos)
        << line << "\n" << score.out;

    const std::string shown = m[4].second.text;
    ASSERT_FALSE(shown.empty()) << line;
    const ModeRun predict = runMode(runPredict, {"--format", "json", "--threads", "1", level, row.substr(0, shown.size() - 1)});
    EXPECT_EQ(memberText(line, "machine", "],\"seconds\""), memberText(predict.out, "machine", "]}")) << line;
  }
  const std::set<std::tuple<std::string, std::string, int>> expected = {
      {"(none)", "0110100110", 1},         {"(none)", "0110100110", 2},         {"(none)", "0110100110", 3},
      {"named row", "1011100000010110", 1}, {"named row", "1011100000010110", 2}, {"named row", "1011100000010110", 3},
      {"a \"quoted\"\tname\\", "0010010010011", 1}, {"a \"quoted\"\tname\\", "0010010010011", 2},
      {"a \"quoted\"\tname\\", "0010010010011", 3}};
  EXPECT_EQ(pairs, expected);

  // One job thinks with two threads; two jobs of two threads each think
  // alone while both play, and with two threads once one has ended.
  for (const char* jobs : {"1", "2"}) {
    const ModeRun other = sweep({"--levels=1-3", "--jobs", jobs, "--threads", "2", "-"}, rowsText);
    ASSERT_EQ(other.status, exitOk) << other.err;
    EXPECT_EQ(comparable(linesOf(other.out)), comparable(lines)) << jobs << " jobs";
  }
}

// The pairs are numbered row by row and level by level; shard K/N plays
// those whose number is K modulo N, and the shards together play every pair
// once, with the lines of a sweep made whole.
TEST(Sweep, ShardsSplitThePairsByTheirNumber) {
  const std::string rows = tempPath("shard_rows.txt");
  writeFile(rows, "0110100110\nb 1011100000010110\n0010010010011\n");
  const std::vector<std::string> rowOf = {"0110100110", "1011100000010110", "0010010010011"};
  const ModeRun whole = sweep({"--levels", "2-3", "--jobs", "2", rows});
  ASSERT_EQ(whole.status, exitOk) << whole.err;
  std::vector<std::string> merged;
  for (int k = 0; k < 4; ++k) {
    const ModeRun shard = sweep({"--levels", "2-3", "--shard", std::to_string(k) + "/4", "--jobs", "2", rows});
    ASSERT_EQ(shard.status, exitOk) << shard.err;
    std::set<std::pair<std::string, int>> played, expected;
    for (const std::string& line : linesOf(shard.out)) {
      JsonMembers m;
      ASSERT_TRUE(readJsonObject(line, m)) << line;
      played.insert({member(m, "row")->text, std::stoi(member(m, "level")->text)});
      merged.push_back(line);
    }
    for (int index = k; index < 6; index += 4) expected.insert({rowOf[index / 2], 2 + index % 2});
    EXPECT_EQ(played, expected) << "shard " << k;
  }
  EXPECT_EQ(comparable(merged), comparable(linesOf(whole.out)));
}

// A run with an output file that already holds lines plays only the pairs
// without one; lines it cannot read are named by number and left as they
// are, and their pairs played again; a line left unended gets its end first.
TEST(Sweep, ResumesFromTheLinesAlreadyThere) {
  const std::string rows = tempPath("resume_rows.txt");
  writeFile(rows, rowsText);
  const ModeRun full = sweep({"--levels", "1-2", "--jobs", "2", rows});
  ASSERT_EQ(full.status, exitOk) << full.err;
  const std::vector<std::string> lines = linesOf(full.out);
  ASSERT_EQ(lines.size(), 6u);

  const std::string output = tempPath("resume.jsonl");
  const std::string before = lines[0] + "\nnot json\n" + lines[2] + "\n{\"row\":\"01\",\"level\":2}\n" +
                             lines[3].substr(0, 40);
  writeFile(output, before);
  const ModeRun resumed = sweep({"--levels", "1-2", "--output", output, rows});
  EXPECT_EQ(resumed.status, exitOk);
  EXPECT_EQ(resumed.out, "");
  const std::string quoted = "tmguess-batch sweep: " + quotedValue(output);
  for (const char* report : {" line 2 is not a complete JSON object", " line 4 is not a sweep's line",
                             " line 5 is not a complete JSON object"}) {
    EXPECT_NE(resumed.err.find(quoted + report + "; it is left as it is"), std::string::npos) << resumed.err;
  }
  EXPECT_NE(resumed.err.find("2 of the 6 pairs have their line in '"), std::string::npos) << resumed.err;
  EXPECT_NE(resumed.err.find("; 4 left to play\n"), std::string::npos) << resumed.err;

  const std::string after = readFile(output);
  ASSERT_EQ(after.rfind(before + "\n", 0), 0u) << after;
  EXPECT_EQ(after.back(), '\n');
  const std::vector<std::string> added = linesOf(after.substr(before.size() + 1));
  EXPECT_EQ(added.size(), 4u);
  std::vector<std::string> sweepLines = {lines[0], lines[2]};
  sweepLines.insert(sweepLines.end(), added.begin(), added.end());
  EXPECT_EQ(comparable(sweepLines), comparable(lines));

  const ModeRun again = sweep({"--levels", "1-2", "--output", output, rows});
  EXPECT_EQ(again.status, exitOk);
  EXPECT_NE(again.err.find("6 of the 6 pairs have their line in '"), std::string::npos) << again.err;
  EXPECT_EQ(readFile(output), after);
}

// A pair that runs out of time ends with status timeout and what it had
// shown: the hits among those digits, none after them, the machine of the
// last of them; it is stopped within a poll or two of the limit.
TEST(Sweep, ATimeLimitEndsAPairWithTheDigitsShownSoFar) {
  const std::string thueMorse = "0110100110010110100101100110100110010110011010010110100110010110";
  const ModeRun r = sweep({"--levels", "6", "--time-limit", "0.3", "--threads", "1", "-"}, "tm " + thueMorse + "\n");
  ASSERT_EQ(r.status, exitOk) << r.err;
  JsonMembers m;
  ASSERT_TRUE(readJsonObject(r.out, m)) << r.out;
  EXPECT_EQ(member(m, "status")->text, "timeout");
  const std::string shown = member(m, "shown")->text;
  ASSERT_LT(shown.size(), thueMorse.size());
  int hits = 0;
  for (size_t p = 0; p < shown.size(); ++p) hits += shown[p] == thueMorse[p];
  EXPECT_EQ(member(m, "hits")->text, std::to_string(hits));
  EXPECT_EQ(member(m, "fiveGramHits")->text, "45");
  EXPECT_EQ(member(m, "exhaustedAt")->kind, JsonValue::Kind::null);
  const double seconds = std::stod(member(m, "seconds")->text);
  EXPECT_GE(seconds, 0.3);
  EXPECT_LT(seconds, 3.0);
  if (!shown.empty()) {
    const ModeRun predict = runMode(runPredict, {"--format", "json", "--threads", "1", "6", thueMorse.substr(0, shown.size() - 1)});
    EXPECT_EQ(memberText(r.out, "machine", "],\"seconds\""), memberText(predict.out, "machine", "]}"));
  } else {
    EXPECT_EQ(memberText(r.out, "machine", ",\"seconds\""), "[]");
  }
}

TEST(Sweep, BadInputIsOneLineAndNothingIsPlayed) {
  const std::string rows = tempPath("bad_rows.txt");
  writeFile(rows, "0110\n");
  const std::string output = tempPath("bad.jsonl");
  const std::string folder = testing::TempDir();
  struct Case {
    std::vector<std::string> args;  // the words after the mode
    std::string input;              // the standard input, the rows of "-"
    const char* error;              // a piece of the error line
  };
  const Case cases[] = {
      {{"-"}, "01\nx 0120\n", "standard input line 2: '0120' is not a row: ROW may hold only the digits 0 and 1"},
      {{"-"}, "name\n", "line 1: 'name' is not a row"},
      {{"-"}, std::string(560, '1'), "is not a row: ROW is 560 digits long; at most 559 are allowed"},
      {{"-"}, "\xff\xfe 01\n", "line 1: the name '\\xff\\xfe' is not UTF-8 text"},
      {{"-"}, "# nothing\n\n", "standard input holds no rows"},
      {{tempPath("missing.txt")}, "", "cannot read '"},
      {{folder}, "", "cannot read '"},
      {{"--levels", "0-3", rows}, "", "--levels must be a level from 1 to 17 or a range A-B"},
      {{"--levels", "5-3", rows}, "", "not '5-3'"},
      {{"--levels", "3-18", rows}, "", "not '3-18'"},
      {{"--levels", "2-", rows}, "", "not '2-'"},
      {{"--levels"}, "", "--levels needs a value (--levels A-B)"},
      {{"--shard", "2/2", rows}, "", "--shard must be K/N, N a whole number from 1 and K one from 0 to N-1, not '2/2'"},
      {{"--shard", "0/0", rows}, "", "not '0/0'"},
      {{"--shard", "1", rows}, "", "not '1'"},
      {{"--jobs", "0", rows}, "", "--jobs must be a whole number from 1 to 256, not '0'"},
      {{"--jobs", "257", rows}, "", "not '257'"},
      {{"--time-limit", "0", rows}, "", "--time-limit must be a number of seconds above 0"},
      {{"--time-limit", "1e3", rows}, "", "not '1e3'"},
      {{"--time-limit", "-1", rows}, "", "not '-1'"},
      {{"--output=", rows}, "", "--output needs a file name"},
      {{"--output", folder, rows}, "", "cannot read '"},
      {{"--threads", "0", rows}, "", "--threads must be a whole number from 1 to 256"},
      {{"--format", "json", rows}, "",
       "unknown option '--format' (use --levels A-B, --jobs N, --output FILE, --time-limit S, --shard K/N, --threads N)"},
      {{}, "", "expected FILE (a file of rows, or - for standard input)"},
      {{rows, rows}, "", "expected FILE (a file of rows, or - for standard input), not 2 words"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--output", output};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::remove(output.c_str());
    const ModeRun r = sweep(c.args.empty() || c.args[0] != "--output" ? args : c.args, c.input);
    EXPECT_EQ(r.status, exitUsage) << c.error;
    EXPECT_EQ(r.out, "") << c.error;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(r.err.rfind("tmguess-batch sweep: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_FALSE(std::ifstream(output).good()) << c.error;
  }
}

// The JSON lines are read back whole or not at all, and the names come back
// as they were written.
TEST(SweepJson, ReadsCompleteObjectsOnly) {
  const std::pair<const char*, bool> cases[] = {
      {R"({"a":1,"b":[1,{"c":null}],"d":true,"e":-1.5e+3})", true},
      {R"(  {}  )", true},
      {R"({"a":1)", false},
      {R"({"a":1}x)", false},
      {R"({"a":01})", false},
      {R"({"a":"\x"})", false},
      {R"({"a":"\ud800"})", false},
      {R"([1,2])", false},
      {R"({"a":tru})", false},
      {"{\"a\":\"\n\"}", false},
      {"", false},
  };
  for (const auto& [line, complete] : cases) {
    JsonMembers m;
    EXPECT_EQ(readJsonObject(line, m), complete) << line;
  }
  const std::string name = "a \"b\" \\ c\td\x01 é \xf0\x9f\x98\x80";
  std::ostringstream line;
  line << "{\"name\":";
  writeJsonString(line, name);
  line << ",\"u\":\"\\u00e9\\ud83d\\ude00\"}";
  JsonMembers m;
  ASSERT_TRUE(readJsonObject(line.str(), m)) << line.str();
  EXPECT_EQ(member(m, "name")->text, name);
  EXPECT_EQ(member(m, "u")->text, "é\xf0\x9f\x98\x80");
  EXPECT_TRUE(isUtf8(name));
  for (const char* bad : {"\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82"})
    EXPECT_FALSE(isUtf8(bad)) << bad;
}

// The progress line: rewritten after a carriage return, the rest of a longer
// line before it blanked, cut to its room, blanked at the end; nothing at all
// where it is not shown.
TEST(ProgressLine, RewritesOneLineInPlaceAndClearsIt) {
  std::ostringstream shownOn, hidden;
  {
    ProgressLine line(shownOn, true);
    ProgressLine none(hidden, false);
    for (ProgressLine* l : {&line, &none}) {
      l->show("sweep: 1 of 10");
      l->show("sweep: 1 of 10");
      l->show("sweep: 2");
      l->show(std::string(100, 'x'));
    }
    none.clear();
  }
  EXPECT_EQ(shownOn.str(), "\rsweep: 1 of 10\rsweep: 2      \rsweep: 2\r" + std::string(79, 'x') + '\r' +
                               std::string(79, ' ') + '\r');
  EXPECT_EQ(hidden.str(), "");

  const std::pair<int, const char*> durations[] = {{0, "0:00"}, {59, "0:59"}, {61, "1:01"}, {3599, "59:59"},
                                                   {3600, "1:00:00"}, {90061, "25:01:01"}};
  for (const auto& [seconds, text] : durations) EXPECT_EQ(durationText(std::chrono::seconds(seconds)), text);
}

}  // namespace
}  // namespace tmguess
