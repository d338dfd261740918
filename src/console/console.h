// The console terminal: the only layer that touches screen and keyboard.
//
// Everything above it deals in cells of an 80x25 text screen, colour numbers
// 0..15 (bit 0 blue, bit 1 green, bit 2 red, bit 3 intensity), formatted text
// and KeyCode values. Two implementations exist: the real terminal and an
// in-memory screen with a scripted key queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "keys/key_source.h"

namespace tmguess {

// Screen size the program lays its screens out for.
inline constexpr int screenColumns = 80;
inline constexpr int screenLines = 25;

// Local time of day, as one reading.
struct TimeOfDay {
  int hour;         // 0..23
  int minute;       // 0..59
  int second;       // 0..59
  int millisecond;  // 0..999
};

// The most characters of a file name that readFileName returns.
inline constexpr std::size_t fileNameLength = 39;

class Console : public KeySource {
 public:
  ~Console() override = default;

  uint16_t foreColour = 7;  // foreground colour of the next text output, 0..15
  uint16_t backColour = 0;  // background colour of the next output and of clearScreen, 0..15

  // Every cell becomes a blank in the current colours; cursor to (0, 0).
  virtual void clearScreen() = 0;
  // Moves the cursor to the given column and line, counted from 0.
  virtual void setCursor(int column, int line) = 0;
  // Writes text at the cursor in the current colours. A line feed moves to
  // column 0 of the next line; text wraps at column 80.
  virtual void writeText(const char* text) = 0;
  // Writes the text from the given column and line on in the given colours,
  // every byte one cell, cut at the end of that line. The cursor, foreColour,
  // backColour and whatever else later output depends on (the colours of the
  // file name echo) stay as they were: output aside from the text being
  // written, such as the clock repainted while the program thinks.
  virtual void writeAside(int column, int line, const char* text, uint16_t fore, uint16_t back) = 0;
  // Formats (printf rules) into a 1024-byte buffer, cutting what does not fit, then writeText.
  void printText(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Reads an echoed, editable line and returns its first word, cut to
  // fileNameLength characters. Nothing when Esc or Ctrl-C left the prompt:
  // the echo is then taken back.
  virtual std::optional<std::string> readFileName() = 0;
  // Sounds the 366 Hz, 250 ms tone and returns once it has ended.
  virtual void beep() = 0;
  // The local time of day.
  virtual TimeOfDay timeOfDay() = 0;
  // Whether every timeOfDay reads the same, a clock stopped for tests: the
  // screen then shows nothing that changes while the program thinks.
  virtual bool fixedClock() const { return false; }
};

}  // namespace tmguess
