// The clock while the program thinks, on the in-memory screen: a long think
// shows the running total in the clock's place and, after Enter, how many
// machines it has rejected after "Thinks"; the screen after it is the one
// the same game leaves without a running clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "clock/clock.h"
#include "console/memory_console.h"
#include "frontend/play.h"
#include "frontend/screen_layout.h"

namespace tmguess {
namespace {

// One writeAside as the console saw it.
struct Aside {
  int column;                // where the text went, 0..79
  int line;                  // 0..24
  std::string text;          // what was written
  uint16_t fore;             // its colours, 0..15
  uint16_t back;             // 0..15
  std::string thinkingLine;  // line 1 at the time: "Thinks" while Enter's search goes on
};

// A memory console whose time of day moves on 1.25 s at every reading (or
// stands at 0:00 with a fixed clock), and whose Ctrl-C polls take 30 ms
// each until the clock has been shown three times (40 of them at most): the
// engine tells the clock at most once every 100 ms of real time, so a think
// stretched this way shows it several times on any machine.
class SlowThinkConsole : public MemoryConsole {
 public:
  SlowThinkConsole(const std::string& script, bool fixedClock) : MemoryConsole(script, {.fixedClock = fixedClock}) {}

  TimeOfDay timeOfDay() override {
    if (fixedClock()) return MemoryConsole::timeOfDay();
    int hundredths = 125 * readings_++;
    return TimeOfDay{10, hundredths / 6000, hundredths / 100 % 60, hundredths % 100 * 10};
  }

  bool keyWaiting() override {
    if (clockShown_ < 3 && stretched_ < 40) {
      ++stretched_;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return MemoryConsole::keyWaiting();
  }

  void writeAside(int column, int line, const char* text, uint16_t fore, uint16_t back) override {
    asides.push_back({column, line, text, fore, back, lineText(1)});
    if (line == place::clockLine) ++clockShown_;
    MemoryConsole::writeAside(column, line, text, fore, back);
  }

  std::vector<Aside> asides;  // every writeAside, in order

 private:
  int readings_ = 0;    // timeOfDay calls so far
  int stretched_ = 0;   // polls made slow so far, 0..40
  int clockShown_ = 0;  // asides on the clock's line so far
};

// The asides on one line, in order.
std::vector<Aside> asidesOn(const std::vector<Aside>& asides, int line) {
  std::vector<Aside> on;
  for (const Aside& a : asides)
    if (a.line == line) on.push_back(a);
  return on;
}

// The number a count aside shows, or -1 when its text is not "  N machines"
// with N's digits grouped in threes.
int64_t shownCount(const std::string& text) {
  static const std::regex count("  ([0-9]{1,3}(,[0-9]{3})*) machines?");
  std::smatch m;
  if (!std::regex_match(text, m, count)) return -1;
  std::string digits = m[1].str();
  std::erase(digits, ',');
  return std::stoll(digits);
}

// The clock's text for a total of so many hundredths (below an hour).
std::string shown(int hundredths) {
  return clockText(ElapsedClock{0, hundredths / 6000, hundredths / 100 % 60, hundredths % 100});
}

// Plays the script until it runs out.
void play(MemoryConsole& console) {
  auto game = std::make_unique<Game>();
  clearGame(*game);
  UnheardEvents events;
  EXPECT_THROW(runGame(*game, console, events), ScriptEnded);
}

std::string screenOf(const MemoryConsole& console) {
  std::ostringstream out;
  console.printScreen(out);
  return out.str();
}

TEST(RunningClock, ShowsTheRunningTotalAndTheCountWhileTheGameThinksAndLeavesTheScreenAsItWould) {
  // Level 7 with these digits given searches tens of thousands of machines.
  const std::string row = "1 0 1 1 0 0 1 1 1 0 0 0 1 0 1 1 ";
  const struct {
    const char* key;           // the key that starts the long think
    const char* thinkingLine;  // line 1 while it goes on, before the count
    bool counted;              // the count follows "Thinks"
  } cases[] = {{"Enter", "Thinks", true}, {"Space", "", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string script = "7 Enter " + row + c.key;
    SlowThinkConsole console(script, false);
    play(console);

    // Readings: 0 and 1 start and end the first think (1.25 s); 2 starts the
    // long one, the clock shown is reading 3, 4, ..., and the last ends it.
    const std::vector<Aside> clock = asidesOn(console.asides, place::clockLine);
    ASSERT_GE(clock.size(), 2u);
    for (size_t k = 0; k < clock.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(clock[k].column, place::clockColumn);
      EXPECT_EQ(clock[k].fore, role::clock.fore);
      EXPECT_EQ(clock[k].back, role::clock.back);
      EXPECT_EQ(clock[k].text, shown(125 + 125 * static_cast<int>(k + 1)));
      EXPECT_TRUE(clock[k].thinkingLine.starts_with(c.thinkingLine)) << clock[k].thinkingLine;
    }
    // ElapsedTime took the long think once, at its end.
    EXPECT_EQ(console.lineText(0).substr(place::clockColumn), shown(125 + 125 * static_cast<int>(clock.size() + 1)));
    for (int column = place::clockColumn; column < screenColumns; ++column) EXPECT_EQ(console.attribute(column, 0), 0x07);

    // After Enter, each repaint of the clock shows the count after "Thinks"
    // in its colours, growing; at the end its cells are blanked.
    const std::vector<Aside> count = asidesOn(console.asides, place::statusLine);
    if (c.counted) {
      ASSERT_EQ(count.size(), clock.size() + 1);
      int64_t before = -1;
      for (size_t k = 0; k < clock.size(); ++k) {
        SCOPED_TRACE(count[k].text);
        EXPECT_EQ(count[k].column, place::thinksWidth);
        EXPECT_EQ(count[k].fore, role::thinks.fore);
        EXPECT_EQ(count[k].back, role::thinks.back);
        const int64_t n = shownCount(count[k].text);
        EXPECT_GT(n, before);
        before = n;
        EXPECT_EQ(count[k].thinkingLine, k == 0 ? std::string("Thinks") : "Thinks" + count[k - 1].text);
      }
      EXPECT_EQ(count.back().text, std::string(count[clock.size() - 1].text.size(), ' '));
      EXPECT_EQ(count.back().back, role::plain.back);
    } else {
      EXPECT_TRUE(count.empty());
    }

    // Apart from the clock's text, the screen, cursor and colours are those
    // of the same game with the clock stopped, which shows no count: its
    // screen does not move while it thinks.
    SlowThinkConsole stopped(script, true);
    play(stopped);
    EXPECT_GE(asidesOn(stopped.asides, place::clockLine).size(), 2u);
    EXPECT_TRUE(asidesOn(stopped.asides, place::statusLine).empty());
    for (MemoryConsole* each : {&console, &stopped})
      each->writeAside(place::clockColumn, place::clockLine, "(clock's text)", role::clock.fore, role::clock.back);
    EXPECT_EQ(screenOf(console), screenOf(stopped));
    EXPECT_EQ(console.cursorColumn(), stopped.cursorColumn());
    EXPECT_EQ(console.cursorLine(), stopped.cursorLine());
    EXPECT_EQ(console.foreColour, stopped.foreColour);
    EXPECT_EQ(console.backColour, stopped.backColour);
  }
}

}  // namespace
}  // namespace tmguess
