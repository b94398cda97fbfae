#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "globals/globals.hpp"
#include "platform/terminal/backend.hpp"
#include "platform/base/clock.hpp"
#include "platform/terminal/console.hpp"
#include "platform/terminal/keys.hpp"
#include "platform/process/shell.hpp"
#include "platform/base/runtime_settings.hpp"
#include "platform/base/text.hpp"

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
// wait starts counts as typed ahead.
class ScriptedKeys : public platform::KeySource {
 public:
  explicit ScriptedKeys(FakeClock& clock) : clock_(clock) {}

  void type(int code, std::int64_t at_ms = -1) { keys_.push_back({code, at_ms < 0 ? clock_.now : at_ms}); }
  void type_text(const std::string& text) {
    for (unsigned char c : text) type(c);
  }
  std::size_t remaining() const { return keys_.size() - next_; }

  int read_key(int timeout_ms) override {
    ++waits;
    if (next_ >= keys_.size()) {
      if (timeout_ms < 0) throw KeysExhausted();
      clock_.now += timeout_ms;
      return platform::key::None;
    }
    const auto& k = keys_[next_];
    if (k.at > clock_.now) {
      if (timeout_ms >= 0 && k.at > clock_.now + timeout_ms) {
        clock_.now += timeout_ms;
        return platform::key::None;
      }
      clock_.now = k.at;
    }
    ++next_;
    return k.code;
  }

  void discard_typed() override {
    while (next_ < keys_.size() && keys_[next_].at <= clock_.now) ++next_;
  }

  int waits = 0;

 private:
  struct Key {
    int code;
    std::int64_t at;
  };
  FakeClock& clock_;
  std::vector<Key> keys_;
  std::size_t next_ = 0;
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

// A console on the fakes, installed for the test's duration, with fresh
// program-wide variables and form switches.
class TestConsole {
 public:
  explicit TestConsole(platform::ScreenSize size = {25, 80})
      : backend(size), keys(clock), console(backend, keys, clock, shell) {
    platform::install_console(&console);
    sivre::reset_globals();
    platform::runtime() = platform::RuntimeSettings{};
  }
  ~TestConsole() { platform::install_console(nullptr); }

  // The text of one row, cells as their bytes.
  std::string row_text(int row);
  std::string row_text(int row, int col, int len);
  platform::Attr attr(int row, int col) { return console.model().at(row, col).attr & 0xFF; }
  // The whole screen as lines; frame characters drawn as + - | (and = for double lines).
  std::string picture();

  FakeClock clock;
  platform::NullBackend backend;
  ScriptedKeys keys;
  RecordingShell shell;
  platform::Console console;
};

}  // namespace testing_support
