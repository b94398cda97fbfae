#include "platform/files/files.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::fs {

namespace {
FaultSeam* seam = nullptr;
}  // namespace

void set_fault_seam(FaultSeam* s) { seam = s; }
FaultSeam* fault_seam() { return seam; }

bool exists(const std::string& path) {
  struct stat st {};
  const bool found =
      !path.empty() && !names_nothing(path) && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  if (seam) seam->after_exists(path, found);
  return found;
}

bool remove(const std::string& path) {
  if (names_nothing(path) || (seam && seam->fail_remove(path))) return false;
  return ::unlink(path.c_str()) == 0;
}

bool rename(const std::string& from, const std::string& to) {
  if (names_nothing(from) || names_nothing(to) || (seam && seam->fail_rename(from, to))) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

std::string read_whole(const std::string& path) {
  std::string out;
  if (names_nothing(path)) return out;
  // Without O_NONBLOCK a FIFO under the name would hold the program at its start
  // until some writer came; unreadable, it reads as empty. Regular files ignore it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return out;
  char buf[8192];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n < 0) out.clear();  // a file read halfway is no file at all
      break;
    }
  }
  ::close(fd);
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

bool write_whole(const std::string& path, std::string_view bytes) {
  if (names_nothing(path)) return false;
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  std::string tmp = (slash == std::string::npos ? std::string() : dir) + ".sivre-XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
  struct stat st {};
  // A replaced file keeps its permissions; a new one gets the usual ones.
  const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0666 & ~[] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  ::fchmod(fd, mode);
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(tmp.c_str(), path.c_str()) == 0) {
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
    return true;
  }
  ::unlink(tmp.c_str());
  return false;
}

std::optional<std::string> current_dir() {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) && buf[0] == '/') return std::string(buf);
  return std::nullopt;
}

}  // namespace platform::fs
