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

// Flags that keep an open from waiting on, or being taken over by, something
// that is not a file: a FIFO without a writer blocks an ordinary open, and a
// terminal could become the controlling one.
#ifdef O_NONBLOCK
constexpr int noWaitFlags = O_NONBLOCK | O_NOCTTY;
#else
constexpr int noWaitFlags = 0;
#endif

bool isRegular(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Opens `name` with `flags` only when it is a regular file, checked before
// the open where the platform cannot open without waiting, and always after
// it on what was opened. -1 for anything else.
int openRegular(const char* name, int flags, int mode = 0) {
#ifdef _WIN32
  // No non-blocking open here: a pipe or device name is refused before it is
  // opened; a name that does not exist yet may still be created.
  struct _stat64 st;
  if (::_stat64(name, &st) == 0 && !S_ISREG(st.st_mode)) {
    errno = EACCES;
    return -1;
  }
#endif
  const int fd = ::open(name, flags | O_BINARY | noWaitFlags, mode);
  if (fd < 0) return -1;
  if (!isRegular(fd)) {
    ::close(fd);
    errno = EACCES;  // not ENOENT: the caller must not create in its place
    return -1;
  }
  return fd;
}

}  // namespace

bool writeRecordFile(const char* name, const SituationRecord& record) {
  // An existing file is written in place; only a name that does not exist is
  // created, exclusively, so that a failure can take it away again.
  bool created = false;
  int fd = openRegular(name, O_RDWR);
  if (fd < 0 && errno == ENOENT) {
    fd = openRegular(name, O_RDWR | O_CREAT | O_EXCL, createPermission);
    created = fd >= 0;
    // Someone else made it in between: then it is theirs, written in place.
    if (fd < 0 && errno == EEXIST) fd = openRegular(name, O_RDWR);
  }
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
  // A file this write created holds no whole record: it goes (after the
  // close, which Windows needs before a removal).
  if (!(written && closed) && created) ::unlink(name);
  return written && closed;
}

bool readRecordFile(const char* name, SituationRecord& record) {
  const int fd = openRegular(name, O_RDONLY);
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
