// The situation record: its layout, the checks and replay that guard a game
// against a bad record, and the file calls underneath.
#include <fcntl.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <functional>
#include <set>
#include <vector>

#include "situation/situation_file.h"
#include "situation/situation_record.h"
#include "situation_games.h"

namespace tmguess::testing {
namespace {

std::string bytesOf(const SituationRecord& r) {
  return std::string(reinterpret_cast<const char*>(r.bytes), situationRecordBytes);
}

SituationRecord recordOf(const Game& g) {
  SituationRecord r;
  packSituation(g, r);
  return r;
}

TEST(SituationRecord, FieldsStandAtTheirByteOffsetsLittleEndian) {
  Game g;
  playGame(g, 3, "1011", "SSE");
  Engine& e = g.engine;
  e.nextState[39] = 0x1234;
  e.action[39] = 4;
  e.ChoiceStack[359] = 0xBEEF;
  e.Row[559] = 1;
  g.display.paintedTo = 0x0102;
  g.clock.ElapsedTime = {0x12345, 59, 58, 99};
  const SituationRecord r = recordOf(g);

  struct Field {
    int offset;
    uint16_t value;
  };
  const Field fields[] = {
      {0, e.readBit},        {2, e.headWord},      {4, e.stateLimit},   {6, e.topState},
      {8, e.producedCount},  {10, e.givenLength},  {12, e.currentState}, {14, e.stepBudget},
      {16, e.choiceTop},     {18, e.spanR},        {20, e.spanL},       {22, e.headMask},
      {24, e.nextState[0]},  {102, 0x1234},        {104, e.action[0]},  {106, e.action[1]},
      {182, 4},              {184, e.Tape[0]},     {186, e.Tape[1]},    {188, 0x0102},
      {190, e.ChoiceStack[0]}, {208, e.ChoiceStack[9]}, {908, 0xBEEF},  {910, e.Row[0]},
      {2028, 1},             {2030, 0x2345},       {2032, 59},          {2034, 58},
      {2036, 99},
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.offset);
    EXPECT_EQ(r.bytes[f.offset], f.value & 0xFF);
    EXPECT_EQ(r.bytes[f.offset + 1], f.value >> 8);
  }

  // The hours come back with their low 16 bits only.
  Game h;
  freshGame(h, 5);
  ASSERT_TRUE(restoreSituation(r, h));
  EXPECT_EQ(h.clock.ElapsedTime.hours, 0x2345u);
}

// Every prognosis along several games, on the ring and on the long tape, is
// restored into a fresh game exactly: the engine byte for byte (the phase and
// the long-tape words included), and a W straight after gives the same bytes.
TEST(SituationRecord, EveryPrognosisOfAGameComesBackWhole) {
  struct Walk {
    int level;
    const char* row;
    const char* keys;
  };
  const Walk walks[] = {
      {1, "", "ESSSSSSSSSSSSSSSSSSSSSSSSE"},  // 1R0 runs on to the long tape, then Enter leaves it
      {2, "0110", "SSSESSSEESSE"},
      {3, "1011", "SSESSSSEESS"},
      {2, "1111000", "SSSSSSSSSSSSSSSSSSSS"},
  };
  int onLongTape = 0, headInWordOne = 0, swappedAccepted = 0;
  for (const Walk& w : walks) {
    Game g;
    playGame(g, w.level, w.row);
    for (const char* key = w.keys;; ++key) {
      SCOPED_TRACE(std::string(w.row) + " before " + key);
      const Engine& e = g.engine;
      onLongTape += e.longTapeMode;
      headInWordOne += !e.longTapeMode && e.headWord == 1;
      const SituationRecord r = recordOf(g);

      Game h;
      freshGame(h, 5);
      const Game before = h;
      ASSERT_TRUE(restoreSituation(r, h));
      Engine expected = e;
      expected.pollCounter = before.engine.pollCounter;  // not part of a situation
      EXPECT_TRUE(sameEngine(h.engine, expected));
      EXPECT_EQ(h.display.paintedTo, g.display.paintedTo);
      EXPECT_EQ(h.display.lastKey, before.display.lastKey);
      EXPECT_EQ(std::memcmp(&h.clock.ElapsedTime, &g.clock.ElapsedTime, sizeof g.clock.ElapsedTime), 0);
      EXPECT_EQ(h.clock.thinkStart.hours, before.clock.thinkStart.hours);
      EXPECT_EQ(bytesOf(recordOf(h)), bytesOf(r));

      // The ring looks the same from either word: the record with the two
      // words and headWord swapped is the same situation.
      if (!e.longTapeMode && e.Tape[0] != e.Tape[1]) {
        SituationRecord swapped = r;
        setRecordWord(swapped, recHeadWord, static_cast<uint16_t>(1 - e.headWord));
        setRecordWord(swapped, recTape, e.Tape[1]);
        setRecordWord(swapped, recTape + 1, e.Tape[0]);
        Game s;
        freshGame(s, 5);
        EXPECT_TRUE(restoreSituation(swapped, s));
        swappedAccepted += s.engine.headWord == 1 - e.headWord;
      }
      if (*key == '\0') break;
      ASSERT_NE(press(g, *key), "none");
    }
  }
  EXPECT_GT(onLongTape, 5);
  EXPECT_GT(headInWordOne, 5);
  EXPECT_GT(swappedAccepted, 20);
}

using Edit = std::function<void(SituationRecord&, const Engine&)>;

void set(SituationRecord& r, int word, int value) { setRecordWord(r, word, static_cast<uint16_t>(value)); }

int frameWord(int frame, int field) { return recChoiceStack + frameWords * frame + field; }

// The first entry index up to stateLimit + 1 that is undefined.
int undefinedEntry(const Engine& e) {
  for (int i = 0; i <= e.stateLimit + 1; ++i)
    if (e.action[i] == undefinedAction) return i;
  return -1;
}

int definedEntry(const Engine& e) {
  for (int i = 1; i <= e.stateLimit + 1; ++i)
    if (e.action[i] != undefinedAction) return i;
  return -1;
}

struct Damage {
  const char* what;
  Edit edit;
};

// Records a game could never have written, each one value off, every one
// refused with the game left byte for byte as it was.
TEST(SituationRecord, DamagedRecordsAreRefusedAndChangeNothing) {
  // A ring situation with three frames, undefined entries within the level and several outputs counted since the
  // top frame, and one on the long tape.
  Game ring, longTape;
  playGame(ring, 4, "0110", "SSESSSS");
  playGame(longTape, 1, "", "ESSSSSSSSSSSSSSSSSSSSSSS");
  ASSERT_EQ(ring.engine.longTapeMode, 0);
  ASSERT_GE(ring.engine.choiceTop, 2 * frameWords);
  ASSERT_GE(undefinedEntry(ring.engine), 0);
  ASSERT_EQ(longTape.engine.longTapeMode, 1);

  const std::vector<Damage> ringDamage = {
      {"stateLimit odd", [](auto& r, auto& e) { set(r, recStateLimit, e.stateLimit + 1); }},
      {"stateLimit 0", [](auto& r, auto&) { set(r, recStateLimit, 0); }},
      {"stateLimit above level 17", [](auto& r, auto&) { set(r, recStateLimit, 36); }},
      {"topState 0", [](auto& r, auto&) { set(r, recTopState, 0); }},
      {"topState odd", [](auto& r, auto& e) { set(r, recTopState, e.topState - 1); }},
      {"topState above stateLimit", [](auto& r, auto& e) { set(r, recTopState, e.stateLimit + 2); }},
      {"choiceTop 0", [](auto& r, auto&) { set(r, recChoiceTop, 0); }},
      {"choiceTop inside a frame", [](auto& r, auto& e) { set(r, recChoiceTop, e.choiceTop - 1); }},
      {"choiceTop beyond 2 x level + 1 frames",
       [](auto& r, auto& e) { set(r, recChoiceTop, frameWords * (e.stateLimit + 2)); }},
      {"readBit 2", [](auto& r, auto&) { set(r, recReadBit, 2); }},
      {"currentState not 0", [](auto& r, auto&) { set(r, recCurrentState, 2); }},
      {"headWord beyond the tape", [](auto& r, auto&) { set(r, recHeadWord, tapeWords); }},
      {"headWord off the ring", [](auto& r, auto&) { set(r, recHeadWord, 2); }},
      {"headMask 0", [](auto& r, auto&) { set(r, recHeadMask, 0); }},
      {"headMask two bits", [](auto& r, auto& e) { set(r, recHeadMask, e.headMask | 1 | 0x8000); }},
      {"producedCount 560", [](auto& r, auto&) { set(r, recProducedCount, rowLength); }},
      {"givenLength 561", [](auto& r, auto&) { set(r, recGivenLength, rowLength + 1); }},
      {"paintedTo 561", [](auto& r, auto&) { set(r, recPaintedTo, rowLength + 1); }},
      {"stepBudget above the ceiling", [](auto& r, auto&) { set(r, recStepBudget, budgetCeiling + 1); }},
      {"action 5", [](auto& r, auto&) { set(r, recAction + 39, 5); }},
      {"defined entry beyond the level",
       [](auto& r, auto& e) {
         set(r, recAction + e.stateLimit + 2, 0);
         set(r, recNextState + e.stateLimit + 2, 0);
       }},
      {"nextState odd", [](auto& r, auto& e) { set(r, recNextState + definedEntry(e), 1); }},
      {"nextState beyond the level", [](auto& r, auto& e) { set(r, recNextState + definedEntry(e), e.stateLimit + 2); }},
      {"frame topState odd", [](auto& r, auto&) { set(r, frameWord(0, frameTopState), 3); }},
      {"frame topState above stateLimit",
       [](auto& r, auto& e) { set(r, frameWord(0, frameTopState), e.stateLimit + 2); }},
      {"frame entry beyond the level", [](auto& r, auto& e) { set(r, frameWord(0, frameEntryIndex), e.stateLimit + 2); }},
      {"frame headMask 0", [](auto& r, auto&) { set(r, frameWord(0, frameHeadMask), 0); }},
      {"frame stepBudget above the ceiling",
       [](auto& r, auto&) { set(r, frameWord(0, frameStepBudget), budgetCeiling + 1); }},
      {"frame producedCount 561", [](auto& r, auto&) { set(r, frameWord(0, frameProducedCount), rowLength + 1); }},
      {"frame of an undefined entry", [](auto& r, auto& e) { set(r, frameWord(0, frameEntryIndex), undefinedEntry(e)); }},
      {"two frames of one entry",
       [](auto& r, auto& e) { set(r, frameWord(0, frameEntryIndex), e.ChoiceStack[frameWords + frameEntryIndex]); }},
      {"Row cell 2", [](auto& r, auto&) { set(r, recRow + 559, 2); }},
      {"minutes 60", [](auto& r, auto&) { set(r, recMinutes, 60); }},
      {"seconds 60", [](auto& r, auto&) { set(r, recSeconds, 60); }},
      {"hundredths 100", [](auto& r, auto&) { set(r, recHundredths, 100); }},
      // Values in range whose run does not replay to the recorded point.
      {"stepBudget one less", [](auto& r, auto& e) { set(r, recStepBudget, e.stepBudget - 1); }},
      {"spanR one more", [](auto& r, auto& e) { set(r, recSpanR, e.spanR + 1); }},
      {"spanL one more", [](auto& r, auto& e) { set(r, recSpanL, e.spanL + 1); }},
      {"readBit turned over", [](auto& r, auto& e) { set(r, recReadBit, 1 - e.readBit); }},
      {"head one cell on",
       [](auto& r, auto& e) { set(r, recHeadMask, e.headMask == 0x8000 ? 1 : e.headMask << 1); }},
      {"ring word under the head changed", [](auto& r, auto& e) { set(r, recTape + e.headWord, e.Tape[e.headWord] ^ 0x4000); }},
      {"other ring word changed", [](auto& r, auto& e) { set(r, recTape + 1 - e.headWord, e.Tape[1 - e.headWord] ^ 1); }},
      {"producedCount one less (the run passes it)", [](auto& r, auto& e) { set(r, recProducedCount, e.producedCount - 1); }},
      {"producedCount one more", [](auto& r, auto& e) { set(r, recProducedCount, e.producedCount + 1); }},
      {"producedCount below the top frame's",
       [](auto& r, auto& e) { set(r, recProducedCount, e.ChoiceStack[e.choiceTop - frameWords + frameProducedCount] - 1); }},
      {"top frame's budget spent",
       [](auto& r, auto& e) { set(r, frameWord(e.choiceTop / frameWords - 1, frameStepBudget), 0); }},
      {"top frame's entry at another alternative",
       [](auto& r, auto& e) {
         const int i = e.ChoiceStack[e.choiceTop - frameWords + frameEntryIndex];
         set(r, recAction + i, (e.action[i] + 1) % 4);
       }},
      {"entry (0,0) undefined: the replay meets it", [](auto& r, auto&) { set(r, recAction, undefinedAction); }},
  };
  const std::vector<Damage> longDamage = {
      {"long-tape headWord moved", [](auto& r, auto& e) { set(r, recHeadWord, e.headWord + 1); }},
      {"long-tape word 0 changed", [](auto& r, auto& e) { set(r, recTape, e.Tape[0] ^ 0x0100); }},
      {"long-tape spanR one less", [](auto& r, auto& e) { set(r, recSpanR, e.spanR - 1); }},
  };

  for (const auto& [base, damages] : {std::pair{&ring, &ringDamage}, std::pair{&longTape, &longDamage}}) {
    const SituationRecord good = recordOf(*base);
    {
      Game g;
      freshGame(g, 2);
      ASSERT_TRUE(restoreSituation(good, g)) << "the undamaged record must pass";
    }
    for (const Damage& d : *damages) {
      SCOPED_TRACE(d.what);
      SituationRecord bad = good;
      d.edit(bad, base->engine);
      ASSERT_NE(bytesOf(bad), bytesOf(good));
      Game g;
      playGame(g, 2, "0110", "SE");
      const Game before = g;
      EXPECT_FALSE(restoreSituation(bad, g));
      expectSameGame(g, before);
    }
  }

  // The engine's own digit for position 560 ends the game and is never
  // waited at; its record replays, but no game can go on from it.
  Game full;
  playGame(full, 1, "", "E" + std::string(rowLength, 'S'));
  ASSERT_EQ(full.engine.producedCount, rowLength);
  Game g;
  playGame(g, 2, "0110", "SE");
  const Game before = g;
  EXPECT_FALSE(restoreSituation(recordOf(full), g));
  expectSameGame(g, before);
}

// What a game can leave in a record without harm is not refused.
TEST(SituationRecord, ValuesTheChecksLeaveAlone) {
  Game ring;
  playGame(ring, 4, "0110", "SSESSSS");
  const Engine& e = ring.engine;
  const std::vector<Damage> harmless = {
      {"an undefined entry's nextState", [](auto& r, auto& e) { set(r, recNextState + undefinedEntry(e), 0xFFFF); }},
      {"entries 36..39 left undefined with any nextState", [](auto& r, auto&) { set(r, recNextState + 39, 7); }},
      {"unused frame slots", [](auto& r, auto&) { set(r, recChoiceStack + choiceStackWords - 1, 0xFFFF); }},
      {"hours up to 65535", [](auto& r, auto&) { set(r, recHours, 0xFFFF); }},
      {"givenLength 560 and paintedTo 560",
       [](auto& r, auto&) {
         set(r, recGivenLength, rowLength);
         set(r, recPaintedTo, rowLength);
       }},
      {"Row digits beyond those in use", [](auto& r, auto&) { set(r, recRow + 559, 1); }},
  };
  for (const Damage& d : harmless) {
    SCOPED_TRACE(d.what);
    SituationRecord r = recordOf(ring);
    d.edit(r, e);
    Game g;
    freshGame(g, 1);
    ASSERT_TRUE(restoreSituation(r, g));
    EXPECT_EQ(bytesOf(recordOf(g)), bytesOf(r));
  }
}

class SituationFile : public ScratchFolder {};

TEST_F(SituationFile, WriteCreatesTheRecordAndReplacesAnExistingFile) {
  Game g;
  playGame(g, 2, "0110", "SS");
  const SituationRecord first = recordOf(g);
  press(g, 'S');
  const SituationRecord second = recordOf(g);
  ASSERT_NE(bytesOf(first), bytesOf(second));

  // A new file: exactly the record, with read and write permission less the umask.
  const std::string fresh = path("fresh");
  const mode_t mask = umask(022);
  ASSERT_TRUE(writeRecordFile(fresh.c_str(), first));
  umask(mask);
  EXPECT_EQ(fileBytes(fresh), bytesOf(first));
  struct stat st;
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
#ifdef _WIN32
  EXPECT_EQ(st.st_mode & 0777, 0666u);  // the Windows runtime shows read and write alike for all
#else
  EXPECT_EQ(st.st_mode & 0777, 0644u);
#endif

  // A longer file keeps its bytes beyond the record and its permissions; a
  // second write replaces the first record.
  const std::string longer = path("longer");
  const std::string tail(962, '\xAB');
  putFile(longer, std::string(situationRecordBytes, 'x') + tail);
#ifndef _WIN32
  ASSERT_EQ(chmod(longer.c_str(), 0640), 0);
#endif
  ASSERT_TRUE(writeRecordFile(longer.c_str(), first));
  EXPECT_EQ(fileBytes(longer), bytesOf(first) + tail);
  ASSERT_TRUE(writeRecordFile(longer.c_str(), second));
  EXPECT_EQ(fileBytes(longer), bytesOf(second) + tail);
#ifndef _WIN32
  ASSERT_EQ(stat(longer.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
#endif

  // Reading takes the first 2038 bytes, whatever follows.
  SituationRecord back;
  ASSERT_TRUE(readRecordFile(longer.c_str(), back));
  EXPECT_EQ(bytesOf(back), bytesOf(second));

#ifndef _WIN32
  // A symbolic link, also one to a link, is written through: the links stay,
  // the file at the end gets the record. A link to a name that does not
  // exist yet creates the file there.
  ASSERT_EQ(symlink("longer", path("link").c_str()), 0);
  ASSERT_EQ(symlink(path("link").c_str(), path("link2").c_str()), 0);
  ASSERT_TRUE(writeRecordFile(path("link2").c_str(), first));
  EXPECT_EQ(fileBytes(longer), bytesOf(first) + tail);
  EXPECT_TRUE(std::filesystem::is_symlink(path("link")));
  EXPECT_TRUE(std::filesystem::is_symlink(path("link2")));
  ASSERT_EQ(symlink("later", path("dangling").c_str()), 0);
  ASSERT_TRUE(writeRecordFile(path("dangling").c_str(), second));
  EXPECT_TRUE(std::filesystem::is_symlink(path("dangling")));
  EXPECT_EQ(fileBytes(path("later")), bytesOf(second));
#endif

  // Nothing is left beside the files written.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.insert(entry.path().filename().string());
#ifdef _WIN32
  EXPECT_EQ(names, (std::set<std::string>{"fresh", "longer"}));
#else
  EXPECT_EQ(names, (std::set<std::string>{"fresh", "longer", "link", "link2", "dangling", "later"}));
#endif
}

TEST_F(SituationFile, FailedOpensWritesAndReadsAreReported) {
  Game g;
  playGame(g, 1, "");
  const SituationRecord r = recordOf(g);
  putFile(path("short"), bytesOf(r).substr(0, situationRecordBytes - 1));
  putFile(path("empty"), "");
#ifndef _WIN32
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
#endif

  struct Case {
    std::string name;
    bool write;  // else read
  };
  const Case cases[] = {
      {dir_, true},                        // a folder cannot be opened for writing
      {path("no/such/folder"), true},      // a missing folder
      {"", true},                          // no name
#ifndef _WIN32
      {"/dev/full", true},                 // not a file: devices are refused, whatever they would do
      {"/dev/null", true},
      {"/dev/null", false},
      {"/dev/zero", false},                // would hand out a whole record of zeros
      {path("fifo"), true},                // no reader or writer: an ordinary open would wait forever
      {path("fifo"), false},
#endif
      {path("missing"), false},            // no such file
      {dir_, false},                       // a folder opens, but cannot be read
      {path("short"), false},              // one byte short
      {path("empty"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SituationRecord back{};
    EXPECT_FALSE(c.write ? writeRecordFile(c.name.c_str(), r) : readRecordFile(c.name.c_str(), back));
  }
  EXPECT_FALSE(std::filesystem::exists(path("no")));
#ifndef _WIN32
  EXPECT_TRUE(std::filesystem::is_fifo(path("fifo")));
#endif
}

#ifndef _WIN32
// Root may write any file, so the write to a read-only file is tried by an
// unprivileged user in a child process.
TEST_F(SituationFile, WriteToAReadOnlyFileFails) {
  const std::string locked = path("locked");
  putFile(locked, "keep");
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  Game g;
  playGame(g, 1, "");
  const SituationRecord r = recordOf(g);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    _exit(writeRecordFile(locked.c_str(), r) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot drop root privileges here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write succeeded";
  EXPECT_EQ(fileBytes(locked), "keep");
}

// A file size limit makes the write stop part way: in the record (a short
// write, then EFBIG) or in the bytes after it. The name then holds what it
// held before, byte for byte, and nothing the write made is left behind.
TEST_F(SituationFile, AFailedWriteLeavesEveryFileAsItWas) {
  Game g;
  playGame(g, 1, "");
  const SituationRecord r = recordOf(g);
  std::string old(3000, '\0');
  for (size_t k = 0; k < old.size(); ++k) old[k] = static_cast<char>(k * 7 + 1);

  struct Case {
    const char* what;
    rlim_t limit;  // RLIMIT_FSIZE of the writing process, bytes
  };
  const Case cases[] = {
      {"stops in the record", 1024},
      {"stops in the bytes past the record", 2500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string existing = path("existing");
    putFile(existing, old);
    ASSERT_EQ(symlink("existing", path("link").c_str()), 0);
    const std::string fresh = path("fresh");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead
      const rlimit limit{c.limit, c.limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
      const bool freshWritten = c.limit < situationRecordBytes && writeRecordFile(fresh.c_str(), r);
      const bool existingWritten = writeRecordFile(existing.c_str(), r);
      const bool linkWritten = writeRecordFile(path("link").c_str(), r);
      _exit(freshWritten || existingWritten || linkWritten ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    ASSERT_NE(WEXITSTATUS(status), 2) << "setrlimit failed";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a write succeeded";
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_TRUE(fileBytes(existing) == old) << "the old file changed";
    EXPECT_TRUE(std::filesystem::is_symlink(path("link")));
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"existing", "link"}));
    std::filesystem::remove(path("link"));
  }
}
#endif

}  // namespace
}  // namespace tmguess::testing
