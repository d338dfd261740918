/*
 * Writes strings as JSON, checks bytes for well-formed UTF-8, and reads a line back as one JSON
 * object by recursive descent. The reader holds a single position in its text that moves forward
 * over what is accepted, and a value that fails to parse fails the whole read. Nested objects and
 * arrays are checked for syntax and then dropped, so just the top level's members come back. They
 * gather in a local list, which replaces the caller's once the text has been read to its end.
 */
#include "driver/json_text.h"

#include <cstdint>
#include <cstdio>
#include <ostream>

namespace tmguess {

void writeJsonString(std::ostream& out, std::string_view text) {
  out << '"';
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"':
        out << "\\\"";
        break;
      case '\\':
        out << "\\\\";
        break;
      case '\n':
        out << "\\n";
        break;
      case '\t':
        out << "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
          out << escaped;
        } else {
          out << ch;
        }
    }
  }
  out << '"';
}

// The lead byte tells how many continuation bytes follow, and each of those adds its low six bits.
// For e2 82 ac, code goes from 0x2 to 0x82 to 0x20ac.
bool isUtf8(std::string_view text) {
  size_t k = 0;
  while (k < text.size()) {
    const auto lead = static_cast<unsigned char>(text[k]);
    int extra = 0;
    uint32_t code = 0;
    if (lead < 0x80) {
      ++k;
      continue;
    }
    // 0xc0 and 0xc1 are left out because they could only begin overlong forms of codes below 0x80.
    if (lead >= 0xc2 && lead <= 0xdf) {
      extra = 1;
      code = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      extra = 2;
      code = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      extra = 3;
      code = lead & 0x07u;
    } else {
      return false;
    }
    // The last byte of the sequence stands at k + extra, so a character cut off by the end of the
    // text fails here, before the loop reads past it.
    if (k + extra >= text.size()) return false;
    for (int n = 1; n <= extra; ++n) {
      const auto next = static_cast<unsigned char>(text[k + n]);
      if ((next & 0xc0u) != 0x80u) return false;
      code = code << 6 | (next & 0x3fu);
    }
    // The smallest code that needs this many bytes; e0 80 80 decodes to 0, below 0x800, and is
    // refused as overlong.
    const uint32_t least = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
    k += extra + 1;
  }
  return true;
}

namespace {

// A reader of JSON text, one value at a time, from the front of its text.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  // The object at the front; its members go to members when given.
  bool object(JsonMembers* members, int depth) {
    // Each nested object or array is one more recursion, so the limit also bounds the stack. The
    // top object counts as depth 1.
    if (depth > maxDepth || !take('{')) return false;
    blanks();
    // The empty object is settled before the loop, where a name must follow. That is why a comma
    // before the closing brace is refused.
    if (take('}')) return true;
    for (;;) {
      blanks();
      std::string name;
      if (!string(name)) return false;
      blanks();
      if (!take(':')) return false;
      blanks();
      JsonValue v;
      if (!value(v, depth)) return false;
      // A name that occurs twice is kept twice, in order.
      if (members != nullptr) members->emplace_back(std::move(name), std::move(v));
      blanks();
      if (take('}')) return true;
      if (!take(',')) return false;
    }
  }

  void blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  bool atEnd() const { return at_ == text_.size(); }

 private:
  static constexpr int maxDepth = 64;

  bool take(char ch) {
    if (at_ < text_.size() && text_[at_] == ch) {
      ++at_;
      return true;
    }
    return false;
  }
  bool word(std::string_view w) {
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }
  bool digits() {
    const size_t from = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ > from;
  }

  // The first character decides the kind. Number is the fallback, so a stray character is refused
  // there. The depth given is that of the enclosing object or array.
  bool value(JsonValue& v, int depth) {
    if (at_ == text_.size()) return false;
    const char ch = text_[at_];
    if (ch == '"') {
      v.kind = JsonValue::Kind::string;
      return string(v.text);
    }
    if (ch == '{') {
      v.kind = JsonValue::Kind::other;
      return object(nullptr, depth + 1);
    }
    if (ch == '[') {
      v.kind = JsonValue::Kind::other;
      return array(depth + 1);
    }
    if (ch == 'n') {
      v.kind = JsonValue::Kind::null;
      return word("null");
    }
    if (ch == 't' || ch == 'f') {
      v.kind = JsonValue::Kind::other;
      return word(ch == 't' ? "true" : "false");
    }
    v.kind = JsonValue::Kind::number;
    return number(v.text);
  }

  bool array(int depth) {
    if (depth > maxDepth || !take('[')) return false;
    blanks();
    if (take(']')) return true;
    for (;;) {
      blanks();
      JsonValue v;
      if (!value(v, depth)) return false;
      blanks();
      if (take(']')) return true;
      if (!take(',')) return false;
    }
  }

  // The text is kept as written and never converted, so no number is too large to read.
  bool number(std::string& text) {
    const size_t from = at_;
    take('-');
    // A leading 0 stands alone: of 01 just the 0 is taken, and the caller then fails on the 1,
    // which is neither a comma nor a closing bracket.
    if (!take('0') && !digits()) return false;
    if (take('.') && !digits()) return false;
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (!digits()) return false;
    }
    text = std::string(text_.substr(from, at_ - from));
    return true;
  }

  // Four hexadecimal digits of a \u escape.
  bool hex4(uint32_t& code) {
    if (at_ + 4 > text_.size()) return false;
    code = 0;
    for (int n = 0; n < 4; ++n) {
      const char ch = text_[at_++];
      const int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                        : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                        : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                 : -1;
      if (digit < 0) return false;
      code = code << 4 | static_cast<uint32_t>(digit);
    }
    return true;
  }

  // Expects a code up to 0x10ffff that is no surrogate, which string() sees to. Code 0xe9 becomes
  // c3 a9.
  static void putUtf8(std::string& text, uint32_t code) {
    if (code < 0x80) {
      text += static_cast<char>(code);
    } else if (code < 0x800) {
      text += static_cast<char>(0xc0 | code >> 6);
      text += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
      text += static_cast<char>(0xe0 | code >> 12);
      text += static_cast<char>(0x80 | (code >> 6 & 0x3f));
      text += static_cast<char>(0x80 | (code & 0x3f));
    } else {
      text += static_cast<char>(0xf0 | code >> 18);
      text += static_cast<char>(0x80 | (code >> 12 & 0x3f));
      text += static_cast<char>(0x80 | (code >> 6 & 0x3f));
      text += static_cast<char>(0x80 | (code & 0x3f));
    }
  }

  // Appends to text, so callers pass an empty one; after a failure it may hold the part read so
  // far. Bytes from 0x80 up pass through without a UTF-8 check.
  bool string(std::string& text) {
    if (!take('"')) return false;
    for (;;) {
      if (at_ == text_.size()) return false;
      const char ch = text_[at_++];
      if (ch == '"') return true;
      if (static_cast<unsigned char>(ch) < 0x20) return false;
      if (ch != '\\') {
        text += ch;
        continue;
      }
      if (at_ == text_.size()) return false;
      const char escaped = text_[at_++];
      switch (escaped) {
        case '"':
        case '\\':
        case '/':
          text += escaped;
          break;
        case 'b':
          text += '\b';
          break;
        case 'f':
          text += '\f';
          break;
        case 'n':
          text += '\n';
          break;
        case 'r':
          text += '\r';
          break;
        case 't':
          text += '\t';
          break;
        case 'u': {
          uint32_t code = 0;
          if (!hex4(code)) return false;
          if (code >= 0xd800 && code <= 0xdbff) {
            uint32_t low = 0;
            if (!word("\\u") || !hex4(low) || low < 0xdc00 || low > 0xdfff) return false;
            code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
          } else if (code >= 0xdc00 && code <= 0xdfff) {
            return false;
          }
          putUtf8(text, code);
          break;
        }
        default:
          return false;
      }
    }
  }

  std::string_view text_;  // the text read
  size_t at_ = 0;          // where reading stands in it
};

}  // namespace

// On failure members stays as it was.
bool readJsonObject(std::string_view line, JsonMembers& members) {
  JsonReader reader(line);
  JsonMembers read;
  reader.blanks();
  if (!reader.object(&read, 1)) return false;
  reader.blanks();
  if (!reader.atEnd()) return false;
  members = std::move(read);
  return true;
}

// Searches from the front, so the first of several equal names wins. The pointer leads into
// members and lasts only as long as that list is unchanged.
const JsonValue* member(const JsonMembers& members, std::string_view name) {
  for (const auto& [key, value] : members) {
    if (key == name) return &value;
  }
  return nullptr;
}

}  // namespace tmguess
