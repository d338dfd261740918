/*
 * Reads the system clock once, so the seconds and the milliseconds describe the same instant.
 */
#include "console/local_time.h"

#include <chrono>
#include <ctime>

namespace tmguess {

TimeOfDay localTimeOfDay() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t whole = system_clock::to_time_t(now);
  auto sinceEpoch = now.time_since_epoch();
  int millisecond = static_cast<int>((duration_cast<milliseconds>(sinceEpoch) % 1000).count());
  // The remainder keeps the sign of the count: -1 ms gives -1, which becomes 999.
  if (millisecond < 0) millisecond += 1000;  // clocks before the epoch
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &whole);
#else
  localtime_r(&whole, &local);
#endif
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, millisecond};
}

}  // namespace tmguess
