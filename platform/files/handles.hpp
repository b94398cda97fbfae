#pragma once
// What the file operations share: owners of what they open, so that every road
// out of them closes it, the open of a file to read, and the umask.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace platform::fs {

// One file descriptor, closed when the owner goes; close() is there for the
// callers that must know whether the last bytes got out (a disk that reports late).
class FdGuard {
 public:
  explicit FdGuard(int fd) : fd_(fd) {}
  ~FdGuard() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  FdGuard(FdGuard&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

  bool ok() const { return fd_ >= 0; }
  int get() const { return fd_; }
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return fd >= 0 && ::close(fd) == 0;
  }

 private:
  int fd_;
};

// One open directory stream, closed when the owner goes.
class DirGuard {
 public:
  explicit DirGuard(DIR* dir) : dir_(dir) {}
  ~DirGuard() {
    if (dir_) ::closedir(dir_);
  }
  DirGuard(const DirGuard&) = delete;
  DirGuard& operator=(const DirGuard&) = delete;

  bool ok() const { return dir_ != nullptr; }
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

// Opens a regular file for reading, without waiting, and fills `st`; anything else
// (a FIFO, a device, a socket, a directory, or a name swapped for one meanwhile)
// gives a guard that is not ok. Such an entry may never end (a link to /dev/zero)
// or never begin (a FIFO without a writer), and opening some has effects of its own.
FdGuard open_regular(const std::string& path, struct stat& st);

// The process's umask, left as it was.
mode_t current_umask();

}  // namespace platform::fs
