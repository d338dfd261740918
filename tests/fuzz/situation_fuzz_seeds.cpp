// Writes situation records of real games, on the ring and on the long tape,
// into a folder: the starting corpus of situation_fuzz.
#include <cstdio>
#include <string>

#include "engine/engine.h"
#include "situation/situation_file.h"
#include "situation/situation_record.h"

using namespace tmguess;

namespace {

}  // namespace

// Plays each walk from a fresh game and saves a record at every prognosis, before the next key is
// applied; returns 2 on wrong usage and 1 as soon as a record can't be written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: situation_fuzz_seeds FOLDER\n");
    return 2;
  }
  struct Walk {
    int level;
    const char* row;
    const char* keys;  // S Space, E Enter; a record after each
  };
  const Walk walks[] = {
      {1, "", "ESSSSSSSSSSSSSSSSSSSE"},
      {4, "0110", "SSESSSSE"},
      {3, "1011001", "SESE"},
      {17, "0101", "SSSSE"},
  };
  static Game game;
  NoKeys noKeys;
  int written = 0;
  for (const Walk& w : walks) {
    game = Game{};
    clearEngine(game.engine);
    Engine& e = game.engine;
    // States are stored doubled, so level 17 gives a stateLimit of 34.
    e.stateLimit = static_cast<uint16_t>(2 * w.level);
    newGame(e);
    for (int p = 0; w.row[p] != '\0'; ++p) e.Row[p] = static_cast<uint16_t>(w.row[p] - '0');
    e.givenLength = static_cast<uint16_t>(std::string(w.row).size());
    ThinkResult result = plain::think(e, noKeys);
    for (const char* key = w.keys;; ++key) {
      // Any other result ends this walk without a record, and the remaining walks still run.
      if (result != ThinkResult::prognosis) break;
      // producedCount is not raised here, so the record holds a digit still waiting for Space or
      // Enter.
      e.Row[e.producedCount] = e.readBit;
      game.display.paintedTo = e.producedCount;
      // The running number keeps the clocks of any two records different.
      game.clock.ElapsedTime = {static_cast<uint32_t>(written), 1, 2, 3};
      SituationRecord record;
      packSituation(game, record);
      const std::string name = std::string(argv[1]) + "/seed-" + std::to_string(written++);
      if (!writeRecordFile(name.c_str(), record)) {
        std::fprintf(stderr, "situation_fuzz_seeds: cannot write %s\n", name.c_str());
        return 1;
      }
      // Tested after the write, so the position behind the last key is saved too: eight keys can
      // give nine records.
      if (*key == '\0') break;
      result = *key == 'S' ? plain::nextDigit(e, noKeys) : plain::rejectPrognosis(e, noKeys);
    }
  }
  std::printf("%d seed records\n", written);
  return 0;
}
