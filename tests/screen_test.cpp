// The game on the in-memory screen: a key script in, the events and the saved
// screen (text and attributes, fixed clock) out, compared with tests/screens.
// TMGUESS_UPDATE_SCREENS=1 rewrites the saved files instead of comparing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "driver/keys.h"

namespace tmguess {
namespace {

std::string repeat(const std::string& token, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += token + " ";
  return s;
}

struct ScreenCase {
  const char* name;    // file tests/screens/<name>.txt
  std::string script;  // key tokens
  int status;          // expected exit status
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

class SavedScreen : public testing::TestWithParam<ScreenCase> {};

TEST_P(SavedScreen, MatchesTheSavedFile) {
  const ScreenCase& c = GetParam();
  std::istringstream script(c.script);
  std::ostringstream out, err;
  int status = runKeys({"--screen", "--fixed-clock"}, script, out, err);
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(err.str(), "");
  std::string path = std::string(TMGUESS_SCREENS_DIR) + "/" + c.name + ".txt";
  if (std::getenv("TMGUESS_UPDATE_SCREENS")) {
    std::ofstream(path) << out.str();
    return;
  }
  std::ifstream saved(path);
  ASSERT_TRUE(saved) << "no saved screen " << path;
  std::stringstream expected;
  expected << saved.rdbuf();
  EXPECT_EQ(out.str(), expected.str()) << "script: " << c.script;
}

const ScreenCase screenCases[] = {
    {"instructions", "", 0},
    {"first_prognosis", "1 Enter", 0},
    // y gives the prognosis, n turns the next over, 0 and 1 set digits; then
    // Backspace five times: the fifth is at the limit of the top choice point.
    {"digit_keys", "1 Enter y n 0 1 Backspace Backspace Backspace Backspace Backspace", 0},
    {"space_three_times", "1 Enter Space Space Space y y y y", 0},
    {"enter_new_prognosis", "2 Enter y Enter", 0},
    {"machine_view", "3 Enter 1 1 0 1 Enter m", 0},
    {"machine_hidden", "3 Enter 1 1 0 1 Enter m c", 0},
    {"level_one_walk", "1 Enter " + repeat("Enter", 12), 0},
    {"row_full", "1 Enter " + repeat("Space", 560), 0},
    {"digits_ignored_at_row_end", "1 Enter " + repeat("y", 562) + "Space", 0},
    {"escape_and_level_zero", "1 Enter Esc 0 Enter", 1},
    {"g_keeps_the_game_screen", "1 Enter g 1 8 Enter", 0},
    // Ctrl-C at the first poll cuts the given 1110100111 to nothing: grey
    // blanks, the machine's 0 at position 0; n and y y give 1 1 1 back.
    {"ctrl_c_then_n_and_y", "3 Enter 1 1 1 0 1 0 0 1 1 1 Enter CtrlC n y y", 0},
    // Esc at both file-name prompts: line 0 blanked up to the clock, row and
    // prognosis untouched, and the next y is a game key again.
    {"file_prompts_cancelled", "2 Enter 1 0 Enter w Esc r Esc y", 0},
};

INSTANTIATE_TEST_SUITE_P(Keys, SavedScreen, testing::ValuesIn(screenCases),
                         [](const testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

TEST(KeysMode, UnknownTokenEndsWithStatusTwoAfterTheEvents) {
  std::istringstream script("1 Enter F7 y");
  std::ostringstream out, err;
  EXPECT_EQ(runKeys({}, script, out, err), 2);
  EXPECT_EQ(out.str(), "prognosis 0 0\nbeep\n");
  EXPECT_NE(err.str().find("F7"), std::string::npos);
}

TEST(KeysMode, CtrlCInterruptsOnlyAtAPoll) {
  // Level 1, row 0 1: the first mismatch of the program polls and finds Ctrl-C;
  // the lost given digit turns into a grey blank, the machine's 0 stands at 1.
  std::istringstream script("1 Enter 0 1 Enter CtrlC n y");
  std::ostringstream out, err;
  EXPECT_EQ(runKeys({}, script, out, err), 0);
  EXPECT_EQ(out.str(), "prognosis 0 0\nbeep\ninterrupted 1 0\nbeep\n");
}

}  // namespace
}  // namespace tmguess
