// The options that stand at the front of every tmguess-batch mode's words:
// --threads N (every mode), --format F (the modes with more than one output
// format), the flags of a mode and the options of a mode that take a value;
// the words after them are its operands.
#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace tmguess {

// The forms a mode's result can be printed in.
enum class OutputFormat {
  text,  // lines, as the mode's usage shows them
  json,  // one JSON object on one line
  dot,   // a Graphviz digraph of the machine
};

// An option of a mode's own that takes a value, such as --jobs N.
struct ValuedOption {
  const char* name;  // the option, such as "--jobs"
  const char* what;  // its value as the usage shows it, such as "N"; named when the value is missing
};

// What a mode takes among its options besides --threads.
struct OptionRules {
  const char* mode;                   // the mode's name, as its error lines give it
  std::vector<OutputFormat> formats;  // what --format may choose (text first); empty: no --format
  std::vector<std::string> flags;     // options without a value, such as "--screen"
  std::vector<ValuedOption> valued;   // the mode's options with a value, checked by the mode itself
};

// A mode's words, split into the options given and the operands after them.
struct ModeOptions {
  int threads = 1;                           // threads for thinking, 1..SearchCrew::maxThreads
  OutputFormat format = OutputFormat::text;  // the format chosen; text when --format is not given
  std::vector<std::string> flags;            // the flags given, each once, in the order first given
  std::vector<std::string> operands;         // the words after the options, in order
  // the values of the mode's own valued options given, the last one of each, by option name
  std::vector<std::pair<std::string, std::string>> values;

  bool has(const std::string& flag) const;
  // The value given to a valued option of the mode's own; null when it was not given.
  const std::string* value(const std::string& name) const;
};

// Takes the options at the front of words (the words starting with "--";
// --threads, --format and the mode's valued options take the word after them
// as their value, or one joined with '=' as in --threads=2), later ones
// overriding earlier ones;
// the rest are operands. Without --threads the count comes from
// TMGUESS_THREADS, else every online core. False, with one line on err, for
// an option the mode does not take, a missing or bad value, or a bad
// TMGUESS_THREADS.
bool parseModeOptions(const std::vector<std::string>& words, const OptionRules& rules, ModeOptions& options,
                      std::ostream& err);

// The name --format takes for a format: "text", "json" or "dot".
const char* formatName(OutputFormat format);

}  // namespace tmguess
