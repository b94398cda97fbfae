#include "platform/terminal/console.hpp"

#include <algorithm>
#include <cassert>

#include "platform/base/fatal_cleanup.hpp"
#include "platform/terminal/terminal_rescue.hpp"

namespace platform {
namespace {
Console* g_console = nullptr;
}

Console& con() {
  assert(g_console && "no console installed");
  return *g_console;
}

void install_console(Console* console) { g_console = console; }

Console::Console(Backend& backend, KeySource& keys, Clock& clock, ShellRunner& shell)
    : backend_(backend), keys_(keys), clock_(clock), shell_(shell),
      model_(std::max(backend.size().rows, kLayoutRows), std::max(backend.size().cols, kLayoutCols)) {}

void Console::clear() {
  model_.clear();
  changed();
}

void Console::clear(int top, int left, int bottom, int right) {
  model_.clear(top, left, bottom, right);
  changed();
}

void Console::set_pos(int row, int col) {
  model_.set_cursor(row, col);
  changed();
}

void Console::write(std::string_view text) {
  model_.write(text);
  changed();
}

void Console::write(std::string_view text, std::string_view colours) {
  ColourSetting once = model_.colours();
  apply_colour(once, colours);
  model_.write(text, once.standard());
  changed();
}

void Console::box(int top, int left, int bottom, int right, int frame) {
  model_.box(top, left, bottom, right, frame);
  changed();
}

SavedRegion Console::save(int top, int left, int bottom, int right) const {
  return model_.save(top, left, bottom, right);
}

void Console::restore(int top, int left, int bottom, int right, const SavedRegion& saved) {
  model_.restore(top, left, bottom, right, saved);
  changed();
}

std::string Console::colour() const { return colour_string(model_.colours()); }

void Console::set_colour(std::string_view colours) { apply_colour(model_.colours(), colours); }

void Console::set_cursor(bool visible) {
  model_.set_cursor_visible(visible);
  changed();
}

void Console::begin_buffer() { ++buffer_depth_; }

void Console::end_buffer() {
  if (buffer_depth_ > 0 && --buffer_depth_ == 0) flush();
}

void Console::flush() {
  if (buffer_depth_ > 0) return;
  if (backend_.resized()) {
    repaint();
    return;
  }
  if (!dirty_) return;
  backend_.present(model_);
  dirty_ = false;
}

void Console::repaint() {
  const ScreenSize size = backend_.size();
  model_.grow(size.rows, size.cols);
  backend_.repaint(model_);
  dirty_ = false;
}

int Console::inkey(double seconds) {
  if (!pushed_.empty()) {
    last_key_ = pushed_.front();
    pushed_.pop_front();
    return last_key_;
  }
  flush();
  const bool limited = seconds > 0;
  const std::int64_t deadline = limited ? clock_.now_ms() + static_cast<std::int64_t>(seconds * 1000.0) : -1;
  for (;;) {
    const std::int64_t left = limited ? std::max<std::int64_t>(0, deadline - clock_.now_ms()) : -1;
    const int code = keys_.read_key(static_cast<int>(left));
    if (code == key::Resize) {
      // The terminal lost or garbled what it showed: the model is the whole truth.
      repaint();
      continue;
    }
    if (code == key::NoKeyboard) {
      // No key will ever come. A timed wait still takes its time; a wait without
      // limit would never end, so it reads Esc, the key that leaves every form and question.
      if (limited) {
        clock_.sleep_ms(std::max<std::int64_t>(0, deadline - clock_.now_ms()));
        return 0;
      }
      last_key_ = key::Esc;
      return key::Esc;
    }
    if (code == key::None) return 0;
    last_key_ = code;
    return code;
  }
}

void Console::push_keys(std::string_view keys) {
  keys_.discard_typed();
  pushed_.clear();
  for (unsigned char c : keys) pushed_.push_back(c);
}

void Console::tone(double hertz, double ticks) {
  flush();
  const auto ms = static_cast<std::int64_t>(ticks * 1000.0 / 18.2);
  if (backend_.has_tone()) {
    backend_.tone(static_cast<int>(hertz), static_cast<int>(ms));
  } else if (clock_.now_ms() - last_bell_ms_ >= 500) {
    // A plain terminal has only the bell; more than two a second would run together.
    backend_.bell();
    last_bell_ms_ = clock_.now_ms();
  }
  clock_.sleep_ms(ms);
}

void Console::bell() {
  flush();
  backend_.bell();
}

void Console::sleep_ms(std::int64_t ms) {
  flush();
  clock_.sleep_ms(ms);
}

int Console::run_shell(const std::string& command) {
  flush();
  // A signal that would end the program waits until the command has ended and the
  // screen is back; then the program ends as that signal would.
  const rescue::HeldSignals held;
  backend_.suspend();
  const int status = shell_.run(command);
  backend_.resume();
  backend_.resized();  // a size the terminal took meanwhile
  repaint();
  if (const int sig = held.waiting()) {
    run_fatal_cleanups();
    shutdown();
    rescue::die_of(sig);
  }
  return status;
}

void Console::shutdown() {
  flush();
  backend_.shutdown();
}

}  // namespace platform
