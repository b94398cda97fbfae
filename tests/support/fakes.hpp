#pragma once
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/clock.hpp"
#include "platform/process/shell.hpp"
#include "platform/terminal/keys.hpp"

namespace testing_support {

// A clock that moves only when someone waits on it.
class FakeClock : public platform::Clock {
 public:
  std::int64_t now_ms() override { return now; }
  void sleep_ms(std::int64_t ms) override {
    if (ms > 0) {
      now += ms;
      slept += ms;
    }
  }
  std::time_t wall_time() override { return wall + static_cast<std::time_t>(now / 1000); }

  std::int64_t now = 0;
  std::int64_t slept = 0;
  std::time_t wall = 1'800'000'000;
};

struct KeysExhausted : std::runtime_error {
  KeysExhausted() : std::runtime_error("the test's keys ran out while the program waited for one") {}
};

// Keys that arrive at given moments of the fake clock; a key due before a
// wait starts counts as typed ahead. A test can look at the screen whenever the
// program waits (on_wait), and clicks arrive where the program switched the mouse on.
class ScriptedKeys : public platform::KeySource {
 public:
  explicit ScriptedKeys(FakeClock& clock) : clock_(clock) {}

  void type(int code, std::int64_t at_ms = -1) { keys_.push_back({code, at_ms < 0 ? clock_.now : at_ms}); }
  void type_text(const std::string& text) {
    for (unsigned char c : text) type(c);
  }
  void click(int row, int col) {
    clicks_.push_back({row, col});
    type(platform::key::MouseClick);
  }
  std::size_t remaining() const { return keys_.size() - next_; }

  int read_key(int timeout_ms) override;
  void discard_typed() override {
    while (next_ < keys_.size() && keys_[next_].at <= clock_.now) ++next_;
  }
  void enable_mouse(bool on) override { mouse_on = on; }
  bool last_click(int& row, int& col) override;

  int waits = 0;
  std::function<void()> on_wait;
  bool mouse_on = false;
  std::vector<bool> mouse_at_wait;

 private:
  struct Key {
    int code;
    std::int64_t at;
  };
  FakeClock& clock_;
  std::vector<Key> keys_;
  std::size_t next_ = 0;
  std::deque<std::pair<int, int>> clicks_;
  std::pair<int, int> last_click_{-1, -1};
  bool have_click_ = false;
};

// Records every command; an optional action stands in for what the command would do.
class RecordingShell : public platform::ShellRunner {
 public:
  int run(const std::string& command) override {
    commands.push_back(command);
    if (on_run) on_run(command);
    return 0;
  }
  std::vector<std::string> commands;
  std::function<void(const std::string&)> on_run;
};

}  // namespace testing_support
