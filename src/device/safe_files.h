#pragma once
// Reading and writing the files the game keeps or is handed: only regular files,
// of a bounded size, and never through a link planted where the game writes.
#include <cstddef>
#include <string>
#include <string_view>

namespace dev {

enum class ReadStatus {
  Ok,
  Missing,  // nothing at that path (a first run, a typo)
  Refused,  // there is something, but it cannot be read as a file of ours: `why` says what
};

// Reads the whole of a regular file of at most `limit` bytes. Folders, FIFOs and
// devices are refused without blocking on them; with `followLinks` false a
// symbolic link is refused too.
ReadStatus readRegularFile(const std::string& path, size_t limit, std::string& text, std::string& why,
                           bool followLinks = true);

// What a refusal or a missing file says about a path: "is a folder", "is not a regular file", ...
std::string describeUnreadable(const std::string& path);

// Creates `path` for writing only if nothing is there (not even a dangling link).
// Returns the descriptor, or -1 with `why` set.
int createExclusive(const std::string& path, unsigned mode, std::string& why);

// Replaces `path` with `text` atomically: a temporary file beside it under a name
// of its own (`path`.tmp.<pid>.<n>, so copies saving at once never share one),
// created exclusively and never through a link, synced, then renamed over `path`.
// A file already at `path` keeps its permission bits; a new one gets `newMode`.
// On failure `error` (when given) holds the errno of the step that failed.
bool replaceFile(const std::string& path, std::string_view text, unsigned newMode, std::string& why, int* error = nullptr);

// Tests only: every write of file contents fails with `err` (ENOSPC: a full disk)
// until it is set back to 0.
void failWritesForTests(int err);

// Appends `text` to the regular file `path` (created with `newMode`), never through a link.
bool appendToFile(const std::string& path, std::string_view text, unsigned newMode, std::string& why);

// Holds an exclusive lock on a folder (flock) while it lives, so copies of the game that
// read, merge and write a file there take turns. Without the folder it holds nothing.
class FolderLock {
 public:
  explicit FolderLock(const std::string& dir);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

// Removes the temporary files replaceFile left beside `path` (a process killed while
// saving) that are older than `seconds`. Call it holding the folder's lock.
void removeStaleTemporaries(const std::string& path, int seconds);

// True when `path` exists and is a symbolic link.
bool isLink(const std::string& path);

}  // namespace dev
