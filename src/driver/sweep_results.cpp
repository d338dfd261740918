/*
 * Writes a pair's result as a line of JSON, reads such lines back to learn which pairs an output
 * already holds, and appends new ones. sweepLine and pairOf must agree on the name, row and level
 * members, since these make the PairKey by which a finished pair is recognised. endsInsideLine
 * from readPriorResults tells whether the first append needs a '\n' before its line. A ResultFile
 * must be opened before append is called.
 */
#include "driver/sweep_results.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "driver/json_text.h"
#include "driver/machine_formats.h"
#include "driver/operands.h"
#include "driver/sweep_rows.h"
#include "text/quoted_value.h"

#ifndef O_BINARY
// Where fcntl.h has no such flag, 0 adds nothing to the flags passed to open.
#define O_BINARY 0
#endif

namespace tmguess {

namespace {

const char* statusName(PairStatus status) {
  switch (status) {
    case PairStatus::exhausted:
      return "exhausted";
    case PairStatus::timeout:
      return "timeout";
    case PairStatus::done:
      break;
  }
  return "done";
}

// The pair a line holds, when it is a sweep's line.
std::optional<PairKey> pairOf(const JsonMembers& members) {
  const JsonValue* name = member(members, "name");
  const JsonValue* row = member(members, "row");
  const JsonValue* level = member(members, "level");
  // A null name is valid: sweepLine writes it for a row without one. The key then holds an empty
  // optional, which differs from a name that is an empty string.
  if (name == nullptr || (name->kind != JsonValue::Kind::string && name->kind != JsonValue::Kind::null)) return {};
  if (row == nullptr || row->kind != JsonValue::Kind::string) return {};
  long levelValue = 0;
  if (level == nullptr || level->kind != JsonValue::Kind::number || !parseNumber(level->text, 1, 17, levelValue))
    return {};
  std::optional<std::string> nameValue;
  if (name->kind == JsonValue::Kind::string) nameValue = name->text;
  return PairKey{nameValue, row->text, static_cast<int>(levelValue)};
}

#ifdef _WIN32
int writeBytes(int fd, const char* bytes, size_t size) { return _write(fd, bytes, static_cast<unsigned>(size)); }
long long fileEnd(int fd) { return _lseeki64(fd, 0, SEEK_END); }
void cutTo(int fd, long long size) { (void)_chsize_s(fd, size); }
#else
long writeBytes(int fd, const char* bytes, size_t size) { return ::write(fd, bytes, size); }
long long fileEnd(int fd) { return ::lseek(fd, 0, SEEK_END); }
// The ! uses the result, as a cast to void alone does not quiet GCC's unused-result warning. A
// failed cut changes nothing for the caller: append returns false either way.
void cutTo(int fd, long long size) { (void)!::ftruncate(fd, static_cast<off_t>(size)); }
#endif

}  // namespace

std::string sweepLine(const SweepRow& row, int level, PairStatus status, const ScoreResult& r, double seconds) {
  std::ostringstream line;
  line << "{\"name\":";
  if (row.name)
    writeJsonString(line, *row.name);
  else
    line << "null";
  // The row needs no JSON escaping because it holds only 0s and 1s; the name, free text, goes
  // through writeJsonString.
  line << ",\"row\":\"" << row.row << "\",\"level\":" << level << ",\"status\":\"" << statusName(status) << "\",";
  writeScoreJsonFields(line, r);
  line << ",\"machine\":";
  writeMachineJson(line, definedEntries(r.machine));
  char secondsText[32];
  std::snprintf(secondsText, sizeof secondsText, "%.3f", seconds);
  line << ",\"seconds\":" << secondsText << "}\n";
  return line.str();
}

bool readPriorResults(const std::string& path, PriorResults& prior, std::ostream& err) {
  prior = PriorResults{};
  errno = 0;
  // The probe tells a file that is not there, which simply holds no pairs, from one that cannot be
  // read. readWholeFile would report both as errors; failures other than ENOENT are left for it to
  // meet and word.
  std::FILE* probe = std::fopen(path.c_str(), "rb");
  if (probe == nullptr && errno == ENOENT) return true;
  if (probe != nullptr) std::fclose(probe);
  std::istringstream none;
  std::string text;
  if (!readWholeFile(path, none, text, err)) return false;
  prior.endsInsideLine = !text.empty() && text.back() != '\n';
  size_t start = 0;
  for (long number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    // For a last line without '\n', end is the text's size and start passes it, which ends the
    // loop. A final '\n' leaves start equal to the size, so no empty extra line is reported.
    start = end + 1;
    JsonMembers members;
    const bool complete = readJsonObject(line, members);
    const std::optional<PairKey> pair = complete ? pairOf(members) : std::nullopt;
    if (pair) {
      prior.pairs.insert(*pair);
    } else {
      err << "tmguess-batch sweep: " << quotedValue(path) << " line " << number
          << (complete ? " is not a sweep's line" : " is not a complete JSON object")
          << "; it is left as it is, and a pair without a line of its own is played again\n";
    }
  }
  return true;
}

ResultFile::~ResultFile() {
#ifdef _WIN32
  if (fd_ >= 0) _close(fd_);
#else
  if (fd_ >= 0) ::close(fd_);
#endif
}

bool ResultFile::open(const std::string& path, std::ostream& err) {
  path_ = path;
  errno = 0;
#ifdef _WIN32
  fd_ = _open(path.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY, 0666);
#else
  // O_APPEND puts each write at the file's current end, and without O_TRUNC the lines of earlier
  // runs stay.
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_BINARY, 0666);
#endif
  if (fd_ < 0) {
    err << "tmguess-batch sweep: cannot write " << quotedValue(path) << ": " << std::strerror(errno) << '\n';
    return false;
  }
  return true;
}

bool ResultFile::append(const std::string& line, bool endLineFirst, std::ostream& err) {
  // The '\n' and the line share one buffer, so a failed append takes both back. After a file
  // ending in {"na the new line starts on its own, and the broken one stays to be reported by a
  // later read.
  const std::string bytes = endLineFirst ? '\n' + line : line;
  // The file's end before the line: a line that does not go in whole (a full
  // disk) is cut off again, so the file never ends inside a line of ours.
  const long long before = fileEnd(fd_);
  size_t written = 0;
  while (written < bytes.size()) {
    errno = 0;
    const auto put = writeBytes(fd_, bytes.data() + written, bytes.size() - written);
    // A signal stopped the call before it wrote a byte, so the same bytes are tried again.
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // A write that returns 0 sets no errno; ENOSPC then stands in, so the error line has a
      // reason to give.
      const int error = errno != 0 ? errno : ENOSPC;
      // before is -1 when the output cannot seek, as with a pipe, and then there is no end to cut
      // back to.
      if (before >= 0 && written > 0) cutTo(fd_, before);
      err << "tmguess-batch sweep: cannot write " << quotedValue(path_) << ": " << std::strerror(error) << '\n';
      return false;
    }
    // A write may take only part of the bytes; the loop goes on from the first one not yet
    // written.
    written += static_cast<size_t>(put);
  }
  return true;
}

}  // namespace tmguess
