/*
 * Keeps one typed line and turns each key into a step for the caller. The name is worked out from
 * the line on each request, so the two cannot disagree.
 */
#include "console/line_editor.h"

#include "keys/key_codes.h"

namespace tmguess {

std::string LineEditor::name() const {
  const size_t begin = line_.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  const size_t end = line_.find(' ', begin);
  // In "  ab cd" begin is 2 and end is 4, giving "ab".
  return line_.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

LineStep LineEditor::press(uint16_t key) {
  if (key == keys::esc || key == keys::ctrlC) return LineStep::cancelled;
  if (key == keys::enter) {
    if (!name().empty()) return LineStep::delivered;
    line_.clear();  // an empty line is no name: reading goes on
    return LineStep::editing;
  }
  if (key == keys::backspace) {
    if (!line_.empty()) line_.pop_back();
    return LineStep::editing;
  }
  // Characters by what they produce, so the keypad's digits count too.
  const auto ch = static_cast<unsigned char>(key & 0xFF);
  if (ch < 0x20 || ch >= 0x7F || line_.size() >= lineLength) return LineStep::editing;
  // True only while the first word has begun and no blank has ended it; later words are limited by
  // lineLength alone, and leading blanks don't count towards nameLength.
  const bool inFirstWord = ch != ' ' && line_.find_first_not_of(' ') != std::string::npos &&
                           line_.find(' ', line_.find_first_not_of(' ')) == std::string::npos;
  if (inFirstWord && name().size() >= nameLength) return LineStep::editing;
  line_ += static_cast<char>(ch);
  return LineStep::editing;
}

}  // namespace tmguess
