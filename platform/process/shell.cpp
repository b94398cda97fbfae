#include "platform/process/shell.hpp"

#include <cerrno>
#include <csignal>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/signal_action.hpp"

extern char** environ;

namespace platform {

namespace {

// Spawn attributes, destroyed with the guard.
class SpawnAttributes {
 public:
  SpawnAttributes() { posix_spawnattr_init(&attr_); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

}  // namespace

int PosixShell::run(const std::string& command) {
  // The command gets the signals as the program got them: what the program catches
  // goes back to the default, what was ignored when it started (nohup, a background
  // job) stays ignored.
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGPIPE, SIGCHLD})
    if (!signal_ignored(sig)) sigaddset(&defaults, sig);

  // As system(3): the child gets the keyboard's signals, the waiting parent ignores them.
  const SignalAction no_int(SIGINT, SIG_IGN);
  const SignalAction no_quit(SIGQUIT, SIG_IGN);
  // Ctrl+Z stops the program with the command, and nothing of the program's runs on
  // its way to the stop or back (the terminal library's handler would take the terminal
  // and redraw): the terminal stays the command's until it has ended.
  std::optional<SignalAction> plain_stop;
  if (sigismember(&defaults, SIGTSTP)) plain_stop.emplace(SIGTSTP, SIG_DFL);
  const SignalBlocked no_chld(SIGCHLD);

  // posix_spawn, as system(3) does: no copy of the program's memory for a child that execs at once.
  // The command starts with no signal blocked: neither SIGCHLD, blocked for the wait,
  // nor what the program holds back while a command runs.
  SpawnAttributes attr;
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(attr.get(), &defaults);
  posix_spawnattr_setsigmask(attr.get(), &none);
  posix_spawnattr_setflags(attr.get(), POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(command.c_str()),
                        nullptr};
  pid_t pid = -1;
  if (const int error = posix_spawn(&pid, shell_.c_str(), nullptr, attr.get(), argv, environ); error != 0)
    return -error;
  int status = 0;
  while (waitpid(pid, &status, 0) == -1) {
    // ECHILD: the program was started with SIGCHLD ignored, so the system kept no status.
    if (errno != EINTR) return 0;
  }
  return status;
}

std::string shell_quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\0') continue;  // no argument can hold it, and it would cut the command short
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  out += '\'';
  return out;
}

}  // namespace platform
