/*
 * Reads, replaces and appends to files while refusing folders, devices, FIFOs and other things
 * that are not regular files. Reading checks the path before and after opening it; replacing
 * writes a temporary file beside the target and renames it over the old one. Both kinds of writing
 * go through one loop, which tests can make fail. The folder lock stands apart: no function here
 * takes it, so callers that need several steps kept together must hold it themselves.
 */
#include "device/safe_files.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dev {

namespace {

std::string kindOf(mode_t m) {
  if (S_ISDIR(m)) return "is a folder";
  if (S_ISFIFO(m)) return "is a FIFO";
  if (S_ISCHR(m) || S_ISBLK(m)) return "is a device";
  if (S_ISSOCK(m)) return "is a socket";
  if (S_ISLNK(m)) return "is a symbolic link";
  return "is not a regular file";
}

// An errno value that makes each non-empty write fail; 0 lets writes through.
int gWriteFailure = 0;

// write() may take only part of the text: if it takes 6 of 10 bytes, the next turn offers the
// other 4. On failure some bytes may already be in the file.
bool writeAll(int fd, std::string_view text) {
  if (gWriteFailure && !text.empty()) {
    errno = gWriteFailure;
    return false;
  }
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

void failWritesForTests(int err) { gWriteFailure = err; }

// Only Ok leaves anything in text; the other results leave it empty. Missing sets no reason,
// Refused does.
ReadStatus readRegularFile(const std::string& path, size_t limit, std::string& text, std::string& why, bool followLinks) {
  text.clear();
  why.clear();
  // c_str() would end at the NUL, and a different, shorter name would be opened.
  if (path.find('\0') != std::string::npos) {
    why = "the name holds a NUL character";
    return ReadStatus::Refused;
  }
  // Look before opening: opening a FIFO blocks and opening some devices has effects.
  struct stat st {};
  if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
    if (errno == ENOENT) return ReadStatus::Missing;
    why = std::string("cannot be opened (") + std::strerror(errno) + ")";
    return ReadStatus::Refused;
  }
  if (!S_ISREG(st.st_mode)) {
    why = kindOf(st.st_mode);
    return ReadStatus::Refused;
  }
  // O_NONBLOCK keeps the open from hanging if a FIFO has taken the name since the look.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    if (errno == ENOENT) return ReadStatus::Missing;
    why = errno == ELOOP ? std::string("is a symbolic link") : std::string("cannot be opened (") + std::strerror(errno) + ")";
    return ReadStatus::Refused;
  }
  // It may have been swapped between the look and the open.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = kindOf(st.st_mode);
    ::close(fd);
    return ReadStatus::Refused;
  }
  if (static_cast<unsigned long long>(st.st_size) > limit) {
    why = "is larger than " + std::to_string(limit) + " bytes";
    ::close(fd);
    return ReadStatus::Refused;
  }
  text.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  for (;;) {
    // A full buffer must grow before the next read, because a read into no space returns 0 and
    // would pass for the end of the file. With a limit of 10000, a 5000-byte file grows the buffer
    // to 9096, reads 0 and is cut back to 5000. Growth stops once the buffer exceeds the limit, so
    // it never passes limit + 4096.
    if (got == text.size()) {
      if (text.size() > limit) break;
      text.resize(text.size() + 4096);  // it may have grown since fstat
    }
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::string("cannot be read (") + std::strerror(errno) + ")";
      ::close(fd);
      text.clear();
      return ReadStatus::Refused;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  text.resize(got);
  if (got > limit) {
    why = "is larger than " + std::to_string(limit) + " bytes";
    text.clear();
    return ReadStatus::Refused;
  }
  return ReadStatus::Ok;
}

std::string describeUnreadable(const std::string& path) {
  std::string text, why;
  switch (readRegularFile(path, 0, text, why)) {
    case ReadStatus::Missing: return "does not exist";
    default: return why.empty() ? "cannot be read" : why;
  }
}

// The caller owns the returned descriptor and must close it; a negative one means failure, with
// the reason in why.
int createExclusive(const std::string& path, unsigned mode, std::string& why) {
  // O_EXCL with O_CREAT fails on any existing name, a dangling link included.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) why = std::strerror(errno);
  return fd;
}

// lstat looks at the name itself, so a dangling link counts as a link and a missing name does not.
bool isLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The temporary file lies in the target's folder, so the rename stays on one file system and
// readers see either the old file or the whole new one. If the path is a link, the link itself is
// replaced, not what it points to.
bool replaceFile(const std::string& path, std::string_view text, unsigned newMode, std::string& why, int* error) {
  mode_t mode = static_cast<mode_t>(newMode);
  struct stat st {};
  // An existing file keeps its permissions: 0600 stays 0600 even when newMode is 0644.
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) mode = st.st_mode & 07777;
  int err = 0;
  auto fail = [&](int e) {
    err = e;
    why = std::strerror(e);
  };
  // A name no other copy of the game uses; one taken (a crash's leftover, a plant) is passed by.
  static unsigned counter = 0;
  std::string tmp;
  int fd = -1;
  // For "save" in process 42 the names are save.tmp.42.1, save.tmp.42.2 and so on. Only a taken
  // name leads to another try; other errors stop at once.
  for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
    tmp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(++counter);
    fd = createExclusive(tmp, mode, why);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    fail(errno);
    if (error) *error = err;
    return false;
  }
  bool ok = writeAll(fd, text);
  if (!ok) fail(errno);
  // open() honours the umask; the kept mode must be exact.
  if (ok && ::fchmod(fd, mode) != 0) ok = false, fail(errno);
  // The data must reach the disk before the rename, or a crash could leave the name on an
  // incomplete file.
  if (ok && ::fsync(fd) != 0) ok = false, fail(errno);
  // close() comes first in the test so that it runs after a failure too; the earlier error is then
  // kept.
  if (::close(fd) != 0 && ok) ok = false, fail(errno);
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false, fail(errno);
  if (!ok) ::unlink(tmp.c_str());
  if (error) *error = err;
  return ok;
}

FolderLock::FolderLock(const std::string& dir) {
  fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  // Blocks until the lock is free; a wait broken by a signal is taken up again.
  while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
}

void removeStaleTemporaries(const std::string& path, int seconds) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  // For "data/save" this looks in "data" for names starting "save.tmp.", whichever process made
  // them.
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp.";
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const time_t now = ::time(nullptr);
  while (const dirent* e = ::readdir(d)) {
    if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) != 0) continue;
    const std::string name = dir + "/" + e->d_name;
    struct stat st {};
    // The age limit spares a file that another running copy is still writing: with 60 seconds, one
    // aged 60 stays and one aged 61 goes.
    if (::lstat(name.c_str(), &st) == 0 && now - st.st_mtime > seconds) ::unlink(name.c_str());
  }
  ::closedir(d);
}

bool appendToFile(const std::string& path, std::string_view text, unsigned newMode, std::string& why) {
  // O_APPEND puts each write at the current end, even when another process has added to the file
  // meanwhile. newMode counts only when the file is created.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                        static_cast<mode_t>(newMode));
  if (fd < 0) {
    why = errno == ELOOP ? std::string("is a symbolic link") : std::string(std::strerror(errno));
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) why = kindOf(st.st_mode);
  if (ok && !writeAll(fd, text)) ok = false, why = std::strerror(errno);
  ::close(fd);
  return ok;
}

}  // namespace dev
