#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/clock.hpp"
#include "platform/terminal/backend.hpp"
#include "platform/terminal/key_decoder.hpp"
#include "platform/terminal/keys.hpp"

namespace platform {

// The terminal through ncursesw, the only code that includes curses.h: the start, the
// end and the drawing here; key reading in curses_keys.cpp (through the key decoder);
// what gives the terminal back on a fatal signal in terminal_rescue.cpp.
// Keys are read from in_fd, the screen is written to out_fd (standard input
// and output in the program; a pseudo-terminal in tests).
class CursesBackend final : public Backend, public KeySource {
 public:
  explicit CursesBackend(Clock& clock, int in_fd = 0, int out_fd = 1);
  ~CursesBackend() override;

  // Takes the terminal (described by $TERM); false when no terminal description could be loaded at all.
  bool start();
  bool utf8() const { return utf8_; }
  // The terminal description in use: TERM's, or the fallback.
  const std::string& description() const { return description_; }

  ScreenSize size() override { return size_; }
  bool resized() override;
  void present(const ScreenModel& model) override;
  void repaint(const ScreenModel& model) override;
  void bell() override;
  bool has_tone() override { return linux_console_; }
  void tone(int hertz, int ms) override;
  void suspend() override;
  void resume() override;
  void shutdown() override;

  int read_key(int timeout_ms) override;
  void discard_typed() override;
  void enable_mouse(bool on) override;
  bool last_click(int& row, int& col) override;

 private:
  struct Look {
    unsigned long attrs = 0;  // the library's attributes
    short pair = 0;
    std::uint8_t code = ' ';
  };
  Look look_of(const Cell& cell);
  void draw_run(int row, int col, const Cell* cells, int n);
  void erase_to_commonest_blank(const ScreenModel& model, int rows, int cols, bool kept);
  void set_cursor_shape(bool visible);
  void show_cursor();
  void give_bell_back();
  void take_keys();
  void forget_shown();
  void bind_keys();
  void prepare_rescue();
  void send_modes(const std::string& modes);
  bool input_at_end();

  Clock& clock_;
  int in_fd_, out_fd_;
  KeyDecoder decoder_;
  ScreenSize size_;
  std::string description_;
  std::string after_command_modes_;
  bool started_ = false;
  bool suspended_ = false;
  bool screen_kept_ = false;  // taken back after a shell run, the library's screen whole
  bool whole_ = true;  // the next drawing sends the whole screen
  bool kept_ = false;  // and the library's window still holds it
  Cell erased_{0, 0xFFFF};  // the blank the window was last erased to
  bool keys_taken_ = false;  // the keypad on and the key sequences bound: see take_keys()
  bool utf8_ = false;
  bool linux_console_ = false;
  unsigned long keep_blanks_ = 0;  // an attribute for every cell: see start()
  std::uint64_t pairs_made_ = 0;  // bit p-1: colour pair p made
  int pair_mode_ = 0;  // 0 no colours, 1 pairs 1-63 (no black on black), 2 pairs 1-64
  std::vector<Cell> shown_;
  int shown_rows_ = 0, shown_cols_ = 0;
  int cursor_state_ = -1;
  bool cursor_told_ = false;  // the library sets the cursor's shape: see set_cursor_shape()
  int cursor_row_ = -1, cursor_col_ = -1;
  int click_row_ = -1, click_col_ = -1;
  bool input_ended_ = false;
  bool toned_ = false;
  struct Extra;
  std::unique_ptr<Extra> extra_;
};

}  // namespace platform
