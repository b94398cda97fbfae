#pragma once

namespace platform {

// Key codes the system tests, pushes or relies on.
namespace key {
inline constexpr int None = 0;  // a key wait that ran out of time
inline constexpr int CtrlRight = 2;
inline constexpr int PgDn = 3;
inline constexpr int Right = 4;
inline constexpr int Up = 5;
inline constexpr int End = 6;
inline constexpr int Del = 7;
inline constexpr int Backspace = 8;
inline constexpr int Tab = 9;
inline constexpr int Home = 1;
inline constexpr int Enter = 13;
inline constexpr int PgUp = 18;
inline constexpr int Left = 19;
inline constexpr int Ins = 22;
inline constexpr int Down = 24;
inline constexpr int CtrlLeft = 26;
inline constexpr int Esc = 27;
inline constexpr int F1 = 28;
inline constexpr int CtrlHome = 29;
inline constexpr int ShiftTab = 271;
inline constexpr int F2 = -1;  // F2..F10 count down from -1
inline constexpr int AltBase = 1000;  // Alt+letter: AltBase + the letter's code
inline constexpr int MouseClick = 2000;  // where: KeySource::last_click
// A key the system gives no meaning (F11, shifted function keys, a letter code page 437
// lacks): it still ends a wait for any key, and nothing else takes it.
inline constexpr int Other = 3000;
// Not keys: the terminal changed its size (the console repaints and waits on), and
// the keyboard's input has ended for good (no key will ever come).
inline constexpr int Resize = 3001;
inline constexpr int NoKeyboard = 3002;
}  // namespace key

// Where typed keys come from: the terminal, or a script in tests.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits up to timeout_ms (forever when negative); key::None when nothing came.
  // May return key::Resize or key::NoKeyboard, which the console deals with.
  virtual int read_key(int timeout_ms) = 0;
  // Drops every key typed so far and not yet read.
  virtual void discard_typed() = 0;
  // Mouse clicks arrive as key::MouseClick once switched on, where the terminal reports them.
  virtual void enable_mouse(bool on) { (void)on; }
  virtual bool last_click(int& row, int& col) {
    (void)row;
    (void)col;
    return false;
  }
};

}  // namespace platform
