#include "platform/terminal/curses_backend.hpp"
// Before term.h, whose capability macros would take over ordinary names.
#include "platform/terminal/curses_caps.hpp"
#include "platform/terminal/terminal_modes.hpp"
#include "platform/terminal/terminal_rescue.hpp"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <algorithm>
#include <csignal>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/terminal/cp437.hpp"

// The library's own output buffer, which leaves with its next write and in order with
// what the library sends itself: exported by the library (since 5.0) though its headers
// do not name it. putp() goes through the C library's stdout instead, a write of its own.
extern "C" int _nc_outch(int);

namespace {
using platform::have;

void to_library(const char* s) {
  if (have(s)) tputs(s, 1, _nc_outch);
}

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
  d.rmcup = cap_string("rmcup");
  if (const char* csr = tigetstr("csr"); have(csr) && LINES > 0) {
    if (const char* whole = tiparm(csr, 0, LINES - 1)) d.full_scroll_region = whole;
  }
  d.am = tigetflag("am") > 0;
  d.smam = cap_string("smam");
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

// The size as the terminal reports it; one that reports none (a serial line, a
// pseudo-terminal of 0 by 0) has the size that COLUMNS and LINES give, else 80x24.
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

// A change of size only marks itself: the next wait or drawing takes it in.
volatile sig_atomic_t g_size_changed = 0;
extern "C" void note_size_change(int) { g_size_changed = 1; }
struct sigaction g_previous_winch {};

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
  rescue::wait_for_foreground({out_fd_, in_fd_, STDERR_FILENO});
  rescue::save_modes({out_fd_, in_fd_, STDERR_FILENO});
  rescue::set_output(out_fd_);
  // Ours before the library's start, which then leaves resizes to us: it would take
  // the description's size for a terminal that reports none. What it interrupts (a
  // copy's reads and writes, the wait for a command) goes on.
  struct sigaction winch {};
  winch.sa_handler = note_size_change;
  winch.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &winch, &g_previous_winch);
  g_size_changed = 0;
  size_ = measure_size(out_fd_, in_fd_);

  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  if (!utf8_ && env_says_utf8()) utf8_ = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  decoder_ = KeyDecoder(utf8_);

  // Our handlers first: curses then leaves these signals alone.
  rescue::install();

  if (in_fd_ == STDIN_FILENO && out_fd_ == STDOUT_FILENO) {
    extra_->out = stdout;
    extra_->in = stdin;
  } else {
    extra_->out = ::fdopen(::dup(out_fd_), "w");
    extra_->in = ::fdopen(::dup(in_fd_), "r");
    if (!extra_->out || !extra_->in) return false;
  }
  // The size the terminal reports, over LINES and COLUMNS that a profile may have
  // exported, and those left as they are for the commands the program runs.
  use_env(FALSE);
  use_tioctl(TRUE);
  // A missing, unknown or unusable TERM falls back to a description every terminal here follows.
  const char* term = std::getenv("TERM");
  bool usable = false;
  if (term && *term) {
    extra_->screen = newterm(term, extra_->out, extra_->in);
    if (extra_->screen) {
      set_term(extra_->screen);
      DescriptionStrings d;
      d.cup = cap_string("cup");
      usable = can_draw_screens(d);
      if (!usable) {
        // Its start-up strings go out as it is dropped (the switch to the alternate
        // screen); the start of the description in use leaves the alternate screen.
        delscreen(extra_->screen);
        extra_->screen = nullptr;
      }
    }
  }
  description_ = description_to_use(term, usable);
  if (!extra_->screen) extra_->screen = newterm(description_.c_str(), extra_->out, extra_->in);
  if (!extra_->screen) {
    rescue::uninstall();
    sigaction(SIGWINCH, &g_previous_winch, nullptr);
    return false;
  }
  // The console's tone only where TERM itself says the Linux console.
  linux_console_ = usable && std::strncmp(term, "linux", 5) == 0;
  set_term(extra_->screen);
  started_ = true;
  // Where the terminal reports no size the library has taken the description's.
  if (LINES != size_.rows || COLS != size_.cols) resize_term(size_.rows, size_.cols);

  // Modes first, while nothing waits to be written: each change of them waits
  // until the terminal has taken all output so far.
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  set_escdelay(kEscDelayMs);
  // Ctrl+S and Ctrl+Q are keys of the program (Ctrl+S is Left), not the terminal's flow control.
  for (int i = 0; i < rescue::saved_count(); ++i) {
    termios modes{};
    if (::tcgetattr(rescue::saved_fd(i), &modes) != 0) continue;
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    ::tcsetattr(rescue::saved_fd(i), TCSANOW, &modes);
  }
  def_prog_mode();

  const DescriptionStrings strings = description_strings();
  after_command_modes_ = after_command_sequence(strings);
  // Ending the library's first session at once sends its start-up strings and their
  // undoing (the switch to the alternate screen and back) in one write. The first draw
  // then comes back from it as from a shell run: the cursor taken as unknown, the
  // attributes as plain, the whole screen cleared, each screen in one write.
  endwin();
  forget_alternate_screen();
  reset_prog_mode();
  // The modes an earlier program may have left (the alternate screen, character set,
  // mouse reports, origin mode, no wrapping) to what the library takes for granted, with
  // the first draw. Not before the way out of the alternate screen just sent: where that
  // restores the saved cursor (xterm), it restores the character sets and origin mode too.
  send_modes(known_modes_sequence(strings));
  if (has_colors() && start_color() == OK) {
    // Every colour goes out as its own numbers, white on black too: on a light
    // terminal the terminal's default colours would show dark on light. Pair 0
    // stays the terminal's default colours and is never drawn with, so what the
    // library takes pair 0 for after a reset is what the terminal shows, and it
    // leaves the last screen as it is when it hands the terminal back.
    // Each pair is made when a cell first needs it: a screen uses a handful.
    // The first drawing clears the terminal anyway: the library need not look for
    // the cells of a changed pair on the screen it had.
    clearok(curscr, TRUE);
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

  prepare_rescue();

  forget_shown();
  return true;
}

// Nothing on the terminal is taken as known: the next drawing sends every cell.
void CursesBackend::forget_shown() {
  whole_ = true;
  kept_ = false;
  shown_.assign(static_cast<std::size_t>(size_.rows) * static_cast<std::size_t>(size_.cols), Cell{0, 0xFFFF});
  shown_rows_ = size_.rows;
  shown_cols_ = size_.cols;
}

bool CursesBackend::resized() {
  if (!started_ || suspended_ || !g_size_changed) return false;
  g_size_changed = 0;
  size_ = measure_size(out_fd_, in_fd_);
  if (LINES != size_.rows || COLS != size_.cols) resize_term(size_.rows, size_.cols);
  // Also at the same size: shrunk and grown again, the terminal may have dropped what it showed.
  forget_shown();
  screen_kept_ = false;
  return true;
}

void CursesBackend::prepare_rescue() {
  rescue::set_reset(rescue_sequence());
  rescue::set_mouse_off(mouse_off_sequence());
  rescue::set_mouse_on(false);
}

// How the library shows a cell: its attributes, its colour pair (made when first
// needed) and the code to show.
CursesBackend::Look CursesBackend::look_of(const Cell& cell) {
  const int fg = cell.attr & 7, bg = (cell.attr >> 4) & 7;
  Look look;
  look.code = cell.ch;
  if (cell.attr & 0x08) look.attrs |= A_BOLD;
  if (cell.attr & 0x80) look.attrs |= A_BLINK;
  if (cell.attr & kUnderline) look.attrs |= A_UNDERLINE;
  look.attrs |= static_cast<attr_t>(keep_blanks_);
  int pair_fg = fg;
  if (pair_mode_ == 2) {
    look.pair = static_cast<short>(1 + fg + 8 * bg);
  } else if (pair_mode_ == 1) {
    look.pair = static_cast<short>(fg + 8 * bg);
    if (look.pair == 0) {
      look.pair = 7;  // black on black: a blank in white on black
      pair_fg = 7;
      look.code = ' ';
    }
  } else if (bg != 0) {
    look.attrs |= A_REVERSE;
  }
  if (look.pair && !(pairs_made_ & (std::uint64_t{1} << (look.pair - 1)))) {
    init_pair(look.pair, kAnsi[pair_fg], kAnsi[bg]);
    pairs_made_ |= std::uint64_t{1} << (look.pair - 1);
  }
  return look;
}

void CursesBackend::draw_run(int row, int col, const Cell* cells, int n) {
  // A run goes into the library's window as a whole: no wrapping, no special
  // characters to look for, which a cell at a time would make it do each time.
  if (utf8_) extra_->wide.resize(static_cast<std::size_t>(n));
  else extra_->narrow.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const Look look = look_of(cells[i]);
    const attr_t attrs = look.attrs;
    const short pair = look.pair;
    const std::uint8_t code = look.code;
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

// A screen sent whole starts from the library's window erased to the commonest blank,
// so that only the other cells go to the library one by one. Where that blank is a
// colour and nothing else, the library's clear of the terminal leaves each cell just
// as the erased window has it, so a row that holds nothing else is not sent at all.
void CursesBackend::erase_to_commonest_blank(const ScreenModel& model, int rows, int cols, bool kept) {
  // Counted a run of equal cells at a time: most rows are one or two runs.
  int count[256] = {};
  for (int r = 0; r < rows; ++r) {
    const Cell* line = &model.at(r, 0);
    for (int c = 0; c < cols;) {
      const Cell first = line[c];
      const int start = c;
      while (++c < cols && line[c] == first) {
      }
      if (first.ch == ' ' && first.attr < 256) count[first.attr] += c - start;
    }
  }
  int commonest = 0;
  for (int a = 1; a < 256; ++a)
    if (count[a] > count[commonest]) commonest = a;
  if (count[commonest] == 0) return;
  const Cell blank{' ', static_cast<Attr>(commonest)};
  // Taken back after a shell run, the window still holds the screen, erased to this blank.
  if (kept && erased_ == blank) return;
  const Look look = look_of(blank);
  if ((look.attrs & ~A_COLOR) != 0) return;  // bold or kept blanks: the library would clear them otherwise
  // As the library's clear leaves a cell: the pair in the attributes alone.
  cchar_t erased{};
  erased.attr = COLOR_PAIR(look.pair);
  erased.chars[0] = L' ';
  wbkgrndset(stdscr, &erased);
  werase(stdscr);
  erased_ = blank;
  for (int r = 0; r < rows; ++r)
    std::fill_n(&shown_[static_cast<std::size_t>(r) * static_cast<std::size_t>(shown_cols_)], cols, blank);
}

void CursesBackend::present(const ScreenModel& model) {
  if (!started_ || suspended_) return;
  // A signal in the middle of an escape sequence would leave the terminal confused.
  sigset_t old;
  sigprocmask(SIG_BLOCK, &rescue::fatal_mask(), &old);

  const int rows = std::min({model.rows(), LINES, shown_rows_});
  const int cols = std::min({model.cols(), COLS, shown_cols_});
  bool drawn = false;
  if (whole_) {
    whole_ = false;
    erase_to_commonest_blank(model, rows, cols, kept_);
    drawn = true;
  }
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
    // A shape set through curs_set() goes out on its own (see set_cursor_shape()):
    // hidden before the screen, shown after it, so it is never seen where the drawing passes.
    const bool shape_changed = state != cursor_state_;
    const bool shown_after = shape_changed && state == 1 && cursor_told_;
    if (shape_changed && !shown_after) set_cursor_shape(state == 1);
    cursor_state_ = state;
    refresh();
    if (shown_after) set_cursor_shape(true);
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void CursesBackend::repaint(const ScreenModel& model) {
  if (!started_) return;
  // After a shell run the library's own copy of the screen is whole: it sends it all
  // again, and only what changed meanwhile needs drawing. After a resize it is not.
  kept_ = screen_kept_;
  if (!screen_kept_) forget_shown();
  whole_ = true;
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
  rescue::set_toned();
  (void)!::write(out_fd_, seq.data(), seq.size());
}

void CursesBackend::suspend() {
  if (!started_ || suspended_) return;
  def_prog_mode();
  show_cursor();
  endwin();
  give_bell_back();
  rescue::restore_modes();
  suspended_ = true;
}

void CursesBackend::resume() {
  if (!started_ || !suspended_) return;
  suspended_ = false;
  screen_kept_ = true;
  // Whatever the command left (the alternate screen, shifted-out character set, mouse
  // reports, origin mode, no wrapping) goes, in the library's next write, before its
  // own take-back, which sets the keypad, the attributes and the cursor again and takes
  // the cursor's place as unknown.
  send_modes(after_command_modes_);
  reset_prog_mode();
}

// Through the library's output, with its next write: it sends nothing that undoes
// them, and they go where it takes the cursor's place as unknown.
void CursesBackend::send_modes(const std::string& modes) { to_library(modes.c_str()); }

// Until the cursor is first hidden, its shape goes with the screen's own write, which
// the library's curs_set() would not: it writes the shape alone, and again each time it
// takes the terminal back. Once hidden, the shape goes through curs_set(): the library's
// own stop on Ctrl+Z shows the cursor to the shell and hides it again after fg only
// when it knows the cursor is hidden.
void CursesBackend::set_cursor_shape(bool visible) {
  if (visible && !cursor_told_) {
    to_library(cursor_normal);
    return;
  }
  curs_set(visible ? 1 : 0);
  cursor_told_ = true;
}

// The cursor as the user's shell expects it, with the library's next write.
void CursesBackend::show_cursor() {
  if (cursor_state_ != 1) set_cursor_shape(true);
  cursor_state_ = 1;
}

// The console's bell with its own frequency and duration, for a command or the user's
// shell: every tone sets them again.
void CursesBackend::give_bell_back() {
  if (toned_) (void)!::write(out_fd_, rescue::kBellDefaults.data(), rescue::kBellDefaults.size());
  toned_ = false;
}

void CursesBackend::shutdown() {
  if (!started_) return;
  started_ = false;
  if (!suspended_) {
    show_cursor();
    endwin();
  }
  give_bell_back();
  suspended_ = false;
  rescue::restore_modes();
  delscreen(extra_->screen);
  extra_->screen = nullptr;
  rescue::uninstall();
  sigaction(SIGWINCH, &g_previous_winch, nullptr);
}

}  // namespace platform
