#include "console/console.h"

#include <cstdarg>
#include <cstdio>

namespace tmguess {

namespace {

// Formats into a 1024-byte buffer; output that does not fit is cut off.
void formatAndWrite(Console& console, const char* format, va_list args) {
  char buffer[1024];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  console.writeText(buffer);
}

}  // namespace

void Console::printText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  formatAndWrite(*this, format, args);
  va_end(args);
}

}  // namespace tmguess
