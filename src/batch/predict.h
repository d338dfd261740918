// tmguess-batch predict LEVEL ROW [COUNT]: the engine alone, headless.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tmguess {

// Exit statuses of tmguess-batch.
inline constexpr int exitOk = 0;
inline constexpr int exitLevelZero = 1;
inline constexpr int exitUsage = 2;
inline constexpr int exitExhausted = 3;

// Runs predict with the words after the mode; writes the result to out and
// errors to err; returns the exit status.
int runPredict(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Parses a whole decimal number in [low, high]; false for anything else.
bool parseNumber(const std::string& text, long low, long high, long& value);

}  // namespace tmguess
