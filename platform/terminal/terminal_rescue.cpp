#include "platform/terminal/terminal_rescue.hpp"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/base/fatal_cleanup.hpp"
#include "platform/base/signal_action.hpp"

namespace platform::rescue {
namespace {

struct Saved {
  int fd;
  termios modes;
};

struct State {
  Saved saved[3] = {};  // every terminal among the standard streams, as it was at start
  int saved_count = 0;
  int out_fd = STDOUT_FILENO;
  char reset[256] = {};
  std::size_t reset_len = 0;
  char mouse_off[64] = {};
  std::size_t mouse_off_len = 0;
  volatile sig_atomic_t mouse_on = 0;
  volatile sig_atomic_t toned = 0;
};
State g;

constexpr int kMostFatalSignals = 64;
struct FatalSignals {
  int list[kMostFatalSignals] = {};
  int count = 0;
  sigset_t mask;
};
const FatalSignals& fatal_signals() {
  static const FatalSignals fatal = [] {
    FatalSignals f;
    sigemptyset(&f.mask);
    auto add = [&f](int sig) {
      if (f.count < kMostFatalSignals) f.list[f.count++] = sig;
      sigaddset(&f.mask, sig);
    };
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE, SIGALRM,
                    SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS, SIGTRAP, SIGIO})
      add(sig);
#ifdef SIGPWR
    add(SIGPWR);
#endif
#ifdef SIGSTKFLT
    add(SIGSTKFLT);
#endif
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) add(sig);
    return f;
  }();
  return fatal;
}

struct sigaction g_previous[kMostFatalSignals];

void put(const char* bytes, std::size_t len) {
  if (len) (void)!::write(g.out_fd, bytes, len);
}

extern "C" void rescue_terminal(int sig) {
  // Only async-signal-safe calls: undo what must not outlive the process, put the
  // terminal back, then die of the signal. The other fatal signals wait meanwhile
  // (the handler's mask): a write to a closed pipe here raises SIGPIPE, which must
  // neither cut this short nor be the death.
  run_fatal_cleanups();
  if (g.mouse_on) put(g.mouse_off, g.mouse_off_len);
  put(g.reset, g.reset_len);
  if (g.toned) put(kBellDefaults.data(), kBellDefaults.size());
  for (int i = 0; i < g.saved_count; ++i) ::tcsetattr(g.saved[i].fd, TCSADRAIN, &g.saved[i].modes);
  die_of(sig);
}

void keep(char* room, std::size_t size, std::size_t& len, std::string_view text) {
  len = 0;
  if (text.size() >= size) return;
  std::memcpy(room, text.data(), text.size());
  len = text.size();
}

}  // namespace

const sigset_t& fatal_mask() { return fatal_signals().mask; }

void wait_for_foreground(std::initializer_list<int> fds) {
  // Each stop lasts until the shell continues the job; one continued in the background
  // (bg) stops again, up to a number of times after which the program takes it as meant.
  constexpr int kMostStops = 16;
  for (int fd : fds) {
    for (int stops = 0;; ++stops) {
      const pid_t foreground = ::tcgetpgrp(fd);
      if (foreground == -1) break;  // not the program's controlling terminal
      if (foreground == ::getpgrp() || stops == kMostStops || signal_ignored(SIGTTIN)) return;
      sigset_t mask;
      if (::sigprocmask(SIG_BLOCK, nullptr, &mask) != 0 || sigismember(&mask, SIGTTIN) == 1) return;
      // An orphaned group is not stopped: the signal is dropped and the loop runs out.
      ::kill(0, SIGTTIN);
    }
  }
}

// The terminals the program may change: the library sets its modes through the
// stream it writes to (or another standard stream when that is no terminal), and
// the program clears flow control on those it reads and writes.
void save_modes(std::initializer_list<int> fds) {
  g.saved_count = 0;
  dev_t seen[3] = {};
  for (int fd : fds) {
    struct stat st {};
    if (g.saved_count >= 3 || !::isatty(fd) || ::fstat(fd, &st) != 0) continue;
    if (std::find(seen, seen + g.saved_count, st.st_rdev) != seen + g.saved_count) continue;
    Saved& s = g.saved[g.saved_count];
    if (::tcgetattr(fd, &s.modes) != 0) continue;
    s.fd = fd;
    seen[g.saved_count++] = st.st_rdev;
  }
}

int saved_count() { return g.saved_count; }
int saved_fd(int i) { return g.saved[i].fd; }

void restore_modes() {
  for (int i = 0; i < g.saved_count; ++i) ::tcsetattr(g.saved[i].fd, TCSANOW, &g.saved[i].modes);
}

void set_output(int fd) { g.out_fd = fd; }
void set_reset(std::string_view reset) { keep(g.reset, sizeof g.reset, g.reset_len, reset); }
void set_mouse_off(std::string_view mouse_off) {
  keep(g.mouse_off, sizeof g.mouse_off, g.mouse_off_len, mouse_off);
}
void set_mouse_on(bool on) { g.mouse_on = on ? 1 : 0; }
void set_toned() { g.toned = 1; }

void install() {
  const FatalSignals& fatal = fatal_signals();
  struct sigaction sa {};
  sa.sa_handler = rescue_terminal;
  sa.sa_mask = fatal.mask;
  sa.sa_flags = SA_RESETHAND;
  // A signal ignored when the program started (HUP under nohup) stays ignored: set
  // back at once, while the signals wait, so none reaches the handler meanwhile.
  sigset_t old;
  sigprocmask(SIG_BLOCK, &fatal.mask, &old);
  for (int i = 0; i < fatal.count; ++i)
    if (sigaction(fatal.list[i], &sa, &g_previous[i]) == 0 && g_previous[i].sa_handler == SIG_IGN)
      sigaction(fatal.list[i], &g_previous[i], nullptr);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

HeldSignals::HeldSignals() {
  const FatalSignals& fatal = fatal_signals();
  sigemptyset(&held_);
  for (int i = 0; i < fatal.count; ++i) {
    const int sig = fatal.list[i];
    switch (sig) {
      case SIGINT: case SIGQUIT:
      case SIGSEGV: case SIGBUS: case SIGFPE: case SIGILL: case SIGTRAP: case SIGSYS: case SIGABRT:
        continue;
      default:
        // An ignored signal stays ignored: blocked, it would wait like the others.
        if (!signal_ignored(sig)) sigaddset(&held_, sig);
    }
  }
  sigprocmask(SIG_BLOCK, &held_, &old_);
}

HeldSignals::~HeldSignals() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

int HeldSignals::waiting() const {
  sigset_t pending;
  if (sigpending(&pending) != 0) return 0;
  const FatalSignals& fatal = fatal_signals();
  for (int i = 0; i < fatal.count; ++i)
    if (sigismember(&held_, fatal.list[i]) == 1 && sigismember(&pending, fatal.list[i]) == 1) return fatal.list[i];
  return 0;
}

void die_of(int sig) {
  ::signal(sig, SIG_DFL);
  ::raise(sig);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::_exit(128 + sig);  // not reached: the signal ends the process as it is let through
}

void uninstall() {
  const FatalSignals& fatal = fatal_signals();
  for (int i = 0; i < fatal.count; ++i) sigaction(fatal.list[i], &g_previous[i], nullptr);
  g.saved_count = 0;
  g.reset_len = 0;
  g.mouse_off_len = 0;
  g.mouse_on = 0;
  g.toned = 0;
}

}  // namespace platform::rescue
