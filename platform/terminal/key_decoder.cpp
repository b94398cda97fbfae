#include "platform/terminal/key_decoder.hpp"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <array>

#include "platform/terminal/cp437.hpp"
#include "platform/terminal/keys.hpp"

namespace platform {

static_assert(bound_key::CtrlHome > KEY_MAX + 0x1000, "bound codes must stay clear of the description's own");

namespace {

// Longest unknown sequence gathered before it is given up as one key.
constexpr std::size_t kLongestSequence = 32;

constexpr BoundSequence kBound[] = {
    // Cursor keys in both cursor modes: a terminal may ignore the switch to application mode.
    {"\033[A", KEY_UP}, {"\033OA", KEY_UP},
    {"\033[B", KEY_DOWN}, {"\033OB", KEY_DOWN},
    {"\033[C", KEY_RIGHT}, {"\033OC", KEY_RIGHT},
    {"\033[D", KEY_LEFT}, {"\033OD", KEY_LEFT},
    // Home and End as xterm, tmux/screen, rxvt and the vt220 family send them.
    {"\033[H", KEY_HOME}, {"\033OH", KEY_HOME}, {"\033[1~", KEY_HOME}, {"\033[7~", KEY_HOME},
    {"\033[F", KEY_END}, {"\033OF", KEY_END}, {"\033[4~", KEY_END}, {"\033[8~", KEY_END},
    {"\033[2~", KEY_IC},
    {"\033[3~", KEY_DC},
    {"\033[5~", KEY_PPAGE},
    {"\033[6~", KEY_NPAGE},
    // Shift+Tab: the Linux console's description names ESC Tab and keeps this one as an extra.
    {"\033[Z", KEY_BTAB},
    // Ctrl with Home, Left and Right in xterm's modifier notation (tmux sends it for every TERM).
    {"\033[1;5H", bound_key::CtrlHome},
    {"\033[1;5D", bound_key::CtrlLeft},
    {"\033[1;5C", bound_key::CtrlRight},
    // Function keys: xterm's first four, rxvt's and the vt220's, and the Linux console's first five.
    {"\033OP", KEY_F(1)}, {"\033OQ", KEY_F(2)}, {"\033OR", KEY_F(3)}, {"\033OS", KEY_F(4)},
    {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)}, {"\033[13~", KEY_F(3)}, {"\033[14~", KEY_F(4)},
    {"\033[[A", KEY_F(1)}, {"\033[[B", KEY_F(2)}, {"\033[[C", KEY_F(3)}, {"\033[[D", KEY_F(4)},
    {"\033[[E", KEY_F(5)}, {"\033[15~", KEY_F(5)},
    {"\033[17~", KEY_F(6)}, {"\033[18~", KEY_F(7)}, {"\033[19~", KEY_F(8)}, {"\033[20~", KEY_F(9)},
    {"\033[21~", KEY_F(10)},
};

// A key the library named, as the system's code.
int named_key(int code) {
  switch (code) {
    case KEY_UP: return key::Up;
    case KEY_DOWN: return key::Down;
    case KEY_LEFT: return key::Left;
    case KEY_RIGHT: return key::Right;
    // The keypad's corners and the vt220's Find and Select stand where PC keyboards have
    // Home, End, Page Up and Page Down.
    case KEY_HOME: case KEY_A1: case KEY_FIND: return key::Home;
    case KEY_END: case KEY_C1: case KEY_SELECT: return key::End;
    case KEY_PPAGE: case KEY_A3: return key::PgUp;
    case KEY_NPAGE: case KEY_C3: return key::PgDn;
    case KEY_BTAB: return key::ShiftTab;
    case KEY_BACKSPACE: return key::Backspace;
    case KEY_DC: return key::Del;
    case KEY_IC: return key::Ins;
    case KEY_ENTER: return key::Enter;  // the keypad's Enter
    case bound_key::CtrlHome: return key::CtrlHome;
    case bound_key::CtrlLeft: return key::CtrlLeft;
    case bound_key::CtrlRight: return key::CtrlRight;
    case KEY_RESIZE: return key::Resize;
    case KEY_MOUSE: return key::MouseClick;  // the backend asks the library what it was
    default:
      if (code == KEY_F(1)) return key::F1;
      for (int f = 2; f <= 10; ++f)
        if (code == KEY_F(f)) return key::F2 - (f - 2);
      // F11 and up, shifted keys, the description's extended keys: no meaning here.
      return key::Other;
  }
}

}  // namespace

std::span<const BoundSequence> bound_sequences() { return kBound; }

void KeyDecoder::feed(TermInput in) {
  const bool ch = in.kind == TermInput::Char;
  const int c = in.value;
  switch (state_) {
    case State::Idle:
      idle(in);
      return;
    case State::Esc:
      state_ = State::Idle;
      if (ch && c == '[') {
        state_ = State::Csi;
        seq_ = "[";
      } else if (ch && c == 'O') {
        state_ = State::Ss3;
        seq_ = "O";
      } else if (ch && c >= 0x20 && c < 0x7F) {
        emit(key::AltBase + c);
      } else {
        // Esc on its own, then whatever came next.
        emit(key::Esc);
        idle(in);
      }
      return;
    case State::Csi:
    case State::Ss3:
      if (!ch || c < 0x20 || c > 0x7E) {
        // Broken off: what was gathered names nothing; the newcomer counts by itself.
        state_ = State::Idle;
        emit(key::Other);
        idle(in);
        return;
      }
      seq_.push_back(static_cast<char>(c));
      {
        const bool final_byte = c >= 0x40;
        // The Linux console's function keys: ESC [ [ and one letter.
        const bool linux_fkey_lead = state_ == State::Csi && seq_ == "[[";
        if ((final_byte && !linux_fkey_lead) || seq_.size() >= kLongestSequence) {
          state_ = State::Idle;
          emit(key::Other);
        }
      }
      return;
  }
}

void KeyDecoder::idle(TermInput in) {
  if (in.kind == TermInput::Key) {
    emit(named_key(in.value));
    return;
  }
  const int c = in.value;
  switch (c) {
    case 0: return;  // Ctrl+Space: nothing the system could take for a key (0 is "no key")
    case 27: state_ = State::Esc; return;
    case '\r': case '\n': emit(key::Enter); return;
    case 127: case 8: emit(key::Backspace); return;  // what Backspace sends, either way
    default: break;
  }
  if (c < 0x20) {
    emit(c);  // Ctrl+letters keep their codes: Ctrl+S is Left, Tab is 9
  } else if (!utf8_) {
    emit(c < 256 ? c : key::Other);
  } else {
    const int cp = unicode_to_cp437(static_cast<char32_t>(c));
    emit(cp < 0 ? key::Other : cp);
  }
}

void KeyDecoder::expire() {
  const State was = state_;
  state_ = State::Idle;
  switch (was) {
    case State::Idle: return;
    case State::Esc: emit(key::Esc); return;
    case State::Csi:
    case State::Ss3:
      // ESC and one more character and then silence: Alt with that character.
      if (seq_.size() == 1) emit(key::AltBase + static_cast<unsigned char>(seq_[0]));
      else emit(key::Other);
      return;
  }
}

int KeyDecoder::wait_ms() const {
  switch (state_) {
    case State::Idle: return -1;
    // The library hands ESC over alone only after its own escape delay, or with the
    // rest already read: no need to wait again.
    case State::Esc: return 0;
    default: return kEscDelayMs;
  }
}

int KeyDecoder::take() {
  const int code = out_.front();
  out_.pop_front();
  return code;
}

void KeyDecoder::reset() {
  state_ = State::Idle;
  seq_.clear();
  out_.clear();
}

}  // namespace platform
