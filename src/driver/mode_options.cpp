/*
 * Walks a mode's words once from the left, filling ModeOptions as it goes. The caller's
 * OptionRules decide what counts as an option and supply the wording of the error lines. The
 * thread count and the format are checked here, while the values of a mode's own options are
 * stored as given. The first error ends the walk with options already partly filled, so they are
 * of use only after parseModeOptions returns true.
 */
#include "driver/mode_options.h"

#include <algorithm>
#include <ostream>

#include "driver/operands.h"
#include "search/search_environment.h"
#include "text/quoted_value.h"
#include "search/search_crew.h"

namespace tmguess {

namespace {

// "text, json or dot": the formats a mode takes, for error lines.
std::string formatList(const std::vector<OutputFormat>& formats) {
  std::string list;
  for (size_t k = 0; k < formats.size(); ++k) {
    // The last name gets " or " before it and those between get a comma: two formats give "text or
    // json", and a single one stands alone.
    if (k > 0) list += k + 1 == formats.size() ? " or " : ", ";
    list += formatName(formats[k]);
  }
  return list;
}

// "--format text|json, --threads N": what the mode takes, for the error line
// of an unknown option.
std::string optionList(const OptionRules& rules) {
  std::string list;
  for (const std::string& flag : rules.flags) list += flag + ", ";
  for (const ValuedOption& option : rules.valued) list += std::string(option.name) + ' ' + option.what + ", ";
  if (!rules.formats.empty()) {
    list += "--format ";
    for (size_t k = 0; k < rules.formats.size(); ++k) {
      if (k > 0) list += '|';
      list += formatName(rules.formats[k]);
    }
    list += ", ";
  }
  return list + "--threads N";
}

bool takeThreads(const std::string& value, const OptionRules& rules, ModeOptions& options, std::ostream& err) {
  long count = 0;
  // The range is checked while the number is still a long, so the cast to int below loses nothing.
  if (!parseNumber(value, 1, SearchCrew::maxThreads, count)) {
    err << "tmguess-batch " << rules.mode << ": --threads must be a whole number from 1 to " << SearchCrew::maxThreads
        << ", not " << quotedValue(value) << '\n';
    return false;
  }
  options.threads = static_cast<int>(count);
  return true;
}

bool takeFormat(const std::string& value, const OptionRules& rules, ModeOptions& options, std::ostream& err) {
  for (OutputFormat format : rules.formats) {
    if (value == formatName(format)) {
      options.format = format;
      return true;
    }
  }
  err << "tmguess-batch " << rules.mode << ": --format must be " << formatList(rules.formats) << ", not "
      << quotedValue(value) << '\n';
  return false;
}

// The mode's own valued option of that name; null when it has none.
const ValuedOption* valuedOption(const OptionRules& rules, const std::string& name) {
  for (const ValuedOption& option : rules.valued) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

}  // namespace

bool ModeOptions::has(const std::string& flag) const {
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

const std::string* ModeOptions::value(const std::string& name) const {
  // parseModeOptions keeps one entry per name, so the first match is the only one. The pointer
  // goes into values and may dangle once that vector grows or is destroyed.
  for (const auto& [option, given] : values) {
    if (option == name) return &given;
  }
  return nullptr;
}

const char* formatName(OutputFormat format) {
  switch (format) {
    case OutputFormat::json:
      return "json";
    case OutputFormat::dot:
      return "dot";
    case OutputFormat::text:
      break;
  }
  return "text";
}

bool parseModeOptions(const std::vector<std::string>& words, const OptionRules& rules, ModeOptions& options,
                      std::ostream& err) {
  bool threadsGiven = false;
  size_t k = 0;
  // rfind from position 0 matches only at the start of the word. The first word without the dashes
  // ends the options for good: in "5 --threads 2" all three words are operands.
  while (k < words.size() && words[k].rfind("--", 0) == 0) {
    const std::string& word = words[k];
    const size_t equals = word.find('=');
    // Without '=' equals is npos, and substr then takes the whole word.
    const std::string name = word.substr(0, equals);
    const ValuedOption* own = valuedOption(rules, name);
    const bool valued = name == "--threads" || (name == "--format" && !rules.formats.empty()) || own != nullptr;
    if (!valued) {
      if (equals != std::string::npos || std::find(rules.flags.begin(), rules.flags.end(), word) == rules.flags.end()) {
        err << "tmguess-batch " << rules.mode << ": unknown option " << quotedValue(word) << " (use "
            << optionList(rules) << ")\n";
        return false;
      }
      if (!options.has(word)) options.flags.push_back(word);
      ++k;
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      // Only the first '=' splits, so a value may itself hold one; "--threads=" gives an empty
      // value, which parseNumber refuses.
      value = word.substr(equals + 1);
      ++k;
    } else if (k + 1 < words.size()) {
      // The next word is taken whatever it looks like: "--threads --format" fails with --format as
      // the bad thread count.
      value = words[k + 1];
      k += 2;
    } else {
      err << "tmguess-batch " << rules.mode << ": " << name << " needs "
          << (own != nullptr        ? std::string("a value (") + name + ' ' + own->what + ")"
              : name == "--threads" ? std::string("a thread count")
                                    : "a format (" + formatList(rules.formats) + ")")
          << '\n';
      return false;
    }
    if (own != nullptr) {
      const auto given = std::find_if(options.values.begin(), options.values.end(),
                                      [&](const auto& entry) { return entry.first == name; });
      if (given != options.values.end())
        given->second = value;
      else
        options.values.emplace_back(name, value);
    } else if (name == "--threads") {
      if (!takeThreads(value, rules, options, err)) return false;
      threadsGiven = true;
    } else if (!takeFormat(value, rules, options, err)) {
      return false;
    }
  }
  // k never passes words.size(), since two words are skipped only when the second exists; with no
  // operands the range is empty.
  options.operands.assign(words.begin() + static_cast<long>(k), words.end());
  // Asked last, so a bad TMGUESS_THREADS cannot fail a run that names its own thread count.
  if (!threadsGiven) {
    std::string error;
    if (!threadsFromEnvironment(options.threads, error)) {
      err << "tmguess-batch " << rules.mode << ": " << error << '\n';
      return false;
    }
  }
  return true;
}

}  // namespace tmguess
