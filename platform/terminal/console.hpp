#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/base/clock.hpp"
#include "platform/process/shell.hpp"
#include "platform/terminal/backend.hpp"
#include "platform/terminal/keys.hpp"
#include "platform/terminal/screen_model.hpp"

namespace platform {

// Every screen of the system is laid out for 25 rows of 80 columns: the image keeps
// them whole on a smaller terminal, which shows what fits.
inline constexpr int kLayoutRows = 25, kLayoutCols = 80;

// The text screen and keyboard as the program uses them: the model, the
// terminal that shows it, the keyboard, the clock and the shell.
// Output is held in the model and sent before the program waits (keys,
// tones, shell, end) or when asked to, so a screen goes out in one piece.
// The model is as large as the terminal has ever been, and at least the layout:
// what falls outside the terminal is kept and shows once the terminal is large enough.
class Console {
 public:
  Console(Backend& backend, KeySource& keys, Clock& clock, ShellRunner& shell);

  ScreenModel& model() { return model_; }
  Backend& backend() { return backend_; }
  Clock& clock() { return clock_; }

  int max_row() const { return model_.max_row(); }
  int max_col() const { return model_.max_col(); }
  int row() const { return model_.cursor_row(); }
  int col() const { return model_.cursor_col(); }

  void clear();
  void clear(int top, int left, int bottom, int right);
  void set_pos(int row, int col);
  void write(std::string_view text);
  // Writes in the standard attribute of `colours` applied over the current setting, for this write only.
  void write(std::string_view text, std::string_view colours);
  void write_at(int row, int col, std::string_view text) {
    set_pos(row, col);
    write(text);
  }
  void box(int top, int left, int bottom, int right, int frame);
  SavedRegion save(int top, int left, int bottom, int right) const;
  SavedRegion save_all() const { return save(0, 0, max_row(), max_col()); }
  void restore(int top, int left, int bottom, int right, const SavedRegion& saved);
  void restore_all(const SavedRegion& saved) { restore(0, 0, max_row(), max_col(), saved); }

  std::string colour() const;
  void set_colour(std::string_view colours);
  void set_cursor(bool visible);
  bool cursor_visible() const { return model_.cursor_visible(); }

  // Nested: changes reach the terminal together when the outermost block ends.
  void begin_buffer();
  void end_buffer();

  // Waits up to `seconds` for a key (0: no limit); 0 when the time ran out.
  int inkey(double seconds);
  int last_key() const { return last_key_; }
  void set_last_key(int code) { last_key_ = code; }
  // Replaces whatever waits in the keyboard by these keys.
  void push_keys(std::string_view keys);
  bool has_pushed() const { return !pushed_.empty(); }
  void enable_mouse(bool on) { keys_.enable_mouse(on); }
  // Cell of the last key::MouseClick.
  bool last_click(int& row, int& col) { return keys_.last_click(row, col); }

  // Holds the program for the whole duration (clock ticks of 1/18.2 s).
  void tone(double hertz, double ticks);
  void bell();
  void sleep_ms(std::int64_t ms);

  // Runs a command with the terminal handed over, then redraws everything.
  int run_shell(const std::string& command);

  // Sends pending changes to the terminal unless a buffered block is open.
  void flush();
  void shutdown();

 private:
  void changed() { dirty_ = true; }
  // The whole model again, at the terminal's size now.
  void repaint();

  Backend& backend_;
  KeySource& keys_;
  Clock& clock_;
  ShellRunner& shell_;
  ScreenModel model_;
  std::deque<int> pushed_;
  int last_key_ = 0;
  int buffer_depth_ = 0;
  bool dirty_ = true;
  std::int64_t last_bell_ms_ = INT64_MIN / 2;
};

// A buffered-output block for the length of a scope: what it draws reaches the
// terminal together when the outermost block ends, also when the scope is left early.
class BufferedOutput {
 public:
  explicit BufferedOutput(Console& console) : console_(console) { console_.begin_buffer(); }
  ~BufferedOutput() { console_.end_buffer(); }
  BufferedOutput(const BufferedOutput&) = delete;
  BufferedOutput& operator=(const BufferedOutput&) = delete;

 private:
  Console& console_;
};

// The one console of the program; a test builds its own over fakes and plugs it in
// with install_console(&console), and install_console(nullptr) when it is done.
Console& con();
void install_console(Console* console);

}  // namespace platform
