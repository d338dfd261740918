// What happens in a game, told as it happens: "prognosis 12 1", "saved NAME",
// "exhausted 3" and the like. The headless driver prints them; the game in a
// terminal tells nobody.
#pragma once

#include <ostream>

namespace tmguess {

class GameEvents {
 public:
  virtual ~GameEvents() = default;
  // One event, as a line of text without its line end.
  virtual void happened(const char* event) = 0;
};

// Events as lines of text on a stream, in the order they happen.
class PrintedEvents final : public GameEvents {
 public:
  explicit PrintedEvents(std::ostream& out) : out_(out) {}
  void happened(const char* event) override { out_ << event << '\n'; }

 private:
  std::ostream& out_;  // where the lines go
};

// Events nobody listens to.
class UnheardEvents final : public GameEvents {
 public:
  void happened(const char*) override {}
};

}  // namespace tmguess
