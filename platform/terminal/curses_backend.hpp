#pragma once
#include <memory>
#include <vector>

#include "platform/terminal/backend.hpp"
#include "platform/base/clock.hpp"
#include "platform/terminal/keys.hpp"

namespace platform {

// The terminal through ncursesw: the only code that includes curses.h.
class CursesBackend final : public Backend, public KeySource {
 public:
  explicit CursesBackend(Clock& clock);
  ~CursesBackend() override;

  // Takes the terminal; false when no terminal description could be loaded at all.
  bool start();
  bool utf8() const { return utf8_; }

  ScreenSize size() override { return size_; }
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
  int translate(int result, unsigned code);
  void draw_cell(int row, int col, const Cell& cell);
  void install_signal_handlers();
  bool input_at_end();

  Clock& clock_;
  ScreenSize size_;
  bool started_ = false;
  bool suspended_ = false;
  bool utf8_ = false;
  bool linux_console_ = false;
  int pair_mode_ = 0;  // 0 no colours, 1 pair 0 is white on black, 2 pairs 1-64
  std::vector<Cell> shown_;
  int shown_rows_ = 0, shown_cols_ = 0;
  int cursor_state_ = -1;
  int cursor_row_ = -1, cursor_col_ = -1;
  int click_row_ = -1, click_col_ = -1;
  bool input_ended_ = false;
  bool toned_ = false;
  const ScreenModel* last_model_ = nullptr;
  struct Extra;
  std::unique_ptr<Extra> extra_;
};

}  // namespace platform
