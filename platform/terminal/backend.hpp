#pragma once
#include <string_view>
#include <utility>

#include "platform/terminal/screen_model.hpp"

namespace platform {

struct ScreenSize {
  int rows = 24, cols = 80;
};

// The terminal side of the text screen. Only the curses implementation touches a terminal.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual ScreenSize size() = 0;
  // True once after the terminal changed its size (or may have lost what it showed);
  // size() then gives the size it has now.
  virtual bool resized() = 0;
  // Sends what changed in the model since the last present.
  virtual void present(const ScreenModel& model) = 0;
  // Sends the whole model again, as after a shell run or a resize.
  virtual void repaint(const ScreenModel& model) = 0;
  virtual void bell() = 0;
  // True when tones can be set as a frequency and a duration (the Linux console).
  virtual bool has_tone() = 0;
  virtual void tone(int hertz, int ms) = 0;
  // Hands the terminal back with its settings from before the start, and takes it again.
  virtual void suspend() = 0;
  virtual void resume() = 0;
  // Gives the terminal back for good; safe to call more than once.
  virtual void shutdown() = 0;
};

// A backend with no terminal: the model is the whole truth.
class NullBackend : public Backend {
 public:
  explicit NullBackend(ScreenSize s = {25, 80}) : size_(s) {}
  ScreenSize size() override { return size_; }
  bool resized() override { return std::exchange(resize_pending, false); }
  // The terminal takes another size, as a window resized under the program.
  void resize(ScreenSize s) {
    size_ = s;
    resize_pending = true;
  }
  void present(const ScreenModel&) override { ++presents; }
  void repaint(const ScreenModel&) override { ++repaints; }
  void bell() override { ++bells; }
  bool has_tone() override { return console_tone; }
  void tone(int hertz, int ms) override {
    ++tones;
    last_hertz = hertz;
    last_ms = ms;
  }
  void suspend() override { ++suspends; }
  void resume() override { ++resumes; }
  void shutdown() override { ++shutdowns; }

  ScreenSize size_;
  bool resize_pending = false;
  bool console_tone = false;
  int presents = 0, repaints = 0, bells = 0, tones = 0, suspends = 0, resumes = 0, shutdowns = 0;
  int last_hertz = 0, last_ms = 0;
};

}  // namespace platform
