#pragma once
#include <csignal>

namespace platform {

// One signal's action replaced for as long as the guard lives, then set back as it was.
class SignalAction {
 public:
  SignalAction(int sig, void (*handler)(int)) : sig_(sig) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sigaction(sig_, &sa, &old_);
  }
  ~SignalAction() { sigaction(sig_, &old_, nullptr); }
  SignalAction(const SignalAction&) = delete;
  SignalAction& operator=(const SignalAction&) = delete;

 private:
  int sig_;
  struct sigaction old_ {};
};

// A signal blocked for as long as the guard lives; the mask from before is put back.
class SignalBlocked {
 public:
  explicit SignalBlocked(int sig) {
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, sig);
    sigprocmask(SIG_BLOCK, &block, &old_);
  }
  ~SignalBlocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalBlocked(const SignalBlocked&) = delete;
  SignalBlocked& operator=(const SignalBlocked&) = delete;
  const sigset_t& old_mask() const { return old_; }

 private:
  sigset_t old_;
};

// True when the signal is ignored now (as inherited from whoever started the program, say).
inline bool signal_ignored(int sig) {
  struct sigaction now {};
  return sigaction(sig, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN;
}

}  // namespace platform
