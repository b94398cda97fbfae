// The screen through the terminal's changes of size: the model keeps the 25x80
// layout (and all of a larger terminal) whatever the terminal shows, and every
// change is followed by the whole model again, at the size the terminal has then.
#include <gtest/gtest.h>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/terminal/console.hpp"
#include "platform/terminal/keys.hpp"
#include "support/pty_terminal.hpp"
#include "support/test_console.hpp"

namespace key = platform::key;
using platform::Cell;
using platform::ScreenModel;
using testing_support::PtyTerminal;
using testing_support::ScopedEnv;
using testing_support::TestConsole;

namespace {

const std::string kQuestion = "Confirma os Dados ? (S/N)";
constexpr platform::Attr kStatus = 0x3F;

void show_question(TestConsole& t) {
  t.console.set_pos(24, 26);
  t.console.write(kQuestion, "w+/3");
}

void expect_question(const ScreenModel& m, const std::string& what) {
  EXPECT_EQ(TestConsole::text(m, 24, 26, 25), kQuestion) << what;
  EXPECT_EQ(m.at(24, 26).attr & 0xFF, kStatus) << what;
}

TEST(ScreenSize, ASmallerTerminalLeavesTheLayoutWholeInTheModel) {
  TestConsole t({12, 40});
  ASSERT_EQ(t.model().rows(), 25);
  ASSERT_EQ(t.model().cols(), 80);
  show_question(t);
  t.console.write_at(23, 78, "abc");  // cut at the layout's last column, not the terminal's
  expect_question(t.model(), "written outside the terminal");
  EXPECT_EQ(t.row_text(23, 78, 2), "ab");
  // The whole-screen save, as before the launch, holds it too.
  const platform::SavedRegion saved = t.console.save_all();
  t.console.clear();
  t.console.restore_all(saved);
  expect_question(t.model(), "after a whole-screen save and restore");
}

TEST(ScreenSize, AWaitRepaintsTheWholeModelAtTheSizeTheTerminalGrewTo) {
  TestConsole t({24, 80});
  show_question(t);
  t.keys.type(key::Resize, 1000);
  // The terminal has its new size by the time its change is read.
  t.keys.on_wait = [&] {
    if (t.keys.waits == 0) t.backend.size_ = {30, 100};
  };
  EXPECT_EQ(t.console.inkey(4), 0);  // no key: the wait takes its whole time
  EXPECT_EQ(t.clock.now, 4000);
  ASSERT_EQ(t.backend.repaints, 1);
  const ScreenModel& shown = t.last_shown();
  ASSERT_EQ(shown.rows(), 30);
  ASSERT_EQ(shown.cols(), 100);
  expect_question(shown, "grown");
  for (const auto& [r, c] : {std::pair{29, 99}, std::pair{0, 80}, std::pair{25, 0}})
    EXPECT_EQ(shown.at(r, c), (Cell{' ', 0x07})) << r << "," << c;
}

TEST(ScreenSize, ShrunkAndGrownAgainTheTerminalGetsEverythingBack) {
  TestConsole t;
  show_question(t);
  t.keys.type(key::Resize, 1000);
  t.keys.type(key::Resize, 2000);
  t.keys.type('S', 3000);
  t.keys.on_wait = [&] {
    if (t.keys.waits == 0) t.backend.size_ = {12, 40};
    if (t.keys.waits == 1) t.backend.size_ = {25, 80};
  };
  EXPECT_EQ(t.console.inkey(0), 'S');
  ASSERT_EQ(t.backend.repaints, 2);
  EXPECT_EQ(t.model().rows(), 25);
  EXPECT_EQ(t.model().cols(), 80);
  expect_question(t.backend.screens.back(), "grown again");
}

TEST(ScreenSize, AChangeOutsideAKeyWaitShowsWithTheNextDrawing) {
  // A tone, a copy or a command reads no key: what comes next repaints at the new size.
  TestConsole t({24, 80});
  show_question(t);
  t.console.flush();
  t.backend.resize({25, 80});
  t.console.tone(900, 1);
  EXPECT_EQ(t.backend.repaints, 1);
  expect_question(t.last_shown(), "after the tone");
  const int presents = t.backend.presents;
  t.console.flush();  // nothing new: nothing sent
  EXPECT_EQ(t.backend.presents, presents);
  EXPECT_EQ(t.backend.repaints, 1);

  t.shell.on_run = [&](const std::string&) { t.backend.resize({30, 100}); };
  t.console.run_shell("true");
  EXPECT_EQ(t.last_shown().rows(), 30);
  EXPECT_EQ(t.last_shown().cols(), 100);
  expect_question(t.last_shown(), "after a command");
}

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

// Whether the cell at (row, col) of a model larger than any terminal here went out.
bool drew_cell(PtyTerminal& t, int row, int col) {
  ScreenModel m(31, 101);
  m.at(row, col) = Cell{'Z', 0x07};
  t.backend().present(m);
  return t.output().find('Z') != std::string::npos;
}

TEST(TerminalSize, AsReportedElseFromColumnsAndLinesElse80By24) {
  const struct {
    unsigned short rows, cols;  // what the terminal reports
    const char *lines, *columns;
    int want_rows, want_cols;
  } cases[] = {
      {0, 0, nullptr, nullptr, 24, 80},  // a serial line
      {0, 0, "25", "80", 25, 80},
      {0, 0, "0", "0", 24, 80},
      {0, 0, "30", nullptr, 24, 80},  // half a size is none
      {30, 100, "24", "80", 30, 100},  // exported for another terminal
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.rows) + "x" + std::to_string(c.cols) + " LINES=" +
                             (c.lines ? c.lines : "-") + " COLUMNS=" + (c.columns ? c.columns : "-");
    ScopedEnv lines("LINES", c.lines), columns("COLUMNS", c.columns);
    PtyTerminal t("xterm-256color", c.rows, c.cols);
    ASSERT_TRUE(t.started()) << what;
    EXPECT_EQ(t.backend().size().rows, c.want_rows) << what;
    EXPECT_EQ(t.backend().size().cols, c.want_cols) << what;
    EXPECT_EQ(LINES, c.want_rows) << what;
    EXPECT_EQ(COLS, c.want_cols) << what;
    // The last row goes out, and one beyond it does not.
    EXPECT_TRUE(drew_cell(t, c.want_rows - 1, 0)) << what;
    EXPECT_FALSE(drew_cell(t, c.want_rows, 0)) << what;
    // A command started now gets the variables as the program got them.
    EXPECT_EQ(env("LINES"), c.lines ? std::optional<std::string>(c.lines) : std::nullopt) << what;
    EXPECT_EQ(env("COLUMNS"), c.columns ? std::optional<std::string>(c.columns) : std::nullopt) << what;
  }
}

TEST(TerminalSize, AResizeEndsAKeyWaitAndTheDrawingFollowsIt) {
  PtyTerminal t("xterm-256color", 24, 80);
  ASSERT_TRUE(t.started());
  for (const auto& [rows, cols] : {std::pair{30, 100}, std::pair{12, 40}, std::pair{25, 80}}) {
    t.resize(static_cast<unsigned short>(rows), static_cast<unsigned short>(cols));
    EXPECT_EQ(t.backend().read_key(10000), key::Resize) << rows << "x" << cols;
    EXPECT_EQ(t.backend().size().rows, rows);
    EXPECT_EQ(t.backend().size().cols, cols);
    EXPECT_TRUE(drew_cell(t, rows - 1, cols - 1)) << rows << "x" << cols;
    EXPECT_FALSE(drew_cell(t, rows - 1, cols)) << rows << "x" << cols;
  }
  EXPECT_EQ(t.backend().read_key(0), key::None);  // one change, one repaint
}

// A clock that tells of a change of size at its n-th reading once armed: a window
// resized at any moment of a key wait, also right after the wait has looked for one.
class ResizingClock final : public platform::Clock {
 public:
  void arm(int at) {
    at_ = at;
    reads_ = 0;
  }
  std::int64_t now_ms() override {
    if (++reads_ == at_) ::raise(SIGWINCH);
    return real_.now_ms();
  }
  void sleep_ms(std::int64_t ms) override { real_.sleep_ms(ms); }
  std::time_t wall_time() override { return real_.wall_time(); }

 private:
  platform::SystemClock real_;
  int at_ = 0, reads_ = 0;
};

TEST(TerminalSize, AResizeAtAnyMomentOfAKeyWaitEndsItAtOnce) {
  // The clock's readings before the wait sleeps: for its end, and, after it has looked
  // for a change of size and for input, for the time left.
  for (int at = 1; at <= 2; ++at) {
    ResizingClock clock;
    PtyTerminal t("xterm-256color", 25, 80, PtyTerminal::Keyboard::Terminal, &clock);
    ASSERT_TRUE(t.started());
    clock.arm(at);
    // Missed, the change would wait for a key or the end of the time: only a failing
    // case waits out this generous limit.
    constexpr int kLimitMs = 20000;
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(t.backend().read_key(kLimitMs), key::Resize) << "at the clock's reading " << at;
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(kLimitMs / 2))
        << "at the clock's reading " << at << ": the wait ran its time";
  }
}

}  // namespace
