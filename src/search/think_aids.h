// What a think may use besides the Engine and the keyboard: threads to
// search with, and someone to tell, now and then, that it is still thinking.
// Neither changes any result.
#pragma once

#include "engine/still_thinking.h"

namespace tmguess {

class SearchCrew;

struct ThinkAids {
  SearchCrew* crew = nullptr;         // helper threads that search parts ahead of their turn; null: this thread alone
  ThinkObserver* observer = nullptr;  // told that a long think goes on; may be null
};

}  // namespace tmguess
