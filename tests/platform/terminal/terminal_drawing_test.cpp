// What the drawing sends to a real terminal (a pseudo-terminal under the real
// description): the colours each character goes out in, and the terminal taken
// back after a command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/clock.hpp"
#include "platform/process/shell.hpp"
#include "platform/terminal/console.hpp"
#include "support/pty_terminal.hpp"
#include "support/terminfo_strings.hpp"

using platform::Cell;
using platform::ScreenModel;
using testing_support::PtyTerminal;

namespace {

// A printable character as it went out, with the ANSI colours then in force (0: the default).
struct Sent {
  char ch;
  int fg, bg;
};

// Follows the colour sequences of the output; other sequences are passed over.
std::vector<Sent> sent_characters(const std::string& out) {
  std::vector<Sent> sent;
  int fg = 0, bg = 0;
  for (std::size_t i = 0; i < out.size();) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c == 033 && i + 1 < out.size() && out[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < out.size() && (out[end] < 0x40 || out[end] > 0x7E)) ++end;
      if (end < out.size() && out[end] == 'm') {
        const std::string params = out.substr(i + 2, end - i - 2) + ";";
        for (std::size_t p = 0, q; (q = params.find(';', p)) != std::string::npos; p = q + 1) {
          const int n = q > p ? std::stoi(params.substr(p, q - p)) : 0;
          if (n == 0) fg = bg = 0;
          else if ((n >= 30 && n <= 37) || n == 39) fg = n == 39 ? 0 : n;
          else if ((n >= 40 && n <= 47) || n == 49) bg = n == 49 ? 0 : n;
        }
      }
      i = end + 1;
    } else if (c == 033) {
      i += i + 1 < out.size() && (out[i + 1] == '(' || out[i + 1] == ')') ? 3 : 2;
    } else {
      if (c >= 0x20 && c < 0x7F) sent.push_back({static_cast<char>(c), fg, bg});
      ++i;
    }
  }
  return sent;
}

// Sixty-four colours in sixty-three pairs: black on black is drawn with white on
// black's pair, which must be made with white on black's colours whichever comes first.
TEST(TerminalDrawing, OnSixtyFourPairsWhiteOnBlackAfterBlackOnBlackStaysWhiteOnBlack) {
  for (const char* term : {"screen", "linux"}) {
    PtyTerminal t(term);
    ASSERT_TRUE(t.started()) << term;
    ScreenModel m(25, 80);
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) m.at(r, c) = Cell{' ', 0x00};
    t.backend().present(m);
    m.at(3, 4) = Cell{'x', 0x07};
    t.backend().present(m);
    int found = 0;
    for (const Sent& s : sent_characters(t.output())) {
      if (s.ch != 'x') continue;
      ++found;
      EXPECT_EQ(s.fg, 37) << term;
      EXPECT_EQ(s.bg, 40) << term;
    }
    EXPECT_EQ(found, 1) << term;
  }
}

// The part of a terminal's state that it saves with its cursor (DECSC, and xterm's
// switch to the alternate screen, which restores it on the way back): the character
// sets in G0 and G1, which of them is in use, and origin mode.
class SavedCursorState {
 public:
  struct State {
    bool g1_in_use = false;
    char g0 = 'B', g1 = 'B';  // B plain text, 0 line drawing
    bool origin = false;
  };
  explicit SavedCursorState(State now) : now_(now), saved_(now) {}

  void feed(const std::string& out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
      const char c = out[i];
      if (c == '\016') now_.g1_in_use = true;
      if (c == '\017') now_.g1_in_use = false;
      if (c != '\033' || i + 1 >= out.size()) continue;
      const char next = out[++i];
      if ((next == '(' || next == ')') && i + 1 < out.size()) (next == '(' ? now_.g0 : now_.g1) = out[++i];
      if (next == '7') saved_ = now_;
      if (next == '8') now_ = saved_;
      if (next == '[' && i + 1 < out.size() && out[i + 1] == '?') private_mode(out, i);
    }
  }
  bool plain_text() const { return (now_.g1_in_use ? now_.g1 : now_.g0) == 'B'; }
  bool origin() const { return now_.origin; }

 private:
  // ESC [ ? n ; n ... h or l, from the '[' at i; i ends on the final byte.
  void private_mode(const std::string& out, std::size_t& i) {
    std::size_t end = i + 2;
    while (end < out.size() && (out[end] == ';' || (out[end] >= '0' && out[end] <= '9'))) ++end;
    if (end >= out.size()) return;
    const bool set = out[end] == 'h';
    const std::string params = out.substr(i + 2, end - i - 2) + ";";
    i = end;
    if (!set && out[end] != 'l') return;
    for (std::size_t p = 0, q; (q = params.find(';', p)) != std::string::npos; p = q + 1) {
      const std::string n = params.substr(p, q - p);
      if (n == "6") now_.origin = set;
      if (n == "1048" || n == "1049") set ? void(saved_ = now_) : void(now_ = saved_);
    }
  }
  State now_, saved_;
};

// An earlier program left line drawing in use and origin mode on. What the start sets
// them to must outlive the library's own switch into the alternate screen and back.
TEST(TerminalDrawing, TheStartLeavesPlainTextAndNoOriginModeWhereTheAlternateScreenKeepsThem) {
  for (const char* term : {"xterm-256color", "screen", "tmux-256color"}) {
    PtyTerminal t(term);
    ASSERT_TRUE(t.started()) << term;
    ScreenModel m(25, 80);
    m.at(0, 0) = Cell{'x', 0x07};
    t.backend().present(m);
    SavedCursorState terminal({.g1_in_use = true, .g1 = '0', .origin = true});
    terminal.feed(t.start_output() + t.output());
    EXPECT_TRUE(terminal.plain_text()) << term << ": text goes out as line drawing";
    EXPECT_FALSE(terminal.origin()) << term;
  }
}

// A command may leave the cursor hidden or shown: right after it, the terminal has
// the cursor as the screen has it, also when nothing else on the screen changed.
TEST(TerminalDrawing, AfterACommandTheCursorIsAsTheScreenHasIt) {
  const struct {
    bool visible;
    const char* command_sends;
    const char* cap;  // what the terminal must get after the command
  } cases[] = {
      {true, "\\033[?25l", "cnorm"},
      {false, "\\033[?25h", "civis"},
  };
  for (const auto& c : cases) {
    PtyTerminal t("xterm-256color");
    ASSERT_TRUE(t.started());
    platform::SystemClock clock;
    platform::PosixShell shell;
    platform::Console console(t.backend(), t.backend(), clock, shell);
    console.write_at(3, 4, "screen");
    console.set_cursor(c.visible);
    console.flush();
    t.output();
    console.run_shell(std::string("printf '") + c.command_sends + "' > " + t.slave_name());
    const std::string out = t.output();
    const std::string from_command = c.visible ? "\033[?25l" : "\033[?25h";
    const auto command_at = out.find(from_command);
    ASSERT_NE(command_at, std::string::npos) << "the command's output did not come";
    const std::string wanted = testing_support::terminfo_string(c.cap);
    ASSERT_FALSE(wanted.empty()) << c.cap;
    EXPECT_NE(out.find(wanted, command_at + from_command.size()), std::string::npos) << c.cap;
  }
}

}  // namespace
