// The local time of day with milliseconds, from the standard clock.
#pragma once

#include "console/console.h"

namespace tmguess {

TimeOfDay localTimeOfDay();

}  // namespace tmguess
