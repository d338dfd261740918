// The clock while the program thinks, on the in-memory screen: a long think
// shows the running total in the clock's place, and the screen after it is
// the one the same game leaves without a running clock.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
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

// A memory console whose time of day moves on 1.25 s at every reading, and
// whose Ctrl-C polls take 30 ms each until the clock has been shown three
// times (40 of them at most): the engine tells the clock at most once every
// 100 ms of real time, so a think stretched this way shows it several times
// on any machine.
class SlowThinkConsole : public MemoryConsole {
 public:
  explicit SlowThinkConsole(const std::string& script) : MemoryConsole(script) {}

  TimeOfDay timeOfDay() override {
    int hundredths = 125 * readings_++;
    return TimeOfDay{10, hundredths / 6000, hundredths / 100 % 60, hundredths % 100 * 10};
  }

  bool keyWaiting() override {
    if (asides.size() < 3 && stretched_ < 40) {
      ++stretched_;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return MemoryConsole::keyWaiting();
  }

  void writeAside(int column, int line, const char* text, uint16_t fore, uint16_t back) override {
    asides.push_back({column, line, text, fore, back, lineText(1)});
    MemoryConsole::writeAside(column, line, text, fore, back);
  }

  std::vector<Aside> asides;  // every writeAside, in order

 private:
  int readings_ = 0;   // timeOfDay calls so far
  int stretched_ = 0;  // polls made slow so far, 0..40
};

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

TEST(RunningClock, ShowsTheRunningTotalWhileTheGameThinksAndLeavesTheScreenAsItWould) {
  // Level 7 with these digits given searches tens of thousands of machines.
  const std::string row = "1 0 1 1 0 0 1 1 1 0 0 0 1 0 1 1 ";
  const struct {
    const char* key;           // the key that starts the long think
    const char* thinkingLine;  // line 1 while it goes on
  } cases[] = {{"Enter", "Thinks"}, {"Space", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string script = "7 Enter " + row + c.key;
    SlowThinkConsole console(script);
    play(console);

    // Readings: 0 and 1 start and end the first think (1.25 s); 2 starts the
    // long one, the clock shown is reading 3, 4, ..., and the last ends it.
    const std::vector<Aside>& asides = console.asides;
    ASSERT_GE(asides.size(), 2u);
    for (size_t k = 0; k < asides.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(asides[k].column, place::clockColumn);
      EXPECT_EQ(asides[k].line, place::clockLine);
      EXPECT_EQ(asides[k].fore, role::clock.fore);
      EXPECT_EQ(asides[k].back, role::clock.back);
      EXPECT_EQ(asides[k].text, shown(125 + 125 * static_cast<int>(k + 1)));
      EXPECT_EQ(asides[k].thinkingLine, c.thinkingLine);
    }
    // ElapsedTime took the long think once, at its end.
    EXPECT_EQ(console.lineText(0).substr(place::clockColumn), shown(125 + 125 * static_cast<int>(asides.size() + 1)));
    for (int column = place::clockColumn; column < screenColumns; ++column) EXPECT_EQ(console.attribute(column, 0), 0x07);

    // Apart from the clock's text, the screen, cursor and colours are those
    // of the same game with the clock stopped.
    MemoryConsole stopped(script, {.fixedClock = true});
    play(stopped);
    for (MemoryConsole* each : {static_cast<MemoryConsole*>(&console), &stopped})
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
