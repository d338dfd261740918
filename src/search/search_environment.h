// The search's settings that both programs, and the test programs, take
// from the environment before they think: TMGUESS_THREADS, the threads a
// crew thinks with (search_crew.h), and TMGUESS_SIMD, the path of the
// batched runs (simd_path.h). Neither changes any result. They are read
// here, together, because the search is the lowest layer that knows both:
// the crew's thread limit is its own, and it alone of the programs' layers
// uses the batched runs. A bad value is echoed as quotedValue shows any
// value the user gave.
#pragma once

#include <string>

namespace tmguess {

// The thread count for thinking when no option gives one: TMGUESS_THREADS
// (a whole number 1..SearchCrew::maxThreads) when it is set and not empty,
// else every online core. False, with one line for the user in `error`, for
// a TMGUESS_THREADS that is no such number; the line shows the value as
// quotedValue does.
bool threadsFromEnvironment(int& threads, std::string& error);

// Selects the path that TMGUESS_SIMD names (simd_path.h), if it is set and
// not empty. False, with one line for the user in `error`, when it names no
// path or one this processor cannot run; the program then reports the line
// on stderr and exits with status 2.
bool selectSimdPathFromEnvironment(std::string& error);

}  // namespace tmguess
