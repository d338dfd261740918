// Where key presses come from. The engine's Ctrl-C poll needs nothing more
// than this, so it knows nothing of screens.
#pragma once

#include <cstdint>

namespace tmguess {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for a key press and returns its KeyCode (keys/key_codes.h).
  virtual int waitKey() = 0;
  // Whether a key press is waiting; it stays waiting. Never waits.
  virtual bool keyWaiting() = 0;
};

// A keyboard nobody types on: no key is ever waiting. For thinks made
// headless, whose polls find nothing.
class NoKeys final : public KeySource {
 public:
  int waitKey() override { return 0; }
  bool keyWaiting() override { return false; }
};

}  // namespace tmguess
