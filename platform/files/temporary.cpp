#include "platform/files/temporary.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/base/fatal_cleanup.hpp"
#include "platform/files/files.hpp"

namespace platform::fs {
namespace {

// The temporary under way, kept where a signal handler can reach it without
// allocating: one at a time, since the program copies one file at a time.
char g_in_progress[PATH_MAX];
volatile std::sig_atomic_t g_has_in_progress = 0;

void hold_in_progress(const std::string& path) {
  g_has_in_progress = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(g_in_progress, path.c_str(), path.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_has_in_progress = 1;
}

// The maker's pid in a name of the pattern; 0 for any other name.
pid_t maker_of(const char* name) {
  constexpr std::size_t prefix = sizeof kTemporaryPrefix - 1;
  if (std::strncmp(name, kTemporaryPrefix, prefix) != 0) return 0;
  const char* p = name + prefix;
  long pid = 0;
  const char* digits = p;
  for (; *p >= '0' && *p <= '9' && pid < 100000000; ++p) pid = pid * 10 + (*p - '0');
  if (p == digits || *p != '.' || std::strlen(p + 1) != 6) return 0;
  return static_cast<pid_t>(pid);
}

// A maker that lives may still be writing. Our own pid is an earlier process's:
// this one has no temporary while it looks.
bool maker_may_live(pid_t pid) { return pid != ::getpid() && (::kill(pid, 0) == 0 || errno == EPERM); }

void remove_leftovers(const std::string& dir) {
  const DirGuard d(::opendir(dir.c_str()));
  if (!d.ok()) return;
  const int dir_fd = ::dirfd(d.get());
  while (const dirent* e = ::readdir(d.get())) {
    const pid_t pid = maker_of(e->d_name);
    if (pid <= 0 || maker_may_live(pid)) continue;
    // A maker whose pid means nothing here (another machine on a shared disk, another
    // pid namespace) still holds the file's lock while it writes.
    const FdGuard fd(::openat(dir_fd, e->d_name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd.ok() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    ::unlinkat(dir_fd, e->d_name, 0);
  }
}

std::string dir_of(const std::string& target) {
  const auto slash = target.rfind('/');
  return slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
}

// Sweeps the directory, then makes the file; `path` gets its name.
int make(const std::string& target, const std::string& dir, std::string& path) {
  remove_leftovers(dir);
  std::string name = (target.find('/') == std::string::npos ? std::string() : dir) + kTemporaryPrefix +
                     std::to_string(::getpid()) + ".XXXXXX";
  if (name.size() >= sizeof g_in_progress) return -1;  // no system call would take it either
  // Whatever handles a fatal signal (the terminal's rescue) removes it first.
  on_fatal_signal(remove_copy_in_progress);
  // No signal between the making and the holding, or the file would stay behind.
  sigset_t all, old;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &old);
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) {
    path = name;
    hold_in_progress(path);
  }
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);  // held until the close
  return fd;
}

}  // namespace

void remove_copy_in_progress() noexcept {
  if (g_has_in_progress) ::unlink(g_in_progress);
}

Temporary::Temporary(const std::string& target) : target_(target), dir_(dir_of(target)), fd_(make(target_, dir_, path_)) {}

bool Temporary::flush() { return !fault_seam().fail_fsync(target_) && ::fsync(fd_.get()) == 0; }

bool Temporary::close() {
  const bool closed = fd_.close();
  return !fault_seam().fail_close(target_) && closed;
}

bool Temporary::commit(bool sync_dir) {
  if (path_.empty() || ::rename(path_.c_str(), target_.c_str()) != 0) {
    drop();
    return false;
  }
  // The name is the target's now: a signal from here on finds nothing to remove.
  g_has_in_progress = 0;
  path_.clear();
  if (sync_dir) {
    const FdGuard dir_fd(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir_fd.ok()) ::fsync(dir_fd.get());
  }
  return true;
}

void Temporary::drop() {
  if (path_.empty()) return;
  fd_.close();
  ::unlink(path_.c_str());
  g_has_in_progress = 0;
  path_.clear();
}

}  // namespace platform::fs
