// The difficulty prompt's entry, the thinking clock's arithmetic, and the
// count of machines rejected shown after "Thinks".
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "clock/clock.h"
#include "frontend/clock_view.h"
#include "console/memory_console.h"
#include "frontend/instructions.h"
#include "frontend/thinks_count.h"
#include "text/grouped_digits.h"

namespace tmguess {
namespace {

// The level the prompt accepts from the keys, or nothing when it is still waiting.
std::optional<int> acceptedLevel(MemoryConsole& console) {
  try {
    // The console is scripted: once its keys are used up, the next read throws ScriptEnded, which
    // here means that the prompt had not accepted a level yet.
    return askDifficulty(console);
  } catch (const ScriptEnded&) {
    return std::nullopt;
  }
}

// An entry holds at most two digits and is accepted from 0 to 17. In "1 2 3 Backspace 4 Enter" the
// 3 is ignored because 12 fills the entry, Backspace leaves 1, and the 4 makes 14. Enter on 18 or
// 99 discards the value and the prompt goes on waiting, so a later 17 still counts.
TEST(Difficulty, EntryStateTable) {
  const struct {
    const char* keys;
    std::optional<int> level;
  } cases[] = {
      {"0 Enter", 0},
      {"0 0 Enter", 0},
      {"0 7 Enter", 7},
      {"1 7 Enter", 17},
      {"1 8 Enter", std::nullopt},
      {"9 9 Enter", std::nullopt},
      {"1 8 Enter 1 7 Enter", 17},
      {"Enter Backspace 5 Enter", 5},
      {"3 Backspace 4 Enter", 4},
      {"1 2 3 Backspace 4 Enter", 14},
      {"1 2 Backspace Backspace 3 Enter", 3},
      {"a Esc g Space CtrlC Up Y 6 Enter", 6},
  };
  for (const auto& c : cases) {
    MemoryConsole console(c.keys);
    EXPECT_EQ(acceptedLevel(console), c.level) << c.keys;
  }
}

TEST(Difficulty, DiscardedValueIsErasedAndTheCursorReturns) {
  MemoryConsole console("9 9 Enter");
  EXPECT_EQ(acceptedLevel(console), std::nullopt);
  EXPECT_EQ(console.lineText(23), "HOW DIFFICULT");
  // "HOW DIFFICULT" fills columns 0 to 12 and a blank follows, so the entry starts at column 14.
  EXPECT_EQ(console.cursorColumn(), 14);
  EXPECT_EQ(console.cursorLine(), 23);

  // Backspace takes away the 2, which shows that the 3 never entered the field.
  MemoryConsole third("1 2 3 Backspace");
  EXPECT_EQ(acceptedLevel(third), std::nullopt);
  EXPECT_EQ(third.lineText(23), "HOW DIFFICULT 1");
  EXPECT_EQ(third.cursorColumn(), 15);
}

// Each case adds now minus start to the time before. Across midnight, 23:59:58.50 to 0:00:01.20 is
// 1.50 + 1.20 = 2.70 seconds; in the carry case 59:59.90 plus 0.20 gives 1h 00:00.10.
TEST(Clock, MixedRadixSumWithCarriesAndMidnight) {
  const struct {
    const char* name;
    ClockReading start;
    ClockReading now;
    ElapsedClock before, after;
  } cases[] = {
      {"midnight", {23, 59, 58, 50}, {0, 0, 1, 20}, {0, 0, 0, 0}, {0, 0, 2, 70}},
      {"carries ripple to the hours", {10, 0, 0, 0}, {10, 0, 0, 20}, {0, 59, 59, 90}, {1, 0, 0, 10}},
      {"same reading", {7, 30, 15, 42}, {7, 30, 15, 42}, {3, 4, 5, 6}, {3, 4, 5, 6}},
      {"borrows", {9, 58, 59, 99}, {10, 1, 0, 0}, {0, 0, 0, 0}, {0, 2, 0, 1}},
  };
  for (const auto& c : cases) {
    Clock clock{c.start, c.before};
    addThinkingTime(clock, c.now);
    const ElapsedClock& e = clock.ElapsedTime;
    EXPECT_EQ(e.hours, c.after.hours) << c.name;
    EXPECT_EQ(e.minutes, c.after.minutes) << c.name;
    EXPECT_EQ(e.seconds, c.after.seconds) << c.name;
    EXPECT_EQ(e.hundredths, c.after.hundredths) << c.name;
  }
}

TEST(Clock, ShowsFourteenCharactersAtTheTopRight) {
  MemoryConsole console("", {.fixedClock = true});
  Clock clock{};
  clock.ElapsedTime = {1234, 5, 7, 3};
  startThinking(clock, console);
  updateClock(clock, console);
  // 66 blanks and 14 characters end exactly at column 79, the last of the line.
  EXPECT_EQ(console.lineText(0), std::string(66, ' ') + "1234h 05:07.03");
  // Fewer hour digits must still fill four places, or the old 123 would stay on the screen.
  clock.ElapsedTime = {0, 5, 7, 3};
  updateClock(clock, console);
  EXPECT_EQ(console.lineText(0).substr(66), "   0h 05:07.03");
  EXPECT_EQ(console.lineText(1), "");  // nothing wraps onto line 1
  EXPECT_EQ(console.attribute(70, 0), 0x07);
}

// Only 1 takes the singular; 0 is plural. The last row is the largest 64-bit value, hence the
// longest text: 37 characters with its two leading blanks.
TEST(ThinksCount, DigitsInGroupsOfThreeAndTheWordAfterThem) {
  const struct {
    uint64_t rejected;
    const char* grouped;
    const char* shown;  // after "Thinks"
  } cases[] = {
      {0, "0", "  0 machines"},
      {1, "1", "  1 machine"},
      {999, "999", "  999 machines"},
      {1000, "1,000", "  1,000 machines"},
      {1234567, "1,234,567", "  1,234,567 machines"},
      {99999999999, "99,999,999,999", "  99,999,999,999 machines"},
      {~uint64_t{0}, "18,446,744,073,709,551,615", "  18,446,744,073,709,551,615 machines"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(groupedDigits(c.rejected).text, c.grouped);
    // The extra char holds the terminating zero, which the returned length leaves out.
    char text[thinksCountWidth + 1];
    EXPECT_EQ(thinksCountText(c.rejected, text), static_cast<int>(std::strlen(c.shown)));
    EXPECT_STREQ(text, c.shown);
  }
}

}  // namespace
}  // namespace tmguess
