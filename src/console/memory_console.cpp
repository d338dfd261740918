/*
 * Plays a script of tokens as the keyboard and keeps the output in a ScreenBuffer for inspection.
 * Keys and file names are taken from the front of the same queue, so the script must list them in
 * the order the program asks for them. Running out of tokens throws instead of waiting.
 */
#include "console/memory_console.h"

#include <istream>
#include <ostream>
#include <sstream>

#include "console/char_keys.h"
#include "console/local_time.h"

namespace tmguess {

// Y is matched before the single-character test, which accepts only digits and lower-case letters
// and would give 0 for it.
uint16_t keyCodeOfToken(const std::string& token) {
  if (token == "Y") return keys::shiftY;
  if (token.size() == 1) {
    char c = token[0];
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) return keys::keyCodeOfChar(static_cast<unsigned char>(c));
    return 0;
  }
  if (token == "Enter") return keys::enter;
  if (token == "Space") return keys::space;
  if (token == "Esc") return keys::esc;
  if (token == "Backspace") return keys::backspace;
  if (token == "CtrlC") return keys::ctrlC;
  if (token == "Up") return keys::up;
  return 0;
}

MemoryConsole::MemoryConsole(std::istream& script, Options options) : options_(options) {
  std::string token;
  while (script >> token) tokens_.push_back(token);
}

MemoryConsole::MemoryConsole(const std::string& script, Options options) : options_(options) {
  std::istringstream in(script);
  std::string token;
  while (in >> token) tokens_.push_back(token);
}

void MemoryConsole::clearScreen() { screen_.clear(attributeOf(foreColour, backColour)); }

void MemoryConsole::setCursor(int column, int line) { screen_.setCursor(column, line); }

void MemoryConsole::writeText(const char* text) {
  textAttribute_ = attributeOf(foreColour, backColour);
  screen_.write(text, textAttribute_);
}

// Leaves textAttribute_ alone, so a file name echoed later keeps the colours of the last
// writeText.
void MemoryConsole::writeAside(int column, int line, const char* text, uint16_t fore, uint16_t back) {
  screen_.putText(column, line, text, attributeOf(fore, back));
}

std::string MemoryConsole::takeToken() {
  if (tokens_.empty()) throw ScriptEnded{};
  std::string token = std::move(tokens_.front());
  tokens_.pop_front();
  return token;
}

// Only looks at the front token; a CtrlC further back is not reported until the tokens before it
// are taken.
bool MemoryConsole::keyWaiting() { return !tokens_.empty() && tokens_.front() == "CtrlC"; }

// The token is already gone from the queue when UnknownToken is thrown, so a caller that catches
// it goes on with the next one.
int MemoryConsole::waitKey() {
  std::string token = takeToken();
  uint16_t key = keyCodeOfToken(token);
  if (key == 0) throw UnknownToken{token};
  return key;
}

std::optional<std::string> MemoryConsole::readFileName() {
  std::string name = takeToken();
  if (name == "Esc") return std::nullopt;
  screen_.write(name.c_str(), textAttribute_);
  screen_.write("\n", textAttribute_);
  return name.substr(0, fileNameLength);
}

void MemoryConsole::beep() {
  if (options_.events != nullptr) *options_.events << "beep\n";
}

TimeOfDay MemoryConsole::timeOfDay() {
  if (options_.fixedClock) return TimeOfDay{0, 0, 0, 0};
  return localTimeOfDay();
}

std::string MemoryConsole::lineText(int line) const {
  std::string text;
  for (int c = 0; c < screenColumns; ++c) text += screen_.cell(c, line).character;
  // On a blank line find_last_not_of gives npos, and adding 1 wraps it to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void MemoryConsole::printScreen(std::ostream& out) const {
  static const char hex[] = "0123456789abcdef";
  out << "screen\n";
  for (int l = 0; l < screenLines; ++l) out << lineText(l) << '\n';
  out << "attributes\n";
  for (int l = 0; l < screenLines; ++l) {
    std::string digits;
    for (int c = 0; c < screenColumns; ++c) {
      uint8_t a = screen_.cell(c, l).attribute;
      // High half first: attribute 0x1e prints as "1e", background then foreground.
      digits += hex[a >> 4];
      digits += hex[a & 15];
    }
    out << digits << '\n';
  }
}

}  // namespace tmguess
