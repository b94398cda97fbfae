#pragma once
#include <string>
#include <vector>

#include "platform/terminal/backend.hpp"
#include "platform/terminal/console.hpp"
#include "platform/terminal/screen_model.hpp"
#include "support/fakes.hpp"

namespace testing_support {

// A terminal with no screen that keeps what reached it: every screen it was
// sent, each status-row text that showed, the order of screens and bells, and
// the length of every tone.
class RecordingBackend : public platform::NullBackend {
 public:
  using NullBackend::NullBackend;
  void present(const platform::ScreenModel& m) override;
  void repaint(const platform::ScreenModel& m) override;
  void bell() override;
  void tone(int hertz, int ms) override;

  std::vector<platform::ScreenModel> screens;
  // Row 24 trimmed, each time it changed to a text that is not blank.
  std::vector<std::string> status_texts;
  std::vector<std::string> events;  // "screen" and "bell"
  std::vector<int> tones_ms;

 private:
  void record(const platform::ScreenModel& m);
};

// The console of a unit test on the fakes, installed for the test's duration,
// with the program-wide variables and switches as before the start-up, then the
// start-up's own platform flags and colour set. The shell is the recording one
// unless the test hands it another (a real shell, for instance).
class TestConsole {
 public:
  explicit TestConsole(platform::ScreenSize size = {25, 80}, platform::ShellRunner* other_shell = nullptr);
  explicit TestConsole(platform::ShellRunner* other_shell) : TestConsole({25, 80}, other_shell) {}
  ~TestConsole();
  TestConsole(const TestConsole&) = delete;
  TestConsole& operator=(const TestConsole&) = delete;

  const platform::ScreenModel& model() { return console.model(); }
  // The last screen the terminal was sent; a test whose program showed none fails
  // (and gets a blank screen to go on with).
  const platform::ScreenModel& last_shown();

  // Cells as their bytes.
  static std::string text(const platform::ScreenModel& m, int row, int col, int len);
  std::string row_text(int row) { return text(model(), row, 0, model().cols()); }
  std::string row_text(int row, int col, int len) { return text(model(), row, col, len); }
  std::string status_row() { return row_text(24); }
  platform::Attr attr(int row, int col) { return model().at(row, col).attr & 0xFF; }
  std::vector<platform::Cell> row_cells(int row);

  // A region as lines of text, frame characters drawn as + - | (and = for double lines).
  static std::string picture(const platform::ScreenModel& m, int top, int left, int bottom, int right);
  std::string picture(int top, int left, int bottom, int right) { return picture(model(), top, left, bottom, right); }
  std::string picture() { return picture(0, 0, model().max_row(), model().max_col()); }
  // A region's colours as lines, each cell as the letter the legend gives its
  // attribute ("?" for one the legend lacks).
  struct Colour {
    platform::Attr attr;
    char letter;
  };
  std::string colours(int top, int left, int bottom, int right, const std::vector<Colour>& legend);

  // The lines of text inside a message box now on the screen (cells in its
  // bright white on red, frame characters left out), each trimmed of blanks.
  std::vector<std::string> box_lines();
  // The box's lines joined by one blank: the message as it was before wrapping.
  std::string box_text();

  FakeClock clock;
  RecordingBackend backend;
  ScriptedKeys keys;
  RecordingShell shell;
  platform::Console console;
};

// Fills the screen with a pattern in white on black, so untouched cells show.
void fill_screen(platform::Console& c, char ch = '.');

}  // namespace testing_support
