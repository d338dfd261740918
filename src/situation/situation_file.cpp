// The situation file through the C runtime's low-level file calls, which
// POSIX systems and the Windows runtime both provide.
#include "situation/situation_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>  // SEEK_SET, which the Windows runtime declares only here

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#ifndef O_BINARY
#define O_BINARY 0  // no line-end translation to switch off here
#endif

namespace tmguess {

namespace {

#ifdef _WIN32
constexpr int createPermission = _S_IREAD | _S_IWRITE;
#else
constexpr int createPermission = 0666;
#endif

}  // namespace

bool writeRecordFile(const char* name, const SituationRecord& record) {
  const int fd = ::open(name, O_RDWR | O_CREAT | O_BINARY, createPermission);
  if (fd < 0) return false;
  bool written = ::lseek(fd, 0, SEEK_SET) == 0;
  const unsigned char* p = record.bytes;
  unsigned left = situationRecordBytes;
  while (written && left > 0) {
    const long n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      written = false;
    } else {
      p += n;
      left -= static_cast<unsigned>(n);
    }
  }
  const bool closed = ::close(fd) == 0;
  return written && closed;
}

bool readRecordFile(const char* name, SituationRecord& record) {
  const int fd = ::open(name, O_RDONLY | O_BINARY);
  if (fd < 0) return false;
  bool complete = ::lseek(fd, 0, SEEK_SET) == 0;
  unsigned char* p = record.bytes;
  unsigned left = situationRecordBytes;
  while (complete && left > 0) {
    const long n = ::read(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      complete = false;  // the end of a short file, or a file that cannot be read
    } else {
      p += n;
      left -= static_cast<unsigned>(n);
    }
  }
  ::close(fd);
  return complete;
}

}  // namespace tmguess
