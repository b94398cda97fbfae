/*
 * Runs a real curses backend on a pseudo-terminal. The constructor pins TERM and a UTF-8 locale
 * through ScopedEnv, opens the pair, starts the backend and keeps what the start wrote; the
 * destructor shuts the backend down before closing the descriptors and restores LC_CTYPE.
 */
#include "support/pty_terminal.hpp"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdlib>

namespace testing_support {

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // The old value is kept so the destructor can put it back, or unset the variable when there was
  // none.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value) setenv(name, value, 1);
  else unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (old_) setenv(name_, old_->c_str(), 1);
  else unsetenv(name_);
}

PtyTerminal::PtyTerminal(const char* term, unsigned short rows, unsigned short cols, Keyboard keyboard,
                         platform::Clock* clock)
    : term_("TERM", term), lang_("LANG", "C.UTF-8"), lc_all_("LC_ALL", nullptr), lc_ctype_("LC_CTYPE", nullptr),
      locale_(std::setlocale(LC_CTYPE, nullptr)) {
  winsize ws{};
  ws.ws_row = rows;
  ws.ws_col = cols;
  // If openpty fails, the terminal stays unstarted, with no backend and its descriptors at -1.
  if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  keys_in_ = slave_;
  keys_out_ = master_;
  int keys[2];
  if (keyboard == Keyboard::Pipe && ::pipe(keys) == 0) {
    keys_in_ = keys[0];
    keys_out_ = keys[1];
  }
  backend_.emplace(clock ? *clock : clock_, keys_in_, slave_);
  started_ = backend_->start();
  start_output_ = output();
}

PtyTerminal::~PtyTerminal() {
  // The backend is shut down while its descriptors are still open.
  if (backend_) backend_->shutdown();
  backend_.reset();
  if (keys_in_ != slave_) {
    ::close(keys_in_);
    ::close(keys_out_);
  }
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
  std::setlocale(LC_CTYPE, locale_.c_str());
}

std::string PtyTerminal::slave_name() const { return master_ >= 0 ? ::ptsname(master_) : ""; }

void PtyTerminal::type(const std::string& bytes) { (void)!::write(keys_out_, bytes.data(), bytes.size()); }

int PtyTerminal::unread() const {
  int n = 0;
  return ::ioctl(keys_in_, FIONREAD, &n) == 0 ? n : 0;
}

std::string PtyTerminal::output() {
  std::string out;
  char buf[4096];
  ssize_t n;
  while (master_ >= 0 && (n = ::read(master_, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  return out;
}

void PtyTerminal::resize(unsigned short rows, unsigned short cols) {
  winsize ws{};
  ws.ws_row = rows;
  ws.ws_col = cols;
  ::ioctl(master_, TIOCSWINSZ, &ws);
  // The terminal is no controlling terminal here, so the signal the kernel would send comes from the test.
  ::raise(SIGWINCH);
}

}  // namespace testing_support
