// Games in realistic states for the situation-file tests: the engine driven
// as the command loop drives it, and a scratch folder for the files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <process.h>
#endif

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/engine.h"
#include "search/think.h"
#include "game/game.h"

namespace tmguess::testing {

// What showPrognosis keeps of a digit the engine hands over.
inline void show(Game& g) {
  Engine& e = g.engine;
  if (e.producedCount < rowLength) e.Row[e.producedCount] = e.readBit;
  g.display.paintedTo = e.producedCount;
}

// Starts a game at `level` with `row` given and thinks up its first prognosis,
// then presses the keys of `keys` in turn: S Space, E Enter.
inline void playGame(Game& g, int level, const std::string& row, const std::string& keys = "") {
  clearGame(g);
  Engine& e = g.engine;
  e.stateLimit = static_cast<uint16_t>(2 * level);
  newGame(e);
  for (size_t p = 0; p < row.size(); ++p) e.Row[p] = static_cast<uint16_t>(row[p] - '0');
  e.givenLength = static_cast<uint16_t>(row.size());
  NoKeys noKeys;
  ASSERT_EQ(think(e, noKeys), ThinkResult::prognosis);
  show(g);
  for (char key : keys) {
    ASSERT_EQ(key == 'S' ? nextDigit(e, noKeys) : rejectPrognosis(e, noKeys), ThinkResult::prognosis);
    show(g);
  }
  g.clock.ElapsedTime = {1, 2, 3, 4};
}

// The prognosis after one key (S or E): "position:digit".
inline std::string press(Game& g, char key) {
  NoKeys noKeys;
  ThinkResult r = key == 'S' ? nextDigit(g.engine, noKeys) : rejectPrognosis(g.engine, noKeys);
  if (r != ThinkResult::prognosis) return "none";
  show(g);
  return std::to_string(g.engine.producedCount) + ":" + std::to_string(g.engine.readBit);
}

// A game as after a restart with a level chosen and nothing thought yet.
inline void freshGame(Game& g, int level) {
  clearGame(g);
  g.engine.stateLimit = static_cast<uint16_t>(2 * level);
  newGame(g.engine);
  g.engine.pollCounter = 77;
  g.display.lastKey = 7;
  g.clock.thinkStart = {9, 8, 7, 6};
}

inline bool sameEngine(const Engine& a, const Engine& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Byte for byte, field by field (no padding compared).
inline void expectSameGame(const Game& a, const Game& b) {
  EXPECT_TRUE(sameEngine(a.engine, b.engine));
  EXPECT_EQ(std::memcmp(&a.clock.thinkStart, &b.clock.thinkStart, sizeof a.clock.thinkStart), 0);
  EXPECT_EQ(std::memcmp(&a.clock.ElapsedTime, &b.clock.ElapsedTime, sizeof a.clock.ElapsedTime), 0);
  EXPECT_EQ(a.display.paintedTo, b.display.paintedTo);
  EXPECT_EQ(a.display.lastKey, b.display.lastKey);
}

inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void putFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A scratch folder with a short name (typed names keep 39 characters).
class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    // No mkdtemp in the Windows runtime; a relative name keeps it short.
    static int serial = 0;
    do {
      dir_ = "sit" + std::to_string(_getpid()) + "_" + std::to_string(++serial);
    } while (!std::filesystem::create_directory(dir_));
#else
    char name[] = "/tmp/sitXXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
#endif
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
};

}  // namespace tmguess::testing
