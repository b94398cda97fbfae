#pragma once
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "globals/globals.hpp"
#include "platform/terminal/console.hpp"
#include "platform/base/runtime_settings.hpp"
#include "platform/base/text.hpp"
#include "support/fakes.hpp"

namespace testing_support {

// Scripted keys that let a test look at the screen whenever the program waits
// for a key, and that deliver mouse clicks where the program switched them on.
class WatchedKeys : public ScriptedKeys {
 public:
  using ScriptedKeys::ScriptedKeys;

  void click(int row, int col) {
    clicks_.push_back({row, col});
    type(platform::key::MouseClick);
  }

  int read_key(int timeout_ms) override {
    mouse_at_wait.push_back(mouse_on);
    if (on_wait) on_wait();
    const int code = ScriptedKeys::read_key(timeout_ms);
    if (code == platform::key::MouseClick) {
      last_ = clicks_.front();
      clicks_.pop_front();
      have_click_ = true;
    }
    return code;
  }
  void enable_mouse(bool on) override { mouse_on = on; }
  bool last_click(int& row, int& col) override {
    if (!have_click_) return false;
    row = last_.first;
    col = last_.second;
    return true;
  }

  std::function<void()> on_wait;
  bool mouse_on = false;
  std::vector<bool> mouse_at_wait;

 private:
  std::deque<std::pair<int, int>> clicks_;
  std::pair<int, int> last_{-1, -1};
  bool have_click_ = false;
};

// A console on the fakes with watched keys; its shell is the recording one
// unless the test hands it another (a real shell, for instance).
class WatchedConsole {
 public:
  explicit WatchedConsole(platform::ShellRunner* other_shell = nullptr)
      : keys(clock), console(backend, keys, clock, other_shell ? *other_shell : shell) {
    platform::install_console(&console);
    sivre::reset_globals();
    platform::runtime() = platform::RuntimeSettings{};
  }
  ~WatchedConsole() { platform::install_console(nullptr); }
  WatchedConsole(const WatchedConsole&) = delete;
  WatchedConsole& operator=(const WatchedConsole&) = delete;

  platform::Attr attr(int row, int col) { return console.model().at(row, col).attr & 0xFF; }
  std::string row_text(int row, int col, int len) {
    std::string s;
    for (int c = col; c < col + len && c < console.model().cols(); ++c) s += static_cast<char>(console.model().at(row, c).ch);
    return s;
  }

  // The lines of text inside a message box now on the screen (cells in its
  // bright white on red, frame characters left out), each trimmed of blanks.
  std::vector<std::string> box_lines() {
    std::vector<std::string> lines;
    const auto& m = console.model();
    for (int r = 0; r < m.rows(); ++r) {
      std::string line;
      for (int c = 0; c < m.cols(); ++c) {
        const auto& cell = m.at(r, c);
        const bool frame = cell.ch == 218 || cell.ch == 196 || cell.ch == 191 || cell.ch == 179 ||
                           cell.ch == 217 || cell.ch == 192;
        if ((cell.attr & 0xFF) == 0x4F && !frame) line += static_cast<char>(cell.ch);
      }
      line = platform::trim_blanks(line);
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }
  // The box's lines joined by one blank: the message as it was before wrapping.
  std::string box_text() {
    std::string out;
    for (const auto& l : box_lines()) out += (out.empty() ? "" : " ") + l;
    return out;
  }

  FakeClock clock;
  platform::NullBackend backend;
  WatchedKeys keys;
  RecordingShell shell;
  platform::Console console;
};

}  // namespace testing_support
