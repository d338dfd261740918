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

}  // namespace

bool ModeOptions::has(const std::string& flag) const {
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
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
  while (k < words.size() && words[k].rfind("--", 0) == 0) {
    const std::string& word = words[k];
    const size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const bool valued = name == "--threads" || (name == "--format" && !rules.formats.empty());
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
      value = word.substr(equals + 1);
      ++k;
    } else if (k + 1 < words.size()) {
      value = words[k + 1];
      k += 2;
    } else {
      err << "tmguess-batch " << rules.mode << ": " << name << " needs "
          << (name == "--threads" ? "a thread count" : "a format (" + formatList(rules.formats) + ")") << '\n';
      return false;
    }
    if (name == "--threads") {
      if (!takeThreads(value, rules, options, err)) return false;
      threadsGiven = true;
    } else if (!takeFormat(value, rules, options, err)) {
      return false;
    }
  }
  options.operands.assign(words.begin() + static_cast<long>(k), words.end());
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
