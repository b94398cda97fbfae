#include "platform/files/files.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/signal_action.hpp"
#include "platform/files/handles.hpp"
#include "platform/files/temporary.hpp"

namespace platform::fs {

namespace {
FaultSeam* installed_seam = nullptr;
}  // namespace

FaultSeam& fault_seam() {
  static FaultSeam no_faults;
  return installed_seam ? *installed_seam : no_faults;
}

void install_fault_seam(FaultSeam* seam) { installed_seam = seam; }

bool exists(const std::string& path) {
  struct stat st {};
  const bool found =
      !path.empty() && !holds_nul(path) && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  fault_seam().after_exists(path, found);
  return found;
}

bool remove(const std::string& path) {
  if (holds_nul(path) || fault_seam().fail_remove(path)) return false;
  return ::unlink(path.c_str()) == 0;
}

bool rename(const std::string& from, const std::string& to) {
  if (holds_nul(from) || holds_nul(to) || fault_seam().fail_rename(from, to)) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

FdGuard open_regular(const std::string& path, struct stat& st) {
  // Looked at before the open, so that no device is ever opened; and after it,
  // in case the name was given to another entry in between.
  if (holds_nul(path) || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FdGuard(-1);
  FdGuard fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.ok() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return FdGuard(-1);
  return fd;
}

std::string read_whole(const std::string& path) {
  struct stat st {};
  const FdGuard fd = open_regular(path, st);
  if (!fd.ok() || st.st_size > kMaxWholeFile) return std::string();
  std::string out;
  out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[8192];
  // One byte past the bound is enough to tell a file that grew beyond it.
  constexpr std::size_t limit = static_cast<std::size_t>(kMaxWholeFile) + 1;
  while (out.size() < limit) {
    const ssize_t n = ::read(fd.get(), buf, std::min(sizeof buf, limit - out.size()));
    if (n > 0) {
      out.append(buf, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n < 0) return std::string();  // a file read halfway is no file at all
      break;
    }
  }
  if (out.size() > static_cast<std::size_t>(kMaxWholeFile)) return std::string();
  return out;
}

namespace {
bool write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

mode_t current_umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

bool write_whole(const std::string& path, std::string_view bytes) {
  if (holds_nul(path)) return false;
  Temporary tmp(path);
  if (!tmp.ok()) return false;
  // Beyond the file-size limit a write fails as on a full disk.
  const SignalAction size_limit_is_a_short_write(SIGXFSZ, SIG_IGN);
  struct stat st {};
  // A replaced file keeps its permissions; a new one gets the usual ones.
  const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0666 & ~current_umask();
  ::fchmod(tmp.fd(), mode);
  const bool written = write_all(tmp.fd(), bytes) && tmp.flush();
  // A disk that reports the lost write only at the close gets nothing renamed into place.
  return tmp.close() && written && tmp.commit(true);
}

std::optional<std::string> current_dir() {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) && buf[0] == '/') return std::string(buf);
  return std::nullopt;
}

}  // namespace platform::fs
