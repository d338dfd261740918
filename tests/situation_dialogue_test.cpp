// Keys w and r as the user meets them: prompts and messages on line 0, the
// repaint after a read, and a game that goes on as if it had never stopped.
#include <algorithm>
#include <sstream>
#include <vector>

#include "console/memory_console.h"
#include "console/screen_buffer.h"
#include "frontend/row_view.h"
#include "frontend/situation_dialogue.h"
#include "situation/situation_record.h"
#include "situation_games.h"

namespace tmguess::testing {
namespace {

// A console whose script types the file name (and any keys after it), and
// the events of the dialogue.
struct Dialogue {
  explicit Dialogue(const std::string& script) : console(script, MemoryConsole::Options{true, &events}) {}
  std::ostringstream events;  // before the console and the sink, which write to it
  MemoryConsole console;
  PrintedEvents sink{events};
};

// Lines 1 to 24, characters and colours.
std::string screenBelowLineZero(const MemoryConsole& c) {
  std::ostringstream all;
  c.printScreen(all);
  std::string text = all.str();
  std::string kept;
  std::istringstream lines(text);
  int n = 0;
  for (std::string line; std::getline(lines, line); ++n) {
    // printScreen: "screen", lines 0..24, "attributes", lines 0..24.
    if (n == 1 || n == 27) continue;
    kept += line + "\n";
  }
  return kept;
}

uint8_t colours(int fore, int back) { return attributeOf(static_cast<uint16_t>(fore), static_cast<uint16_t>(back)); }

TEST(SituationDialogue, PromptsAskOnLineZero) {
  struct Case {
    void (*command)(Game&, Console&, GameEvents&);
    const char* prompt;
    uint8_t attribute;
  };
  const Case cases[] = {
      {writeSituation, "Give me the name for writing: ", colours(12, 7)},
      {readSituation, "Give me the name for reading: ", colours(0, 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    Game g;
    playGame(g, 1, "");
    const Game before = g;
    Dialogue d("");  // no name typed: the dialogue stops at the prompt
    EXPECT_THROW(c.command(g, d.console, d.sink), ScriptEnded);
    EXPECT_EQ(d.console.lineText(0) + " ", c.prompt);
    EXPECT_EQ(d.console.attribute(0, 0), c.attribute);
    EXPECT_EQ(d.console.attribute(29, 0), c.attribute);
    expectSameGame(g, before);
  }
}

class SituationDialogueFiles : public ScratchFolder {};

// W, then more thinking, then R of the same file, in the same game or in a
// fresh one at another level: the next Space and Enter give what they gave
// right after the W, on the ring and on the long tape.
TEST_F(SituationDialogueFiles, WriteThenReadContinuesTheGame) {
  struct Scenario {
    const char* name;  // typed after the folder; names are kept to 39 characters
    int level;
    const char* row;
    const char* keys;
  };
  const Scenario scenarios[] = {
      {"ring-situation-with-a-name-too-long", 4, "0110", "SSESSSS"},
      {"long", 1, "", "ESSSSSSSSSSSSSSSSSS"},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    const std::string typed = path(s.name);
    const std::string name = typed.substr(0, 39);
    Game g;
    playGame(g, s.level, s.row, s.keys);
    ASSERT_EQ(g.engine.longTapeMode, std::string(s.name) == "long" ? 1 : 0);

    Dialogue w(typed);
    writeSituation(g, w.console, w.sink);
    EXPECT_EQ(w.events.str(), "saved " + name + "\n");
    // The echo of a name longer than the 39 kept characters may stand beyond the message.
    EXPECT_EQ(w.console.lineText(0).substr(0, 37 + name.size()), "We have successfully saved the file: " + name);
    EXPECT_EQ(w.console.attribute(36, 0), colours(0, 7));
    EXPECT_EQ(w.console.attribute(37, 0), colours(12, 7));
    EXPECT_EQ(w.console.foreColour, 12);
    EXPECT_EQ(w.console.backColour, 7);
    EXPECT_EQ(fileBytes(name).size(), situationRecordBytes);

    const Game atWrite = g;
    Game after = atWrite;
    const std::string expected = press(after, 'S') + " " + press(after, 'E') + " " + press(after, 'S');

    press(g, 'E');
    press(g, 'S');
    press(g, 'E');
    Game fresh;
    freshGame(fresh, 6);
    for (Game* target : {&g, &fresh}) {
      const uint16_t pollCounter = target->engine.pollCounter;
      Dialogue r(typed);
      readSituation(*target, r.console, r.sink);
      EXPECT_EQ(r.events.str(), "loaded " + name + "\n");
      EXPECT_EQ(r.console.lineText(0).substr(0, 38 + name.size()), "We have successfully loaded the file: " + name);
      Engine expectedEngine = atWrite.engine;
      expectedEngine.pollCounter = pollCounter;
      EXPECT_TRUE(sameEngine(target->engine, expectedEngine));

      // A W straight after the R writes the same bytes.
      const std::string again = path("again");
      Dialogue w2(again);
      writeSituation(*target, w2.console, w2.sink);
      EXPECT_EQ(fileBytes(again), fileBytes(name));

      EXPECT_EQ(press(*target, 'S') + " " + press(*target, 'E') + " " + press(*target, 'S'), expected);
    }
  }
}

// After R the screen holds the clock, the given digits on black, the prognosis
// digits on light grey and the message; nothing else.
TEST_F(SituationDialogueFiles, ReadRepaintsClockRowAndMessage) {
  struct Case {
    const char* what;
    int typedBeyond;  // digits the user gave beyond the prognosis before the W
  };
  for (const Case c : {Case{"prognosis digits shown", 0}, Case{"given digits beyond the prognosis", 3}}) {
    SCOPED_TRACE(c.what);
    Game g;
    playGame(g, 4, "0110", "SSESSSS");
    g.clock.ElapsedTime = {70000, 2, 3, 4};
    Engine& e = g.engine;
    e.givenLength = static_cast<uint16_t>(e.producedCount + c.typedBeyond);
    for (int p = e.producedCount + 1; p < e.givenLength; ++p) e.Row[p] = static_cast<uint16_t>(p % 2);
    if (c.typedBeyond) g.display.paintedTo = e.givenLength;
    const std::string name = path("f");
    Dialogue w(name);
    writeSituation(g, w.console, w.sink);

    Game target;
    freshGame(target, 2);
    Dialogue r(name);
    r.console.setCursor(0, 15);
    r.console.writeText("stale text that the read clears");
    readSituation(target, r.console, r.sink);

    EXPECT_EQ(r.console.lineText(0), "We have successfully loaded the file: " + name + std::string(66 - 38 - name.size(), ' ') +
                                         "4464h 02:03.04");
    EXPECT_EQ(r.console.attribute(66, 0), colours(7, 0));
    EXPECT_EQ(r.console.attribute(79, 0), colours(7, 0));
    const int given = e.givenLength;
    const int last = std::max(given, e.producedCount + 1);
    for (int p = 0; p < last + 2; ++p) {
      SCOPED_TRACE(p);
      const int col = rowColumn(p), line = rowLine(p);
      if (p >= last) {
        EXPECT_EQ(r.console.character(col, line), ' ');
        EXPECT_EQ(r.console.attribute(col, line), colours(7, 0));
        continue;
      }
      EXPECT_EQ(r.console.character(col, line), e.Row[p] ? '1' : '0');
      EXPECT_EQ(r.console.attribute(col, line), colours(p % 4 == 0 ? 11 : 12, p < given ? 0 : 7));
    }
    for (int line = 1; line < screenLines; ++line)
      if (line != 4) {
        EXPECT_EQ(r.console.lineText(line), "") << line;
      }
  }
}

// Every failure shows one message on line 0, waits for a key, and changes
// neither the game nor the rest of the screen.
TEST_F(SituationDialogueFiles, FailuresShowTheMessageWaitForAKeyAndChangeNothing) {
  Game other;
  playGame(other, 3, "1011", "SSE");
  SituationRecord good;
  packSituation(other, good);
  const std::string goodBytes(reinterpret_cast<const char*>(good.bytes), situationRecordBytes);
  putFile(path("short"), goodBytes.substr(0, situationRecordBytes - 1));
  SituationRecord bad = good;
  setRecordWord(bad, recStepBudget, static_cast<uint16_t>(other.engine.stepBudget + 1));
  putFile(path("bad"), std::string(reinterpret_cast<const char*>(bad.bytes), situationRecordBytes));

  struct Case {
    bool write;
    std::string name;
  };
  const Case cases[] = {
      {true, dir_},                     // a folder
      {true, path("no/such/folder")},   // a missing folder
      {true, "/dev/full"},              // a write that puts nothing
      {false, path("missing")},         // no such file
      {false, dir_},                    // a folder cannot be read
      {false, path("short")},           // one byte short
      {false, path("bad")},             // a run that does not replay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    playGame(g, 2, "0110", "SE");
    const Game before = g;
    Dialogue d(c.name + " x");
    for (int p = 0; p <= g.engine.producedCount; ++p) paintDigit(d.console, g.engine, p, 7);
    const std::string screenBefore = screenBelowLineZero(d.console);

    (c.write ? writeSituation : readSituation)(g, d.console, d.sink);
    EXPECT_EQ(d.events.str(), "refused " + c.name + "\n");
    EXPECT_EQ(d.console.tokensLeft(), 0u) << "the key press after the message";
    EXPECT_EQ(d.console.lineText(0), "Something wrong with the file: " + c.name);
    EXPECT_EQ(d.console.attribute(30, 0), colours(12, 7));
    EXPECT_EQ(d.console.attribute(31, 0), colours(1, 7));
    EXPECT_EQ(d.console.foreColour, 1);
    EXPECT_EQ(d.console.backColour, 7);
    const int column = c.write ? static_cast<int>(31 + c.name.size()) : 0;
    EXPECT_EQ(d.console.cursorColumn(), column);
    EXPECT_EQ(d.console.cursorLine(), 0);
    EXPECT_EQ(screenBelowLineZero(d.console), screenBefore);
    expectSameGame(g, before);
  }
}

}  // namespace
}  // namespace tmguess::testing
