#include "platform/terminal/curses_backend.hpp"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <string>
#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/terminal/cp437.hpp"

namespace {
// Terminal capabilities through functions: term.h's macros clash with ordinary names.
// The screen under the program stays the user's: curses has already queued its
// switch to the alternate screen, so that goes out and is undone at once, and
// the library's own strings (the table tigetstr() hands out) are emptied so it
// never switches again.
void drop_alternate_screen() {
  char* enter = tigetstr("smcup");
  char* leave = tigetstr("rmcup");
  const bool have_enter = enter && enter != reinterpret_cast<char*>(-1) && *enter;
  const bool have_leave = leave && leave != reinterpret_cast<char*>(-1) && *leave;
  if (!have_enter) return;
  refresh();
  if (have_leave) (void)!::write(STDOUT_FILENO, leave, std::strlen(leave));
  enter[0] = '\0';
  if (have_leave) leave[0] = '\0';
}
std::string rescue_sequence() {
  std::string reset;
  for (const char* cap : {exit_attribute_mode, cursor_normal, keypad_local})
    if (cap) reset += cap;
  return reset;
}
}  // namespace

#undef lines
#undef columns
#undef bell
#undef tone
#undef cursor_visible

namespace platform {
namespace {

// What a fatal signal needs to give the terminal back; written once at start.
struct TerminalRescue {
  termios original{};
  bool have_original = false;
  char reset[256] = {};
  std::size_t reset_len = 0;
};
TerminalRescue g_rescue;

extern "C" void rescue_terminal(int sig) {
  // Only async-signal-safe calls: put the settings back, then die of the signal.
  if (g_rescue.reset_len) (void)!::write(STDOUT_FILENO, g_rescue.reset, g_rescue.reset_len);
  if (g_rescue.have_original) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_rescue.original);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// PC colour numbers to the terminal's ANSI numbers.
constexpr short kAnsi[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                            COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool env_says_utf8() {
  const char* lang = std::getenv("LANG");
  if (!lang) return false;
  std::string l(lang);
  for (char& c : l) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return l.find("UTF-8") != std::string::npos || l.find("UTF8") != std::string::npos;
}

ScreenSize measure_size() {
  winsize ws{};
  for (int fd : {STDOUT_FILENO, STDIN_FILENO, STDERR_FILENO})
    if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) return {ws.ws_row, ws.ws_col};
  const char* c = std::getenv("COLUMNS");
  const char* l = std::getenv("LINES");
  const int cols = c ? std::atoi(c) : 0, rows = l ? std::atoi(l) : 0;
  if (cols > 0 && rows > 0) return {rows, cols};
  return {24, 80};
}

// Private codes for key sequences the terminal description may not name.
enum : int {
  kCtrlHome = KEY_MAX + 1,
  kCtrlLeft,
  kCtrlRight,
};

// Line-drawing fallback where the terminal has no UTF-8.
chtype acs_for(std::uint8_t code) {
  switch (code) {
    case 218: case 201: case 213: case 214: return ACS_ULCORNER;
    case 191: case 187: case 183: case 184: return ACS_URCORNER;
    case 192: case 200: case 211: case 212: return ACS_LLCORNER;
    case 217: case 188: case 189: case 190: return ACS_LRCORNER;
    case 196: case 205: return ACS_HLINE;
    case 179: case 186: return ACS_VLINE;
    case 195: case 204: case 198: case 199: return ACS_LTEE;
    case 180: case 185: case 181: case 182: return ACS_RTEE;
    case 193: case 202: case 207: case 208: return ACS_BTEE;
    case 194: case 203: case 209: case 210: return ACS_TTEE;
    case 197: case 206: case 215: case 216: return ACS_PLUS;
    case 176: case 177: case 178: return ACS_CKBOARD;
    case 219: return ACS_BLOCK;
    case 254: return ACS_BULLET;
    case 248: return ACS_DEGREE;
    case 241: return ACS_PLMINUS;
    default: return 0;
  }
}

}  // namespace

struct CursesBackend::Extra {
  SCREEN* screen = nullptr;
  int pending = -1;  // a key read ahead while telling Esc from Alt
};

CursesBackend::CursesBackend(Clock& clock) : clock_(clock), extra_(std::make_unique<Extra>()) {}

CursesBackend::~CursesBackend() { shutdown(); }

void CursesBackend::install_signal_handlers() {
  struct sigaction sa {};
  sa.sa_handler = rescue_terminal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  for (int sig : kFatalSignals) sigaction(sig, &sa, nullptr);
}

bool CursesBackend::start() {
  if (::tcgetattr(STDIN_FILENO, &g_rescue.original) == 0) g_rescue.have_original = true;
  size_ = measure_size();

  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  if (!utf8_ && env_says_utf8()) utf8_ = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;

  // Our handlers first: curses then leaves these signals alone.
  install_signal_handlers();

  // A missing or unknown TERM falls back to a plain ANSI description.
  const char* term = std::getenv("TERM");
  if (term && *term) extra_->screen = newterm(term, stdout, stdin);
  if (!extra_->screen) {
    term = "ansi";
    extra_->screen = newterm(term, stdout, stdin);
  }
  if (!extra_->screen) return false;
  linux_console_ = std::strncmp(term, "linux", 5) == 0;
  set_term(extra_->screen);
  started_ = true;

  // Modes first, while nothing waits to be written: each change of them waits
  // until the terminal has taken all output so far.
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  set_escdelay(25);
  // Ctrl+S and Ctrl+Q are keys of the program (Ctrl+S is Left), not the terminal's flow control.
  termios modes{};
  if (::tcgetattr(STDIN_FILENO, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    def_prog_mode();
  }

  // The screen under the program stays the user's: no switch to the alternate screen.
  drop_alternate_screen();
  clearok(curscr, TRUE);  // the main screen was never cleared: the first draw does it

  if (has_colors() && start_color() == OK) {
    // With the terminal's default colours known, curses leaves the last row alone
    // when it hands the terminal back, so the last screen stays whole.
    if (COLOR_PAIRS >= 65) {
      pair_mode_ = 2;
      use_default_colors();
      for (int fg = 0; fg < 8; ++fg)
        for (int bg = 0; bg < 8; ++bg) init_pair(static_cast<short>(1 + fg + 8 * bg), kAnsi[fg], kAnsi[bg]);
    } else if (COLOR_PAIRS >= 64) {
      pair_mode_ = 1;
      use_default_colors();  // white on black goes out as the terminal's default colours
      for (int fg = 0; fg < 8; ++fg)
        for (int bg = 0; bg < 8; ++bg) {
          const int pair = (fg ^ 7) + 8 * bg;
          if (pair) init_pair(static_cast<short>(pair), kAnsi[fg], kAnsi[bg]);
        }
    }
  }

  // Keys that xterm-like terminals send with Ctrl, known or not to the description.
  const struct {
    const char* cap;
    const char* fallback;
    int code;
  } extra_keys[] = {
      {"kHOM5", "\033[1;5H", kCtrlHome},
      {"kLFT5", "\033[1;5D", kCtrlLeft},
      {"kRIT5", "\033[1;5C", kCtrlRight},
  };
  for (const auto& k : extra_keys) {
    const char* seq = tigetstr(k.cap);
    if (seq && seq != reinterpret_cast<char*>(-1)) define_key(seq, k.code);
    if (key_defined(k.fallback) == 0) define_key(k.fallback, k.code);
  }
  for (const char* home : {"\033[1~", "\033[7~", "\033[H", "\033OH"})
    if (key_defined(home) == 0) define_key(home, KEY_HOME);
  for (const char* end : {"\033[4~", "\033[8~", "\033[F", "\033OF"})
    if (key_defined(end) == 0) define_key(end, KEY_END);

  // What a signal handler sends: plain colours, a visible cursor, normal keypad.
  const std::string reset = rescue_sequence();
  if (reset.size() < sizeof g_rescue.reset) {
    std::memcpy(g_rescue.reset, reset.data(), reset.size());
    g_rescue.reset_len = reset.size();
  }

  shown_.assign(static_cast<std::size_t>(size_.rows) * static_cast<std::size_t>(size_.cols), Cell{0, 0xFFFF});
  shown_rows_ = size_.rows;
  shown_cols_ = size_.cols;
  return true;
}

void CursesBackend::draw_cell(int row, int col, const Cell& cell) {
  const int fg = cell.attr & 7, bg = (cell.attr >> 4) & 7;
  attr_t attrs = A_NORMAL;
  if (cell.attr & 0x08) attrs |= A_BOLD;
  if (cell.attr & 0x80) attrs |= A_BLINK;
  if (cell.attr & kUnderline) attrs |= A_UNDERLINE;
  short pair = 0;
  if (pair_mode_ == 2) pair = static_cast<short>(1 + fg + 8 * bg);
  else if (pair_mode_ == 1) pair = static_cast<short>((fg ^ 7) + 8 * bg);
  else if (bg != 0) attrs |= A_REVERSE;

  if (utf8_) {
    wchar_t wc[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.ch)), 0};
    cchar_t cc;
    setcchar(&cc, wc, attrs, pair, nullptr);
    mvadd_wch(row, col, &cc);
    return;
  }
  chtype ch = cell.ch;
  if (ch < 0x20 || ch >= 0x7F) {
    const chtype line = acs_for(cell.ch);
    ch = line ? line : static_cast<chtype>(cell.ch == 0 ? ' ' : '?');
  }
  mvaddch(row, col, ch | attrs | COLOR_PAIR(pair));
}

void CursesBackend::present(const ScreenModel& model) {
  last_model_ = &model;
  if (!started_ || suspended_) return;
  // A signal in the middle of an escape sequence would leave the terminal confused.
  sigset_t block, old;
  sigemptyset(&block);
  for (int sig : kFatalSignals) sigaddset(&block, sig);
  sigprocmask(SIG_BLOCK, &block, &old);

  const int rows = std::min({model.rows(), LINES, shown_rows_});
  const int cols = std::min({model.cols(), COLS, shown_cols_});
  bool drawn = false;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const Cell& cell = model.at(r, c);
      Cell& shown = shown_[static_cast<std::size_t>(r) * static_cast<std::size_t>(shown_cols_) + static_cast<std::size_t>(c)];
      if (shown == cell) continue;
      draw_cell(r, c, cell);
      shown = cell;
      drawn = true;
    }
  }
  const int cr = model.cursor_row(), cc = model.cursor_col();
  const bool visible = model.cursor_visible() && cr >= 0 && cr < rows && cc >= 0 && cc < cols;
  const int state = visible ? 1 : 0;
  // Nothing new to show: no terminal output at all.
  if (drawn || state != cursor_state_ || (visible && (cr != cursor_row_ || cc != cursor_col_))) {
    if (visible) move(cr, cc);
    if (state != cursor_state_) {
      curs_set(state);
      cursor_state_ = state;
    }
    cursor_row_ = cr;
    cursor_col_ = cc;
    leaveok(stdscr, visible ? FALSE : TRUE);
    refresh();
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void CursesBackend::repaint(const ScreenModel& model) {
  if (!started_) return;
  std::fill(shown_.begin(), shown_.end(), Cell{0, 0xFFFF});
  cursor_state_ = -1;
  clearok(curscr, TRUE);
  present(model);
}

void CursesBackend::bell() {
  if (!started_ || suspended_) return;
  refresh();
  (void)!::write(STDOUT_FILENO, "\a", 1);
}

void CursesBackend::tone(int hertz, int ms) {
  if (!started_ || suspended_) return;
  refresh();
  const std::string seq = "\033[10;" + std::to_string(hertz) + "]\033[11;" + std::to_string(ms) + "]\a";
  (void)!::write(STDOUT_FILENO, seq.data(), seq.size());
  toned_ = true;
}

void CursesBackend::suspend() {
  if (!started_ || suspended_) return;
  def_prog_mode();
  endwin();
  if (g_rescue.have_original) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_rescue.original);
  suspended_ = true;
}

void CursesBackend::resume() {
  if (!started_ || !suspended_) return;
  suspended_ = false;
  reset_prog_mode();
  keypad(stdscr, TRUE);
}

void CursesBackend::shutdown() {
  if (!started_) return;
  started_ = false;
  if (!suspended_) {
    curs_set(1);
    refresh();
    endwin();
  }
  // The console's bell gets back its own frequency and duration.
  if (toned_) (void)!::write(STDOUT_FILENO, "\033[10]\033[11]", 10);
  suspended_ = false;
  if (g_rescue.have_original) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_rescue.original);
  delscreen(extra_->screen);
  extra_->screen = nullptr;
  for (int sig : kFatalSignals) std::signal(sig, SIG_DFL);
}

constexpr int kDrop = INT_MIN;

// Terminal keys to the system's codes; kDrop for a key the system has no use for.
int CursesBackend::translate(int result, unsigned code) {
  if (result == KEY_CODE_YES) {
    switch (static_cast<int>(code)) {
      case KEY_UP: return key::Up;
      case KEY_DOWN: return key::Down;
      case KEY_LEFT: return key::Left;
      case KEY_RIGHT: return key::Right;
      case KEY_HOME: case KEY_A1: case KEY_FIND: return key::Home;
      case KEY_END: case KEY_C1: case KEY_SELECT: return key::End;
      case KEY_PPAGE: case KEY_A3: return key::PgUp;
      case KEY_NPAGE: case KEY_C3: return key::PgDn;
      case KEY_BTAB: return key::ShiftTab;
      case KEY_BACKSPACE: return key::Backspace;
      case KEY_DC: return key::Del;
      case KEY_IC: return key::Ins;
      case KEY_ENTER: return key::Enter;
      case kCtrlHome: return key::CtrlHome;
      case kCtrlLeft: return key::CtrlLeft;
      case kCtrlRight: return key::CtrlRight;
      default:
        if (static_cast<int>(code) == KEY_F(1)) return key::F1;
        for (int f = 2; f <= 10; ++f)
          if (static_cast<int>(code) == KEY_F(f)) return key::F2 - (f - 2);
        return key::Other;
    }
  }
  switch (code) {
    case '\n': case '\r': return key::Enter;
    case 127: case 8: return key::Backspace;
    default: break;
  }
  if (code == 0) return kDrop;
  if (code < 0x20) return static_cast<int>(code);  // Ctrl+letters keep their codes
  if (!utf8_) return code < 256 ? static_cast<int>(code) : key::Other;
  const int cp = unicode_to_cp437(code);
  return cp < 0 ? key::Other : cp;
}

int CursesBackend::read_key(int timeout_ms) {
  // No keyboard will ever answer (no terminal, or its input has ended): Esc, the key
  // that leaves every form and question, rather than a wait that can never end.
  if (!started_ || input_ended_) return key::Esc;
  const std::int64_t deadline = timeout_ms < 0 ? -1 : clock_.now_ms() + timeout_ms;
  while (true) {
    int result;
    wint_t ch = 0;
    if (extra_->pending >= 0) {
      result = OK;
      ch = static_cast<wint_t>(extra_->pending);
      extra_->pending = -1;
    } else {
      int wait = -1;
      if (deadline >= 0) {
        const std::int64_t left = deadline - clock_.now_ms();
        if (left <= 0) return key::None;
        wait = static_cast<int>(left);
      }
      timeout(wait);
      result = get_wch(&ch);
    }
    if (result == ERR) {
      if (deadline >= 0 && clock_.now_ms() >= deadline) return key::None;
      // A wait that came back empty before its time: the input may have ended.
      if (input_at_end()) {
        input_ended_ = true;
        return key::Esc;
      }
      continue;
    }
    if (result == KEY_CODE_YES && ch == KEY_MOUSE) {
      MEVENT ev{};
      if (getmouse(&ev) == OK && (ev.bstate & (BUTTON1_CLICKED | BUTTON1_PRESSED | BUTTON1_RELEASED))) {
        click_row_ = ev.y;
        click_col_ = ev.x;
        return key::MouseClick;
      }
      continue;
    }
    if (result == KEY_CODE_YES && ch == KEY_RESIZE) {
      if (last_model_) repaint(*last_model_);
      continue;
    }
    if (result == OK && ch == 27) {
      // Esc alone, Alt plus a key, or a sequence the description does not know.
      timeout(0);
      wint_t next = 0;
      const int r2 = get_wch(&next);
      if (r2 == ERR) return key::Esc;
      if (r2 == OK && (next == '[' || next == 'O')) {
        // An unknown escape sequence: swallow it whole so it never reads as Esc.
        wint_t b = 0;
        while (get_wch(&b) == OK && !(b >= 0x40 && b <= 0x7E)) {
        }
        continue;
      }
      if (r2 == OK && next >= 0x20 && next < 0x7F) return key::AltBase + static_cast<int>(next);
      if (r2 == OK) extra_->pending = static_cast<int>(next);
      return key::Esc;
    }
    const int code = translate(result, ch);
    if (code != kDrop) return code;
  }
}

void CursesBackend::enable_mouse(bool on) {
  if (!started_) return;
  mousemask(on ? (BUTTON1_CLICKED | BUTTON1_PRESSED | BUTTON1_RELEASED) : 0, nullptr);
  mouseinterval(0);
}

bool CursesBackend::last_click(int& row, int& col) {
  if (click_row_ < 0) return false;
  row = click_row_;
  col = click_col_;
  return true;
}

// Whether the keyboard's input has ended (hung up, or a read gives end of file).
bool CursesBackend::input_at_end() {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  if (!(p.revents & POLLIN)) return false;
  const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
  ::fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK);
  unsigned char byte = 0;
  const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
  ::fcntl(STDIN_FILENO, F_SETFL, flags);
  if (n == 1) ungetch(byte);  // a key after all: it stays the next one
  return n == 0;
}

void CursesBackend::discard_typed() {
  extra_->pending = -1;
  if (started_ && !suspended_) flushinp();
}

}  // namespace platform
