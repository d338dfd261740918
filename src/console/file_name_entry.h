// The file-name prompt of a console that keeps its screen in a ScreenBuffer:
// the line a LineEditor edits, echoed on that screen.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "console/screen_buffer.h"

namespace tmguess {

// Edits a file name at the screen's cursor: each key from `nextKey` goes to a
// LineEditor, and the line is echoed in `attribute`, `show` putting each
// change on the terminal; a cell the line no longer covers shows again what
// it showed before. Enter delivers the line's first word, and the echo is cut
// back to exactly that word, followed by a new line; Esc or Ctrl-C takes the
// whole echo back, puts the cursor where the entry began and gives nothing.
std::optional<std::string> enterFileName(ScreenBuffer& screen, uint8_t attribute,
                                         const std::function<uint16_t()>& nextKey, const std::function<void()>& show);

}  // namespace tmguess
