// Key reading: what the terminal sends, through the library and the key decoder,
// turned into the system's key codes; every wait is spent in the kernel.
#include "platform/terminal/curses_backend.hpp"
// Before term.h, whose capability macros would take over ordinary names.
#include "platform/terminal/curses_caps.hpp"
#include "platform/terminal/terminal_rescue.hpp"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/base/signal_action.hpp"

namespace platform {

// Sequences the description may not name (or names as a key of its own that
// means nothing here) are bound to the keys that xterm and tmux send them for.
void CursesBackend::bind_keys() {
  const struct {
    const char* cap;
    int code;
  } ctrl_keys[] = {
      {"kHOM5", bound_key::CtrlHome},
      {"kLFT5", bound_key::CtrlLeft},
      {"kRIT5", bound_key::CtrlRight},
  };
  for (const auto& k : ctrl_keys) {
    const char* seq = tigetstr(k.cap);
    if (have(seq)) define_key(seq, k.code);
  }
  for (const BoundSequence& b : bound_sequences()) {
    const int now = key_defined(b.bytes);
    if (now == 0 || now > KEY_MAX) define_key(b.bytes, b.code);
  }
}

namespace {
// Waits in the kernel, with the signals of this mask let in, until the descriptor has
// something to read, at most ms (forever when negative); false when the time ran out.
// A signal (a resize) counts as something to look at. O_NONBLOCK does not matter here.
bool input_within(int fd, int ms, const sigset_t& let_in) {
  pollfd p{fd, POLLIN, 0};
  timespec limit{ms / 1000, (ms % 1000) * 1000000L};
  return ::ppoll(&p, 1, ms < 0 ? nullptr : &limit, &let_in) != 0;
}
}  // namespace

// The keys are set up at the first wait for one, so a start that reads no key never
// builds the library's table of key sequences.
void CursesBackend::take_keys() {
  if (keys_taken_) return;
  keys_taken_ = true;
  keypad(stdscr, TRUE);
  bind_keys();
}

int CursesBackend::read_key(int timeout_ms) {
  if (!started_ || input_ended_) return key::NoKeyboard;
  take_keys();
  // A change of size waits from the look for one until the wait in the kernel, which lets
  // it in: one that came between the two would otherwise wait for a key or the time's end.
  const SignalBlocked size_changes(SIGWINCH);
  const std::int64_t deadline = timeout_ms < 0 ? -1 : clock_.now_ms() + timeout_ms;
  // The library only takes what is there already; every wait is spent in poll().
  timeout(0);
  auto take = [this] {
    wint_t ch = 0;
    const int result = get_wch(&ch);
    if (result == ERR) return false;
    decoder_.feed(result == KEY_CODE_YES ? TermInput::named(static_cast<int>(ch))
                                         : TermInput::ch(static_cast<int>(ch)));
    return true;
  };
  bool looked = false;
  while (true) {
    while (decoder_.ready()) {
      const int code = decoder_.take();
      if (code != key::MouseClick) return code;
      MEVENT ev{};
      if (getmouse(&ev) == OK && (ev.bstate & (BUTTON1_CLICKED | BUTTON1_PRESSED | BUTTON1_RELEASED))) {
        click_row_ = ev.y;
        click_col_ = ev.x;
        return key::MouseClick;
      }
    }
    if (resized()) return key::Resize;
    const bool in_sequence = decoder_.wait_ms() >= 0;
    // Once what was there has been read, the time ends the wait, whatever keeps
    // coming that names no key (a stream of zero bytes).
    if (looked && !in_sequence && deadline >= 0 && clock_.now_ms() >= deadline) return key::None;
    looked = true;
    if (take()) continue;
    // Nothing to read: the input may have ended.
    if (input_at_end()) {
      input_ended_ = true;
      return key::NoKeyboard;
    }
    if (take()) continue;  // a byte that the look for the end found and put back
    if (in_sequence) {
      // The rest of a sequence under way comes within the escape delay, or never.
      if (!input_within(in_fd_, decoder_.wait_ms(), size_changes.old_mask())) decoder_.expire();
      continue;
    }
    // One reading: from two, the second past the end, the time left came out negative,
    // which the kernel takes for no limit.
    const std::int64_t now = clock_.now_ms();
    if (deadline >= 0 && now >= deadline) return key::None;
    input_within(in_fd_, deadline < 0 ? -1 : static_cast<int>(deadline - now), size_changes.old_mask());
  }
}

void CursesBackend::enable_mouse(bool on) {
  if (!started_) return;
  take_keys();  // mouse reports arrive as keys
  mousemask(on ? (BUTTON1_CLICKED | BUTTON1_PRESSED | BUTTON1_RELEASED) : 0, nullptr);
  mouseinterval(0);
  rescue::set_mouse_on(on);
}

bool CursesBackend::last_click(int& row, int& col) {
  if (click_row_ < 0) return false;
  row = click_row_;
  col = click_col_;
  return true;
}

// Whether the keyboard's input has ended: hung up, a read that gives end of file,
// or one that fails (a directory, a descriptor open for writing only).
bool CursesBackend::input_at_end() {
  const int flags = ::fcntl(in_fd_, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_WRONLY) return true;
  pollfd p{in_fd_, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  if (!(p.revents & POLLIN)) return false;
  ::fcntl(in_fd_, F_SETFL, flags | O_NONBLOCK);
  unsigned char byte = 0;
  ssize_t n;
  do n = ::read(in_fd_, &byte, 1);
  while (n < 0 && errno == EINTR);
  const int error = errno;
  ::fcntl(in_fd_, F_SETFL, flags);
  if (n == 1) ungetch(byte);  // a key after all: it stays the next one
  return n == 0 || (n < 0 && error != EAGAIN && error != EWOULDBLOCK);
}

void CursesBackend::discard_typed() {
  decoder_.reset();
  if (started_ && !suspended_) flushinp();
}

}  // namespace platform
