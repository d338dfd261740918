// What a think may use besides the Engine and the keyboard: threads to
// search with, and someone to tell, now and then, that it is still thinking.
// Neither changes any result.
#pragma once

namespace tmguess {

class SearchCrew;

// Told on the thread that called think, about every stillThinkingPeriodMs of
// a long think (never more often, the first that long after the think began),
// that the think goes on. The engine knows nothing of screens; the front end
// repaints its running clock here.
class ThinkObserver {
 public:
  virtual ~ThinkObserver() = default;
  virtual void stillThinking() = 0;
};

inline constexpr int stillThinkingPeriodMs = 100;

struct ThinkAids {
  SearchCrew* crew = nullptr;         // helper threads that search parts ahead of their turn; null: this thread alone
  ThinkObserver* observer = nullptr;  // told that a long think goes on; may be null
};

}  // namespace tmguess
