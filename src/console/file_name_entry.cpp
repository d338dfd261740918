/*
 * Runs the file-name prompt as a loop: each key goes to the LineEditor, whose answer decides
 * whether to redraw, undo or finish. The echo is drawn with put, which never scrolls, so the start
 * position taken at entry stays valid until the closing new line.
 */
#include "console/file_name_entry.h"

#include <algorithm>

#include "console/line_editor.h"

namespace tmguess {

std::optional<std::string> enterFileName(ScreenBuffer& screen, uint8_t attribute,
                                         const std::function<uint16_t()>& nextKey, const std::function<void()>& show) {
  show();
  const int startColumn = screen.column();
  const int startLine = screen.line();
  const int start = startLine * screenColumns + startColumn;
  const int screenCells = screenColumns * screenLines;
  LineEditor editor;
  ScreenCell under[LineEditor::lineLength];
  size_t saved = 0;  // cells of `under` taken so far
  size_t shown = 0;  // characters echoed now
  // Shows `text` as the echo: its characters, and the old cells after it.
  auto echo = [&](const std::string& text) {
    // Runs to the longer of the old and new echo, so shrinking from 5 characters to 4 also visits
    // cell 4 and restores it.
    for (size_t i = 0; i < std::max(shown, text.size()); ++i) {
      const int at = start + static_cast<int>(i);
      if (at >= screenCells) break;
      // Saves a cell only before its first overwrite; later passes would save the echo itself.
      if (i >= saved) under[saved++] = screen.cell(at % screenColumns, at / screenColumns);
      screen.put(at % screenColumns, at / screenColumns, i < text.size() ? ScreenCell{text[i], attribute} : under[i]);
    }
    shown = text.size();
    const int end = std::min(start + static_cast<int>(shown), screenCells - 1);
    screen.setCursor(end % screenColumns, end / screenColumns);
    show();
  };
  for (;;) {
    switch (editor.press(nextKey())) {
      case LineStep::editing:
        echo(editor.line());
        continue;
      case LineStep::cancelled:
        echo("");
        screen.setCursor(startColumn, startLine);
        show();
        return std::nullopt;
      case LineStep::delivered: {
        const std::string name = editor.name();
        // For "  ab cd" the word starts at 2 and is 2 long, so "  ab" stays.
        echo(editor.line().substr(0, editor.line().find(name) + name.size()));
        screen.write("\n", attribute);
        show();
        return name;
      }
    }
  }
}

}  // namespace tmguess
