// The situation file through the C runtime's low-level file calls, which
// POSIX systems and the Windows runtime both provide, and the platform's
// rename.
#include "situation/situation_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>  // SEEK_SET, which the Windows runtime declares only here

#include <string>

#ifdef _WIN32
#include <io.h>
#include <process.h>  // getpid
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>  // MoveFileExA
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

#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

// Writes all `length` bytes; false on an error or a write that takes nothing.
bool writeAll(int fd, const unsigned char* p, size_t length) {
  while (length > 0) {
    const long n = ::write(fd, p, static_cast<unsigned>(length));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// Copies the bytes of `from` past `offset` to `to`'s current position.
bool copyFrom(int from, long offset, int to) {
  if (::lseek(from, offset, SEEK_SET) != offset) return false;
  unsigned char buffer[8192];
  for (;;) {
    const long n = ::read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!writeAll(to, buffer, static_cast<size_t>(n))) return false;
  }
}

// The folder part of a name, with its separator; empty for a bare name.
std::string folderOf(const std::string& name) {
#ifdef _WIN32
  const size_t end = name.find_last_of("/\\:");
#else
  const size_t end = name.rfind('/');
#endif
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

// The name a write through `name` lands on: every symbolic link followed to
// the name it points to, which need not exist yet. Empty when the links go
// round or are too many. Windows names are taken as typed.
std::string finalName(const char* name) {
  std::string path = name;
#ifndef _WIN32
  for (int links = 0; links < 40; ++links) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char to[4096];
    const long n = ::readlink(path.c_str(), to, sizeof to);
    if (n <= 0 || n == static_cast<long>(sizeof to)) return {};
    const std::string link(to, static_cast<size_t>(n));
    path = link[0] == '/' ? link : folderOf(path).append(link);  // a relative link starts from its own folder
  }
  errno = ELOOP;
  return {};
#else
  return path;
#endif
}

// Creates a file no one else has, in the folder of `beside`, exclusively, and
// puts its name in `fresh`; -1 when none can be made there.
int createBeside(const std::string& beside, std::string& fresh) {
  static unsigned serial = 0;
  const std::string stem = folderOf(beside) + ".tmguess-" + std::to_string(::getpid()) + "-";
  for (int tries = 0; tries < 100; ++tries) {
    fresh = stem + std::to_string(++serial) + ".tmp";
    const int fd = ::open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_BINARY | O_CLOEXEC, createPermission);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Gives the new file the old one's permissions, and its owner and group where
// this process may (only the superuser can give a file away, and a group
// change that is refused is no reason to fail). Windows has only the
// read-only flag, and a read-only file was refused at its open.
bool keepPermissions(int old, int fd) {
#ifdef _WIN32
  (void)old;
  (void)fd;
  return true;
#else
  struct stat was, now;
  if (::fstat(old, &was) != 0 || ::fstat(fd, &now) != 0) return false;
  if (was.st_uid != now.st_uid || was.st_gid != now.st_gid) {
    [[maybe_unused]] const int ignored = ::fchown(fd, was.st_uid, was.st_gid);
  }
  return ::fchmod(fd, was.st_mode & 07777) == 0;
#endif
}

// Puts the file's bytes on the disk before it takes the old one's place.
bool syncFile(int fd) {
#ifdef _WIN32
  return ::_commit(fd) == 0;
#else
  return ::fsync(fd) == 0;
#endif
}

// Gives the file `fresh` the name `target`, in place of any file of that name.
bool replaceName(const std::string& fresh, const std::string& target) {
#ifdef _WIN32
  return MoveFileExA(fresh.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  if (::rename(fresh.c_str(), target.c_str()) != 0) return false;
  // The new name on the disk too; a folder that cannot be synced does not
  // undo a rename that has happened.
  const std::string folder = folderOf(target);
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return true;
#endif
}

}  // namespace

bool writeRecordFile(const char* name, const SituationRecord& record) {
  if (*name == '\0') return false;
  const std::string target = finalName(name);
  if (target.empty()) return false;
  // The file there now is opened for writing, so that one the user may not
  // write, or another program holds locked, is refused as an in-place write
  // would be; its bytes past the record and its permissions carry over.
  const int old = openRegular(target.c_str(), O_RDWR);
  if (old < 0 && errno != ENOENT) return false;
  std::string fresh;
  const int fd = createBeside(target, fresh);
  bool written = fd >= 0 && writeAll(fd, record.bytes, situationRecordBytes);
  if (old >= 0) {
    written = written && copyFrom(old, situationRecordBytes, fd) && keepPermissions(old, fd);
    ::close(old);  // Windows replaces only a file nobody holds open
  }
  if (fd >= 0) {
    written = syncFile(fd) && written;
    written = ::close(fd) == 0 && written;
  }
  written = written && replaceName(fresh, target);
  if (!written && fd >= 0) ::unlink(fresh.c_str());
  return written;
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
