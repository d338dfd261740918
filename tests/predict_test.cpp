// tmguess-batch predict: output format, exit statuses and argument errors.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/predict.h"

namespace tmguess {
namespace {

struct PredictRun {
  int status;
  std::string out, err;
};

PredictRun predict(std::vector<std::string> args) {
  std::ostringstream out, err;
  int status = runPredict(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(Predict, PrintsContinuationThenDefinedEntries) {
  PredictRun r = predict({"1", ""});
  EXPECT_EQ(r.status, exitOk);
  EXPECT_EQ(r.out, "0\n0,0: 1R1\n1,0: 0R0\n");
  EXPECT_EQ(r.err, "");

  r = predict({"2", "0101", "3"});
  EXPECT_EQ(r.status, exitOk);
  EXPECT_EQ(r.out.substr(0, 4), "010\n");
}

TEST(Predict, ExhaustedSearchExitsThree) {
  // At level 1 no machine gives eighteen zeros and then a one.
  PredictRun r = predict({"1", "0000000000000000001"});
  EXPECT_EQ(r.status, exitExhausted);
  EXPECT_EQ(r.out, "exhausted\n");
}

TEST(Predict, BadArgumentsGiveOneLineOnStderrAndStatusTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},                          // nothing
      {"1"},                       // ROW missing
      {"x", "01"},                 // LEVEL not a number
      {"0", "01"},                 // LEVEL too small
      {"18", "01"},                // LEVEL too large
      {"-1", "01"},                // sign
      {"1", "012"},                // ROW with another character
      {"1", std::string(560, '0')},// ROW too long
      {"1", "01", "0"},            // COUNT 0
      {"1", std::string(559, '1'), "2"},  // ROW and COUNT beyond the Row
      {"1", "01", "1x"},           // COUNT not a number
      {"1", "01", "1", "extra"},   // too many words
  };
  for (const auto& args : cases) {
    PredictRun r = predict(args);
    std::string shown;
    for (const auto& a : args) {
      shown += '[';
      shown.append(a, 0, 10);
      shown += ']';
    }
    EXPECT_EQ(r.status, exitUsage) << shown;
    EXPECT_EQ(r.out, "") << shown;
    ASSERT_FALSE(r.err.empty()) << shown;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << shown;
  }
}

}  // namespace
}  // namespace tmguess
