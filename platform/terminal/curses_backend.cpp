#include "platform/terminal/curses_backend.hpp"
// Before term.h, whose capability macros would take over ordinary names.
#include "platform/terminal/terminal_modes.hpp"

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
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/terminal/cp437.hpp"

namespace {
// Terminal capabilities through functions: term.h's macros clash with ordinary names.
bool have(const char* cap) { return cap && cap != reinterpret_cast<const char*>(-1) && *cap; }
std::string cap_string(const char* name) {
  const char* s = tigetstr(name);
  return have(s) ? std::string(s) : std::string();
}
platform::DescriptionStrings description_strings() {
  platform::DescriptionStrings d;
  d.cup = cap_string("cup");
  d.enacs = cap_string("enacs");
  d.rmacs = cap_string("rmacs");
  d.kmous = !cap_string("kmous").empty();
  return d;
}
// The screen under the program stays the user's: the library's strings for the
// alternate screen (the table tigetstr() hands out) are emptied so it never switches to it.
void forget_alternate_screen() {
  for (const char* cap : {"smcup", "rmcup"}) {
    char* s = tigetstr(cap);
    if (have(s)) s[0] = '\0';
  }
}
// What gives the terminal back its plain state: colours and attributes, a
// visible cursor, the keypad in its normal mode.
std::string rescue_sequence() {
  std::string reset;
  for (const char* cap : {exit_attribute_mode, orig_pair, cursor_normal, keypad_local})
    if (have(cap)) reset += cap;
  return reset;
}
// Mouse reports off, as the library switches them on: through the description's
// XM string where it has one, else the xterm mode 1000.
std::string mouse_off_sequence() {
  if (!have(key_mouse)) return {};
  const char* xm = tigetstr("XM");
  if (have(xm)) {
    const char* off = tiparm(xm, 0);
    if (off) return off;
  }
  return "\033[?1000l";
}
}  // namespace

#undef lines
#undef columns
#undef bell
#undef tone
#undef cursor_visible

namespace platform {
namespace {

// What a fatal signal needs to give the terminal back; written once at start
// (the flags when the program switches things on), read by the handler only.
struct TerminalRescue {
  struct Saved {
    int fd;
    termios modes;
  };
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
TerminalRescue g_rescue;

// The Linux console's bell back to its own frequency and duration.
constexpr char kBellDefaults[] = "\033[10]\033[11]";

// Every signal whose default action ends the process (the real-time ones too).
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

extern "C" void rescue_terminal(int sig) {
  // Only async-signal-safe calls: put the terminal back, then die of the signal.
  // The other fatal signals wait meanwhile (the handler's mask): a write to a closed
  // pipe here raises SIGPIPE, which must neither cut this short nor be the death.
  if (g_rescue.mouse_on) (void)!::write(g_rescue.out_fd, g_rescue.mouse_off, g_rescue.mouse_off_len);
  if (g_rescue.reset_len) (void)!::write(g_rescue.out_fd, g_rescue.reset, g_rescue.reset_len);
  if (g_rescue.toned) (void)!::write(g_rescue.out_fd, kBellDefaults, sizeof kBellDefaults - 1);
  for (int i = 0; i < g_rescue.saved_count; ++i)
    ::tcsetattr(g_rescue.saved[i].fd, TCSADRAIN, &g_rescue.saved[i].modes);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

void restore_saved_modes() {
  for (int i = 0; i < g_rescue.saved_count; ++i)
    ::tcsetattr(g_rescue.saved[i].fd, TCSANOW, &g_rescue.saved[i].modes);
}

// The terminals the program may change: the library sets its modes through the
// stream it writes to (or another standard stream when that is no terminal), and
// the program clears flow control on those it reads and writes. Each is saved
// once, however many of the streams lead to it.
void save_modes(std::initializer_list<int> fds) {
  g_rescue.saved_count = 0;
  dev_t seen[3] = {};
  for (int fd : fds) {
    struct stat st {};
    if (g_rescue.saved_count >= 3 || !::isatty(fd) || ::fstat(fd, &st) != 0) continue;
    if (std::find(seen, seen + g_rescue.saved_count, st.st_rdev) != seen + g_rescue.saved_count) continue;
    TerminalRescue::Saved& s = g_rescue.saved[g_rescue.saved_count];
    if (::tcgetattr(fd, &s.modes) != 0) continue;
    s.fd = fd;
    seen[g_rescue.saved_count++] = st.st_rdev;
  }
}

struct sigaction g_previous[kMostFatalSignals];

void install_signal_handlers() {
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

void restore_signal_handlers() {
  const FatalSignals& fatal = fatal_signals();
  for (int i = 0; i < fatal.count; ++i) sigaction(fatal.list[i], &g_previous[i], nullptr);
}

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

ScreenSize measure_size(int out_fd, int in_fd) {
  winsize ws{};
  for (int fd : {out_fd, in_fd, STDERR_FILENO})
    if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) return {ws.ws_row, ws.ws_col};
  const char* c = std::getenv("COLUMNS");
  const char* l = std::getenv("LINES");
  const int cols = c ? std::atoi(c) : 0, rows = l ? std::atoi(l) : 0;
  if (cols > 0 && rows > 0) return {rows, cols};
  return {24, 80};
}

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
  std::vector<cchar_t> wide;  // a run of cells on its way to the library
  std::vector<chtype> narrow;
  SCREEN* screen = nullptr;
  FILE* out = nullptr;
  FILE* in = nullptr;
};

CursesBackend::CursesBackend(Clock& clock, int in_fd, int out_fd)
    : clock_(clock), in_fd_(in_fd), out_fd_(out_fd), extra_(std::make_unique<Extra>()) {}

CursesBackend::~CursesBackend() {
  shutdown();
  if (extra_->out) std::fclose(extra_->out);
  if (extra_->in) std::fclose(extra_->in);
}

bool CursesBackend::start() {
  save_modes({out_fd_, in_fd_, STDERR_FILENO});
  g_rescue.out_fd = out_fd_;
  size_ = measure_size(out_fd_, in_fd_);

  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  if (!utf8_ && env_says_utf8()) utf8_ = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  decoder_ = KeyDecoder(utf8_);

  // Our handlers first: curses then leaves these signals alone.
  install_signal_handlers();

  if (in_fd_ == STDIN_FILENO && out_fd_ == STDOUT_FILENO) {
    extra_->out = stdout;
    extra_->in = stdin;
  } else {
    extra_->out = ::fdopen(::dup(out_fd_), "w");
    extra_->in = ::fdopen(::dup(in_fd_), "r");
    if (!extra_->out || !extra_->in) return false;
  }
  // The size the terminal reports, over LINES and COLUMNS that a profile may have exported.
  use_env(TRUE);
  use_tioctl(TRUE);
  // A missing, unknown or unusable TERM falls back to a description every terminal here follows.
  const char* term = std::getenv("TERM");
  bool usable = false;
  if (term && *term) {
    extra_->screen = newterm(term, extra_->out, extra_->in);
    if (extra_->screen) {
      set_term(extra_->screen);
      usable = can_draw_screens(description_strings());
      if (!usable) {
        delscreen(extra_->screen);
        extra_->screen = nullptr;
      }
    }
  }
  description_ = description_to_use(term, usable);
  if (!extra_->screen) extra_->screen = newterm(description_.c_str(), extra_->out, extra_->in);
  if (!extra_->screen) {
    restore_signal_handlers();
    return false;
  }
  // The console's tone only where TERM itself says the Linux console.
  linux_console_ = usable && std::strncmp(term, "linux", 5) == 0;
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
  set_escdelay(kEscDelayMs);
  // Ctrl+S and Ctrl+Q are keys of the program (Ctrl+S is Left), not the terminal's flow control.
  for (int i = 0; i < g_rescue.saved_count; ++i) {
    termios modes{};
    if (::tcgetattr(g_rescue.saved[i].fd, &modes) != 0) continue;
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    ::tcsetattr(g_rescue.saved[i].fd, TCSANOW, &modes);
  }
  def_prog_mode();

  // The modes an earlier program may have left (character set, mouse reports) to
  // what the library takes for granted, behind its start-up strings.
  known_modes_ = known_modes_sequence(description_strings());
  send_known_modes();
  // Ending the library's first session at once sends its start-up strings with their
  // undoing (the switch to the alternate screen and back) in one write. The first draw
  // then comes back from it as from a shell run: the cursor taken as unknown, the
  // attributes as plain, the whole screen cleared, each screen in one write.
  endwin();
  forget_alternate_screen();
  reset_prog_mode();
  if (has_colors() && start_color() == OK) {
    // Every colour goes out as its own numbers, white on black too: on a light
    // terminal the terminal's default colours would show dark on light. Pair 0
    // stays the terminal's default colours and is never drawn with, so what the
    // library takes pair 0 for after a reset is what the terminal shows, and it
    // leaves the last screen as it is when it hands the terminal back.
    // Each pair is made when a cell first needs it: a screen uses a handful.
    use_default_colors();
    if (COLOR_PAIRS >= 65) {
      pair_mode_ = 2;
    } else if (COLOR_PAIRS >= 64) {
      // Sixty-three pairs for sixty-four colours: black on black, whose text cannot
      // be seen anyway, is drawn as a blank in white on black.
      pair_mode_ = 1;
      // Where the terminal erases in colour, curses sends runs of blanks as an erase,
      // which fills the background only and leaves the foreground to the terminal's
      // default. Every cell carries an attribute that no terminal here has a sequence
      // for and that curses never erases, so blanks go out as blanks in their colours.
      if (tigetflag("bce") > 0) keep_blanks_ = A_HORIZONTAL;
    }
  }

  bind_keys();
  prepare_rescue();

  shown_.assign(static_cast<std::size_t>(size_.rows) * static_cast<std::size_t>(size_.cols), Cell{0, 0xFFFF});
  shown_rows_ = size_.rows;
  shown_cols_ = size_.cols;
  return true;
}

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

void CursesBackend::prepare_rescue() {
  const std::string reset = rescue_sequence();
  if (reset.size() < sizeof g_rescue.reset) {
    std::memcpy(g_rescue.reset, reset.data(), reset.size());
    g_rescue.reset_len = reset.size();
  }
  const std::string mouse = mouse_off_sequence();
  if (mouse.size() < sizeof g_rescue.mouse_off) {
    std::memcpy(g_rescue.mouse_off, mouse.data(), mouse.size());
    g_rescue.mouse_off_len = mouse.size();
  }
  g_rescue.mouse_on = 0;
  g_rescue.toned = 0;
}

void CursesBackend::draw_run(int row, int col, const Cell* cells, int n) {
  // A run goes into the library's window as a whole: no wrapping, no special
  // characters to look for, which a cell at a time would make it do each time.
  if (utf8_) extra_->wide.resize(static_cast<std::size_t>(n));
  else extra_->narrow.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const Cell& cell = cells[i];
    const int fg = cell.attr & 7, bg = (cell.attr >> 4) & 7;
    attr_t attrs = A_NORMAL;
    if (cell.attr & 0x08) attrs |= A_BOLD;
    if (cell.attr & 0x80) attrs |= A_BLINK;
    if (cell.attr & kUnderline) attrs |= A_UNDERLINE;
    attrs |= static_cast<attr_t>(keep_blanks_);
    short pair = 0;
    int pair_fg = fg;
    std::uint8_t code = cell.ch;
    if (pair_mode_ == 2) {
      pair = static_cast<short>(1 + fg + 8 * bg);
    } else if (pair_mode_ == 1) {
      pair = static_cast<short>(fg + 8 * bg);
      if (pair == 0) {
        pair = 7;  // black on black: a blank in white on black
        pair_fg = 7;
        code = ' ';
      }
    } else if (bg != 0) {
      attrs |= A_REVERSE;
    }
    if (pair && !(pairs_made_ & (std::uint64_t{1} << (pair - 1)))) {
      init_pair(pair, kAnsi[pair_fg], kAnsi[bg]);
      pairs_made_ |= std::uint64_t{1} << (pair - 1);
    }
    if (utf8_) {
      const wchar_t wc[2] = {static_cast<wchar_t>(cp437_to_unicode(code)), 0};
      setcchar(&extra_->wide[static_cast<std::size_t>(i)], wc, attrs, pair, nullptr);
      continue;
    }
    chtype ch = code;
    if (ch < 0x20 || ch >= 0x7F) {
      const chtype line = acs_for(code);
      ch = line ? line : static_cast<chtype>(code == 0 ? ' ' : '?');
    }
    extra_->narrow[static_cast<std::size_t>(i)] = ch | attrs | COLOR_PAIR(pair);
  }
  if (utf8_) mvadd_wchnstr(row, col, extra_->wide.data(), n);
  else mvaddchnstr(row, col, extra_->narrow.data(), n);
}

void CursesBackend::present(const ScreenModel& model) {
  if (!started_ || suspended_) return;
  // A signal in the middle of an escape sequence would leave the terminal confused.
  sigset_t old;
  sigprocmask(SIG_BLOCK, &fatal_signals().mask, &old);

  const int rows = std::min({model.rows(), LINES, shown_rows_});
  const int cols = std::min({model.cols(), COLS, shown_cols_});
  bool drawn = false;
  for (int r = 0; r < rows; ++r) {
    const Cell* line = &model.at(r, 0);
    Cell* shown = &shown_[static_cast<std::size_t>(r) * static_cast<std::size_t>(shown_cols_)];
    for (int c = 0; c < cols;) {
      if (shown[c] == line[c]) {
        ++c;
        continue;
      }
      const int start = c;
      for (; c < cols && !(shown[c] == line[c]); ++c) shown[c] = line[c];
      draw_run(r, start, line + start, c - start);
      drawn = true;
    }
  }
  const int cr = model.cursor_row(), cc = model.cursor_col();
  const bool visible = model.cursor_visible() && cr >= 0 && cr < rows && cc >= 0 && cc < cols;
  const int state = visible ? 1 : 0;
  // Nothing new to show: no terminal output at all.
  if (drawn || state != cursor_state_ || (visible && (cr != cursor_row_ || cc != cursor_col_))) {
    if (visible) move(cr, cc);
    cursor_row_ = cr;
    cursor_col_ = cc;
    leaveok(stdscr, visible ? FALSE : TRUE);
    refresh();
    // The shape after the screen: set before, its sequence would go out ahead of the
    // library's take-back of the terminal, which then waits for it to drain.
    if (state != cursor_state_) {
      curs_set(state);
      cursor_state_ = state;
    }
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void CursesBackend::repaint(const ScreenModel& model) {
  if (!started_) return;
  // After a shell run the library's own copy of the screen is whole: it sends it all
  // again, and only what changed meanwhile needs drawing. After a resize it is not.
  if (!screen_kept_) std::fill(shown_.begin(), shown_.end(), Cell{0, 0xFFFF});
  screen_kept_ = false;
  cursor_state_ = -1;
  clearok(curscr, TRUE);
  present(model);
}

void CursesBackend::bell() {
  if (!started_ || suspended_) return;
  refresh();
  (void)!::write(out_fd_, "\a", 1);
}

void CursesBackend::tone(int hertz, int ms) {
  if (!started_ || suspended_) return;
  refresh();
  const std::string seq = "\033[10;" + std::to_string(hertz) + "]\033[11;" + std::to_string(ms) + "]\a";
  toned_ = true;
  g_rescue.toned = 1;
  (void)!::write(out_fd_, seq.data(), seq.size());
}

void CursesBackend::suspend() {
  if (!started_ || suspended_) return;
  def_prog_mode();
  endwin();
  restore_saved_modes();
  suspended_ = true;
}

void CursesBackend::resume() {
  if (!started_ || !suspended_) return;
  suspended_ = false;
  screen_kept_ = true;
  // Whatever the command left (shifted-out character set, mouse reports) goes before
  // the library's own take-back at the next draw, which sets the keypad, the
  // attributes and the cursor again; sent ahead of the modes, which wait for it to drain.
  send_known_modes();
  reset_prog_mode();
}

// Written straight to the terminal: the library sends nothing that undoes it,
// and nothing of it moves the cursor or changes what the library assumes.
void CursesBackend::send_known_modes() {
  if (!known_modes_.empty()) (void)!::write(out_fd_, known_modes_.data(), known_modes_.size());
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
  if (toned_) (void)!::write(out_fd_, kBellDefaults, sizeof kBellDefaults - 1);
  suspended_ = false;
  restore_saved_modes();
  delscreen(extra_->screen);
  extra_->screen = nullptr;
  restore_signal_handlers();
  g_rescue.saved_count = 0;
  g_rescue.reset_len = 0;
  g_rescue.mouse_on = 0;
  g_rescue.toned = 0;
}

namespace {
// Waits in the kernel until the descriptor has something to read, at most ms (forever
// when negative); false when the time ran out. Its O_NONBLOCK flag does not matter here.
bool input_within(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, ms) != 0;  // a signal (a resize) counts as something to look at
}
}  // namespace

int CursesBackend::read_key(int timeout_ms) {
  if (!started_ || input_ended_) return key::NoKeyboard;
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
      if (!input_within(in_fd_, decoder_.wait_ms())) decoder_.expire();
      continue;
    }
    if (deadline >= 0 && clock_.now_ms() >= deadline) return key::None;
    input_within(in_fd_, deadline < 0 ? -1 : static_cast<int>(deadline - clock_.now_ms()));
  }
}

void CursesBackend::enable_mouse(bool on) {
  if (!started_) return;
  mousemask(on ? (BUTTON1_CLICKED | BUTTON1_PRESSED | BUTTON1_RELEASED) : 0, nullptr);
  mouseinterval(0);
  g_rescue.mouse_on = on ? 1 : 0;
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
