// Where key presses come from. The engine's Ctrl-C poll needs nothing more
// than this, so it knows nothing of screens.
#pragma once

#include <cstdint>

namespace tmguess {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Mode 0: waits for a key press and returns its KeyCode.
  // Mode 1: 1 when a key press is waiting (it stays waiting), else 0; never waits.
  virtual int readKey(int mode) = 0;
};

}  // namespace tmguess
