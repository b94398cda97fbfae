#pragma once
#include <string>
#include <vector>

#include "globals/globals.hpp"
#include "platform/terminal/backend.hpp"
#include "platform/terminal/console.hpp"
#include "support/fakes.hpp"

namespace screen_tests {

// The colour set as the start-up sets it.
inline void set_colour_set() {
  sivre::G().VCOR_PADRAO = "w+/b,w+/3";
  sivre::G().VCOR_MENU = "w+/3,w+/n";
  sivre::G().VCOR_FMENU = "w+/n";
  sivre::G().VCOR_STATUS = "w+/3";
}

// A terminal that keeps every screen it was sent and notes each bell, so a test
// can see a message that is gone again once the routine has returned.
struct ShownBackend : platform::NullBackend {
  void present(const platform::ScreenModel& m) override {
    NullBackend::present(m);
    shown.push_back(m);
    events.push_back("screen");
  }
  void bell() override {
    NullBackend::bell();
    events.push_back("bell");
  }
  std::vector<platform::ScreenModel> shown;
  std::vector<std::string> events;
};

// The fakes of TestConsole with the terminal above, and the colour set of the start-up.
struct ShownScreen {
  ShownScreen() {
    platform::install_console(&console);
    set_colour_set();
  }
  ~ShownScreen() { platform::install_console(&t.console); }

  const platform::ScreenModel& model() { return console.model(); }
  const platform::ScreenModel& last_shown() { return backend.shown.back(); }

  static std::string text(const platform::ScreenModel& m, int row, int col, int len) {
    std::string s;
    for (int c = col; c < col + len && c < m.cols(); ++c) s += static_cast<char>(m.at(row, c).ch);
    return s;
  }
  std::string text(int row, int col, int len) { return text(model(), row, col, len); }
  platform::Attr attr(int row, int col) { return model().at(row, col).attr & 0xFF; }
  std::vector<platform::Cell> row_cells(int row) {
    return {model().cells().begin() + row * model().cols(), model().cells().begin() + (row + 1) * model().cols()};
  }

  testing_support::TestConsole t;  // first: resets the program-wide variables
  ShownBackend backend;
  platform::Console console{backend, t.keys, t.clock, t.shell};
};

// Fills the screen with a pattern in white on black, so untouched cells show.
inline void fill_screen(platform::Console& c, char ch = '.') {
  c.set_colour("w/n");
  for (int r = 0; r <= c.max_row(); ++r) c.write_at(r, 0, std::string(c.max_col() + 1, ch));
}

}  // namespace screen_tests
